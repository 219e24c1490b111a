#pragma once
// The protocol every scene manager shares: start-up and shutdown, preference hand-over,
// mouse and key events that answer whether they were handled, draw passes, the note after
// every command, and the two change flags the refresh cycle reads. The SceneManagers record
// is the one way managers, tools, manipulators and tool windows reach each other.

#include "Base/GrowArray.h"

class SceneApplicationManager;
class SceneCommandManager;
class SceneDisplayManager;
class SceneManager;
class SceneObjectManager;
class SceneSelectionManager;
class SceneToolManager;

// Plain record of the six managers; it owns none of them.
struct SceneManagers {
    SceneObjectManager* objectManager = nullptr;
    SceneToolManager* toolManager = nullptr;
    SceneSelectionManager* selectionManager = nullptr;
    SceneDisplayManager* displayManager = nullptr;
    SceneApplicationManager* applicationManager = nullptr;
    SceneCommandManager* commandManager = nullptr;
    // The same six as their base class, in manager-list order: application, command,
    // display, object, selection, tool. Whoever fills the typed fields fills these too;
    // setManagers reads them, so it needs no manager class complete.
    SceneManager* inListOrder[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

class SceneManager {
public:
    bool redrawRequested = false;
    bool sceneWasChanged = false;
    SceneManagers* managers = nullptr;
    // All six managers, this one included: application, command, display, object,
    // selection, tool. Not owned.
    GrowArray<SceneManager*> managerList;

    SceneManager() = default;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Stores the record and appends its six managers to managerList without clearing it,
    // so it is called once per manager.
    void setManagers(SceneManagers* record);

    // ---- Virtual operations, in slot order. Events answer whether they were handled;
    // the base answers false and does nothing, but for the four flag operations.

    // Frees managerList's storage only; the managers it lists live on.
    virtual ~SceneManager();
    virtual void startUp() {}
    virtual void shutDown() {}
    virtual void storePreferences() {}
    virtual void loadPreferences() {}
    virtual void clearNeedsRedraw() { redrawRequested = false; }
    virtual void clearSceneChanged() { sceneWasChanged = false; }
    // alreadyHandled tells whether a manager asked earlier took the press; the answer is
    // whether this one took it.
    virtual bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                            bool alreadyHandled);
    virtual bool mouseDrag(int x, int y);
    virtual bool mouseMove(int x, int y);
    virtual bool mouseRelease(int x, int y);
    virtual bool enterPressed() { return false; }
    virtual bool escapePressed() { return false; }
    // Backspace or Delete.
    virtual bool deletePressed() { return false; }
    virtual void drawScreenOverlay() {}
    virtual void drawSceneOverlay() {}
    virtual void drawAfterSwap() {}
    // After the dispatcher ran commandId; commandType as it travelled with the command.
    virtual void commandExecuted(int commandId, int commandType);
    virtual void drawManipulators() {}
    virtual bool needsRedraw() { return redrawRequested; }
    virtual bool sceneChanged() { return sceneWasChanged; }
    virtual void handleSceneChange() {}
};
