/*
 * Starts a local move by handing the target elements to their shapes along with the frame, which
 * is then placed on them before the handle is grabbed, so the amount can be dragged at once.
 */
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
    Targets targets;
    if (!gatherTargets(true, targets) || targets.isEmpty())
        return false;
    return beginWithElements(targets.shapes, targets.faces, targets.edges, targets.vertices);
}

// Only begin turns away empty targets; a direct call with empty lists still starts and returns
// true. The frame is cleared before the shapes receive it.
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
