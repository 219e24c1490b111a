// Carrying out one command: the repeat memory, the UV views, the active tool's claim, the
// UV-space refusal, then the handler the command's type and id select in the tables.
#include "Managers/SceneCommandManager.h"

#include "Base/CommandNames.h"
#include "Base/GrowString.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/CommandTables.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/UndoManager.h"
#include "Tools/SceneToolManager.h"

namespace {

// The table of a release or repeat type; null for the types the main table serves (0, 1
// and any value outside 0-4).
const CommandTable* tableOfType(int commandType)
{
    switch (commandType) {
    case 2:
        return &repeatStartCommandTable();
    case 3:
        return &dragEndCommandTable();
    case 4:
        return &keyReleaseCommandTable();
    default:
        return nullptr;
    }
}

// Names the steps a command makes after it, for the while it runs; a command run from
// inside another leaves the outer one's name.
class StepNaming {
public:
    StepNaming(UndoManager* history, int id) : history(history)
    {
        if (!history || !history->stepName.isEmpty() || id < 0)
            return;
        const char* name = commandName(id);
        if (name && *name) {
            history->stepName = GrowString(name);
            named = true;
        }
    }
    ~StepNaming()
    {
        if (named)
            history->stepName = GrowString();
    }
    StepNaming(const StepNaming&) = delete;
    StepNaming& operator=(const StepNaming&) = delete;

private:
    UndoManager* history;
    bool named = false;
};

constexpr int firstCustomFileCommand = 200000;
constexpr int lastCustomFileCommand = 299999;

} // namespace

int SceneCommandManager::commandDispatch(int id, const char* text, int commandType, int x, int y)
{
    const CommandCall call{id, text ? text : "", commandType, x, y};
    const StepNaming naming(editHistory, id);
    SceneApplicationManager* app = managers ? managers->applicationManager : nullptr;
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;

    // Remembered whatever follows, even a refusal. A negative id is a press without a
    // binding: it must not wipe the repeat memory or the status line.
    if (id >= 0 && isRepeatableCommand(id)) {
        // Opening an options window repeats nothing: after Cube and "Cube Options" the cube
        // stays what Repeat makes and what a changed option remakes.
        if (!opensOptionsWindow(id))
            lastRepeatableCommand = id;
        if (app) {
            app->showMessage(GrowString(commandName(id)), 0);
            app->showCommandHelp(id);
        }
    }

    // The UV views are shown before a tool may take the command, so a new layout is seen.
    if (isRecreateUVsCommand(id) && display)
        display->showUVViews();

    if (tools && tools->handleCommand(id, commandType))
        return 1;

    if (objects && objects->space() != 0 && !isAllowedInUVSpace(id)) {
        if (app)
            app->showMessage(GrowString("You cannot perform that operation in UV space"), 0);
        return 1;
    }

    if (const CommandTable* table = tableOfType(commandType)) {
        if (const CommandRow* row = table->find(id))
            runCommandRow(*this, *row, call);
        return 1;
    }

    // The custom files menu's entries load the entry's file into the scene.
    if (id >= firstCustomFileCommand && id <= lastCustomFileCommand) {
        if (app && app->applicationWindow) {
            const GrowString path = app->applicationWindow->customFileName(id);
            if (path.length() > 0)
                app->loadFileIntoScene(path);
        }
        return 1;
    }
    if (id == 0) {
        copySelection();
        return 1;
    }
    if (id < 0)
        return 1;

    if (const CommandRow* row = mainCommandTable().find(id))
        runCommandRow(*this, *row, call);
    return 1;
}
