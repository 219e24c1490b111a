#pragma once
// Undo record of pinning or unpinning UV layout points. Each pin is named by a source face
// and a corner of it, as the proxy rebuild keeps pins, so the record still finds its points
// after the layout was rebuilt (its vertices recycled). Constructed before the change;
// commit takes the states after it.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Face;
class SceneObjectManager;
class Shape;
class TextureProxy;
class Vertex;

// One proxy corner named from the source side; the pointers are only compared, never read.
struct PinnedCorner {
    const Shape* source = nullptr;
    const Face* sourceFace = nullptr;
    int corner = 0;
    bool before = false;
    bool after = false;
};

class URchangePins : public UndoCommand {
public:
    GrowArray<PinnedCorner> corners;
    // Each corner's point at construction, read once by commit (the layout has not been
    // rebuilt in between) and let go there.
    GrowArray<Vertex*> points;
    // Not owned; the scene whose proxies are searched at undo and redo.
    SceneObjectManager* objects = nullptr;

    // Every corner of the scene's proxies that uses one of the points, with its pin now.
    URchangePins(SceneObjectManager* scene, const GrowArray<Vertex*>& listed);

    // Takes the pins after the change; false (not kept) when none changed.
    bool commit() override;
    bool undo() override;
    bool redo() override;

private:
    // Sets every named corner's point to its before (or after) state.
    void apply(bool after);
};
