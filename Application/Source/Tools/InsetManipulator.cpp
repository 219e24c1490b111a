/*
 * Starts an inset of the selected faces: begin checks the targets, and only then clears the
 * frame's points and lets each shape set up its inset.
 */
#include "Tools/InsetManipulator.h"

#include "Base/CommandNames.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

InsetManipulator::InsetManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(215)));
}

bool InsetManipulator::begin()
{
    Targets targets;
    if (!gatherTargets(false, targets))
        return false;
    if (targets.faces.count == 0) {
        refuse("You must select at least one face to use inset scale");
        return false;
    }
    shapeAdjuster->clearMovingPoints();
    ValueManipulator::begin();
    for (Shape* shape : targets.shapes)
        shape->insetFaces(targets.faces, shapeAdjuster);
    // Runs after the shapes, because the origin may be taken from the moving points.
    shapeAdjuster->repositionOrigin();
    grabFreeHandle();
    return true;
}
