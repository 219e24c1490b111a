// The controller with its six real managers, a main window that runs every sent command
// through the controller again and logs where it was sent from, and a recording tool on
// the stack that sees every command first (and declines it). A command log entry is
// (id, type, x, y): id and type from the tool, x and y from the window's send (0, 0 for
// the commands the controller runs directly, the key releases).
#include "Managers/SceneController.h"

#include "Base/GrowString.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/ListRoom.h"
#include "Base/QuadGroupArrays.h"
#include "Base/SpareMemory.h"
#include "Base/Vertex.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/ToolWindowTable.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "support/MeshFixtures.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingManagers.h"
#include "support/RecordingTool.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Command = std::array<int, 4>;
using Commands = std::vector<Command>;

const int keyS = Qt::Key_S;
const int keyD = Qt::Key_D;
const int keyQ = Qt::Key_Q;
const int keyEscape = Qt::Key_Escape;
const int keyBackspace = Qt::Key_Backspace;

// Command ids the dispatcher only remembers for Repeat, so sending them changes nothing.
const int inertA = 221;
const int inertB = 222;

// Runs what is sent through the controller, as the main window does.
class ForwardingWindow : public RecordingApplicationWindow {
public:
    SceneController* controller = nullptr;
    std::vector<Command> sends;

    bool sendCommand(int commandId, const char* text, int sourceKind, int px, int py) override
    {
        sends.push_back({commandId, sourceKind, px, py});
        return controller && controller->doCommand(commandId, text, sourceKind, px, py) != 0;
    }
};

// The recording tool that can ask for a redraw from a drag or a command.
class FlaggingTool : public RecordingTool {
public:
    bool redrawOnDrag = false;
    bool redrawOnCommand = false;
    using RecordingTool::RecordingTool;

    bool mouseDrag(int x, int y, Viewport* viewport) override
    {
        needsRedraw = needsRedraw || redrawOnDrag;
        return RecordingTool::mouseDrag(x, y, viewport);
    }
    bool handleCommand(int commandId, int commandType) override
    {
        needsRedraw = needsRedraw || redrawOnCommand;
        return RecordingTool::handleCommand(commandId, commandType);
    }
};

// A display manager whose presses land on an on-screen button: it sends the button's
// command as the display does (type 1 at 0, 0) and takes the press.
class ButtonDisplay : public SceneDisplayManager {
public:
    int buttonCommand = 0;
    bool mousePress(int, int, int, int, int, bool alreadyHandled) override
    {
        if (alreadyHandled)
            return true;
        managers->applicationManager->sendCommand(buttonCommand, "", 1, 0, 0);
        return true;
    }
};

struct Controller : ::testing::Test {
    ForwardingWindow window;
    std::vector<std::string> toolLog;
    FlaggingTool tool{"T", &toolLog};
    SceneController controller{&window, nullptr};

    Controller()
    {
        window.controller = &controller;
        controller.start();
        // Settle the start's view size (a scene change) before the cases count anything.
        controller.applicationManager->refreshManagers();
        tool.persistent = true; // Escape leaves it on the stack
        // The recording tool takes the resting move manipulator's place.
        controller.toolManager->toolStack.clear();
        controller.toolManager->toolStack.append(&tool);
        clearLogs();
    }

    void clearLogs()
    {
        toolLog.clear();
        window.sends.clear();
        window.log.clear();
        window.redraws = 0;
    }

    void bindMouse(int slot, int commandId) { controller.applicationManager->inputBindings()->mouseBindings[slot] = commandId; }
    void addShortcut(int key, int modifier, int commandId)
    {
        KeyShortcut s;
        s.key = key;
        s.modifierCode = modifier;
        s.commandId = commandId;
        controller.applicationManager->inputBindings()->shortcuts.append(s);
    }

