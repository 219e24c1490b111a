// The routing of every command id with every command type, by dispatching: on a scene of
// the real managers, with logging windows in the tool-window table, every id with every
// type does what its row asks around its handler (a selection step, one step for a
// creation, the redraw and scene-changed flags, the options group shown in Tool Properties,
// the window opened, the setting inverted), and an id without a row does nothing. Then a
// few routed commands, each judged by what it does to the scene.
#include "Managers/CommandTables.h"

#include "Base/PrefGroup.h"
#include "Base/TarnDialog.h"
#include "Managers/ToolWindowTable.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Every id the routing test covers: the menu commands and past them, the mouse-only
// commands, the options and menu ids, and the first custom file.
std::vector<int> coveredIds()
{
    std::vector<int> ids;
    for (int id = 0; id <= 308; id++)
        ids.push_back(id);
    for (int id = 9000; id <= 9016; id++)
        ids.push_back(id);
    for (int id = 100000; id <= 100146; id++)
        ids.push_back(id);
    ids.push_back(200000);
    return ids;
}

// The table each command type is routed by.
const CommandTable& tableOfType(int type)
{
    switch (type) {
    case 2: return repeatStartCommandTable();
    case 3: return dragEndCommandTable();
    case 4: return keyReleaseCommandTable();
    default: return mainCommandTable();
    }
}

using Log = std::vector<std::string>;

class LoggingWindow : public TarnDialog {
public:
    LoggingWindow(const std::string& windowName, Log* sharedLog) : name(windowName), log(sharedLog) {}
    void open() override
    {
        opened = true;
        log->push_back("open:" + name);
    }
    bool isOpen() const override { return opened; }
    void fillFromGroup(PrefGroup* group) override { log->push_back("fill:" + name + ":" + std::to_string(group->groupId)); }

    std::string name;
    Log* log;
    bool opened = false;
};

class DispatchedRouting : public ::testing::Test {
public:
    std::vector<std::unique_ptr<LoggingWindow>> windows;
    ToolWindowTable table;
    DispatchScene scene;

    void SetUp() override
    {
        const char* names[ToolWindowTable::windowCount] = {
            "toolProperties", "createProperties", "brushEditor", "materialEditor", "sceneEditor", "numericalEditor",
            "sceneInfo", "keyboardSettings", "buttonSettings", "mouseSettings", "colorSettings", "displaySettings",
            "generalSettings", "objectProperties", "contextHelp", "tutorials"};
        TarnDialog* made[ToolWindowTable::windowCount];
        for (int i = 0; i < ToolWindowTable::windowCount; i++) {
            windows.emplace_back(new LoggingWindow(names[i], &scene.window.log));
            made[i] = windows.back().get();
        }
        table = ToolWindowTable{made[0], made[1], made[2],  made[3],  made[4],  made[5],  made[6],  made[7],
                                made[8], made[9], made[10], made[11], made[12], made[13], made[14], made[15]};
        scene.application.setToolWindows(&table);
        UndoManager::maxUndoLevel = 50;
    }

    // A fresh scene with one selected cube, Tool Properties open, the flags down.
    void prepare()
    {
        scene.reset();
        UndoManager::maxUndoLevel = 50;
        scene.selectObject(scene.addCube());
        for (auto& w : windows)
            w->opened = false;
        windows[0]->opened = true;
        scene.commands.redrawRequested = false;
        scene.commands.sceneWasChanged = false;
        scene.window.log.clear();
    }

    bool logged(const std::string& entry) const
    {
        for (const std::string& e : scene.window.log)
            if (e == entry)
                return true;
        return false;
    }
};

// Ids whose operation leaves the process or the test's folders (an external program, the
// window closing for good) are left to the tests of their own.
const std::set<int> notDispatchedHere = {9, 190};

