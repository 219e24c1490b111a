/*
 * Passes a local rotation on to the edited objects when the frame holds a selection; begin answers
 * true even without one.
 */
#include "Tools/LocalRotateManipulator.h"

#include "Base/CommandNames.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

LocalRotateManipulator::LocalRotateManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(100118)));
}

bool LocalRotateManipulator::begin()
{
    ValueManipulator::begin();
    if (!shapeAdjuster)
        return true;
    if (shapeAdjuster->selectedFaces.count > 0 || shapeAdjuster->selectedEdges.count > 0 ||
        shapeAdjuster->movingPoints.count > 0) {
        // A copy taken before the clearing, so clearMovingPoints cannot alter which shapes are
        // visited.
        const GrowArray<Shape*> shapes = shapeAdjuster->editedObjects();
        shapeAdjuster->clearMovingPoints();
        for (Shape* shape : shapes)
            shape->onLocalRotate();
        grabFreeHandle();
        needsRedraw = true;
    }
    return true;
}
