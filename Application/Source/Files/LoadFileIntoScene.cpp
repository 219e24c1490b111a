// Loading a file into the scene from a file-list menu entry: one undoable step that
// adds the file's objects, with the outcome of a failed or damaged read in the status line.
#include "Base/FormatString.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/URaddShapes.h"

void SceneApplicationManager::loadFileIntoScene(const GrowString& path)
{
    if (!managers)
        return;
    SceneObjectManager* scene = managers->objectManager;
    SceneCommandManager* commands = managers->commandManager;
    // The record compares the scene before and after, so it is made before the load.
    URaddShapes* added = scene && commands ? new URaddShapes(scene, true) : nullptr;
    const SceneReadResult result = loadSceneFile(path.cStr(), *managers);
    if (result.failed()) {
        delete added;
        showMessage(formatString("Could not load %s: %s", path.cStr(), result.message.cStr()), 0);
        return;
    }
    if (result.message.length() > 0)
        showMessage(result.message, 0);
    refreshScene();
    if (added)
        commands->addUndo(added);
}
