// The File menu's commands that write the scene (Save Scene, Save Scene As, Export Scene,
// Save Selected Objects), the screenshot, and Render External, which saves before it runs
// the render program. Every file goes through the safe-write layer, so a failure leaves
// the old file as it was; the failure is told with its reason.
#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/SafeFileWrite.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"

namespace {

// Does nothing when the managers, the command manager or its undo manager are absent, so callers
// need no checks of their own.
void clearModified(SceneManagers* managers)
{
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (commands && commands->editUndoManager())
        commands->editUndoManager()->clearModified();
}

} // namespace

// Takes the given path or asks for one, writes the file, and only after success touches the
// application's state as the flags ask. False can also mean that the user cancelled; in that case
// no message is shown and lastSaveFailure keeps its earlier text.
bool SceneApplicationManager::saveSceneAs(const GrowString& requestedPath, bool addToRecentFiles, bool makeCurrent,
                                          bool selectedOnly, bool exportOnly, const GrowString& suggestedName)
{
    if (!managers)
        return false;
    GrowString path = requestedPath;
    if (path.isEmpty()) {
        GrowArray<GrowString> types;
        sceneSaveFilters(types);
        // An export starts with an empty proposal, while a save proposes the current file name and
        // the suggested one.
        path = exportOnly ? askSaveFileName(GrowString("Export Scene"), types, GrowString(""), GrowString(""))
                          : askSaveFileName(GrowString("Save Scene"), types, currentFileName, suggestedName);
        if (path.isEmpty())
            return false;
    }
    showMessage(formatString("Saving %s, please wait...", path.cStr()), 0);
    GrowString reason;
    if (!saveSceneFile(path.cStr(), *managers, selectedOnly, &reason)) {
        // Kept as well as shown, because renderExternal builds its own message from it after this
        // call has returned.
        lastSaveFailure = sceneSaveFailureText(path, reason);
        showMessage(lastSaveFailure, 0);
        return false;
    }
    showMessage(GrowString("File saved successfully."), 0);
    // Only a save that makes the file current clears the modified mark. A selection or a render
    // copy leaves it set, since the user's own scene file still lacks the latest changes.
    if (makeCurrent) {
        clearModified(managers);
        setCurrentFileName(path);
    }
    if (addToRecentFiles)
        addRecentFile(path);
    showMessage(GrowString("File saved to ") + path, 0);
    return true;
}

// Writes to the current file when there is one, and falls back to the dialog when there is none or
// the write failed. If the dialog is cancelled or the second save fails too, the result is false
// and the scene stays marked as modified.
bool SceneApplicationManager::saveScene()
{
    if (!managers)
        return false;
    if (!currentFileName.isEmpty()) {
        GrowString reason;
        if (saveSceneFile(currentFileName.cStr(), *managers, false, &reason)) {
            clearModified(managers);
            updateWindowTitle();
            return true;
        }
        // Said before the dialog, so the user knows why it came up.
        showMessage(sceneSaveFailureText(currentFileName, reason), 0);
    }
    // An empty path is what makes saveSceneAs ask. The flags add the chosen file to the recent
    // ones and make it current, so the next Save Scene writes there without asking.
    if (!saveSceneAs(GrowString(""), true, true, false, false, GrowString("Scene")))
        return false;
    clearModified(managers);
    updateWindowTitle();
    return true;
}

bool SceneApplicationManager::saveSelection()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection || selection->selectedObjects.count == 0) {
        showMessage(GrowString("At least one object must be selected to save selection."), 0);
        return false;
    }
    // The file joins the recent list but does not become the current one: it holds just the
    // selected objects, and a later Save Scene must not replace it with the whole scene or count
    // the scene as saved.
    return saveSceneAs(GrowString(""), true, false, true, true, GrowString("Scene"));
}

void SceneApplicationManager::saveScreenshot()
{
    GrowArray<GrowString> types;
    imageSaveFilters(types);
    const GrowString path = askSaveFileName(GrowString("Save Screenshot"), types, GrowString(""), GrowString(""));
    if (path.isEmpty())
        return;
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    // The view is captured after the dialog has returned, so a cancelled command captures nothing.
    // Without a display manager the image stays without data, and the test below reports that.
    Image image;
    if (display)
        display->captureScreenImage(&image);
    GrowString reason;
    // With no image data the write is never started and no file is touched. The reason is then
    // still empty, which is why the message below tests hasData again and supplies its own words.
    const bool saved = image.hasData() &&
                       writeFileSafely(
                           path,
                           [&](const GrowString& temporary, GrowString* why) {
                               // The temporary name keeps the extension, which picks the format.
                               if (image.save(temporary))
                                   return true;
                               if (why)
                                   *why = GrowString("the image could not be written in that format");
                               return false;
                           },
                           &reason);
    if (!saved)
        showMessage(formatString("Could not save the screenshot %s: %s", path.cStr(),
                                 image.hasData() ? reason.cStr() : "the view could not be read"),
                    0);
    else
        showMessage(GrowString("Screenshot saved to ") + path, 0);
}

void SceneCommandManager::renderExternal()
{
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!application)
        return;
    const GrowString name = renderSceneFileName();
    // With every flag false this writes the whole scene and changes neither the recent files, the
    // current file name nor the modified mark. The renderer is started only after the save
    // succeeded, so it never runs on a file left from an earlier render.
    if (!application->saveSceneAs(name, false, false, false, false, GrowString("Scene"))) {
        application->showMessage(application->lastSaveFailure + "; nothing was rendered", 0);
        return;
    }
    renderSavedScene(name);
}
