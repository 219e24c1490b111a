// The dispatcher's fixed steps (repeat memory, UV views, the tool's claim, the UV-space
// refusal, the per-type tables, the custom files range) and the routing of its tables, on
// a scene of the six real managers with a recording main window. Tools on the stack log
// into the window's log, so the order of what the window and the tools saw is one list.
#include "Managers/CommandTables.h"

#include "Base/CommandNames.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/Camera.h"
#include "Managers/ToolWindowTable.h"
#include "Managers/URaddShapes.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/RecordingTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A tool window that logs its opening and the groups it is filled from.
class LoggingDialog : public TarnDialog {
public:
    // The log pointer is borrowed and written to on every open and fill, so the log must exist for
    // as long as the dialog is used.
    LoggingDialog(const std::string& windowName, Log* sharedLog) : name(windowName), log(sharedLog) {}
    void open() override
    {
        // Nothing here sets the flag back, so a dialog once opened counts as open for the rest of
        // its test. The properties row test at the end relies on that.
        opened = true;
        log->push_back("open:" + name);
    }
    bool isOpen() const override { return opened; }
    void fillFromGroup(PrefGroup* group) override
    {
        // Only the group's id is logged, so filling tool properties from group 218 reads
        // "fill:toolProperties:218" whatever items the group holds.
        log->push_back("fill:" + name + ":" + std::to_string(group->groupId));
    }

    std::string name;
    Log* log;
    bool opened = false;
};

// Gives each test a fresh scene, plus helpers that make tools and windows write into the scene
// window's own log. A test usually clears the log, runs a command, then compares the entries by
// prefix or the whole list in order.
class Dispatch : public ::testing::Test {
protected:
    // Declared before the scene, so that they outlive everything that routes to them.
    std::vector<std::unique_ptr<RecordingTool>> madeTools;
    // Held by pointer because the window table keeps raw addresses: the vector may grow, but the
    // dialogs themselves stay where they are.
    std::vector<std::unique_ptr<LoggingDialog>> madeWindows;
    // A member, not a local of installWindows, because its address is handed to the application
    // manager and must stay valid while the test runs commands.
    ToolWindowTable windowTable;
    DispatchScene scene;

    // Sends one command as the user interface would and returns the dispatcher's result. Left at
    // its defaults it is a direct command: type 0, no text, position 0,0. The tests use type 1 for
    // a press, 2 for the first auto-repeat, 3 for the end of a drag and 4 for a key release.
    int run(int id, int type = 0, int x = 0, int y = 0, const char* text = "")
    {
        // The dispatcher takes the text second and the type third, unlike this helper, which puts
        // the text last because few tests need it.
        return scene.commands.commandDispatch(id, text, type, x, y);
    }

    // Returns a reference, so clearing it empties the list that the window, the tools and the
    // dialogs all write to.
    Log& log() { return scene.window.log; }

    // The entries of the window's log that begin with prefix.
    Log entries(const std::string& prefix) const
    {
        // The result is a filtered copy in the original order, so it keeps its entries when the
        // log is cleared later. The prefix "T:" picks out the calls of a tool named T, and
        // "status:" picks out the messages.
        Log out;
        for (const std::string& e : scene.window.log)
            if (e.compare(0, prefix.size(), prefix) == 0)
                out.push_back(e);
        return out;
    }

    // A tool that is not persistent, first in routing order as a started tool is, logging
    // into the window's log.
    RecordingTool* pushTool(const std::string& name)
    {
        // madeTools owns the tool and the stack holds only a raw pointer, so the returned pointer
        // stays usable after the tool has left the stack.
        madeTools.emplace_back(new RecordingTool(name, &scene.window.log));
        GrowArray<Tool*> stack;
        stack.append(madeTools.back().get());
        for (Tool* t : scene.tools.toolStack)
            stack.append(t);
        // The stack is rebuilt because append adds at the back, while the new tool has to come at
        // index 0, before the tools already there.
        scene.tools.toolStack = stack;
        return madeTools.back().get();
    }

