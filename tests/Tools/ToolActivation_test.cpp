// What the activation operations leave on the tool stack and in the edit history, with
// recording tools in the places of the manipulators and tools that other parts build: the
// start steps of the value operations, switching and resetting the persistent manipulator,
// ending the tools, extruding, and the option groups' live amounts.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/URinitTool.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshInvariants.h"
#include "support/RecordingTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Fixture for tests that compare three things: the order of calls in log, the tools on the stack,
// and the records in the edit history. The stack holds plain pointers, while made owns the tools,
// so a pointer from tool() stays good for the whole test.
class Activation : public ::testing::Test {
protected:
    Log log;
    // Members are destroyed in reverse order, so the scene goes first, while the recording tools
    // its stack may still point to and the log they write to still exist. Declaring made or log
    // after scene would break that.
    std::vector<std::unique_ptr<RecordingTool>> made;
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    // The resting manipulator of the scene, logging here.
    RecordingTool* resting = &scene.restingTool;

    void SetUp() override
    {
        resting->name = "M";
        resting->log = &log;
    }
    // Runs before any member is destroyed. The resting tool is detached from the log, and the
    // persistent list is emptied because a test may have put a recording tool there under a
    // manipulator type it does not have.
    void TearDown() override
    {
        resting->log = nullptr;
        resting->name = "resting";
        tools.persistentManipulators.clear();
    }

    // The persistent flag marks a tool that ending the tools leaves on the stack. Later calls may
    // make the vector move its smart pointers, but not the tools themselves, so earlier results
    // stay valid.
    RecordingTool* tool(const std::string& name, bool persistent = false)
    {
        made.emplace_back(new RecordingTool(name, &log));
        made.back()->persistent = persistent;
        return made.back().get();
    }
    // A started tool stands first on the stack.
    RecordingTool* pushFront(const std::string& name)
    {
        RecordingTool* t = tool(name);
        // The new order is built in a separate array and then assigned, so the manager's stack is
        // not changed while it is being walked. With M resting, the result is T, M. No begin is
        // called and nothing is logged.
        GrowArray<Tool*> stack;
        stack.append(t);
        for (Tool* s : tools.toolStack)
            stack.append(s);
        tools.toolStack = stack;
        return t;
    }
    std::vector<Tool*> stack() const
    {
        std::vector<Tool*> out;
        for (Tool* t : tools.toolStack)
            out.push_back(t);
        return out;
    }
    int historySize() const { return scene.commands.editHistory->undoStack.count; }
    // The newest record sits at the end of the array and is the one Undo takes next. An empty
    // history gives null, on which a dynamic_cast also gives null, so one type check covers both
    // cases.
    UndoCommand* lastRecord() const
    {
        const auto& undo = scene.commands.editHistory->undoStack;
        return undo.count ? undo[undo.count - 1] : nullptr;
    }
    Log only(const std::string& operation) const { return RecordingTool::entriesOf(log, operation); }

    // A selected cube whose every vertex moves up by the amount of a one-value operation.
    Shape* cubeMovingUp()
    {
        Shape* cube = scene.addCube();
        scene.selectObject(cube);
        moveUp(cube);
        return cube;
    }
    // Ending the tools hands the selection to the frame afresh: register again.
    void moveUp(Shape* cube)
    {
        ShapeAdjuster* frame = tools.shapeAdjuster;
        // Old registrations go first, so that no vertex is moved twice for one amount.
        frame->clearMovingPoints();
        // The direction has length one, so an amount of 0.5 raises each vertex, and with it
        // lowestY, by exactly 0.5.
        for (Vertex* v : cube->vertices)
            frame->addMovingPoint(v, Point3D(0.0f, 1.0f, 0.0f));
        // Must follow the registrations: amounts are measured from the positions held here, not
        // added to the last amount. Applying 0.3 and then 0 therefore brings the cube back to its
        // start.
        frame->captureStart();
    }
    static float lowestY(const Shape* cube)
    {
        float y = 1e9f;
        for (Vertex* v : cube->vertices)
            y = std::fmin(y, v->y);
        return y;
    }
};

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// ---- Replacing the stack