    // Every command the dispatcher saw, with the position it was sent at.
    Commands commands() const
    {
        Commands out;
        size_t next = 0;
        for (const std::string& entry : RecordingTool::entriesOf(toolLog, "handleCommand")) {
            Command c{0, 0, 0, 0};
            std::sscanf(entry.c_str(), "T:handleCommand(%d,%d)", &c[0], &c[1]);
            if (next < window.sends.size() && window.sends[next][0] == c[0] && window.sends[next][1] == c[1]) {
                c[2] = window.sends[next][2];
                c[3] = window.sends[next][3];
                next++;
            }
            out.push_back(c);
        }
        return out;
    }
    size_t toolEntries(const std::string& operation) const { return RecordingTool::entriesOf(toolLog, operation).size(); }
};

// ---- Construction and the three manager orders

TEST_F(Controller, RecordFieldsStandInObjectToolSelectionDisplayApplicationCommandOrder)
{
    const size_t offsets[6] = {offsetof(SceneManagers, objectManager),    offsetof(SceneManagers, toolManager),
                               offsetof(SceneManagers, selectionManager), offsetof(SceneManagers, displayManager),
                               offsetof(SceneManagers, applicationManager), offsetof(SceneManagers, commandManager)};
    for (int i = 1; i < 6; i++)
        EXPECT_LT(offsets[i - 1], offsets[i]) << i;
    SceneManagers* record = controller.getManagers();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->objectManager, controller.objectManager);
    EXPECT_EQ(record->toolManager, controller.toolManager);
    EXPECT_EQ(record->selectionManager, controller.selectionManager);
    EXPECT_EQ(record->displayManager, controller.displayManager);
    EXPECT_EQ(record->applicationManager, controller.applicationManager);
    EXPECT_EQ(record->commandManager, controller.commandManager);
}

TEST_F(Controller, ControllerListAndEveryManagersOwnList)
{
    SceneManager* display = controller.displayManager;
    SceneManager* command = controller.commandManager;
    SceneManager* object = controller.objectManager;
    SceneManager* selection = controller.selectionManager;
    SceneManager* tools = controller.toolManager;
    SceneManager* application = controller.applicationManager;
    const std::vector<SceneManager*> controllerOrder = {display, command, object, selection, tools, application};
    const std::vector<SceneManager*> baseOrder = {application, command, display, object, selection, tools};

    std::vector<SceneManager*> listed(controller.managerList.begin(), controller.managerList.end());
    EXPECT_EQ(listed, controllerOrder);
    for (SceneManager* manager : controllerOrder) {
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->managers, controller.managers);
        std::vector<SceneManager*> own(manager->managerList.begin(), manager->managerList.end());
        EXPECT_EQ(own, baseOrder); // setManagers ran exactly once on each
    }
    std::vector<SceneManager*> recordList(controller.managers->inListOrder, controller.managers->inListOrder + 6);
    EXPECT_EQ(recordList, baseOrder);
}

TEST(ControllerConstruction, BuildsTheTreeButReadsNothingAndStartsNothing)
{
    RecordingApplicationWindow window;
    GrowString folder("/opt/tarn/bin/");
    SceneController controller(&window, &folder);
    EXPECT_EQ(controller.window, &window);
    EXPECT_EQ(controller.applicationManager->applicationWindow, &window);
    EXPECT_STREQ(controller.applicationManager->startUpFolder.cStr(), "/opt/tarn/bin/");
    EXPECT_GT(controller.applicationManager->preferenceGroups.count, 0);
    // No start-up ran: the window was neither asked for its size nor placed.
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(controller.displayManager->windowWidth, 0);
    EXPECT_EQ(controller.heldKeyCommand, 150);
    EXPECT_EQ(controller.repeatKeyCommand, 150);
    EXPECT_FALSE(controller.mouseCommandPending);
    EXPECT_FALSE(controller.mouseDragged);
    for (int slot : controller.applicationManager->inputBindings()->mouseBindings)
        EXPECT_EQ(slot, -1);
}

