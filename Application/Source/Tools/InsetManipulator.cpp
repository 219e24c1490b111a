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
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection || !shapeAdjuster)
        return false;
    const GrowArray<Shape*> shapes = selection->targetShapes();
    const GrowArray<Face*> faces = selection->targetFaces();
    if (faces.count == 0) {
        if (managers->applicationManager)
            managers->applicationManager->showMessage(GrowString("You must select at least one face to use inset scale"),
                                                      0);
        return false;
    }
    shapeAdjuster->clearMovingPoints();
    ValueManipulator::begin();
    for (Shape* shape : shapes)
        shape->insetFaces(faces, shapeAdjuster);
    shapeAdjuster->repositionOrigin();
    grabFreeHandle();
    return true;
}
