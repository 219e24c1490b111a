#pragma once
// The hub between the main window and the core. It creates and owns the six scene
// managers and their record, takes every viewport event already turned into the program's
// codes (bottom-up pixels, button, wheel and modifier codes, toolkit key codes), decides
// which managers see it and in what order, and is the one door through which every command
// runs. Every event and every command ends with the application manager's refresh cycle.
//
// A plain class on the GUI thread: no base, nothing virtual, not a toolkit object.

#include "Base/GrowArray.h"

class GrowString;
class OptionsValue;
class PrefGroup;
class SceneApplicationManager;
class SceneCommandManager;
class SceneDisplayManager;
class SceneManager;
class SceneObjectManager;
class SceneSelectionManager;
class SceneToolManager;
class TarnApplicationWindow;
struct SceneManagers;
struct ToolWindowTable;

class SceneController {
public:
    // Command 150, "No Function": the idle value of the key state.
    static constexpr int noFunction = 150;

    TarnApplicationWindow* window = nullptr; // not owned
    // The shared record; owned.
    SceneManagers* managers = nullptr;
    // Owned; in the record's order.
    SceneObjectManager* objectManager = nullptr;
    SceneToolManager* toolManager = nullptr;
    SceneSelectionManager* selectionManager = nullptr;
    SceneDisplayManager* displayManager = nullptr;
    SceneApplicationManager* applicationManager = nullptr;
    SceneCommandManager* commandManager = nullptr;
    // Display, command, object, selection, tool, application: the order of every loop over
    // all managers here.
    GrowArray<SceneManager*> managerList;
    // The command the last first press of a key sent; noFunction when none.
    int heldKeyCommand = noFunction;
    // The command sent when the held key began to repeat; noFunction when none.
    int repeatKeyCommand = noFunction;
    // The binding of the last press nobody handled; read only while mouseCommandPending.
    int pendingMouseCommand = -1;
    bool mouseCommandPending = false;
    // A drag arrived since the last press.
    bool mouseDragged = false;
    // The key whose repeat is under way; -1 when none. The widget reports every later
    // release of Return, Escape, Backspace and Delete as a release after a repeat; only the
    // key that repeated may end the repeat.
    int repeatedKey = -1;

    // Builds the six managers and their record and the preference tree with its defaults;
    // reads no file. startPath: the program's folder (may be null).
    SceneController(TarnApplicationWindow* window, const GrowString* startPath);
    SceneController(const SceneController&) = delete;
    SceneController& operator=(const SceneController&) = delete;
    // Clears the scene (and with it the history and clipboard), then deletes the managers
    // and the record. The program keeps its controller until the process ends; a scene made
    // for a while (a benchmark's, a test's) gives back everything it built.
    ~SceneController();

    // Once, after the tool windows exist: every manager's start-up, then the view size.
    void start();

    // ---- Viewport input (pixels from the bottom left)
    // Press or double click.
    void mousePress(int x, int y, int buttonCode, int modifierCode);
    // Move with left, middle or right held.
    void mouseDrag(int x, int y);
    // Move with no button held.
    void mouseMove(int x, int y);
    // The pointer left the view without a button held: nothing is under it any more, so
    // nothing stays highlighted.
    void pointerLeft();
    void mouseRelease(int x, int y);
    // wheelCode 5 away from the user, 6 towards.
    void mouseWheel(int x, int y, int wheelCode, int modifierCode);
    // First press of an ordinary key.
    void keyPress(int key, int modifierCode);
    // First auto-repeat of a held key.
    void keyRepeat(int key, int modifierCode);
    // Release of a key that did not repeat.
    void keyRelease(int key);
    // Release reported after a repeat; a key other than the one that repeated is an
    // ordinary release.
    void keyReleaseAfterRepeat(int key);
    // Return or Enter, Escape, Backspace or Delete.
    void enterPressed();
    void escapePressed();
    void deletePressed();

    // ---- Drawing, for the viewport widget
    void resize(int width, int height);
    // Every viewport with the selection, tool and application overlays; the caller has made
    // the context current and swaps afterwards.
    void drawScene();
    void afterSwap();

    // ---- Commands
    // Dispatcher, every manager's commandExecuted, refresh; answers the dispatcher's result.
    // Not guarded against re-entry: a command may send further commands.
    int doCommand(int commandId, const char* text, int commandType, int x, int y);
    // How many doCommand calls are under way (nested commands count each); a dialog one of
    // them shows runs the event loop inside it.
    int runningCommands = 0;

    // The main window asks before closing; true: it may close.
    bool requestClose();

    // ---- Forwarded to the application manager
    SceneManagers* getManagers() const { return managers; }
    PrefGroup* getPrefGroup(int groupId);
    OptionsValue* getOption(int groupId, const char* name);
    void setToolWindows(ToolWindowTable* table);

private:
    void refresh();
    // The tools, then the command of a key release; phase 4, type 4.
    void releaseHeldKey(int key);
};