TEST_F(Activation, TheTestToolReplacesTheStackAndTheReturnManipulatorStays)
{
    // The remembered manipulator is made different from the resting M on the stack, so the test
    // can tell which of the two comes back.
    RecordingTool* other = tool("P", true);
    tools.returnManipulator = other;
    scene.commands.commandDispatch(308, "", 0, 0, 0);
    EXPECT_EQ(stack(), (std::vector<Tool*>{tools.testTool}));
    EXPECT_EQ(only("end"), (Log{"M:end()"}));
    EXPECT_EQ(tools.returnManipulator, other);
    // Ending it brings back the manipulator remembered last, not the one it replaced.
    tools.endActiveTools();
    EXPECT_EQ(stack(), (std::vector<Tool*>{other}));
}

// ---- The value operations' start steps

TEST_F(Activation, AValueStartBeginsOnTheOldStackMarksTheHistoryAndRemembersTheManipulator)
{
    RecordingTool* value = tool("V");
    // A null amount means there is no default to apply, so the marker is the single record
    // expected below.
    ASSERT_TRUE(tools.startWithUndoMarker(value, nullptr));
    // begin runs while the old stack stands; the old manipulator ends afterwards.
    EXPECT_EQ(log, (Log{"V:begin()", "M:end()"}));
    EXPECT_EQ(stack(), (std::vector<Tool*>{value}));
    EXPECT_EQ(tools.returnManipulator, resting);
    ASSERT_EQ(historySize(), 1);
    EXPECT_NE(dynamic_cast<URinitTool*>(lastRecord()), nullptr);
    EXPECT_TRUE(tools.needsRedraw());

    tools.endActiveTools();
    EXPECT_EQ(stack(), (std::vector<Tool*>{resting}));
}

TEST_F(Activation, ARefusedBeginLeavesTheStackAndTheHistory)
{
    RecordingTool* value = tool("V");
    value->acceptsBegin = false;
    // The cube is registered with the frame so that an amount applied in spite of the refusal
    // would show as a movement.
    Shape* cube = cubeMovingUp();
    const float y = lowestY(cube);
    float amount = 0.5f;
    // The same refusing tool goes through each of the three kinds of start in turn. None may leave
    // a trace, so the checks afterwards cover them all at once.
    EXPECT_FALSE(tools.startWithUndoMarker(value, &amount));
    EXPECT_FALSE(tools.startWithOwnMarker(value, amount));
    EXPECT_FALSE(tools.startWithMarkerAfterPush(value, amount, true));
    EXPECT_EQ(stack(), (std::vector<Tool*>{resting}));
    EXPECT_EQ(historySize(), 0);
    // Compared exactly, not within a tolerance: after a refusal no vertex may have been touched at
    // all.
    EXPECT_EQ(lowestY(cube), y);
    EXPECT_TRUE(only("end").empty());
    // A redraw is asked for even though nothing was started.
    EXPECT_TRUE(tools.needsRedraw());
}

TEST_F(Activation, TheDefaultAmountIsAppliedAfterItsMoveUndoUnlessItIsZeroOrNotANumber)
{
    struct Case {
        float amount;
        bool applied;
    };
    for (const Case& c : {Case{0.5f, true}, Case{0.0f, false}, Case{notANumber, false}, Case{infinity, false},
                          Case{-infinity, false}}) {
        SCOPED_TRACE(c.amount);
        // Each amount needs an empty history and an unmoved cube, since the counts and heights
        // below are absolute.
        scene.reset();
        resting->log = &log;
        Shape* cube = cubeMovingUp();
        const float y = lowestY(cube);
        float amount = c.amount;
        ASSERT_TRUE(tools.startWithUndoMarker(tool("V"), &amount));
        // An applied amount leaves the marker and then the move record, 2 in all; a skipped one
        // leaves the marker alone. The start itself succeeds either way.
        EXPECT_EQ(historySize(), c.applied ? 2 : 1);
        EXPECT_FLOAT_EQ(lowestY(cube), c.applied ? y + 0.5f : y);
        if (c.applied) {
            EXPECT_NE(dynamic_cast<URmovePoints*>(lastRecord()), nullptr);
            // The move undoes first; then the marker, which ends the operation.
            scene.commands.undo();
            EXPECT_FLOAT_EQ(lowestY(cube), y);
        }
        EXPECT_EQ(checkMeshInvariants(*cube), "");
    }
}

