#include "Managers/URdeleteShapes.h"

URdeleteShapes::URdeleteShapes(SceneObjectManager* manager, bool owns) : URshapeLists(manager, owns)
{
    heldShapes = snapshot();
}

bool URdeleteShapes::commit()
{
    // The snapshot is compared by address only: the change may have recycled its shapes.
    heldShapes = shapesNotIn(heldShapes, snapshot());
    return true;
}

bool URdeleteShapes::undo()
{
    putBackHeld();
    return true;
}

bool URdeleteShapes::redo()
{
    takeOutSceneShapes();
    return true;
}
