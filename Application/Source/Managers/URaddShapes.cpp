/*
 * Finds the added shapes by comparing two snapshots: the constructor keeps the first in
 * sceneShapes, and commit replaces it with whatever the second holds beyond it.
 */
#include "Managers/URaddShapes.h"

URaddShapes::URaddShapes(SceneObjectManager* manager, bool owns) : URshapeLists(manager, owns)
{
    sceneShapes = snapshot();
}

bool URaddShapes::commit()
{
    sceneShapes = shapesNotIn(snapshot(), sceneShapes);
    return true;
}

bool URaddShapes::addsShapes() const { return shapesNotIn(snapshot(), sceneShapes).count > 0; }

bool URaddShapes::undo()
{
    takeOutSceneShapes();
    return true;
}

bool URaddShapes::redo()
{
    putBackHeld();
    return true;
}
