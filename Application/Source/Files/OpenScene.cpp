// The File menu's commands that give up or replace the scene (New Scene, Open Scene,
// Revert To Autosaved) or add to it (Load Into Scene), and the question that comes before
// giving up a modified scene.
#include "Base/FormatString.h"
#include "Base/SpareMemory.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/UndoManager.h"
#include "Tools/SceneToolManager.h"

#include <QFileInfo>

namespace {

SceneCommandManager* commandsOf(SceneManagers* managers) { return managers ? managers->commandManager : nullptr; }

bool sceneIsModified(SceneManagers* managers)
{
    SceneCommandManager* commands = commandsOf(managers);
    return commands && commands->isModified();
}

// A scene that is not the file it came from (a damaged file, an autosave): it counts as
// modified, so closing asks and nothing is lost silently.
void markSceneModified(SceneManagers* managers)
{
    SceneCommandManager* commands = commandsOf(managers);
    if (commands && commands->editUndoManager() && !commands->editUndoManager()->isModified())
        commands->editUndoManager()->modificationCount = 1;
}

// Ends the tools and empties the scene and both histories.
void clearWholeScene(SceneManagers* managers)
{
    if (!managers)
        return;
    if (managers->toolManager)
        managers->toolManager->endActiveTools();
    if (managers->objectManager)
        managers->objectManager->clearScene();
    // The pools kept the old scene's elements for reuse; a closed large scene must not
    // hold its memory while a small one is edited.
    releaseSpareMemory();
}

} // namespace

bool SceneApplicationManager::askSaveChanges()
{
    if (!sceneIsModified(managers))
        return true;
    switch (messageBox(GrowString("Save current file?"), false)) {
    case 1:
        return saveScene();
    case 0:
        return true;
    default:
        return false;
    }
}

void SceneApplicationManager::newScene()
{
    if (!askSaveChanges())
        return;
    setCurrentFileName(GrowString(""));
    clearWholeScene(managers);
    updateWindowTitle();
    refreshScene();
}

bool SceneApplicationManager::openScene(const GrowString& requestedPath, bool addToRecentFiles)
{
    redrawRequested = true;
    sceneWasChanged = true;
    if (!managers || !askSaveChanges())
        return false;
    GrowString path = requestedPath;
    if (path.isEmpty()) {
        GrowArray<GrowString> types;
        sceneOpenFilters(types);
        path = askOpenFileName(GrowString("Open Scene"), types, GrowString(""));
        if (path.isEmpty())
            return false;
    }
    showMessage(formatString("Loading %s, please wait...", path.cStr()), 0);

    // Read aside: the scene is given up only for a file that gave something.
    SceneAdditions additions;
    const SceneReadResult result = readSceneFile(path.cStr(), *managers, additions);
    if (result.failed()) {
        showMessage(GrowString(""), 0);
        showMessage(formatString("Could not open %s: %s", path.cStr(), result.message.cStr()), 3);
        return false;
    }
    clearWholeScene(managers);
    commitSceneAdditions(additions, *managers);
    refreshScene();

    if (result.status != SceneReadStatus::Complete) {
        // What was read is kept, but it is not the file: saving must not write the damaged
        // part over it, so the scene is untitled and modified.
        setCurrentFileName(GrowString(""));
        markSceneModified(managers);
        updateWindowTitle();
        showMessage(GrowString(""), 0);
        showMessage(formatString("%s is damaged and was opened only in part, as an untitled scene: %s", path.cStr(),
                                 result.message.cStr()),
                    3);
        return false;
    }
    // What the reader changed or left out on the way (a count put right, a mesh kept as
    // triangles) follows the success.
    GrowString loaded("File loaded successfully.");
    if (result.message.length() > 0)
        loaded += formatString(" %s", result.message.cStr());
    showMessage(loaded, 0);
    if (SceneCommandManager* commands = commandsOf(managers))
        if (commands->editUndoManager())
            commands->editUndoManager()->clearModified();
    setCurrentFileName(path);
    if (addToRecentFiles)
        addRecentFile(path);
    return true;
}

bool SceneApplicationManager::loadIntoScene()
{
    redrawRequested = true;
    sceneWasChanged = true;
    if (!managers)
        return false;
    GrowArray<GrowString> types;
    sceneOpenFilters(types);
    const GrowString path = askOpenFileName(GrowString("Load Into Scene"), types, GrowString(""));
    if (path.isEmpty())
        return false;
    showMessage(formatString("Loading %s, please wait...", path.cStr()), 0);
    const SceneReadResult result = loadSceneFile(path.cStr(), *managers);
    if (result.failed()) {
        showMessage(formatString("Could not load %s: %s", path.cStr(), result.message.cStr()), 0);
        return false;
    }
    if (result.status != SceneReadStatus::Complete) {
        showMessage(formatString("%s is damaged and was loaded only in part: %s", path.cStr(), result.message.cStr()),
                    0);
        return false;
    }
    GrowString loaded("File loaded successfully");
    if (result.message.length() > 0)
        loaded += formatString(". %s", result.message.cStr());
    showMessage(loaded, 0);
    return true;
}

void SceneApplicationManager::revertToAutosave()
{
    // The autosaves are written into the user folder, never beside the program: the
    // messages name the folder where they are. save0.tnb is the newest; a killed or failed
    // autosave may have shifted it to save1.tnb without putting a new one in its place, so
    // the newest there is counts.
    const GrowString folder = userFolder + "Autosaves/";
    GrowString path;
    for (int i = 0; i < 10 && path.isEmpty(); i++) {
        const GrowString candidate = folder + formatString("save%i.tnb", i);
        if (QFileInfo(candidate.toQString()).isFile())
            path = candidate;
    }
    if (path.isEmpty()) {
        showMessage(GrowString("No autosaves found - check the Autosaves folder in your user folder (") + folder + ")",
                    0);
        return;
    }
    if (openScene(path, false)) {
        // A Save of the autosave itself would be rotated away by the next autosaves.
        setCurrentFileName(GrowString(""));
        markSceneModified(managers);
        updateWindowTitle();
    }
    showMessage(GrowString("More autosaves can be found in the Autosaves folder in your user folder (") + folder + ")",
                0);
}