TEST_F(DispatchedRouting, EveryIdWithEveryTypeDoesWhatItsRowAsks)
{
    for (int id : coveredIds()) {
        if (notDispatchedHere.count(id))
            continue;
        for (int type = 0; type <= 4; type++) {
            SCOPED_TRACE(std::to_string(id) + " type " + std::to_string(type));
            prepare();
            const CommandRow* row = tableOfType(type).find(id);
            const bool toggledBefore = row && row->toggledSetting && *row->toggledSetting;
            const int selectionSteps = scene.commands.selectionHistory->undoStack.count;
            ASSERT_EQ(scene.commands.commandDispatch(id, "", type, 400, 300), 1);
            const int selectionDelta = scene.commands.selectionHistory->undoStack.count - selectionSteps;
            if (!row) {
                if (type <= 1 && (id == 0 || id >= 200000))
                    continue;
                // Id 0 copies and the custom files load their file, outside the tables
                // (their own tests cover them); everything else without a route does
                // nothing but the status line and the help of a remembered command.
                for (const std::string& e : scene.window.log)
                    EXPECT_TRUE(e.rfind("status:", 0) == 0 || e.rfind("help:", 0) == 0) << e;
                EXPECT_EQ(selectionDelta, 0);
                EXPECT_EQ(scene.commands.editHistory->undoStack.count, 0);
                EXPECT_FALSE(scene.commands.redrawRequested);
                EXPECT_FALSE(scene.commands.sceneWasChanged);
                continue;
            }
            if (row->markers & MarkSelection) {
                EXPECT_EQ(selectionDelta, 1);
            }
            if (row->markers & MarkRedraw) {
                EXPECT_TRUE(scene.commands.redrawRequested);
            }
            if (row->markers & MarkChanged) {
                EXPECT_TRUE(scene.commands.sceneWasChanged);
            }
            if (row->propertiesGroup != 0) {
                EXPECT_TRUE(logged("fill:toolProperties:" + std::to_string(row->propertiesGroup)));
            }
            if (row->window) {
                bool opened = false;
                for (const std::string& e : scene.window.log)
                    opened = opened || e.rfind("open:", 0) == 0;
                EXPECT_TRUE(opened);
            }
            if (row->toggledSetting) {
                EXPECT_NE(*row->toggledSetting, toggledBefore);
            }
            // A creation leaves exactly one step, whatever the handler recorded inside it.
            if ((row->markers & MarkAddShapes) && id >= 102 && id <= 109) {
                EXPECT_EQ(scene.commands.editHistory->undoStack.count, 1);
            }
        }
    }
}

// ---- What some routed commands do

TEST_F(DispatchedRouting, RoutedCommandsDoWhatTheirNamesSay)
{
    struct Case {
        const char* what;
        // (id, type) dispatched in order on the prepared scene (one selected cube).
        std::vector<std::pair<int, int>> sends;
        std::function<void(DispatchedRouting&, Shape* cube)> check;
    };
    const Case cases[] = {
        {"Cube makes a cube, selected, as one step", {{108, 0}},
         [](DispatchedRouting& t, Shape* cube) {
             ASSERT_EQ(t.scene.objects.objects.count, 2);
             ASSERT_EQ(t.scene.selection.selectedObjects.count, 1);
             EXPECT_NE(t.scene.selection.selectedObjects[0], cube);
             EXPECT_EQ(t.scene.commands.editHistory->undoStack.count, 1);
         }},
        {"holding the Cube key asks for the Cube options", {{108, 1}, {108, 2}},
         [](DispatchedRouting& t, Shape*) {
             EXPECT_EQ(t.scene.objects.objects.count, 2);
             EXPECT_TRUE(t.logged("command:164::0:0:0"));
         }},
        {"Delete removes the selected object; Undo brings it back", {{10, 0}, {68, 0}},
         [](DispatchedRouting& t, Shape* cube) {
             ASSERT_EQ(t.scene.objects.objects.count, 1);
             EXPECT_EQ(t.scene.objects.objects[0], cube);
         }},
        {"Delete alone", {{10, 0}},
         [](DispatchedRouting& t, Shape*) { EXPECT_EQ(t.scene.objects.objects.count, 0); }},
        {"Subdivide pressed shows a level more; the release after a repeat takes it back", {{47, 1}},
         [](DispatchedRouting& t, Shape* cube) {
             EXPECT_EQ(cube->displayLevel(), 1);
             t.scene.commands.commandDispatch(47, "", 3, 400, 300);
             EXPECT_EQ(cube->displayLevel(), 0);
         }},
        {"the shading steps forward and back", {},
         [](DispatchedRouting& t, Shape* cube) {
             const int mode = cube->shadingMode();
             const bool wire = cube->hasMode(ModeShowWire);
             t.scene.commands.commandDispatch(23, "", 0, 400, 300);
             EXPECT_TRUE(cube->shadingMode() != mode || cube->hasMode(ModeShowWire) != wire);
             t.scene.commands.commandDispatch(57, "", 0, 400, 300);
             EXPECT_EQ(cube->shadingMode(), mode);
             EXPECT_EQ(cube->hasMode(ModeShowWire), wire);
         }},
        {"Show Grids inverts the grid setting and asks for a redraw", {{131, 0}},
         [](DispatchedRouting& t, Shape*) {
             const bool now = SceneDisplayManager::showGrids;
             t.scene.commands.commandDispatch(131, "", 0, 400, 300);
             EXPECT_NE(SceneDisplayManager::showGrids, now);
             EXPECT_TRUE(t.scene.commands.redrawRequested);
         }},
        {"an options command fills and opens the window of its kind", {{218, 0}, {164, 0}},
         [](DispatchedRouting& t, Shape*) {
             EXPECT_TRUE(t.logged("fill:toolProperties:218"));
             EXPECT_TRUE(t.logged("fill:createProperties:164"));
             EXPECT_EQ(t.scene.commands.editHistory->undoStack.count, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        Shape* cube = scene.selection.selectedObjects.count == 1 ? scene.selection.selectedObjects[0] : nullptr;
        ASSERT_NE(cube, nullptr);
        for (const auto& [id, type] : c.sends)
            scene.commands.commandDispatch(id, "", type, 400, 300);
        c.check(*this, cube);
    }
}

} // namespace
