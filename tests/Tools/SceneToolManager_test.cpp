// Routing through the tool stack: which tools an event reaches, where each walk stops, the
// flags, the queries the selection reads, the hand-off of a selection to the frame and the
// tools, and stacks that change under the walks.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/TranslateManipulator.h"
#include "Tools/URinitTool.h"
#include "ToolScene.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Log = std::vector<std::string>;

// Cuts the scene's log down to one operation's lines, in call order and with their arguments.
// Tests use it where a call sets off others, as when an accepted press is followed by a drag or a
// mode change announces the selection.
Log entries(const ToolScene& scene, const std::string& operation)
{
    return RecordingTool::entriesOf(scene.log, operation);
}

TEST(ToolManagerConstruction, StartsWithTheMoveManipulatorAndItsFrameAtTheWorldOrigin)
{
    {
        SceneToolManager fresh;
        ASSERT_EQ(fresh.toolStack.count, 1);
        EXPECT_EQ(fresh.toolStack[0], static_cast<Tool*>(fresh.translateManipulator));
        EXPECT_EQ(fresh.returnManipulator, static_cast<Tool*>(fresh.translateManipulator));
        EXPECT_EQ(fresh.manipulatorKind, 0);
        fresh.toolStack.clear();
    }
    // The fixture sets the resting manipulator aside.
    ToolScene scene;
    SceneToolManager& tools = scene.tools;
    EXPECT_EQ(tools.toolStack.count, 0);
    EXPECT_NE(tools.testTool, nullptr);
    EXPECT_NE(tools.snapBuffer, nullptr);
    ASSERT_NE(tools.shapeAdjuster, nullptr);
    EXPECT_EQ(tools.shapeAdjuster->origin().x, 0.0f);
    EXPECT_EQ(tools.shapeAdjuster->xAxis().x, 1.0f);
    EXPECT_EQ(tools.shapeAdjuster->yAxis().y, 1.0f);
    EXPECT_EQ(tools.shapeAdjuster->zAxis().z, 1.0f);
    // A fresh manager reads 0, with the move manipulator on its stack. With that manipulator set
    // aside and the stack empty it reads 5.
    EXPECT_EQ(tools.manipulatorKind, 5);
    EXPECT_FALSE(tools.hideManipulators);
    EXPECT_EQ(tools.penPressure, 0.0f);
    EXPECT_FALSE(tools.needsRedraw());
    EXPECT_FALSE(tools.sceneChanged());
    // Without a return manipulator, ending the tools leaves the stack empty.
    scene.stack("A");
    tools.endActiveTools();
    EXPECT_EQ(tools.toolStack.count, 0);
}

// The manager's frame points are pooled vertices: one left behind keeps a whole chunk of
// the pool from going back, so a deleted manager leaves none.
TEST(ToolManagerConstruction, ADeletedManagerLeavesNoVertexInThePool)
{
    // Vertices held elsewhere may already be in the pool, so the count is compared with this
    // starting value and not with zero.
    const size_t before = Vertex::vertexPool.inUseCount();
    auto* tools = new SceneToolManager;
    // Proves that construction takes vertices from the pool. Without it the final comparison would
    // also pass for a manager that took none.
    EXPECT_GT(Vertex::vertexPool.inUseCount(), before);
    tools->toolStack.clear();
    delete tools;
    EXPECT_EQ(Vertex::vertexPool.inUseCount(), before);
}

// The 8 in the fourth argument sets these presses apart from those of the other tests. Each round
// has a tool ready to accept, F in the first and N in the second, so the false answers and the
// empty log show that the manager turned the press away itself.
TEST(ToolManagerPress, TabReachesNoTool)
{
    ToolScene scene;
    auto s = scene.stack("FN");
    s[0]->pressFirst = true;
    s[0]->handles = {"mousePress"};
    s[1]->handles = {"mousePress"};
    EXPECT_FALSE(scene.tools.mousePressFirst(3, 4, 0, 8, 9001, false));
    EXPECT_FALSE(scene.tools.mousePress(3, 4, 0, 8, 9001, false));
    EXPECT_TRUE(scene.log.empty());
}

