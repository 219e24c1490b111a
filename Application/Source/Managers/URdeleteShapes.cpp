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

bool URdeleteShapes::removesShapes() const { return shapesNotIn(heldShapes, snapshot()).count > 0; }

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