    // All sixteen tool windows as logging dialogs, handed to the application manager.
    void installWindows()
    {
        // The order matters: the names are matched to the table's members by position alone, so a
        // name out of place would make a window log under the wrong name.
        const char* names[ToolWindowTable::windowCount] = {
            "toolProperties", "createProperties", "brushEditor", "materialEditor", "sceneEditor", "numericalEditor",
            "sceneInfo", "keyboardSettings", "buttonSettings", "mouseSettings", "colorSettings", "displaySettings",
            "generalSettings", "objectProperties", "contextHelp", "tutorials"};
        TarnDialog* made[ToolWindowTable::windowCount];
        for (int i = 0; i < ToolWindowTable::windowCount; i++) {
            madeWindows.emplace_back(new LoggingDialog(names[i], &scene.window.log));
            made[i] = madeWindows.back().get();
        }
        // Filled by position, entry 0 to entry 15, in the same order as the names above.
        windowTable = ToolWindowTable{made[0], made[1], made[2],  made[3],  made[4],  made[5],  made[6],  made[7],
                                      made[8], made[9], made[10], made[11], made[12], made[13], made[14], made[15]};
        scene.application.setToolWindows(&windowTable);
    }
};

// ---- Step 1: repeat memory

TEST_F(Dispatch, RepeatSendsTheLastRepeatableCommandAgainAsADirectCommand)
{
    EXPECT_EQ(run(14, 1, 5, 6), 1);
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 14);
    // The whole log is compared, so this also shows that the status message comes before the help
    // entry and that an ordinary press sends no command back through the window.
    EXPECT_EQ(log(), (Log{"status:Select All", "help:14"}));

    log().clear();
    // A sent command is logged as id, text, type, x and y. Repeat was pressed with type 1 at 7,8,
    // yet the entry ends in 0:0:0. The window only records the command here, so Select All does
    // not run again and adds no status or help entry.
    run(181, 1, 7, 8);
    // Repeat itself is not remembered and shows nothing; the re-sent command has no text,
    // type 0 and no position.
    EXPECT_EQ(log(), (Log{"command:14::0:0:0"}));
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 14);
}

TEST_F(Dispatch, HistoryRepeatAndNoFunctionLeaveTheRepeatMemoryAndStatusLine)
{
    // Undo and Redo report only what they took (here: nothing), never their own name.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {68, {"status:Nothing to undo"}}, {69, {"status:Nothing to redo"}}, {150, {}}, {181, {}}};
    for (const auto& [id, said] : cases) {
        SCOPED_TRACE(id);
        // Set anew for each case, so that a command which did overwrite the memory could not
        // affect the check of the next one.
        scene.commands.lastRepeatableCommand = 14;
        log().clear();
        run(id, 1);
        EXPECT_EQ(scene.commands.lastRepeatableCommand, 14);
        EXPECT_EQ(entries("status:"), said);
        EXPECT_TRUE(entries("help:").empty());
    }
}

TEST_F(Dispatch, APressWithoutBindingChangesNothingAtAll)
{
    run(14, 1);
    log().clear();
    // The types run from one below the known range 0 to 4 to one above it. With three negative ids
    // that makes 21 presses, and each must return 1 and leave the 14 remembered from the first
    // press.
    for (int type = -1; type <= 5; type++)
        for (int id : {-1, -2, INT_MIN}) {
            SCOPED_TRACE(std::to_string(id) + " type " + std::to_string(type));
            EXPECT_EQ(run(id, type, 3, 4), 1);
            EXPECT_EQ(scene.commands.lastRepeatableCommand, 14);
            EXPECT_TRUE(log().empty());
        }
}

TEST_F(Dispatch, AKeyReleaseIsRememberedAndShownBeforeTheHeldToolLetsGo)
{
    pushTool("T");
    run(37, 4);
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 37);
    // The tool is asked first, with the id and the type. It declines because its handles list was
    // left empty, so the release table gets its turn and calls holdKeyReleased.
    EXPECT_EQ(log(), (Log{"status:Extrude", "help:37", "T:handleCommand(37,4)", "T:holdKeyReleased()"}));
    EXPECT_TRUE(scene.commands.redrawRequested);
}