// A scene made after a large mesh was freed takes its managers' elements and lists from
// that mesh's chunks (the pools hand back the last freed first). Deleted, it gives back
// every one, so the spare memory then lets those chunks go: the room goes back after its
// last user.
TEST(ControllerConstruction, ADeletedControllerLetsTheChunksOfAFreedMeshGo)
{
    releaseSpareMemory();
    auto held = [] {
        return std::vector<size_t>{size_t(Vertex::vertexPool.blocksAllocated()), size_t(Edge::edgePool.blocksAllocated()),
                                   size_t(Face::facePool.blocksAllocated()), ListRoom::bytesHeld()};
    };
    const std::vector<size_t> before = held();
    Shape* large = new Shape;
    buildGrid(*large, 200, 200);
    ASSERT_GT(held(), before);
    large->recycle();
    {
        ForwardingWindow window;
        SceneController controller(&window, nullptr);
        window.controller = &controller;
        controller.start();
        Shape* cube = new Shape;
        buildCube(*cube);
        controller.objectManager->addShape(cube);
        controller.applicationManager->refreshManagers();
    }
    releaseSpareMemory();
    EXPECT_EQ(held(), before);
}

TEST_F(Controller, StartHandsTheWindowSizeToTheDisplay)
{
    EXPECT_EQ(controller.displayManager->windowWidth, window.width);
    EXPECT_EQ(controller.displayManager->windowHeight, window.height);
    controller.resize(320, 200);
    EXPECT_EQ(controller.displayManager->windowWidth, 320);
    EXPECT_EQ(controller.displayManager->windowHeight, 200);
}

// Start-up, the after-command note and shutdown walk the controller's list in its order.
TEST_F(Controller, LoopsOverAllManagersRunInControllerListOrder)
{
    RecordingManagerSet doubles;
    RecordingManager* inOrder[6] = {&doubles.display, &doubles.command, &doubles.object,
                                    &doubles.selection, &doubles.tool, &doubles.application};
    for (int i = 0; i < 6; i++)
        controller.managerList[i] = inOrder[i];
    auto entries = [&](const std::string& operation) {
        std::vector<std::string> out;
        for (const std::string& e : doubles.log)
            if (e.find(":" + operation) != std::string::npos)
                out.push_back(e);
        return out;
    };
    controller.start();
    controller.doCommand(inertA, "", 0, 0, 0);
    EXPECT_TRUE(controller.requestClose());
    EXPECT_EQ(entries("startUp"), (std::vector<std::string>{"display:startUp", "command:startUp", "object:startUp",
                                                            "selection:startUp", "tool:startUp",
                                                            "application:startUp"}));
    EXPECT_EQ(entries("commandExecuted"),
              (std::vector<std::string>{"display:commandExecuted(221,0)", "command:commandExecuted(221,0)",
                                        "object:commandExecuted(221,0)", "selection:commandExecuted(221,0)",
                                        "tool:commandExecuted(221,0)", "application:commandExecuted(221,0)"}));
    EXPECT_EQ(entries("shutDown"), (std::vector<std::string>{"display:shutDown", "command:shutDown", "object:shutDown",
                                                             "selection:shutDown", "tool:shutDown",
                                                             "application:shutDown"}));
}

// ---- The mouse

TEST_F(Controller, UnhandledPressSendsItsBindingOnceOrTwiceWhenDragged)
{
    bindMouse(0, inertA); // left, no modifiers
    controller.mousePress(30, 40, 0, 0);
    controller.mouseRelease(30, 40);
    EXPECT_EQ(commands(), (Commands{{inertA, 1, 30, 40}}));

    clearLogs();
    controller.mousePress(30, 40, 0, 0);
    controller.mouseDrag(35, 44);
    controller.mouseDrag(50, 60);
    controller.mouseRelease(52, 61);
    EXPECT_EQ(commands(), (Commands{{inertA, 1, 30, 40}, {inertA, 3, 52, 61}}));
    EXPECT_FALSE(controller.mouseCommandPending);
    EXPECT_FALSE(controller.mouseDragged);
    // The drags and the release still reached the tool.
    EXPECT_EQ(toolEntries("mouseDrag"), 2u);
    EXPECT_EQ(toolEntries("mouseRelease"), 1u);
}

TEST_F(Controller, UnboundPressSendsNothingEvenWhenDragged)
{
    controller.mousePress(30, 40, 2, 0);
    controller.mouseDrag(50, 60);
    controller.mouseRelease(52, 61);
    EXPECT_EQ(commands(), Commands{});
}

