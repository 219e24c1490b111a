#pragma once
// Undo record of turning objects' instance mirrors on or off: for each object, whether it
// had a mirror and along which axis, before and after. Undo and redo set the state of the
// other side; a mirror turned back on is a new mirror instance across the same axis.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Shape;

struct MirrorState {
    bool on = false;
    int axis = 0;
};

class URinstanceMirror : public UndoCommand {
public:
    // Not owned: an object that leaves the scene is held by the record of its removal.
    GrowArray<Shape*> shapes;
    // One each per shape, in the same order.
    GrowArray<MirrorState> before;
    GrowArray<MirrorState> after;

    // Before the change: saves each shape's state.
    explicit URinstanceMirror(const GrowArray<Shape*>& changedShapes);

    // Takes the state after the change; false when no shape's state changed.
    bool commit() override;
    bool undo() override;
    bool redo() override;

    static MirrorState stateOf(const Shape& shape);
    // Turns the mirror off, then on along the state's axis when the state says so.
    static void setState(Shape& shape, const MirrorState& state);
};