TEST_F(Dispatch, NamedIdsWithoutAHandlerAreAtMostRemembered)
{
    run(100117, 1);
    run(100119, 1);
    // 150 is what a fresh scene holds before anything is remembered, so neither of the two ids was
    // stored.
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 150);
    EXPECT_TRUE(log().empty());

    run(221, 1);
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 221);
    EXPECT_EQ(log(), (Log{"status:Fast Shade Wire Mode", "help:221"}));

    log().clear();
    // 306 names nothing: remembered, with an empty status message.
    run(306, 1);
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 306);
    EXPECT_EQ(log(), (Log{"status:", "help:306"}));
    EXPECT_FALSE(scene.commands.redrawRequested);
    EXPECT_FALSE(scene.commands.sceneWasChanged);
}

// ---- Steps 2 to 4: UV views, the tool's claim, UV space

TEST_F(Dispatch, RecreatingUVsShowsTheUVViewsEvenWhenAToolTakesTheCommand)
{
    RecordingTool* tool = pushTool("T");
    // With this entry the tool claims the commands it is offered. Without it the tool logs the
    // call and lets the dispatcher go on.
    tool->handles = {"handleCommand"};
    const bool grids = SceneDisplayManager::showGrids;
    // The views must start hidden, or finding them shown after the command would prove nothing.
    ASSERT_FALSE(scene.display->showsUVView());

    run(276, 1);
    // Both this and the tool's claim hold for one press, so the views are switched on before the
    // tool is asked.
    EXPECT_TRUE(scene.display->showsUVView());
    EXPECT_EQ(scene.commands.lastRepeatableCommand, 276);
    EXPECT_EQ(entries("T:"), (Log{"T:handleCommand(276,1)"}));

    // A command the tool takes runs no handler of its own.
    run(131, 0);
    EXPECT_EQ(SceneDisplayManager::showGrids, grids);
}

TEST_F(Dispatch, OnlyTheFourRecreateCommandsShowTheUVViews)
{
    // The ids that must not show the views go first. Once 248 has shown them, a wrong switch by
    // 279 or 249 could no longer be seen.
    run(279, 0);
    run(249, 0);
    EXPECT_FALSE(scene.display->showsUVView());
    run(248, 0);
    EXPECT_TRUE(scene.display->showsUVView());
}

TEST_F(Dispatch, UVSpaceRefusesCreationAndTopologyButNotTheClipboard)
{
    pushTool("T");
    scene.objects.setSpace(1);

    run(108, 0);
    // The command's name is shown before the refusal, so a refused command still leaves two status
    // entries. That is why the later check looks at the last one.
    EXPECT_EQ(entries("status:"), (Log{"status:Cube", "status:You cannot perform that operation in UV space"}));
    EXPECT_EQ(scene.objects.allShapes.count, 0);

    // The refusal comes before the release tables.
    log().clear();
    run(37, 4);
    EXPECT_EQ(entries("status:").back(), "status:You cannot perform that operation in UV space");
    // Outside UV space the same release reaches the tool as holdKeyReleased, so its absence shows
    // that the refusal stopped the dispatch.
    EXPECT_TRUE(entries("T:holdKeyReleased").empty());

    for (int id : {0, 1}) {
        log().clear();
        run(id, 0);
        // Only the refusal text is ruled out; the commands may report something else, such as
        // having nothing to work on.
        for (const std::string& e : entries("status:"))
            EXPECT_NE(e, "status:You cannot perform that operation in UV space") << id;
    }

    // An allowed command still runs.
    const bool grids = SceneDisplayManager::showGrids;
    run(131, 0);
    EXPECT_NE(SceneDisplayManager::showGrids, grids);
}

// ---- Steps 5 to 8: the per-type tables and the custom files range

TEST_F(Dispatch, TheFirstAutoRepeatOpensOnlyThePrimitiveOptions)
{
    run(108, 2);
    // The options open through a second command sent to the window, 164 for 108 and 166 for 105,
    // and not by a direct call.
    EXPECT_EQ(entries("command:"), (Log{"command:164::0:0:0"}));
    log().clear();
    run(105, 2);
    EXPECT_EQ(entries("command:"), (Log{"command:166::0:0:0"}));

    // Select All has no repeat entry; the main table is not consulted for type 2.
    log().clear();
    // The cube starts unselected, so a Select All that ran by mistake would show up as a selected
    // cube. The grid setting does the same job for 131.
    Shape* cube = scene.addCube();
    const bool grids = SceneDisplayManager::showGrids;
    run(14, 2);
    run(131, 2);
    EXPECT_TRUE(entries("command:").empty());
    EXPECT_FALSE(cube->isSelected());
    EXPECT_EQ(SceneDisplayManager::showGrids, grids);
}