// The two rounds split the stack between them: mousePressFirst asks the tools whose pressFirst is
// set, and mousePress asks the rest. A tool therefore hears a press once, and the first round
// reaches F although N stands before it on the stack.
TEST(ToolManagerPress, PressFirstToolsGetPressesOnlyInTheFirstRound)
{
    ToolScene scene;
    auto s = scene.stack("NF");
    s[1]->pressFirst = true;
    EXPECT_FALSE(scene.tools.mousePressFirst(3, 4, 1, 0, 9003, false));
    EXPECT_EQ(scene.log, Log({"F:mousePress(3,4,1,0,9003)"}));
    scene.log.clear();
    EXPECT_FALSE(scene.tools.mousePress(3, 4, 1, 0, 9003, false));
    EXPECT_EQ(scene.log, Log({"N:mousePress(3,4,1,0,9003)"}));

    s[1]->handles = {"mousePress"};
    scene.log.clear();
    EXPECT_TRUE(scene.tools.mousePressFirst(3, 4, 1, 0, 9003, false));
    // The press-first tool's press starts no drag.
    EXPECT_EQ(scene.log, Log({"F:mousePress(3,4,1,0,9003)"}));
}

// The last argument says that the press was already handled. A is ready to take it in the first
// round and B in the second, so the empty log shows that true came back without asking them, and
// that no drag followed.
TEST(ToolManagerPress, AHandledPressAnswersTrueAndCallsNothing)
{
    ToolScene scene;
    auto s = scene.stack("AB");
    s[0]->pressFirst = true;
    s[0]->handles = s[1]->handles = {"mousePress"};
    EXPECT_TRUE(scene.tools.mousePressFirst(3, 4, 0, 0, 9001, true));
    EXPECT_TRUE(scene.tools.mousePress(3, 4, 0, 0, 9001, true));
    EXPECT_TRUE(scene.log.empty());
}

TEST(ToolManagerPress, AnAcceptedPressIsFollowedByADragAtThatPointToTheWholeStack)
{
    ToolScene scene;
    auto s = scene.stack("ABC");
    // B takes the press, so C is not asked about it, yet C does appear in the drag that follows.
    // No tool here handles mouseDrag, so nothing cuts that second pass short.
    s[1]->handles = {"mousePress"};
    EXPECT_TRUE(scene.tools.mousePress(5, 6, 0, 0, 9001, false));
    EXPECT_EQ(scene.log, Log({"A:mousePress(5,6,0,0,9001)", "B:mousePress(5,6,0,0,9001)", "A:mouseDrag(5,6)",
                              "B:mouseDrag(5,6)", "C:mouseDrag(5,6)"}));
}

TEST(ToolManagerPress, InEditModeAPressOnAHighlightedFacePlacesTheFrame)
{
    ToolScene scene;
    Shape* cube = makeCubeShape(Point3D(4.0f, 0.0f, 0.0f));
    scene.objects.addShape(cube);
    // The tool would take both the press and the drag, so the empty log further down shows that
    // the frame used up the press before the stack was asked.
    scene.stack("A")[0]->handles = {"mousePress", "mouseDrag"};
    Face* face = cube->faces[0];
    scene.selection.highlightShape = cube;
    scene.selection.highlightFace = face;
    // Both switches are static members, shared by every frame, and not settings of this scene's
    // manager.
    ShapeAdjuster::editMode = true;
    ShapeAdjuster::allowReposition = true;

    EXPECT_TRUE(scene.tools.mousePress(5, 6, 0, 0, 9001, false));
    EXPECT_TRUE(scene.log.empty());
    EXPECT_TRUE(scene.tools.needsRedraw());
    // The expected origin is the mean of the face's corners: their sum divided by the corner
    // count. The cube is built away from the world origin, where the frame rests at the start, so
    // an unmoved frame would not match.
    Point3D centre(0.0f, 0.0f, 0.0f);
    for (const FaceCorner& c : face->corners)
        centre = centre + *c.vertex;
    centre = centre * (1.0f / float(face->corners.count));
    const Point3D& origin = scene.tools.shapeAdjuster->origin();
    EXPECT_NEAR(origin.x, centre.x, 1e-5f);
    EXPECT_NEAR(origin.y, centre.y, 1e-5f);
    EXPECT_NEAR(origin.z, centre.z, 1e-5f);

    // Without a highlight the press goes to the tools as usual.
    scene.selection.clearHighlight();
    EXPECT_TRUE(scene.tools.mousePress(5, 6, 0, 0, 9001, false));
    EXPECT_EQ(entries(scene, "mousePress").size(), 1u);
    scene.selection.clearHighlight();
}

