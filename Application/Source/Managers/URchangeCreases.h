#pragma once
// Undo record of a change of edges' crease flags (Crease Edges, Uncrease Edges): the flag
// of each edge before and after. Undo and redo put one state back and rebuild the levels of
// the shapes in full, as the commands do, since a crease changes every level above.
//
// An edge of a shape is kept by pointer: the geometry records keep a shape's elements the
// same objects. An edge of a UV layout is not: the upkeep rebuilds a layout (or makes a new
// one) whenever its source changes, recycling its edges, so such an edge is named by the
// source face its layout face stands for and a corner of it, as the pin record names its
// points, and looked up in the scene's layouts at undo and redo.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Edge;
class Face;
class SceneObjectManager;
class Shape;

// The layout edge after corner `corner` of ring `ring` (-1: the outer ring) of the layout
// face that stands for sourceFace in a layout of source. The pointers are only compared,
// never read.
struct LayoutEdgeName {
    const Shape* source = nullptr;
    const Face* sourceFace = nullptr;
    int ring = -1;
    int corner = 0;
    bool before = false;
    bool after = false;
};

class URchangeCreases : public UndoCommand {
public:
    // Edges of shapes. Not owned.
    GrowArray<Edge*> edges;
    // The shapes (not layouts) whose levels follow. Not owned.
    GrowArray<Shape*> shapes;
    // Parallel to edges.
    GrowArray<bool> before;
    GrowArray<bool> after;
    // Edges of UV layouts.
    GrowArray<LayoutEdgeName> layoutEdges;
    // Between construction and commit: each named layout edge, parallel to layoutEdges (no
    // layout is rebuilt in between); let go at commit.
    GrowArray<Edge*> layoutEdgesNow;
    // Not owned; the scene whose layouts are searched at undo and redo.
    SceneObjectManager* objects = nullptr;

    // Before the change: the edges' flags now. A layout edge that no face of its layout
    // holds cannot be named and is left out (a rebuild of the layout drops it anyway).
    URchangeCreases(SceneObjectManager* scene, const GrowArray<Edge*>& changedEdges,
                    const GrowArray<Shape*>& rebuiltShapes);

    // Keeps the edges whose flag changed; false when none did.
    bool commit() override;
    bool undo() override;
    bool redo() override;

private:
    void apply(bool toAfter);
};