TEST_F(Dispatch, TheEndOfADragFinishesOrReleasesWhatThePressBegan)
{
    RecordingTool* tool = pushTool("T");

    run(206, 3, 12, 34);
    EXPECT_EQ(entries("T:mouseRelease"), (Log{"T:mouseRelease(12,34)"}));

    // A point-placing tool finishes as Return would, then the tools end.
    log().clear();
    run(41, 3);
    EXPECT_EQ(entries("T:"), (Log{"T:handleCommand(41,3)", "T:enterPressed()", "T:end()"}));
    // Ending the tools took T off the stack and left the one tool the scene had before, so the
    // next part needs a new tool.
    EXPECT_EQ(scene.tools.toolStack.count, 1);

    tool = pushTool("U");
    log().clear();
    // The same id acts differently by type: the end of a drag ends the tools, while a key release
    // with type 4 only calls holdKeyReleased.
    run(37, 3);
    EXPECT_EQ(entries("U:end"), (Log{"U:end()"}));

    // A toggle dragged away from its button flips back: sent again as a direct command.
    log().clear();
    // Unlike Repeat, this re-sent command keeps its text and position: "t", 3 and 4 come back, and
    // only the type changes from 3 to 0.
    run(92, 3, 3, 4, "t");
    EXPECT_EQ(entries("command:"), (Log{"command:92:t:0:3:4"}));

    // Style 3 is the one 148 switches on, so starting from it the command has to switch snapping
    // off.
    SceneToolManager::snappingStyle = 3;
    run(148, 3);
    EXPECT_EQ(SceneToolManager::snappingStyle, 0);
    EXPECT_TRUE(scene.commands.sceneWasChanged);

    // No row: nothing, not even the selection record of the main table's row.
    log().clear();
    run(32, 3);
    // A press of 32 would set the mode to 0 and add a selection record, so mode 4 and an empty
    // stack show that the main table was not used.
    EXPECT_EQ(scene.selection.selectionMode, 4);
    EXPECT_TRUE(scene.commands.selectionHistory->undoStack.isEmpty());
    (void)tool;
}

TEST_F(Dispatch, SplitLoopsKeyReleaseEndsTheTools)
{
    pushTool("T");
    run(45, 4);
    // The tools are ended, not told that the hold key was released, and no redraw is asked for.
    // The release of 37 differs on both points.
    EXPECT_EQ(entries("T:"), (Log{"T:handleCommand(45,4)", "T:end()"}));
    EXPECT_FALSE(scene.commands.redrawRequested);
}

TEST_F(Dispatch, CustomFileEntriesWithoutAPathDoNothing)
{
    // Neither the low end, the middle nor the high end of the tried ids may leave a trace: no
    // status, no help entry, no remembered command and no shape.
    for (int id : {200000, 250000, 299999})
        for (int type : {0, 1}) {
            run(id, type);
            EXPECT_TRUE(log().empty()) << id;
            EXPECT_EQ(scene.commands.lastRepeatableCommand, 150);
            EXPECT_EQ(scene.objects.allShapes.count, 0);
        }
}

TEST_F(Dispatch, TypesOutsideZeroToFourUseTheMainTable)
{
    const bool grids = SceneDisplayManager::showGrids;
    run(131, 7);
    EXPECT_NE(SceneDisplayManager::showGrids, grids);
    // The second toggle checks a negative type and also puts the shared static setting back to
    // where it was.
    run(131, -3);
    EXPECT_EQ(SceneDisplayManager::showGrids, grids);
}

// ---- Step 10: the main table

TEST_F(Dispatch, CameraAndLayoutCommandsPickTheirViewAndLayout)
{
    // Each pair is a command id and the view it must give. The views do not follow the ids in
    // order: 30 gives 7 and 31 gives 6. 30 comes again at the end to check that it also works from
    // view 9.
    const int views[][2] = {{24, 0}, {25, 1}, {26, 2}, {27, 3}, {28, 4}, {29, 5},
                            {30, 7}, {31, 6}, {260, 8}, {261, 9}, {30, 7}};
    for (const auto& v : views) {
        run(v[0], 1);
        EXPECT_EQ(scene.display->currentViewport()->camera->viewKind, v[1]) << v[0];
    }
    // 92 toggles, so its result depends on what came before: 256 sets layout 5, the first 92 goes
    // to 0 and the second returns to 5.
    const int layouts[][2] = {{91, 1}, {94, 2}, {93, 3}, {255, 4}, {256, 5}, {92, 0}, {92, 5}};
    for (const auto& l : layouts) {
        run(l[0], 1);
        EXPECT_EQ(scene.display->currentLayoutId, l[1]) << l[0];
    }
}