// Each walk that stops at the first true answer: the tool after the one that took the event
// is never asked; with no taker every tool is asked and the answer is false.
struct WalkCase {
    const char* operation; // as the tools log it
    std::function<bool(SceneToolManager&)> call;
};

TEST(ToolManagerWalks, TheFirstTrueAnswerEndsEachWalk)
{
    // The logged name can differ from the manager's method: deletePressed reaches the tools as
    // stepBack, undoInTool as undo and redoInTool as redo. A new row needs the name the tools log,
    // because that name also sets which call tool B accepts.
    const WalkCase cases[] = {
        {"mousePress", [](SceneToolManager& t) { return t.mousePress(1, 2, 0, 0, 9001, false); }},
        {"mouseDrag", [](SceneToolManager& t) { return t.mouseDrag(1, 2); }},
        {"mouseMove", [](SceneToolManager& t) { return t.mouseMove(1, 2); }},
        {"mouseRelease", [](SceneToolManager& t) { return t.mouseRelease(1, 2); }},
        {"enterPressed", [](SceneToolManager& t) { return t.enterPressed(); }},
        {"stepBack", [](SceneToolManager& t) { return t.deletePressed(); }},
        {"keyEvent", [](SceneToolManager& t) { return t.keyEvent(65, 0, 1, 12); }},
        {"handleCommand", [](SceneToolManager& t) { return t.handleCommand(37, 1); }},
        {"undo", [](SceneToolManager& t) { return t.undoInTool(); }},
        {"redo", [](SceneToolManager& t) { return t.redoInTool(); }},
    };
    for (const WalkCase& c : cases) {
        for (bool taken : {true, false}) {
            ToolScene scene;
            auto s = scene.stack("ABC");
            // By default a recording tool ends the tools when it gets Enter, which would empty the
            // stack after A and leave one entry where two or three are expected.
            for (RecordingTool* t : s)
                t->endsOnReturn = false;
            if (taken)
                s[1]->handles = {c.operation};
            EXPECT_EQ(c.call(scene.tools), taken) << c.operation;
            // The filter matters for the mousePress row: once B accepts, the log also holds the
            // drag sent to the stack, and counting every line would give more than two.
            Log got = entries(scene, c.operation);
            ASSERT_EQ(got.size(), taken ? 2u : 3u) << c.operation;
            EXPECT_EQ(got[0].substr(0, 2), "A:");
            EXPECT_EQ(got[1].substr(0, 2), "B:");
        }
    }
}

TEST(ToolManagerWalks, ReleaseClearsTheSnapHighlight)
{
    // No tool is on the stack here, so it is the manager itself that drops the snap highlight,
    // whether or not a tool takes the release.
    ToolScene scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    scene.tools.snapHighlightElement = cube->edges[0];
    scene.tools.snapHighlightMesh = cube;
    scene.tools.mouseRelease(1, 2);
    EXPECT_EQ(scene.tools.snapHighlightElement, nullptr);
    EXPECT_EQ(scene.tools.snapHighlightMesh, nullptr);
}

TEST(ToolManagerWalks, PassesReachEveryTool)
{
    ToolScene scene;
    auto s = scene.stack("AB");
    // A claims to handle these calls and B still hears each of them, so unlike the walks above
    // these passes do not stop at an answer.
    s[0]->handles = {"grabFreeHandle", "setActiveHandle", "holdKeyReleased", "drawAfterSwap"};
    scene.tools.holdKeyReleased();
    scene.tools.drawAfterSwap();
    scene.tools.drawScreenOverlay();
    EXPECT_EQ(scene.log, Log({"A:holdKeyReleased()", "B:holdKeyReleased()", "A:drawAfterSwap()", "B:drawAfterSwap()",
                              "A:drawScreenOverlay()", "B:drawScreenOverlay()"}));
    scene.log.clear();
    scene.tools.grabFreeHandle();
    EXPECT_TRUE(scene.tools.needsRedraw());
    // The flag is lowered between the two calls so that the second check proves setActiveHandle
    // raises it too, and does not just read what grabFreeHandle left behind.
    scene.tools.clearNeedsRedraw();
    scene.tools.setActiveHandle(4);
    EXPECT_TRUE(scene.tools.needsRedraw());
    EXPECT_EQ(scene.log,
              Log({"A:grabFreeHandle()", "B:grabFreeHandle()", "A:setActiveHandle(4)", "B:setActiveHandle(4)"}));
}

