#pragma once
// Scene manager doubles for the tests of everything that drives managers: each records, in
// a log it shares with the others, every operation it receives (with its arguments), and
// answers events as the test sets it to. A set of six comes with a filled record.

#include "Managers/SceneManager.h"

#include <string>
#include <vector>

class RecordingManager : public SceneManager {
public:
    // Entries look like "display:mousePress(3,4,0,1,9011,false)".
    std::string name;
    std::vector<std::string>* log = nullptr;
    // What the event operations answer.
    bool handlesEvents = false;

    RecordingManager(const std::string& managerName, std::vector<std::string>* sharedLog)
        : name(managerName), log(sharedLog)
    {
    }

    void startUp() override;
    void shutDown() override;
    void storePreferences() override;
    void loadPreferences() override;
    void clearNeedsRedraw() override;
    void clearSceneChanged() override;
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand,
                    bool alreadyHandled) override;
    bool mouseDrag(int x, int y) override;
    bool mouseMove(int x, int y) override;
    bool mouseRelease(int x, int y) override;
    bool enterPressed() override;
    bool escapePressed() override;
    bool deletePressed() override;
    void drawScreenOverlay() override;
    void drawSceneOverlay() override;
    void drawAfterSwap() override;
    void commandExecuted(int commandId, int commandType) override;
    void drawManipulators() override;
    bool needsRedraw() override;
    bool sceneChanged() override;
    void handleSceneChange() override;

private:
    void note(const std::string& entry);
};

// Six recording managers named after their places, with a record whose list member holds
// them in manager-list order (the typed fields stay null: the doubles are no real
// managers) and setManagers already called on each, in that order.
class RecordingManagerSet {
public:
    std::vector<std::string> log;
    RecordingManager application{"application", &log};
    RecordingManager command{"command", &log};
    RecordingManager display{"display", &log};
    RecordingManager object{"object", &log};
    RecordingManager selection{"selection", &log};
    RecordingManager tool{"tool", &log};
    SceneManagers record;

    RecordingManagerSet();
    RecordingManagerSet(const RecordingManagerSet&) = delete;
    RecordingManagerSet& operator=(const RecordingManagerSet&) = delete;

    // The six in manager-list order.
    std::vector<RecordingManager*> all();
};