TEST_F(Dispatch, CycleShadingStepsForwardAndBack)
{
    Shape* cube = scene.addCube();
    const int before = cube->shadingMode();
    const bool wireBefore = cube->hasMode(ModeShowWire);
    run(23, 0);
    // One step may change the shading mode, the wire flag or both, so a change in either is enough
    // here. Stepping back must restore both exactly.
    EXPECT_TRUE(cube->shadingMode() != before || cube->hasMode(ModeShowWire) != wireBefore);
    run(57, 0);
    EXPECT_EQ(cube->shadingMode(), before);
    EXPECT_EQ(cube->hasMode(ModeShowWire), wireBefore);
}

TEST_F(Dispatch, SnappingCommandsToggleTheirStyle)
{
    // Each step starts from the style the last one left. Pressing the command of the active style
    // gives 0, and another style's command replaces it: 184 sets 2, 247 then sets 1, 148 sets 3
    // and a second 148 gives 0. 38 gives 0 from any style, also when it is already 0.
    const int steps[][2] = {{247, 1}, {247, 0}, {184, 2}, {247, 1}, {148, 3}, {148, 0}, {184, 2}, {38, 0}, {38, 0}};
    for (const auto& s : steps) {
        scene.commands.sceneWasChanged = false;
        scene.commands.redrawRequested = false;
        run(s[0], 1);
        EXPECT_EQ(SceneToolManager::snappingStyle, s[1]) << s[0];
        EXPECT_TRUE(scene.commands.redrawRequested) << s[0];
        // 38 is the exception: it asks for a redraw but does not mark the scene as changed.
        EXPECT_EQ(scene.commands.sceneWasChanged, s[0] != 38) << s[0];
    }
}