// With 0 as the second argument the stack first gets a release at (-1,-1), a point outside the
// view, and then the command. With 1 the command arrives alone. In the first case the release has
// reached both tools before either hears of the command.
TEST(ToolManagerCommands, AMenuCommandReleasesTheDragBeforeTheToolsHearOfIt)
{
    ToolScene scene;
    scene.stack("AB");
    scene.tools.snapHighlightMesh = nullptr;
    scene.tools.commandExecuted(37, 0);
    EXPECT_EQ(scene.log, Log({"A:mouseRelease(-1,-1)", "B:mouseRelease(-1,-1)", "A:commandExecuted(37,0)",
                              "B:commandExecuted(37,0)"}));
    scene.log.clear();
    scene.tools.commandExecuted(37, 1);
    EXPECT_EQ(scene.log, Log({"A:commandExecuted(37,1)", "B:commandExecuted(37,1)"}));
}

TEST(ToolManagerCommands, EscapeEndsTheToolsThatAreNotPersistentAndAnswersFalse)
{
    ToolScene scene;
    auto s = scene.stack("MAB");
    s[0]->persistent = true;
    // Being ready to take Enter or a step back does not keep A alive: Escape ends it like B, which
    // handles nothing. The persistent M stays on the stack and its end is not called.
    s[1]->handles = {"enterPressed", "stepBack"};
    EXPECT_FALSE(scene.tools.escapePressed());
    ASSERT_EQ(scene.tools.toolStack.count, 1);
    EXPECT_EQ(scene.tools.toolStack[0], s[0]);
    EXPECT_EQ(s[0]->ended, 0);
    EXPECT_EQ(s[1]->ended, 1);
    EXPECT_EQ(s[2]->ended, 1);
    // The flags go up and the frame and the remaining tool hear of the selection again.
    EXPECT_TRUE(scene.tools.needsRedraw());
    EXPECT_TRUE(scene.tools.sceneChanged());
    EXPECT_EQ(entries(scene, "selectionChanged"), Log({"M:selectionChanged()"}));
}

TEST(ToolManagerCommands, UndoingAToolStartEndsTheRunningTool)
{
    ToolScene scene;
    auto s = scene.stack("MA");
    s[0]->persistent = true;
    // The record is driven directly and is not put on an undo stack. Commit and redo succeed
    // without touching the running tool; undo is the step that ends it, and it leaves the
    // persistent M in place.
    URinitTool record(&scene.tools);
    EXPECT_TRUE(record.commit());
    EXPECT_TRUE(record.redo());
    EXPECT_EQ(s[1]->ended, 0);
    EXPECT_TRUE(record.undo());
    EXPECT_EQ(s[1]->ended, 1);
    ASSERT_EQ(scene.tools.toolStack.count, 1);
    EXPECT_EQ(scene.tools.toolStack[0], s[0]);
}

TEST(ToolManagerFlags, AToolsFlagKeepsTheManagersUntilTheClearEvenAfterItLeft)
{
    for (bool redraw : {true, false}) {
        ToolScene scene;
        auto s = scene.stack("AB");
        SceneToolManager& tools = scene.tools;
        // Picks the query for the flag under test, so that redraw and scene change go through the
        // same steps.
        auto query = [&] { return redraw ? tools.needsRedraw() : tools.sceneChanged(); };
        EXPECT_FALSE(query());
        (redraw ? s[1]->needsRedraw : s[1]->sceneChanged) = true;
        EXPECT_TRUE(query());
        // The tool that raised the flag leaves the stack here, so the true answer that follows has
        // to come from the manager's own memory of it.
        tools.clearStack();
        EXPECT_EQ(tools.toolStack.count, 0);
        EXPECT_TRUE(query());
        redraw ? tools.clearNeedsRedraw() : tools.clearSceneChanged();
        EXPECT_FALSE(query());
    }
}

// A query also answers true for a flag raised on a tool, so a clear that lowered just the
// manager's own flag would be undone by the next query.
TEST(ToolManagerFlags, TheClearsReachEveryToolOnTheStack)
{
    ToolScene scene;
    auto s = scene.stack("AB");
    for (RecordingTool* t : s)
        t->needsRedraw = t->sceneChanged = true;
    scene.tools.clearNeedsRedraw();
    scene.tools.clearSceneChanged();
    for (RecordingTool* t : s) {
        EXPECT_FALSE(t->needsRedraw);
        EXPECT_FALSE(t->sceneChanged);
    }
}

