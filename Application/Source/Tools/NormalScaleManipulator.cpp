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
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection || !shapeAdjuster)
        return false;
    const GrowArray<Shape*> shapes = selection->targetShapes();
    const GrowArray<Face*> faces = selection->targetFaces();
    const GrowArray<Edge*> edges = selection->targetEdges();
    const GrowArray<Vertex*> vertices = selection->targetVertices(false);
    if (faces.count == 0 && edges.count == 0 && vertices.count == 0) {
        if (managers->applicationManager)
            managers->applicationManager->showMessage(
                GrowString("You must select vertices, edges, or faces to perform a local scale operation"), 0);
        return false;
    }
    ValueManipulator::begin();
    shapeAdjuster->reset();
    for (Shape* shape : shapes)
        shape->normalScale(faces, edges, vertices, shapeAdjuster);
    shapeAdjuster->repositionOrigin();
    grabFreeHandle();
    needsRedraw = true;
    return true;
}