TEST_F(Activation, UndoingTheMarkerEndsTheRunningOperation)
{
    RecordingTool* value = tool("V");
    ASSERT_TRUE(tools.startWithUndoMarker(value, nullptr));
    scene.commands.undo();
    // The marker's undo must end the tool exactly once; the stack, then empty, is refilled with
    // the remembered manipulator.
    EXPECT_EQ(value->ended, 1);
    EXPECT_EQ(stack(), (std::vector<Tool*>{resting}));
}

TEST_F(Activation, ShellAndBevelApplyTheirDefaultEvenAtZeroWithoutAMoveUndo)
{
    Shape* cube = cubeMovingUp();
    const float y = lowestY(cube);
    // A leftover value is planted so that reading 0 afterwards proves the zero was really applied
    // and not skipped, as startWithUndoMarker would skip it.
    tools.shapeAdjuster->value = 7.0f;
    ASSERT_TRUE(tools.startWithOwnMarker(tool("B"), 0.0f));
    EXPECT_EQ(tools.shapeAdjuster->value, 0.0f);
    // Their own begin records the marker: nothing else goes into the history.
    EXPECT_EQ(historySize(), 0);
    EXPECT_EQ(tools.returnManipulator, resting);

    tools.endActiveTools();
    // The zero amount left the cube at y, so the new start is y again and 0.25 ends at y + 0.25.
    moveUp(cube);
    ASSERT_TRUE(tools.startWithOwnMarker(tool("S"), 0.25f));
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.25f);
    EXPECT_EQ(historySize(), 0);

    // A damaged default moves nothing.
    tools.endActiveTools();
    ASSERT_TRUE(tools.startWithOwnMarker(tool("N"), notANumber));
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.25f);
}

TEST_F(Activation, TheSlideMarksTheHistoryAfterThePushAndAppliesItsDefaultOnlyWhenAsked)
{
    Shape* cube = cubeMovingUp();
    const float y = lowestY(cube);
    bool flagged = false;
    RecordingTool* slide = tool("S");
    // The amount is passed, but the flag after it is false, so the cube must stay where it is. The
    // callback runs once the tool's begin has accepted and before the stack is replaced.
    ASSERT_TRUE(tools.startWithMarkerAfterPush(slide, 0.2f, false, [&] {
        flagged = true;
        // Accepted, while the old stack still stands.
        EXPECT_EQ(tools.toolStack[0], resting);
    }));
    EXPECT_TRUE(flagged);
    EXPECT_EQ(stack(), (std::vector<Tool*>{slide}));
    ASSERT_EQ(historySize(), 1);
    EXPECT_NE(dynamic_cast<URinitTool*>(lastRecord()), nullptr);
    EXPECT_FLOAT_EQ(lowestY(cube), y);

    tools.endActiveTools();
    moveUp(cube);
    ASSERT_TRUE(tools.startWithMarkerAfterPush(tool("T"), 0.2f, true));
    // One marker is left from the first slide; the second adds its own marker and, since its
    // amount is applied, a move record: 1 + 2 = 3.
    EXPECT_EQ(historySize(), 3);
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.2f);
}