// Edit mode decides first and gives 2 whatever the tools say. Outside it one refusing tool is
// enough for 0, and 1 is left for a stack where none refuses. So {true, true} gives 2 although B
// refuses, while {false, true} gives 0.
TEST(ToolManagerQueries, AllowsHighlightIsTwoInEditModeZeroWhenAToolRefusesElseOne)
{
    struct Case {
        bool editMode;
        bool secondRefuses;
        int expected;
    };
    const Case cases[] = {{true, true, 2}, {true, false, 2}, {false, true, 0}, {false, false, 1}};
    for (const Case& c : cases) {
        ToolScene scene;
        auto s = scene.stack("AB");
        s[1]->allowHighlight = !c.secondRefuses;
        ShapeAdjuster::editMode = c.editMode;
        EXPECT_EQ(scene.tools.allowsHighlight(), c.expected) << c.editMode << c.secondRefuses;
    }
}

// The rule runs opposite to highlighting: one tool that permits the change outweighs those that
// refuse. An empty stack has nobody to permit it and answers false, which is why tests that change
// the mode stack a tool first.
TEST(ToolManagerQueries, ModeChangeNeedsOneToolThatAllowsIt)
{
    ToolScene scene;
    EXPECT_FALSE(scene.tools.allowsSelectionModeChange());
    auto s = scene.stack("AB");
    s[0]->allowModeChange = false;
    EXPECT_TRUE(scene.tools.allowsSelectionModeChange());
    s[1]->allowModeChange = false;
    EXPECT_FALSE(scene.tools.allowsSelectionModeChange());
}

TEST(ToolManagerQueries, HandlesAreFoundOnlyWhileManipulatorsShow)
{
    ToolScene scene;
    auto s = scene.stack("AB");
    EXPECT_FALSE(scene.tools.isOverHandle());
    s[1]->overHandle = true;
    EXPECT_TRUE(scene.tools.isOverHandle());
    // B still reports a handle under the cursor; the static switch alone turns the manager's
    // answer to false.
    SceneToolManager::showingManips = false;
    EXPECT_FALSE(scene.tools.isOverHandle());
}

TEST(ToolManagerQueries, ActiveToolsAndPickRefresh)
{
    ToolScene scene;
    auto s = scene.stack("MA");
    s[0]->persistent = true;
    RecordingTool* absent = scene.tool("X");
    // A null argument asks whether a tool that is not persistent is running, and A is one. A given
    // tool is looked up on the stack, so the persistent M counts as active and X, which was
    // created but not stacked, does not.
    EXPECT_TRUE(scene.tools.isToolActive(nullptr));
    EXPECT_TRUE(scene.tools.isToolActive(s[0]));
    EXPECT_FALSE(scene.tools.isToolActive(absent));
    EXPECT_FALSE(scene.tools.suspendsPickRefresh());
    s[1]->suspendsRefresh = true;
    EXPECT_TRUE(scene.tools.suspendsPickRefresh());
    scene.tools.endActiveTools();
    // M is still on the stack at this point, but being persistent it does not count as a running
    // tool.
    EXPECT_FALSE(scene.tools.isToolActive(nullptr));
    EXPECT_FALSE(scene.tools.suspendsPickRefresh());

    scene.tools.setAllowReposition(false);
    EXPECT_FALSE(scene.tools.allowsReposition());
    EXPECT_FALSE(ShapeAdjuster::allowReposition);
    scene.tools.setAllowReposition(true);
    EXPECT_TRUE(scene.tools.allowsReposition());
}

TEST(ToolManagerStack, RememberPersistentTakesTheFirstPersistentTool)
{
    // With no persistent tool the remembered one stays null. Once B and C both are, B is taken
    // because it comes first on the stack.
    ToolScene scene;
    auto s = scene.stack("ABC");
    scene.tools.rememberPersistent();
    EXPECT_EQ(scene.tools.returnManipulator, nullptr);
    s[1]->persistent = s[2]->persistent = true;
    scene.tools.rememberPersistent();
    EXPECT_EQ(scene.tools.returnManipulator, s[1]);
    // An emptied stack gets it back, without a begin.
    scene.tools.clearStack();
    EXPECT_EQ(s[1]->ended, 1);
    scene.tools.endActiveTools();
    ASSERT_EQ(scene.tools.toolStack.count, 1);
    EXPECT_EQ(scene.tools.toolStack[0], s[1]);
    // The remembered tool is not the move manipulator, so the kind is 5 here and not the 0 of a
    // fresh manager.
    scene.tools.updateManipulatorKind();
    EXPECT_EQ(scene.tools.manipulatorKind, 5);
}

