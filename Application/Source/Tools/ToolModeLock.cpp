/*
 * Brackets the time a tool holds the selection mode. The caller owns the lock flag and the saved
 * mode and passes the same two to both calls, since nothing is kept here. Missing managers are
 * skipped one by one, so the flag is set or cleared even when managers is null.
 */
#include "Tools/ToolModeLock.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Tools/SceneToolManager.h"
#include "Tools/URinitTool.h"

void beginLockedMode(SceneManagers* managers, bool wasLocked, bool& lockMode, int& savedSelectionMode, int mode)
{
    // The mode is saved and changed only while the change is still allowed.
    lockMode = wasLocked;
    if (managers && managers->commandManager && managers->toolManager)
        managers->commandManager->addUndo(new URinitTool(managers->toolManager));
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    // On a restart with wasLocked true the saved mode is kept; saving again would store the tool's
    // own mode and lose the user's.
    if (!lockMode && selection) {
        savedSelectionMode = selection->selectionMode;
        selection->setSelectionMode(mode);
    }
    lockMode = true;
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(3);
    if (selection && selection->selectedObjects.count == 0 && managers->toolManager)
        managers->toolManager->endActiveTools();
}

void endLockedMode(SceneManagers* managers, bool& lockMode, int savedSelectionMode)
{
    // Cleared first, so the saved mode is put back while unlocked.
    lockMode = false;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (selection)
        selection->notifySelectionChanged(true);
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(0);
    if (selection)
        selection->setSelectionMode(savedSelectionMode);
}