TEST_F(Dispatch, SettingTogglesInvertTheirSettingAndRaiseTheirFlags)
{
    // Points at the static setting itself, so one loop can check settings that belong to different
    // classes, with the two flags expected from the first press.
    struct Case {
        int id;
        bool* setting;
        bool redraw, changed;
    };
    const Case cases[] = {
        {131, &SceneDisplayManager::showGrids, true, false},
        {149, &SceneDisplayManager::showViewportImages, true, false},
        {302, &SceneDisplayManager::showUVSeams, true, false},
        {195, &SceneDisplayManager::useCustomLighting, true, false},
        {36, &SceneDisplayManager::lockCustomLightsToCamera, true, false},
        {196, &Light::globalVisibility, true, false},
        {262, &TextureProxy::liveUnwrapping, false, false},
        {123, &SceneToolManager::showingManips, true, true},
        {121, &ShapeAdjuster::allowReposition, false, false},
        {21, &SceneDisplayManager::walkthroughMode, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bool before = *c.setting;
        // The flags are cleared by hand so that what is read afterwards can only come from this
        // press.
        scene.commands.redrawRequested = false;
        scene.commands.sceneWasChanged = false;
        run(c.id, 1);
        EXPECT_NE(*c.setting, before);
        EXPECT_EQ(scene.commands.redrawRequested, c.redraw);
        EXPECT_EQ(scene.commands.sceneWasChanged, c.changed);
        // The second press proves the toggle works both ways and leaves the static setting as
        // later tests expect to find it.
        run(c.id, 1);
        EXPECT_EQ(*c.setting, before);
    }
}

TEST_F(Dispatch, ManipulatorEditModeTogglesWhileSomethingIsEdited)
{
    scene.selectObject(scene.addCube());
    ASSERT_FALSE(ShapeAdjuster::editMode);
    run(22, 1);
    EXPECT_TRUE(ShapeAdjuster::editMode);
    EXPECT_TRUE(scene.commands.redrawRequested);
    run(22, 1);
    EXPECT_FALSE(ShapeAdjuster::editMode);
}

TEST_F(Dispatch, SelectionCommandsRecordTheSelectionSoItCanBeUndone)
{
    Shape* cube = scene.addCube();
    scene.selectObject(cube);

    run(32, 1);
    EXPECT_EQ(scene.selection.selectionMode, 0);
    // The record goes to the selection history, and the edit history stays unmodified: changing a
    // selection does not count as editing the scene.
    EXPECT_EQ(scene.commands.selectionHistory->undoStack.count, 1);
    EXPECT_FALSE(scene.commands.editHistory->isModified());

    // 233 takes back the last selection record and 234 puts it in again, so the mode goes from 0
    // to 4 and back to 0.
    run(233, 1);
    EXPECT_EQ(scene.selection.selectionMode, 4);
    EXPECT_TRUE(cube->isSelected());
    run(234, 1);
    EXPECT_EQ(scene.selection.selectionMode, 0);

    run(35, 1);
    run(188, 1);
    EXPECT_FALSE(cube->isSelected());
    run(233, 1);
    EXPECT_TRUE(cube->isSelected());
    EXPECT_FALSE(scene.commands.editHistory->isModified());

    // The drag styles change no selection and record none.
    const int before = scene.commands.selectionHistory->undoStack.count;
    const int styles[][2] = {{186, 0}, {42, 2}, {185, 1}};
    for (const auto& s : styles) {
        run(s[0], 1);
        EXPECT_EQ(scene.selection.dragSelectionStyle, s[1]) << s[0];
    }
    EXPECT_EQ(scene.commands.selectionHistory->undoStack.count, before);
}

TEST_F(Dispatch, WindowCommandsOpenTheirWindow)
{
    installWindows();
    const std::pair<int, const char*> windows[] = {
        {86, "numericalEditor"},  {87, "materialEditor"},   {113, "generalSettings"}, {114, "colorSettings"},
        {115, "buttonSettings"},  {116, "keyboardSettings"}, {117, "displaySettings"}, {118, "sceneInfo"},
        {193, "objectProperties"}, {217, "mouseSettings"},  {252, "sceneEditor"},     {251, "brushEditor"},
        {126, "contextHelp"},     {129, "tutorials"}};
    for (const auto& w : windows) {
        log().clear();
        scene.commands.redrawRequested = false;
        run(w.first, 0);
        EXPECT_EQ(entries("open:"), (Log{std::string("open:") + w.second})) << w.first;
        // Context help and tutorials are the two windows here that open without asking for a
        // redraw.
        EXPECT_EQ(scene.commands.redrawRequested, w.first != 126 && w.first != 129) << w.first;
    }
}

TEST_F(Dispatch, OptionGroupsOpenInTheWindowOfTheirKind)
{
    installWindows();
    run(218, 0);
    EXPECT_EQ(entries("fill:"), (Log{"fill:toolProperties:218"}));
    log().clear();
    run(164, 0);
    EXPECT_EQ(entries("fill:"), (Log{"fill:createProperties:164"}));
    log().clear();
    // The window depends on the group's kind and not on the range its id falls in: 100120 opens in
    // the same window as 164.
    run(100120, 0);
    EXPECT_EQ(entries("fill:"), (Log{"fill:createProperties:100120"}));

    scene.commands.redrawRequested = false;
    run(214, 0);
    EXPECT_TRUE(scene.commands.redrawRequested);
}

TEST_F(Dispatch, ReopeningAnOptionsWindowDropsTheGroupsItems)
{
    installWindows();
    run(218, 0);
    PrefGroup* group = scene.application.getPrefGroup(253);
    group->addItem(new OptionsValue(3, GrowString("Leftover")));
    // Checks that the group really holds an item, so that the count of 0 below shows it was
    // emptied.
    ASSERT_GT(group->itemCount(), 0);
    log().clear();
    run(253, 0);
    EXPECT_EQ(group->itemCount(), 0);
    // The log was cleared after 218 opened this window, so the entry shows that 253 opens it again
    // although it is already open.
    EXPECT_EQ(entries("open:"), (Log{"open:toolProperties"}));
    EXPECT_TRUE(scene.commands.redrawRequested);
}

TEST_F(Dispatch, ClearFileHistoryEmptiesTheRecentFiles)
{
    scene.application.recentFiles.append(GrowString("/a.tnb"));
    scene.application.recentFiles.append(GrowString("/b.tnb"));
    run(100116, 0);
    EXPECT_EQ(scene.application.recentFiles.count, 0);
    // A capacity of 0 means the storage was given up as well, not just the count set back.
    EXPECT_EQ(scene.application.recentFiles.capacity, 0);
}

TEST_F(Dispatch, ApplicationServicesReachTheWindow)
{
    run(9, 0);
    run(9002, 1);
    EXPECT_EQ(entries("close"), (Log{"close"}));
    EXPECT_EQ(entries("contextMenu"), (Log{"contextMenu"}));
    run(120, 0);
    EXPECT_EQ(entries("link:").size(), 1u);
}

TEST_F(Dispatch, NavigationCommandsBeginTheirDragAtThePointer)
{
    const int drags[][2] = {{9011, 2}, {9012, 1}, {9013, 0}};
    for (const auto& d : drags) {
        // 5 is a mode none of the three commands sets, so each has to write its own. The x
        // position also differs each time, 42, 41 and 40, so a value left from the previous drag
        // would be noticed.
        scene.display->navigationMode = 5;
        run(d[0], 1, 40 + d[1], 50);
        EXPECT_EQ(scene.display->navigationMode, d[1]) << d[0];
        EXPECT_EQ(scene.display->pressX, 40 + d[1]);
        EXPECT_EQ(scene.display->pressY, 50);
    }
    scene.display->lastMouseX = 7;
    scene.display->lastMouseY = 9;
    run(9014, 1);
    EXPECT_TRUE(scene.display->viewManipulationMode);
    // 9014 starts 9012 as a press at the last known mouse position, 7,9, and not at the position
    // passed in, which is 0,0 here.
    EXPECT_EQ(entries("command:"), (Log{"command:9012::1:7:9"}));
}

TEST_F(Dispatch, GridOptionChangesRemakeOnlyAJustMadeGrid)
{
    // The grid's own change id and the spare one both remake a grid, never a cube.
    scene.application.buildPreferences();
    for (int changeId : {100065, 100067}) {
        SCOPED_TRACE(changeId);
        // The second round expects no "command:" entries at first, so the reset has to clear the
        // log of the first round as well as the shapes.
        scene.reset();
        Shape* grid = scene.addCube();
        scene.selectObject(grid);
        // What counts is the remembered command, not the shape: the selected shape is a cube
        // throughout, and with 108 remembered it is left alone, while with 107 it is replaced.
        scene.commands.lastRepeatableCommand = 108;
        run(changeId, 0);
        EXPECT_EQ(scene.objects.allShapes.count, 1);
        EXPECT_TRUE(entries("command:").empty());

        // The re-sent Grid comes back into the dispatcher, as the program's window sends it.
        scene.window.onSend = [this](int id, const char* text) { run(id, 0, 0, 0, text); };
        scene.commands.lastRepeatableCommand = 107;
        run(changeId, 0);
        // Taken away again so that the next round starts with a window that only records what is
        // sent.
        scene.window.onSend = nullptr;
        ASSERT_EQ(scene.objects.allShapes.count, 1);
        EXPECT_NE(scene.objects.allShapes[0], grid);
        EXPECT_STREQ(scene.objects.allShapes[0]->name.cStr(), "Grid");
        EXPECT_EQ(entries("command:"), (Log{"command:107::0:0:0"}));
    }
}

TEST_F(Dispatch, ObjectAndDisplayRowsReachTheirManagers)
{
    run(182, 0);
    EXPECT_EQ(entries("status:").back(), "status:You must select at least one object to set instance mirroring");

    // Without a reference image there is nothing to delete, but the view is redrawn.
    run(146, 0);
    EXPECT_TRUE(scene.commands.redrawRequested);

    scene.commands.redrawRequested = false;
    run(100110, 0);
    EXPECT_TRUE(scene.commands.redrawRequested);

    log().clear();
    run(100071, 0);
    EXPECT_EQ(entries("redraw"), (Log{"redraw"}));

    Light* light = new Light(LightPoint, Point3D(1, 2, 3), nullptr);
    scene.objects.addShape(light);
    run(51, 0);
    ASSERT_EQ(scene.display->defaultLights.count, 1);
    // The default light is an object of its own and not the scene's light, so the two lists do not
    // share a pointer.
    EXPECT_NE(scene.display->defaultLights[0], light);
}

// ---- The tables and the steps around a handler

TEST(CommandTables, EveryTableIsSortedWithoutDuplicates)
{
    for (const CommandTable* table :
         {&mainCommandTable(), &repeatStartCommandTable(), &dragEndCommandTable(), &keyReleaseCommandTable()}) {
        // An empty table would pass both loops below without checking anything.
        ASSERT_GT(table->count, 0);
        for (int i = 1; i < table->count; i++)
            EXPECT_LT(table->rows[i - 1].id, table->rows[i].id);
        for (int i = 0; i < table->count; i++)
            EXPECT_EQ(table->find(table->rows[i].id), &table->rows[i]);
    }
    // Ids below the first row and above the last must give null and not the nearest row.
    EXPECT_EQ(mainCommandTable().find(-1), nullptr);
    EXPECT_EQ(mainCommandTable().find(INT_MAX), nullptr);
}

TEST(CommandTables, EveryRowDoesSomething)
{
    for (const CommandTable* table :
         {&mainCommandTable(), &repeatStartCommandTable(), &dragEndCommandTable(), &keyReleaseCommandTable()})
        for (int i = 0; i < table->count; i++) {
            const CommandRow& r = table->rows[i];
            // A row with none of these four would be found and then do nothing, so it must have at
            // least one.
            EXPECT_TRUE(r.handler || r.window || r.toggledSetting || r.markers) << r.id;
        }
}

namespace {
// The handler is a plain function with no return value, so the shape it makes is passed to the
// test through this variable.
Shape* addedByRow = nullptr;
void addBox(SceneCommandManager& m, const CommandCall&, int, int)
{
    addedByRow = new Box(1, 1, 1, 1.0f, 1.0f, 1.0f);
    addedByRow->refresh(true, true, -1);
    m.managers->objectManager->addShape(addedByRow);
}
} // namespace

TEST_F(Dispatch, AnAddedShapesRowRecordsItsShapesAsOneStep)
{
    // The row is built by hand and run directly, so no table lookup, status message or tool claim
    // takes part. The handler only adds a box; the undo record, the refresh and the redraw come
    // from the markers.
    const CommandRow row{4242, addBox, 0, 0, MarkAddShapes | MarkLong | MarkRedraw, 0, nullptr, nullptr};
    runCommandRow(scene.commands, row, CommandCall{4242, "", 0, 0, 0});
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    EXPECT_TRUE(scene.commands.editHistory->isModified());
    EXPECT_EQ(scene.commands.editHistory->undoStack.count, 1);
    EXPECT_TRUE(scene.commands.redrawRequested);
    // The scene was refreshed before the record went in.
    EXPECT_FALSE(entries("redraw").empty());

    // Undo takes the shape out of the scene without destroying it, since redo must bring back the
    // very same object and not a copy.
    run(68, 1);
    EXPECT_EQ(scene.objects.allShapes.count, 0);
    run(69, 1);
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    EXPECT_EQ(scene.objects.allShapes[0], addedByRow);
}

TEST_F(Dispatch, APropertiesRowFillsAnOpenToolPropertiesWindowFirst)
{
    installWindows();
    run(218, 0); // opens Tool Properties
    log().clear();
    std::vector<std::string>* seen = &log();
    // The handler below captures nothing, so it can reach the log only through a static variable.
    static std::vector<std::string>* sharedLog = nullptr;
    sharedLog = seen;
    // 140 is the options group the row names for the tool properties window. There are no markers,
    // so the log holds only the fill and the handler's own entry.
    const CommandRow row{4243,
                         [](SceneCommandManager&, const CommandCall&, int, int) { sharedLog->push_back("handler"); },
                         0,
                         0,
                         0,
                         140,
                         nullptr,
                         nullptr};
    runCommandRow(scene.commands, row, CommandCall{4243, "", 0, 0, 0});
    // The fill comes before the handler, and there is no "open:" entry because the window was
    // already open.
    EXPECT_EQ(log(), (Log{"fill:toolProperties:140", "handler"}));
}

} // namespace
