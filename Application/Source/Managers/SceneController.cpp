#include "Managers/SceneController.h"

#include "Base/GrowString.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/Tool.h"

SceneController::SceneController(TarnApplicationWindow* applicationWindow, const GrowString* startPath)
{
    window = applicationWindow;

    objectManager = new SceneObjectManager;
    selectionManager = new SceneSelectionManager;
    displayManager = new SceneDisplayManager;
    commandManager = new SceneCommandManager;
    toolManager = new SceneToolManager;
    applicationManager = new SceneApplicationManager(window, startPath ? *startPath : GrowString(""));

    managers = new SceneManagers;
    managers->objectManager = objectManager;
    managers->toolManager = toolManager;
    managers->selectionManager = selectionManager;
    managers->displayManager = displayManager;
    managers->applicationManager = applicationManager;
    managers->commandManager = commandManager;
    // The base classes in the managers' own list order, which setManagers reads.
    SceneManager* baseOrder[6] = {applicationManager, commandManager,   displayManager,
                                  objectManager,      selectionManager, toolManager};
    for (int i = 0; i < 6; i++)
        managers->inListOrder[i] = baseOrder[i];

    managerList.append(displayManager);
    managerList.append(commandManager);
    managerList.append(objectManager);
    managerList.append(selectionManager);
    managerList.append(toolManager);
    managerList.append(applicationManager);
    for (SceneManager* manager : managerList)
        manager->setManagers(managers);

    applicationManager->buildPreferences();
}

SceneController::~SceneController()
{
    // The scene first, while every manager it tells is still there; no tool may hold an
    // element it is about to give back.
    toolManager->toolStack.clear();
    toolManager->shapeAdjuster->reset();
    objectManager->clearScene();
    if (Tool::managers == managers)
        Tool::setManagers(nullptr);
    // With the scene, history and clipboard gone no manager's destructor reaches another
    // one; the object manager, whose lists the others read, goes last all the same.
    delete displayManager;
    delete commandManager;
    delete applicationManager;
    delete toolManager;
    delete selectionManager;
    delete objectManager;
    delete managers;
}

void SceneController::start()
{
    // Every manager's start-up sees the stored settings.
    applicationManager->readPreferenceFiles();
    for (SceneManager* manager : managerList)
        manager->startUp();
    int width = 0, height = 0;
    if (window)
        window->windowSize(&width, &height);
    displayManager->resize(width, height);
}

void SceneController::refresh() { applicationManager->refreshManagers(); }

void SceneController::resize(int width, int height) { displayManager->resize(width, height); }

void SceneController::drawScene()
{
    GrowArray<SceneManager*> overlays;
    overlays.append(selectionManager);
    overlays.append(toolManager);
    overlays.append(applicationManager);
    displayManager->drawViewports(overlays);
}

void SceneController::afterSwap() { toolManager->drawAfterSwap(); }

int SceneController::doCommand(int commandId, const char* text, int commandType, int x, int y)
{
    runningCommands++;
    int result = commandManager->commandDispatch(commandId, text ? text : "", commandType, x, y);
    for (SceneManager* manager : managerList)
        manager->commandExecuted(commandId, commandType);
    refresh();
    runningCommands--;
    return result;
}

bool SceneController::requestClose()
{
    if (commandManager->isModified()) {
        // The question covers the view: show the scene as it stands first.
        applicationManager->refreshScene();
        int answer = applicationManager->messageBox(GrowString("Save current file before closing?"), false);
        // Cancel or a closed box keeps the window; so does a save that failed or whose
        // dialog was cancelled.
        if (answer == 1) {
            if (!applicationManager->saveScene())
                return false;
        } else if (answer != 0) {
            return false;
        }
    }
    for (SceneManager* manager : managerList)
        manager->shutDown();
    // The window closes either way; a settings file that could not be written is told
    // while the old one is still in place.
    GrowString reason;
    if (!applicationManager->writePreferenceFiles(&reason) && !reason.isEmpty())
        applicationManager->messageBox(GrowString("Your settings could not be saved: ") + reason, true);
    return true;
}

PrefGroup* SceneController::getPrefGroup(int groupId) { return applicationManager->getPrefGroup(groupId); }

OptionsValue* SceneController::getOption(int groupId, const char* name)
{
    return applicationManager->getOption(groupId, name);
}

void SceneController::setToolWindows(ToolWindowTable* table) { applicationManager->setToolWindows(table); }