TEST_F(Activation, LocalRotateTakesTheStackBeforeItsBeginAndLeavesNoMarker)
{
    RecordingTool* rotate = tool("R");
    tools.startOnHighlightedTarget(rotate);
    // The reverse of the value starts, which log the begin first: here the old manipulator has
    // already ended when the new tool begins.
    EXPECT_EQ(log, (Log{"M:end()", "R:begin()"}));
    EXPECT_EQ(stack(), (std::vector<Tool*>{rotate}));
    EXPECT_EQ(tools.returnManipulator, resting);
    EXPECT_EQ(historySize(), 0);
}

// ---- The persistent manipulator

TEST_F(Activation, SwitchingTheManipulatorKeepsARunningToolAndRemembersTheManipulatorInUse)
{
    // The six persistent manipulators are matched by address: recording tools stand in.
    RecordingTool* translate = resting;
    tools.persistentManipulators.append(reinterpret_cast<Manipulator*>(translate));
    RecordingTool* running = pushFront("T");
    tools.selectManipulator(1);
    // [T, M]: M leaves without an end, T stays and hears of the selection again; the
    // scale manipulator joins behind T.
    EXPECT_EQ(stack(), (std::vector<Tool*>{running, tools.scaleManipulator}));
    EXPECT_TRUE(only("end").empty());
    EXPECT_EQ(tools.returnManipulator, translate);
    EXPECT_EQ(only("selectionChanged"), (Log{"T:selectionChanged()"}));
    EXPECT_EQ(tools.manipulatorKind, 1);
    EXPECT_TRUE(tools.needsRedraw());

    // [T] alone, not persistent: it ends; the remembered manipulator stays.
    tools.toolStack.remove(tools.scaleManipulator);
    // Cleared so that the comparison below sees the second switch alone.
    log.clear();
    tools.selectManipulator(2);
    EXPECT_EQ(log, (Log{"T:end()"}));
    EXPECT_EQ(stack(), (std::vector<Tool*>{tools.rotateManipulator}));
    // T is not persistent, so although it was the tool being replaced it must not become the one
    // to return to.
    EXPECT_EQ(tools.returnManipulator, translate);
    EXPECT_EQ(tools.manipulatorKind, 2);
}

TEST_F(Activation, ASinglePersistentManipulatorEndsWithoutASelectionAnnouncement)
{
    tools.selectManipulator(0);
    // The whole log is compared, not just the ends, so a selection call to M would fail here.
    EXPECT_EQ(log, (Log{"M:end()"}));
    EXPECT_EQ(tools.returnManipulator, resting);
}

TEST_F(Activation, ResettingPutsTheRememberedManipulatorBackAlone)
{
    RecordingTool* running = pushFront("T");
    // Set by hand to a kind that does not match the resting tool, to show that the reset leaves
    // this field alone.
    tools.manipulatorKind = 2;
    tools.resetToDefaultManipulator();
    EXPECT_EQ(running->ended, 1);
    // M is ended too, although it is the manipulator put back: the reset ends the whole stack
    // first and then refills it.
    EXPECT_EQ(resting->ended, 1);
    EXPECT_EQ(stack(), (std::vector<Tool*>{resting}));
    EXPECT_EQ(tools.manipulatorKind, 2);

    // The end of a dragged manipulator binding resets.
    pushFront("U");
    scene.commands.commandDispatch(53, "", 3, 0, 0);
    EXPECT_EQ(stack(), (std::vector<Tool*>{resting}));
}

TEST_F(Activation, EndingTheToolsKeepsThePersistentOnesAndRefillsAnEmptyStack)
{
    RecordingTool* persistent = tool("P", true);
    tools.toolStack.clear();
    tools.toolStack.append(tool("A"));
    // Placed between two tools that must go, so the removal is tested on both sides of one that
    // stays.
    tools.toolStack.append(persistent);
    tools.toolStack.append(tool("B"));
    tools.endActiveTools();
    EXPECT_EQ(only("end"), (Log{"A:end()", "B:end()"}));
    EXPECT_EQ(stack(), (std::vector<Tool*>{persistent}));

    tools.toolStack.clear();
    tools.toolStack.append(tool("C"));
    tools.endActiveTools();
    // With nothing persistent left, the stack is filled from the return slot, which still holds
    // the resting manipulator.
    EXPECT_EQ(stack(), (std::vector<Tool*>{resting}));
    EXPECT_TRUE(tools.sceneChanged());
}