TEST_F(Controller, ViewNavigationBindingRunsBeforeToolsWhichSeeThePressHandled)
{
    bindMouse(8, 9011); // middle: Pan View
    tool.handles = {"mousePress"};
    controller.mousePress(100, 120, 1, 0);
    EXPECT_EQ(commands(), (Commands{{9011, 1, 100, 120}}));
    // The tool manager passed the handled press on to no tool, and nothing is pending.
    EXPECT_EQ(toolEntries("mousePress"), 0u);
    EXPECT_FALSE(controller.mouseCommandPending);
    controller.mouseDrag(110, 130);
    controller.mouseRelease(110, 130);
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(Controller, PressATookRunsNoBinding)
{
    bindMouse(0, inertA);
    tool.handles = {"mousePress"};
    controller.mousePress(30, 40, 0, 0);
    controller.mouseDrag(50, 60);
    controller.mouseRelease(50, 60);
    EXPECT_EQ(commands(), Commands{});
    EXPECT_EQ(toolEntries("mousePress"), 1u);
}

TEST_F(Controller, PressOnAnOnScreenButtonSendsTheButtonNeverTheBinding)
{
    ButtonDisplay buttons;
    buttons.buttonCommand = inertB;
    SceneDisplayManager* own = controller.displayManager;
    controller.displayManager = &buttons;
    controller.managers->displayManager = &buttons;
    buttons.setManagers(controller.managers);
    bindMouse(0, inertA);
    tool.pressFirst = true;
    controller.mousePress(30, 40, 0, 0);
    controller.mouseDrag(50, 60);
    EXPECT_EQ(commands(), (Commands{{inertB, 1, 0, 0}}));
    EXPECT_EQ(toolEntries("mousePress"), 0u); // not even a tool that takes presses first
    EXPECT_FALSE(controller.mouseCommandPending);
    // The controller deletes the display manager it made.
    controller.displayManager = own;
    controller.managers->displayManager = own;
}

TEST_F(Controller, WheelSendsTheBindingOfItsSlot)
{
    bindMouse(31, inertA); // wheel away with Ctrl
    bindMouse(28, inertB); // wheel away without modifiers
    controller.mouseWheel(200, 100, 5, 1);
    EXPECT_EQ(commands(), (Commands{{inertA, 1, 200, 100}}));
    EXPECT_EQ(toolEntries("mousePress"), 0u);
}

// ---- Keys

TEST_F(Controller, TappedKeySendsPressThenRelease)
{
    addShortcut(keyS, 0, 47);
    controller.keyPress(keyS, 0);
    controller.keyRelease(keyS);
    EXPECT_EQ(commands(), (Commands{{47, 1, 0, 0}, {47, 4, 0, 0}}));
    EXPECT_EQ(controller.heldKeyCommand, 150);
}

TEST_F(Controller, HeldKeySendsPressRepeatAndEndOfRepeatOnce)
{
    addShortcut(keyS, 0, 47);
    controller.keyPress(keyS, 0);
    controller.keyRepeat(keyS, 0);
    controller.keyReleaseAfterRepeat(keyS);
    EXPECT_EQ(commands(), (Commands{{47, 1, 0, 0}, {47, 2, 0, 0}, {47, 3, 0, 0}}));
    EXPECT_EQ(controller.heldKeyCommand, 150);
    EXPECT_EQ(controller.repeatKeyCommand, 150);

    // The widget still reports Escape's release as one after a repeat: it must not end the
    // old repeat again (that would unsubdivide a second time).
    controller.escapePressed();
    controller.keyReleaseAfterRepeat(keyEscape);
    EXPECT_EQ(commands(), (Commands{{47, 1, 0, 0}, {47, 2, 0, 0}, {47, 3, 0, 0}, {150, 4, 0, 0}}));
}

// Another key released while the repeated one is still down is an ordinary release; the
// repeated key's own release still ends the repeat.
TEST_F(Controller, OtherKeyReleasedDuringARepeatIsAnOrdinaryRelease)
{
    addShortcut(keyS, 0, 47);
    controller.keyPress(keyS, 0);
    controller.keyRepeat(keyS, 0);
    controller.keyReleaseAfterRepeat(keyEscape);
    controller.keyReleaseAfterRepeat(keyS);
    EXPECT_EQ(commands(), (Commands{{47, 1, 0, 0}, {47, 2, 0, 0}, {47, 4, 0, 0}, {47, 3, 0, 0}}));
}

TEST_F(Controller, KeyWithoutShortcutReleasesNoFunction)
{
    controller.keyPress(keyQ, 0);
    controller.keyRelease(keyQ);
    EXPECT_EQ(commands(), (Commands{{150, 4, 0, 0}}));

    // Held until it repeats: the release reports the press's end, then the repeat's.
    clearLogs();
    controller.keyPress(keyQ, 0);
    controller.keyRepeat(keyQ, 0);
    controller.keyReleaseAfterRepeat(keyQ);
    EXPECT_EQ(commands(), (Commands{{150, 4, 0, 0}, {150, 3, 0, 0}}));
}

TEST_F(Controller, KeyATookSendsNothing)
{
    addShortcut(keyS, 0, 47);
    tool.handles = {"keyEvent"};
    controller.keyPress(keyS, 0);
    controller.keyRepeat(keyS, 0);
    controller.keyReleaseAfterRepeat(keyS);
    EXPECT_EQ(commands(), Commands{});
    EXPECT_EQ(RecordingTool::entriesOf(toolLog, "keyEvent"),
              (std::vector<std::string>{"T:keyEvent(83,0,1,47)", "T:keyEvent(83,0,2,47)", "T:keyEvent(83,0,4,150)",
                                        "T:keyEvent(83,0,3,150)"}));
}

TEST_F(Controller, ShortcutStoredWithCodeSevenFiresForSevenOnly)
{
    addShortcut(keyD, 7, inertB);
    addShortcut(keyD, 0, inertA);
    controller.keyPress(keyD, 7);
    controller.keyRelease(keyD);
    controller.keyPress(keyD, 0);
    controller.keyRelease(keyD);
    controller.keyPress(keyD, 3);
    controller.keyRelease(keyD);
    EXPECT_EQ(commands(), (Commands{{inertB, 1, 0, 0},
                                    {inertB, 4, 0, 0},
                                    {inertA, 1, 0, 0},
                                    {inertA, 4, 0, 0},
                                    {150, 4, 0, 0}}));
}

TEST_F(Controller, BackspaceStepsAToolBackOrDeletes)
{
    controller.deletePressed();
    EXPECT_EQ(commands(), (Commands{{10, 0, 0, 0}}));

    clearLogs();
    tool.handles = {"stepBack"};
    controller.deletePressed();
    EXPECT_EQ(commands(), Commands{});
    EXPECT_EQ(toolEntries("stepBack"), 1u);
}

TEST_F(Controller, ReturnAndEscapeGoToTheToolsOnly)
{
    tool.endsOnReturn = false;
    controller.enterPressed();
    controller.escapePressed();
    EXPECT_EQ(toolEntries("enterPressed"), 1u);
    EXPECT_EQ(commands(), Commands{});
    ASSERT_EQ(controller.toolManager->toolStack.count, 1);
}

// ---- Redrawing

TEST_F(Controller, OneRedrawPerChangingEventNoneForIdleHover)
{
    controller.mouseMove(10, 10);
    controller.mouseMove(11, 10);
    EXPECT_EQ(window.redraws, 0);

    tool.redrawOnDrag = true;
    controller.mousePress(10, 10, 0, 0);
    controller.mouseDrag(12, 10);
    EXPECT_EQ(window.redraws, 1);
    tool.redrawOnDrag = false;
    // The selection's release reports a scene change, so that the picking buffer is
    // rendered again for the mode (a region pick may have left it holding vertices).
    controller.mouseRelease(12, 10);
    EXPECT_EQ(window.redraws, 2);

    // A command sent from a press redraws in its own refresh; the press's refresh then
    // finds nothing left to do.
    bindMouse(0, inertA);
    tool.redrawOnCommand = true;
    controller.mousePress(10, 10, 0, 0);
    EXPECT_EQ(window.redraws, 3);
    controller.mouseRelease(10, 10);
    EXPECT_EQ(window.redraws, 4);
}

// ---- Closing

TEST_F(Controller, UnmodifiedSceneClosesWithoutAQuestion)
{
    // A user folder the settings can be written to: a failed write would be told in a box.
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Preferences"));
    controller.applicationManager->userFolder = GrowString((home.path() + "/").toUtf8().constData());
    EXPECT_TRUE(controller.requestClose());
    EXPECT_TRUE(QFile::exists(home.path() + "/Preferences/tarndata.tnp"));
    for (const std::string& entry : window.log)
        EXPECT_EQ(entry.find("message:"), std::string::npos) << entry;
}

TEST_F(Controller, ModifiedSceneAsksAndOnlyNoCloses)
{
    controller.commandManager->editUndoManager()->modificationCount = 1;
    const int widthBefore = controller.applicationManager->windowWidth;
    window.width = 640;

    window.answer = 2; // Cancel
    EXPECT_FALSE(controller.requestClose());
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log.back(), "message:Save current file before closing?:ask");
    EXPECT_GE(window.redraws, 1); // the scene was drawn before the question
    EXPECT_EQ(controller.applicationManager->windowWidth, widthBefore); // no shutdown ran

    window.answer = 1; // Yes, but the save dialog is cancelled: the window stays
    EXPECT_FALSE(controller.requestClose());
    EXPECT_EQ(window.log.back(), "save:Save Scene:Scene");
    EXPECT_EQ(controller.applicationManager->windowWidth, widthBefore);

    window.answer = 0; // No
    EXPECT_TRUE(controller.requestClose());
    // The application manager's shutdown kept the window's last size.
    EXPECT_EQ(controller.applicationManager->windowWidth, 640);
}

