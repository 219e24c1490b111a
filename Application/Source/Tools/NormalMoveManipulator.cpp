#include "Tools/NormalMoveManipulator.h"

#include "Base/CommandNames.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

NormalMoveManipulator::NormalMoveManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(205)));
}

bool NormalMoveManipulator::begin()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection || !shapeAdjuster)
        return false;
    const GrowArray<Shape*> shapes = selection->targetShapes();
    const GrowArray<Face*> faces = selection->targetFaces();
    const GrowArray<Edge*> edges = selection->targetEdges();
    const GrowArray<Vertex*> vertices = selection->targetVertices(true);
    if (faces.count == 0 && edges.count == 0 && vertices.count == 0)
        return false;
    return beginWithElements(shapes, faces, edges, vertices);
}

bool NormalMoveManipulator::beginWithElements(const GrowArray<Shape*>& shapes, const GrowArray<Face*>& faces,
                                              const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& vertices)
{
    if (!shapeAdjuster)
        return false;
    ValueManipulator::begin();
    shapeAdjuster->setVertexSelection(vertices, shapes, true);
    shapeAdjuster->clearMovingPoints();
    // Every shape gets the same lists: each takes only its own elements from them.
    for (Shape* shape : shapes)
        shape->normalMove(faces, edges, vertices, shapeAdjuster);
    shapeAdjuster->repositionOrigin();
    grabFreeHandle();
    needsRedraw = true;
    return true;
}