// ---- Extrude

TEST_F(Activation, ExtrudingFacesIsOneUndoStepThatStartsWithTheMarker)
{
    Shape* cube = scene.addCube();
    scene.selectObject(cube);
    scene.selection.setSelectionMode(2);
    Face* top = cube->faces[0];
    top->setSelected(true);
    // The flag was set on the face directly, so the selection manager has to be told before the
    // command reads the selection.
    scene.selection.notifySelectionChanged(true);
    RecordingTool* running = pushFront("T");

    scene.commands.commandDispatch(37, "", 0, 0, 0);
    // The cube's 6 faces stay, the extruded one as the cap, and each of its 4 sides gains a wall:
    // 6 + 4 = 10.
    EXPECT_EQ(cube->faces.count, 10);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // Marker and extrusion share one record, so the single undo below must both restore the mesh
    // and empty the history.
    EXPECT_EQ(historySize(), 1);
    EXPECT_EQ(running->ended, 1);

    scene.commands.undo();
    EXPECT_EQ(cube->faces.count, 6);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(historySize(), 0);
}

TEST_F(Activation, ExtrudingFacesSeparatelyGivesEachItsOwnRing)
{
    const bool saved = SceneToolManager::extrudeFacesStayTogether;
    SceneToolManager::extrudeFacesStayTogether = false;
    Shape* cube = scene.addCube();
    scene.selectObject(cube);
    scene.selection.setSelectionMode(2);
    cube->faces[0]->setSelected(true);
    cube->faces[1]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    tools.extrude();
    // The setting is static and shared with other tests, so it is put back before the checks.
    SceneToolManager::extrudeFacesStayTogether = saved;
    // Each of the two faces gets its own 4 walls. Two neighbouring faces extruded as one block
    // would have no walls along their shared edge and add only 6.
    EXPECT_EQ(cube->faces.count, 6 + 8);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(historySize(), 1);
}

