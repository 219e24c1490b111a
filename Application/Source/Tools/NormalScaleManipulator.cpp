/*
 * Starts a local scale by resetting the frame, passing it to each target shape with the selected
 * elements, then placing it and grabbing the handle.
 */
#include "Tools/NormalScaleManipulator.h"

#include "Base/CommandNames.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

NormalScaleManipulator::NormalScaleManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(216)));
    showsUnits = false;
}

bool NormalScaleManipulator::begin()
{
    Targets targets;
    if (!gatherTargets(false, targets))
        return false;
    // Both checks come before the frame is reset, so a refused start never gets that far.
    if (targets.isEmpty()) {
        refuse("You must select vertices, edges, or faces to perform a local scale operation");
        return false;
    }
    ValueManipulator::begin();
    shapeAdjuster->reset();
    for (Shape* shape : targets.shapes)
        shape->normalScale(targets.faces, targets.edges, targets.vertices, shapeAdjuster);
    shapeAdjuster->repositionOrigin();
    grabFreeHandle();
    needsRedraw = true;
    return true;
}
