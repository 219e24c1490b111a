// A value in a primitive's option group changed right after that primitive was made: the
// new primitive replaces the selected one, built with the new values.
//
// The object it replaces is still listed by the undo record of its creation, so it is not
// recycled: one step of the edit history holds it (the removal's record owns it while the
// removal is in force) together with the record of the new creation. Undo of that step
// swaps the two objects back, redo swaps them again.
#include "Managers/SceneCommandManager.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URdeleteShapes.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

void SceneCommandManager::recreatePrimitive(int creationCommandId, int)
{
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!application || !objects || !selection)
        return;
    if (lastRepeatableCommand != creationCommandId || selection->selectedObjects.count != 1)
        return;
    const bool wasModified = isModified();
    editHistory->beginGroup();
    const int recordsBefore = editHistory->openGroupSize();
    GrowArray<Shape*> replaced;
    replaced.assign(selection->selectedObjects);
    URdeleteShapes* removal = new URdeleteShapes(objects, true);
    objects->removeShapes(replaced, false);
    addUndo(removal);
    // The creation command records its own new object; inside the open group it joins this
    // step.
    application->sendCommand(creationCommandId, "", 0, 0, 0);
    if (editHistory->openGroupSize() == recordsBefore + 1) {
        // The new values were refused: the old object comes back at once, selected, and
        // the refusal stays on the status line.
        editHistory->rollBackGroup(recordsBefore);
        for (Shape* shape : replaced)
            if (objects->allShapes.contains(shape))
                shape->setSelected(!shape->isHidden() && !shape->hasMode(ModeLocked));
        selection->notifySelectionChanged(true);
    }
    application->refreshScene();
    editHistory->endGroupIfUsed();
    // A group counts as a change only when it closes.
    if (!wasModified && isModified())
        application->updateWindowTitle();
}
