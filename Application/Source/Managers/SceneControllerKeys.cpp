// The controller's key handling: shortcuts offered to the tools and otherwise sent, with
// the press (type 1), the start of auto-repeat (type 2) and the release (type 4, or 3
// after a repeat); and Return, Escape, Backspace and Delete.
#include "Managers/SceneController.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Tools/SceneToolManager.h"

void SceneController::keyPress(int key, int modifierCode)
{
    int commandId = applicationManager->findShortcut(key, modifierCode);
    if (toolManager->keyEvent(key, modifierCode, 1, commandId)) {
        heldKeyCommand = noFunction;
    } else if (commandId != -1) {
        applicationManager->sendCommand(commandId, "", 1, 0, 0);
        heldKeyCommand = commandId;
    }
    repeatKeyCommand = noFunction;
    repeatedKey = -1;
    refresh();
}

void SceneController::keyRepeat(int key, int modifierCode)
{
    int commandId = applicationManager->findShortcut(key, modifierCode);
    if (toolManager->keyEvent(key, modifierCode, 2, commandId)) {
        repeatKeyCommand = noFunction;
    } else if (commandId != -1) {
        applicationManager->sendCommand(commandId, "", 2, 0, 0);
        repeatKeyCommand = commandId;
    }
    repeatedKey = key;
    refresh();
}

void SceneController::releaseHeldKey(int key)
{
    if (!toolManager->keyEvent(key, 0, 4, heldKeyCommand))
        doCommand(heldKeyCommand, "", 4, 0, 0);
    heldKeyCommand = noFunction;
}

void SceneController::keyRelease(int key)
{
    releaseHeldKey(key);
    refresh();
}

// Only the key that repeated ends the repeat, and it ends it once: afterwards the key
// state is idle, so a later Escape or Return release cannot send the old command again.
void SceneController::keyReleaseAfterRepeat(int key)
{
    if (key != repeatedKey) {
        keyRelease(key);
        return;
    }
    if (repeatKeyCommand == noFunction) {
        // The repeat sent nothing: the press's command still ends with its own release.
        releaseHeldKey(key);
        if (!toolManager->keyEvent(key, 0, 3, noFunction))
            doCommand(repeatKeyCommand, "", 3, 0, 0);
    } else if (!toolManager->keyEvent(key, 0, 3, heldKeyCommand)) {
        doCommand(repeatKeyCommand, "", 3, 0, 0);
    }
    heldKeyCommand = noFunction;
    repeatKeyCommand = noFunction;
    repeatedKey = -1;
    refresh();
}

void SceneController::enterPressed()
{
    toolManager->enterPressed();
    refresh();
}

void SceneController::escapePressed()
{
    toolManager->escapePressed();
    refresh();
}

// Backspace or Delete steps a tool back; with no tool taking it, the Delete command runs.
void SceneController::deletePressed()
{
    if (!toolManager->deletePressed()) {
        SceneManager* command = commandManager;
        command->deletePressed();
    }
    refresh();
}