TEST_F(Controller, YesSavesTheSceneAndThenCloses)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Preferences"));
    controller.applicationManager->userFolder = GrowString((home.path() + "/").toUtf8().constData());
    controller.commandManager->editUndoManager()->modificationCount = 1;
    const QString saved = home.path() + "/closing.tna";
    window.fileAnswers.push_back(saved.toStdString());
    window.answer = 1;
    EXPECT_TRUE(controller.requestClose());
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(controller.commandManager->isModified());
}

// ---- Forwarding to the application manager

TEST_F(Controller, PreferenceAndToolWindowCallsReachTheApplicationManager)
{
    EXPECT_EQ(controller.getPrefGroup(217), controller.applicationManager->getPrefGroup(217));
    EXPECT_EQ(controller.getOption(217, "LMB"), controller.applicationManager->getOption(217, "LMB"));
    ToolWindowTable table;
    controller.setToolWindows(&table);
    EXPECT_EQ(controller.applicationManager->toolWindows, &table);
}

// ---- The imperfect draw's packed arrays

// A command run during a view drag (a key) may edit any level: the refresh cycle of a
// changed scene drops the arrays, a cycle without change keeps them.
TEST_F(Controller, ASceneChangeDropsTheImperfectDrawArrays)
{
    Shape* shape = new Shape;
    buildGrid(*shape, 3, 3);
    shape->refresh(true, true, -1);
    ASSERT_TRUE(shape->subdivide());
    controller.objectManager->addShape(shape);
    controller.applicationManager->refreshManagers();
    shape->setDrawImperfect(true);
    InnerShape* level = shape->displayLevelMesh();
    level->quadGroupArrays = new QuadGroupArrays;
    level->quadGroupArrays->build(*level, true);

    controller.displayManager->redrawRequested = true;
    controller.applicationManager->refreshManagers();
    EXPECT_NE(level->quadGroupArrays, nullptr);
    controller.objectManager->sceneWasChanged = true;
    controller.applicationManager->refreshManagers();
    EXPECT_EQ(level->quadGroupArrays, nullptr);
    EXPECT_TRUE(shape->drawImperfect);
}

} // namespace