TEST_F(Activation, ExtrudingEdgesSelectsTheNewEdgesInOneStep)
{
    Shape* cube = scene.addCube();
    scene.selectObject(cube);
    scene.selection.setSelectionMode(1);
    Edge* edge = cube->edges[0];
    edge->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    const int edges = cube->edges.count;
    RecordingTool* running = pushFront("T");

    tools.extrude();
    EXPECT_GT(cube->edges.count, edges);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(historySize(), 1);
    EXPECT_EQ(running->ended, 1);
    EXPECT_FALSE(edge->isSelected());
    // Stops the test when nothing is selected, because the next line reads element 0.
    ASSERT_EQ(scene.selection.selectedEdges.count, 1);
    EXPECT_NE(scene.selection.selectedEdges[0], edge);

    scene.commands.undo();
    EXPECT_EQ(cube->edges.count, edges);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(Activation, ExtrudingNothingSaysWhyAndStillEndsTheTools)
{
    // The cube is selected as an object, but none of its faces or edges is, which is the case the
    // message covers.
    scene.selectObject(scene.addCube());
    scene.selection.setSelectionMode(2);
    RecordingTool* running = pushFront("T");
    tools.extrude();
    EXPECT_EQ(lastStatusLine(scene.window), "You must select edges or faces to perform an extrude");
    EXPECT_EQ(running->ended, 1);
    EXPECT_EQ(historySize(), 0);
}

// ---- Live amounts

TEST_F(Activation, AnAmountReachesTheRunningOperationOnlyWithItsSlotOnTheStack)
{
    // The slots' classes are only declared here: a recording tool stands in by address.
    struct Case {
        // One row for each option group: apply sends a live amount to the manager, and fillSlot
        // puts a tool into the slot that amount is checked against. Both lambdas refer to the
        // manager through t.
        const char* name;
        std::function<void(float)> apply;
        std::function<void(Tool*)> fillSlot;
    };
    SceneToolManager& t = tools;
    const Case cases[] = {
        {"bevel", [&](float a) { t.applyBevelAmount(a); },
         [&](Tool* x) { t.bevelManipulator = reinterpret_cast<BevelManipulator*>(x); }},
        {"inset", [&](float a) { t.applyInsetAmount(a); },
         [&](Tool* x) { t.insetManipulator = reinterpret_cast<InsetManipulator*>(x); }},
        {"local move", [&](float a) { t.applyLocalMoveAmount(a); },
         [&](Tool* x) { t.normalMoveManipulator = reinterpret_cast<NormalMoveManipulator*>(x); }},
        {"local scale", [&](float a) { t.applyLocalScaleAmount(a); },
         [&](Tool* x) { t.normalScaleManipulator = reinterpret_cast<NormalScaleManipulator*>(x); }},
        {"shell", [&](float a) { t.applyShellAmount(a); },
         [&](Tool* x) { t.shellManipulator = reinterpret_cast<ShellManipulator*>(x); }},
        {"slide", [&](float a) { t.applySlideAmount(a); },
         [&](Tool* x) { t.slideManipulator = reinterpret_cast<SlideManipulator*>(x); }},
    };
    // One cube serves all the rows, so each row has to leave it at y for the next.
    Shape* cube = cubeMovingUp();
    const float y = lowestY(cube);
    RecordingTool* operation = tool("O");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools.toolStack.clear();
        tools.toolStack.append(resting);
        // The operation is not on the stack, so the amount must be dropped.
        c.apply(0.3f);
        EXPECT_FLOAT_EQ(lowestY(cube), y);

        // The slot and the stack now hold the same address, which is what lets an amount through.
        c.fillSlot(operation);
        tools.toolStack.clear();
        tools.toolStack.append(operation);
        for (float bad : {notANumber, infinity})
            c.apply(bad);
        // Even with the operation running, an amount that is not finite is ignored.
        EXPECT_FLOAT_EQ(lowestY(cube), y);
        c.apply(0.3f);
        EXPECT_FLOAT_EQ(lowestY(cube), y + 0.3f);
        // Zero takes the cube back to y, and the emptied slot keeps this row's tool from being
        // left behind under a type it does not have.
        c.apply(0.0f);
        c.fillSlot(nullptr);
    }
    // Extrude's amount needs no slot.
    tools.toolStack.clear();
    tools.applyExtrudeAmount(0.4f);
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.4f);
    // A bad amount leaves the last good one in force; it does not take the cube back to its start.
    tools.applyExtrudeAmount(notANumber);
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.4f);
    // Live amounts write no records themselves; the history gets its entries from the start of an
    // operation.
    EXPECT_EQ(historySize(), 0);
}

TEST_F(Activation, TheChangeCommandsApplyTheirSettingAndRedraw)
{
    Shape* cube = cubeMovingUp();
    const float y = lowestY(cube);
    const float saved = SceneToolManager::defaultExtrudeAmount;
    // The command carries no amount and reads this static setting, which is put back right after
    // the dispatch so that other tests do not see it.
    SceneToolManager::defaultExtrudeAmount = 0.75f;
    scene.commands.commandDispatch(100054, "", 0, 0, 0);
    SceneToolManager::defaultExtrudeAmount = saved;
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.75f);
    // The bevel's change reaches no bevel: none runs.
    scene.commands.commandDispatch(100053, "", 0, 0, 0);
    EXPECT_FLOAT_EQ(lowestY(cube), y + 0.75f);
}

} // namespace
