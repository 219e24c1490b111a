/*
 * Reads each shape's mirror as an on flag and an axis, in the constructor and again in commit, and
 * writes one side back through setState. The lists are matched by index, and redo needs the states
 * that commit collects.
 */
#include "Managers/URinstanceMirror.h"

#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

MirrorState URinstanceMirror::stateOf(const Shape& shape)
{
    MirrorState state;
    state.on = shape.instanceMirror != nullptr;
    state.axis = shape.instanceMirrorAxis;
    return state;
}

void URinstanceMirror::setState(Shape& shape, const MirrorState& state)
{
    const MirrorState now = stateOf(shape);
    // The axis counts only while a mirror is on: off with axis 0 equals off with axis 2, and
    // nothing is remade.
    if (now.on == state.on && (!state.on || now.axis == state.axis))
        return;
    // A mirror is only made afresh: turning on keeps an existing one whatever its axis.
    shape.setInstanceMirror(false, now.axis);
    if (state.on)
        shape.setInstanceMirror(true, state.axis);
}

URinstanceMirror::URinstanceMirror(const GrowArray<Shape*>& changedShapes)
{
    for (Shape* shape : changedShapes) {
        // Nulls are dropped here, because the later loops dereference every entry unchecked.
        if (!shape)
            continue;
        shapes.append(shape);
        before.append(stateOf(*shape));
    }
}

bool URinstanceMirror::commit()
{
    bool changed = false;
    // A repeated commit replaces the states instead of appending behind old ones that redo would
    // read.
    after.clear();
    for (int i = 0; i < shapes.count; i++) {
        const MirrorState state = stateOf(*shapes[i]);
        after.append(state);
        if (state.on != before[i].on || (state.on && state.axis != before[i].axis))
            changed = true;
    }
    return changed;
}

bool URinstanceMirror::undo()
{
    for (int i = 0; i < shapes.count; i++)
        setState(*shapes[i], before[i]);
    return true;
}

bool URinstanceMirror::redo()
{
    for (int i = 0; i < shapes.count; i++)
        setState(*shapes[i], after[i]);
    return true;
}