// ---- Selection hand-off ----

struct SelectionScene : ToolScene {
    Shape* grid = nullptr;
    SelectionScene()
    {
        // Nine faces and sixteen vertices. The grid is marked as selected while the scene is in
        // object mode, but nothing is announced, so the frame's lists stay empty until a test
        // calls notifySelectionChanged.
        grid = makeGridShape(3, 3);
        objects.addShape(grid);
        grid->setSelected(true);
    }
};

TEST(ToolManagerSelection, AnAnnouncedFaceSelectionReachesTheFrameAndEveryTool)
{
    SelectionScene scene;
    scene.stack("AB");
    ShapeAdjuster::allowReposition = true;
    // The modes used in these tests are 0 for vertices, 1 for edges, 2 for faces and 4 for
    // objects. The call returns the mode in force afterwards, so the assertion also checks that
    // the change was accepted, which needs a tool on the stack.
    ASSERT_EQ(scene.selection.setSelectionMode(2), 2);
    scene.log.clear();
    Face* face = scene.grid->faces[4];
    // This marks the face and no more. The selection's lists, the frame and the tools follow when
    // notifySelectionChanged gathers the marks.
    face->setSelected(true);
    scene.selection.notifySelectionChanged(true);

    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    ASSERT_EQ(frame.selectedFaces.count, 1);
    EXPECT_EQ(frame.selectedFaces[0], face);
    ASSERT_EQ(frame.movingPoints.count, face->corners.count);
    for (const FaceCorner& c : face->corners)
        EXPECT_TRUE(frame.movingPoints.contains(c.vertex));
    EXPECT_EQ(entries(scene, "selectionChanged"), Log({"A:selectionChanged()", "B:selectionChanged()"}));

    // The corners move with the frame.
    Point3D before = *face->corners[0].vertex;
    frame.captureStart();
    frame.translate(Point3D(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(face->corners[0].vertex->z, before.z + 1.0f, 1e-6f);
    // This corner does not belong to the selected face, so it is not among the moving points and
    // stays in the plane z = 0.
    EXPECT_NEAR(scene.grid->faces[0]->corners[0].vertex->z, 0.0f, 1e-6f);
    EXPECT_MESH_VALID(*scene.grid);
}

TEST(ToolManagerSelection, EachModeHandsItsOwnListsToTheFrame)
{
    SelectionScene scene;
    scene.stack("A");
    // Object mode: the object.
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(scene.tools.shapeAdjuster->selectedObjects.count, 1);
    EXPECT_EQ(scene.tools.shapeAdjuster->selectedObjects[0], scene.grid);
    // Edge mode: the edge and its two ends.
    ASSERT_EQ(scene.selection.setSelectionMode(1), 1);
    Edge* edge = scene.grid->edges[0];
    edge->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(scene.tools.shapeAdjuster->selectedEdges.count, 1);
    EXPECT_EQ(scene.tools.shapeAdjuster->movingPoints.count, 2);
    // Vertex mode: the vertex.
    ASSERT_EQ(scene.selection.setSelectionMode(0), 0);
    scene.grid->vertices[5]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(scene.tools.shapeAdjuster->movingPoints.count, 1);
    EXPECT_EQ(scene.tools.shapeAdjuster->movingPoints[0], scene.grid->vertices[5]);
    // Three announcements made by hand and one from each of the two mode changes, 3 + 2 = 5.
    EXPECT_EQ(entries(scene, "selectionChanged").size(), 5u);
}

// Edit mode holds selection announcements back, so shapes leaving the scene must empty the
// frame's lists themselves: a drag afterwards reads no recycled vertex (the pools poison
// what they take back).
TEST(ToolManagerSelection, ShapesLeavingTheSceneEmptyTheFrameInEditMode)
{
    const struct {
        const char* how;
        std::function<void(SelectionScene&)> leave;
    } cases[] = {
        {"New Scene", [](SelectionScene& scene) { scene.objects.clearScene(); }},
        {"removed and recycled", [](SelectionScene& scene) { scene.objects.removeShapes(listOf({scene.grid}), true); }},
    };
    for (const auto& c : cases) {
        SelectionScene scene;
        scene.stack("A");
        ASSERT_EQ(scene.selection.setSelectionMode(0), 0);
        for (int i : {4, 5, 6})
            scene.grid->vertices[i]->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        ASSERT_EQ(scene.tools.shapeAdjuster->movingPoints.count, 3) << c.how;
        // Edit mode has to come on after the three vertices are announced. Set earlier, it would
        // hold that announcement back and the frame would have no points to lose.
        ShapeAdjuster::editMode = true;

        c.leave(scene);
        ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
        EXPECT_EQ(frame.movingPoints.count, 0) << c.how;
        EXPECT_EQ(frame.selectedVertices.count, 0) << c.how;
        EXPECT_EQ(frame.editedShapes.count, 0) << c.how;
        EXPECT_EQ(frame.directionVertices.count, 0) << c.how;
        // The drag: capture, move, move back.
        frame.captureStart();
        frame.translate(Point3D(1.0f, 0.5f, 0.0f));
        frame.translateFromStart(Point3D(-1.0f, 0.0f, 0.0f));
        // The switch is static, and the next round fills its frame through an announcement that
        // edit mode would hold back.
        ShapeAdjuster::editMode = false;
    }
}

TEST(ToolManagerSelection, AToolOnTheStackHoldsTheSelectionMode)
{
    SelectionScene scene;
    // Nothing on the stack accepts a change.
    EXPECT_EQ(scene.selection.setSelectionMode(2), 4);
    RecordingTool* a = scene.stack("A")[0];
    a->allowModeChange = false;
    EXPECT_EQ(scene.selection.setSelectionMode(2), 4);
    EXPECT_EQ(scene.selection.selectionMode, 4);
    a->allowModeChange = true;
    EXPECT_EQ(scene.selection.setSelectionMode(2), 2);
}

TEST(ToolManagerSelection, AnnouncementsAreDroppedInEditModeAndWhileAToolRefusesHighlighting)
{
    for (bool editMode : {true, false}) {
        SelectionScene scene;
        RecordingTool* a = scene.stack("A")[0];
        ASSERT_EQ(scene.selection.setSelectionMode(2), 2);
        scene.grid->faces[0]->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        ASSERT_EQ(scene.selection.selectedFaces.count, 1);
        scene.log.clear();

        // These are the two states in which allowsHighlight answers something other than 1: edit
        // mode gives 2 and a refusing tool gives 0. In both the announcement is dropped.
        if (editMode)
            ShapeAdjuster::editMode = true;
        else
            a->allowHighlight = false;
        scene.grid->faces[1]->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        // The second face carries its mark, but the lists still hold the first face alone because
        // they are rebuilt when an announcement goes through.
        EXPECT_EQ(scene.selection.selectedFaces.count, 1);
        EXPECT_EQ(scene.tools.shapeAdjuster->selectedFaces.count, 1);
        EXPECT_TRUE(scene.log.empty());
        // The mode changes; the lists and bits stay as they were.
        EXPECT_EQ(scene.selection.setSelectionMode(1), 1);
        EXPECT_EQ(scene.selection.selectedFaces.count, 1);
        EXPECT_TRUE(scene.grid->faces[0]->isSelected());
    }
}

TEST(ToolManagerSelection, SoftSelectedPointsJoinTheFrameAndTheToolsHear)
{
    SelectionScene scene;
    scene.stack("A");
    GrowArray<Vertex*> points;
    points.append(scene.grid->vertices[0]);
    points.append(scene.grid->vertices[1]);
    // The vertices are handed over directly, without being selected. The frame had no moving
    // points, so the count of 2 comes from this call alone, and the tools hear of both points in a
    // single announcement.
    scene.tools.addSoftSelectedPoints(points);
    EXPECT_EQ(scene.tools.shapeAdjuster->movingPoints.count, 2);
    EXPECT_EQ(scene.log, Log({"A:selectionChanged()"}));
}

TEST(ToolManagerSelection, SelectingTheViewportImagePutsItsPlaneUnderTheFrame)
{
    // One display manager for the run, as in the program.
    static SceneDisplayManager* display = new SceneDisplayManager;
    SelectionScene scene;
    scene.record.displayManager = display;
    scene.stack("A");
    Camera* camera = display->currentViewport()->camera;
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->referencePlane, nullptr);
    // The display outlives this scene, so the pointer is lent for the test and set back to null
    // below. Otherwise it would go on pointing at a destroyed record.
    display->managers = &scene.record;

    // Without an image nothing changes.
    scene.selection.setSelectionMode(2);
    scene.grid->faces[0]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    display->selectReferenceImage();
    EXPECT_TRUE(scene.grid->faces[0]->isSelected());

    Shape* plane = makeGridShape(1, 1);
    camera->referencePlane = plane;
    display->selectReferenceImage();
    // The camera belongs to the lasting display, so it must let go of the plane before the plane
    // is recycled at the end.
    camera->referencePlane = nullptr;
    display->managers = nullptr;

    EXPECT_FALSE(scene.grid->faces[0]->isSelected());
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    // A grid of one quad has four vertices. They replace the scene's own selection: the face
    // chosen before has lost its mark.
    ASSERT_EQ(frame.movingPoints.count, 4);
    for (Vertex* v : plane->vertices)
        EXPECT_TRUE(frame.movingPoints.contains(v));
    ASSERT_EQ(frame.editedShapes.count, 1);
    EXPECT_EQ(frame.editedShapes[0], static_cast<InnerShape*>(plane));
    // The frame still lists the plane's vertices and the plane itself, so it is emptied before
    // they go back to the pool. The plane was never added to the scene, which leaves recycling it
    // to the test.
    frame.reset();
    plane->recycle();
}

// ---- Stacks that change under the walks ----

TEST(ToolManagerReentry, ToolsThatEndTheToolsFromReturnAreEachEndedOnce)
{
    ToolScene scene;
    auto s = scene.stack("ABC");
    // A's handling of Enter ends all three tools in the middle of the walk. The walk must notice
    // that the stack has emptied: B and C are not asked, and the answer is false.
    EXPECT_FALSE(scene.tools.enterPressed());
    for (RecordingTool* t : s)
        EXPECT_EQ(t->ended, 1) << t->name;
    EXPECT_EQ(scene.tools.toolStack.count, 0);
    EXPECT_EQ(entries(scene, "enterPressed"), Log({"A:enterPressed()"}));
}

TEST(ToolManagerReentry, ToolsThatAnnounceFromTheirEndAreEachEndedOnce)
{
    for (bool clear : {false, true}) {
        SelectionScene scene;
        auto s = scene.stack("ABC");
        // Each end sends an announcement through the stack while it is being taken down. That
        // nested walk must neither end a tool again nor leave one behind, whichever of the two
        // calls started the ending.
        for (RecordingTool* t : s)
            t->onEnd = [&scene] { scene.selection.notifySelectionChanged(true); };
        if (clear)
            scene.tools.clearStack();
        else
            scene.tools.endActiveTools();
        for (RecordingTool* t : s)
            EXPECT_EQ(t->ended, 1) << t->name;
        EXPECT_EQ(scene.tools.toolStack.count, 0);
    }
}

TEST(ToolManagerReentry, AnEndThatEndsTheToolsAgainEndsNoToolTwice)
{
    for (bool clear : {false, true}) {
        ToolScene scene;
        auto s = scene.stack("MABC");
        s[0]->persistent = true;
        // A's end asks for the ending that is already under way. If A could still be ended at that
        // moment, the two calls would recurse without limit.
        s[1]->onEnd = [&scene] { scene.tools.endActiveTools(); };
        s[2]->onEnd = [&scene] { scene.tools.clearStack(); };
        if (clear)
            scene.tools.clearStack();
        else
            scene.tools.endActiveTools();
        // M is persistent, and endActiveTools alone would spare it. It is ended in both rounds
        // because B's end calls clearStack, which takes persistent tools as well.
        EXPECT_EQ(s[0]->ended, 1) << clear;
        for (int i = 1; i < 4; i++)
            EXPECT_EQ(s[size_t(i)]->ended, 1) << s[size_t(i)]->name << clear;
        EXPECT_EQ(scene.tools.toolStack.count, 0);
    }
}

TEST(ToolManagerReentry, AnEndThatRemovesAnEarlierToolTakesOffTheRightOne)
{
    ToolScene scene;
    auto s = scene.stack("MAB");
    s[0]->persistent = true;
    // A's end takes the manipulator in front of it off the stack.
    s[1]->onEnd = [&scene, &s] { scene.tools.toolStack.remove(s[0]); };
    scene.tools.endActiveTools();
    EXPECT_EQ(s[1]->ended, 1);
    EXPECT_EQ(s[2]->ended, 1);
    EXPECT_EQ(scene.tools.toolStack.count, 0);
}

} // namespace
