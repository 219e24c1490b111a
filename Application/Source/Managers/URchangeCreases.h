#pragma once
// Undo record of a change of edges' crease flags (Crease Edges, Uncrease Edges): the flag
// of each edge before and after. Undo and redo put one state back and rebuild the levels of
// the shapes in full, as the commands do, since a crease changes every level above.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Edge;
class Shape;

class URchangeCreases : public UndoCommand {
public:
    // Not owned.
    GrowArray<Edge*> edges;
    GrowArray<Shape*> shapes;
    // Parallel to edges.
    GrowArray<bool> before;
    GrowArray<bool> after;

    // Before the change: the edges' flags now.
    URchangeCreases(const GrowArray<Edge*>& changedEdges, const GrowArray<Shape*>& rebuiltShapes);

    // Keeps the edges whose flag changed; false when none did.
    bool commit() override;
    bool undo() override;
    bool redo() override;

private:
    void apply(const GrowArray<bool>& flags);
};
