// The value manipulators on a real cube through the tool manager: Local Move and Local
// Scale started by their commands, the amount dragged by horizontal motion, the labels,
// and the undo steps they leave.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Projection.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/BevelManipulator.h"
#include "Tools/InsetManipulator.h"
#include "Tools/LocalRotateManipulator.h"
#include "Tools/MultiManipulator.h"
#include "Tools/NormalMoveManipulator.h"
#include "Tools/NormalScaleManipulator.h"
#include "Tools/OrientManipulator.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/ShellManipulator.h"
#include "Tools/SlideManipulator.h"
#include "Tools/SplitTool.h"
#include "Tools/TranslateManipulator.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Each test gets a fresh fixture with its own scene and one selected cube. Tests start an
// operation through the command dispatcher, feed it mouse events through the tool manager, then
// check the frame's value, the tool on top, the undo count and the mesh. Numbers chosen by a test
// reach the operations through static defaults, which outlive the fixture and so have to be put
// back.
class ValueManipulators : public ::testing::Test {
protected:
    DispatchScene scene;
    // Bound to members of the scene declared just above. Members are initialised in declaration
    // order, so the scene has to stay first or these references would be taken from an object not
    // yet built.
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    Shape* cube = nullptr;
    // The manipulator at rest before a start, and back after the end.
    Tool* resting = nullptr;
    // These initialisers run when the fixture is constructed, before the body of the test can
    // write a default. A test that changes another default of the manager needs a saved copy here
    // and a line in TearDown.
    const float savedMove = SceneToolManager::defaultLocalMoveAmount;
    const float savedScale = SceneToolManager::defaultLocalScaleAmount;
    const float savedInset = SceneToolManager::defaultInsetAmount;
    const float savedBevel = SceneToolManager::defaultBevelAmount;
    const float savedSlide = SceneToolManager::defaultSlideAmount;
    const float savedShell = SceneToolManager::defaultShellAmount;

    // The cube is selected before the top tool is read, so resting is the tool in place with a
    // selection present. Later checks compare pointers with it to tell whether an operation has
    // ended.
    void SetUp() override
    {
        cube = scene.addCube();
        scene.selectObject(cube);
        resting = top();
    }
    // GoogleTest runs this after a fatal ASSERT in the body too, so a test that stops halfway
    // still does not pass its defaults on to the next one.
    void TearDown() override
    {
        SceneToolManager::defaultLocalMoveAmount = savedMove;
        SceneToolManager::defaultLocalScaleAmount = savedScale;
        SceneToolManager::defaultInsetAmount = savedInset;
        SceneToolManager::defaultBevelAmount = savedBevel;
        SceneToolManager::defaultSlideAmount = savedSlide;
        SceneToolManager::defaultShellAmount = savedShell;
    }
    // Face mode with the cube's first face selected.
    Face* selectTopFace()
    {
        // The modes used in these tests are 0 for vertices, 1 for edges, 2 for faces and 4 for
        // whole objects. The mode is set first, then the element is marked, and the notification
        // comes last so that listeners see the finished selection.
        scene.selection.setSelectionMode(2);
        Face* top = cube->faces[0];
        top->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        return top;
    }
    // Edge mode with the given edges of the cube selected.
    void selectEdges(std::initializer_list<int> indices, Shape* shape = nullptr)
    {
        // A null shape means the fixture's cube. The function only adds to the selection and has
        // no deselect of its own, so calling it after other edges were marked does not by itself
        // replace them.
        scene.selection.setSelectionMode(1);
        for (int i : indices)
            (shape ? shape : cube)->edges[i]->setSelected(true);
        scene.selection.notifySelectionChanged(true);
    }
    // Compares whole entries, with the status prefix put in front of the given text. It searches
    // the complete log and not just its end, so a message from an earlier command would match too;
    // a test that repeats commands has to clear the log first.
    bool logged(const std::string& line)
    {
        for (const std::string& entry : scene.window.log)
            if (entry == "status:" + line)
                return true;
        return false;
    }
    Viewport* view() { return scene.display->currentViewport(); }
    // The count goes down as steps are undone, which the loops that undo until it reaches zero
    // depend on.
    int undoSteps() { return scene.commands.editHistory->undoStack.count; }
    // The last entry of the stack is the active tool. An empty stack gives null instead of reading
    // index -1.
    Tool* top() { return tools.toolStack.count ? tools.toolStack[tools.toolStack.count - 1] : nullptr; }
    // The world length of the horizontal motion from x0 to x1 at the frame origin's depth.
    float worldLength(int x0, int x1)
    {
        // Both pixels lie on the same row and are unprojected at the depth of the frame's origin,
        // so the result is the distance a purely horizontal drag covers there. It is a length
        // without sign: for a drag to the left the caller has to subtract it. Tests take it before
        // the motion that moves the origin.
        return (view()->screenToWorld(frame.origin(), x1, 1) - view()->screenToWorld(frame.origin(), x0, 1)).length();
    }
    float shortestEdge()
    {
        // Starts from a value far above any edge of these cubes. It serves to detect a collapsed
        // bevel, whose new edges would have a length near zero while the element counts still look
        // right.
        float shortest = 1e9f;
        for (Edge* e : cube->edges)
            shortest = std::min(shortest, (*e->end1 - *e->end2).length());
        return shortest;
    }
    // One NaN or infinite coordinate makes this false. It is asked separately because comparisons
    // with NaN are false, so a distance check could mislead.
    bool allFinite()
    {
        for (Vertex* v : cube->vertices)
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
                return false;
        return true;
    }
};

TEST_F(ValueManipulators, LocalMoveStartsWithItsDefaultAndHorizontalMotionChangesTheAmount)
{
    selectTopFace();
    SceneToolManager::defaultLocalMoveAmount = 0.1f;
    // Command 205 starts Local Move. The default has to be set before it, since it is applied
    // during the start and the frame already holds 0.1 when the dispatch returns.
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    EXPECT_EQ(tools.returnManipulator, resting);
    // The marker and the default's move undo.
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_FLOAT_EQ(frame.value, 0.1f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // rfind with position 0 can only match at the very beginning, so a result of 0 means that the
    // label starts with this text. The number after it is left unchecked.
    EXPECT_EQ(tools.normalMoveManipulator->labelText().rfind("Local Move: ", 0), 0u);

    // Motion without a button drives the amount; the first event only records its place
    // and the move undo.
    tools.mouseMove(300, 200);
    EXPECT_EQ(undoSteps(), 3);
    EXPECT_FLOAT_EQ(frame.value, 0.1f);
    // Measured before the second motion, while the origin still has the depth the drag started
    // from. The expected amount is then the 0.1 already applied plus this length.
    const float right = worldLength(300, 340);
    tools.mouseMove(340, 200);
    EXPECT_NEAR(frame.value, 0.1f + right, 1e-5f);
    // Straight down keeps the amount.
    tools.mouseMove(340, 260);
    EXPECT_NEAR(frame.value, 0.1f + right, 1e-5f);
    // Back in the column where the drag began, the amount is 0.1 again: it follows the distance
    // from the start of the drag, so going 40 pixels right and 40 left leaves no remainder. The
    // step count also stays at 3, since further motion belongs to the same move undo.
    tools.mouseMove(300, 260);
    EXPECT_NEAR(frame.value, 0.1f, 1e-5f);
    EXPECT_EQ(undoSteps(), 3);
    EXPECT_EQ(checkMeshInvariants(*cube), "");

    // Return ends the operation: the manipulator in use before comes back.
    tools.enterPressed();
    EXPECT_EQ(top(), resting);
    EXPECT_FALSE(tools.normalMoveManipulator->dragging);
}

TEST_F(ValueManipulators, TheDraggedFacesMoveAlongTheirNormalByTheAmount)
{
    Face* face = selectTopFace();
    // With no default applied, the whole displacement measured below comes from the drag and can
    // be compared directly with the frame's value.
    SceneToolManager::defaultLocalMoveAmount = 0.0f;
    // This copies the coordinates. Holding the vertex pointer instead would compare the moved
    // point with itself.
    const Point3D before = *face->corners[0].vertex;
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    // A zero default records no move undo.
    EXPECT_EQ(undoSteps(), 1);
    tools.mouseMove(300, 200);
    tools.mouseMove(360, 200);
    const float amount = frame.value;
    EXPECT_GT(amount, 0.0f);
    const Point3D moved = *face->corners[0].vertex - before;
    EXPECT_NEAR(moved.length(), amount, 1e-4f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();

    // The marker, then the drag's move undo: undoing both restores the face.
    scene.commands.undo();
    scene.commands.undo();
    EXPECT_NEAR((*face->corners[0].vertex - before).length(), 0.0f, 1e-6f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, ARightPressEndsTheOperationOffTheHandle)
{
    selectTopFace();
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    // Button 2 is the right one; the left press further down uses 1. The event goes straight to
    // the manipulator at a pixel in the corner of the view, so the handle has no part in ending
    // the operation.
    tools.normalMoveManipulator->mousePress(5, 5, 2, 0, 0, view());
    EXPECT_EQ(top(), resting);
}

TEST_F(ValueManipulators, UndoingTheMarkerEndsTheOperation)
{
    selectTopFace();
    // A zero default leaves the marker as the only step, so a single undo reaches it. With a
    // non-zero default the first undo would take back the default's move instead.
    SceneToolManager::defaultLocalMoveAmount = 0.0f;
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    scene.commands.undo();
    EXPECT_EQ(top(), resting);
}

TEST_F(ValueManipulators, LocalMoveWithNothingSelectedRefusesQuietly)
{
    // SetUp selected the cube as an object, but no face is marked after the switch to face mode.
    // The refusal has to come before anything is recorded, so not even the marker may be on the
    // undo stack.
    scene.selection.setSelectionMode(2);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(ValueManipulators, LocalScaleRefusesWithoutElementsAndSaysWhy)
{
    scene.selection.setSelectionMode(2);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(216, "", 0, 0, 0);
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(undoSteps(), 0);
    // The last report is the one compared, so earlier reports do not disturb the check. The
    // assertion that the list is not empty has to stay fatal, because calling back() on an empty
    // vector is undefined.
    const std::vector<std::string> reports = reportLines(scene.window);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "You must select vertices, edges, or faces to perform a local scale operation");
}

TEST_F(ValueManipulators, LocalScaleShowsAPlainNumberAndABareZero)
{
    selectTopFace();
    // 0.25 is exact in binary, so its six printed decimals are predictable and the whole label can
    // be compared, not just its beginning.
    SceneToolManager::defaultLocalScaleAmount = 0.25f;
    scene.commands.commandDispatch(216, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalScaleManipulator);
    EXPECT_EQ(tools.normalScaleManipulator->labelText(), "Local Scale: 0.250000");
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // Sets the amount without any mouse motion. Zero has its own form in the label, a bare 0 where
    // other values show six decimals.
    frame.setValue(0.0f);
    EXPECT_EQ(tools.normalScaleManipulator->labelText(), "Local Scale: 0");
}

TEST_F(ValueManipulators, ADefaultThatIsNotANumberIsNotApplied)
{
    selectTopFace();
    // All three values go through the same cube one after another, so a coordinate spoiled in an
    // early round would still show in later ones. Each operation is ended before the next command,
    // so that both start from the resting tool.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SceneToolManager::defaultLocalMoveAmount = bad;
        SceneToolManager::defaultLocalScaleAmount = bad;
        scene.commands.commandDispatch(205, "", 0, 0, 0);
        EXPECT_TRUE(allFinite());
        tools.enterPressed();
        scene.commands.commandDispatch(216, "", 0, 0, 0);
        EXPECT_TRUE(allFinite());
        tools.enterPressed();
    }
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, ExtrudingFacesLeavesTheNewFacesOnALocalMove)
{
    selectTopFace();
    scene.commands.commandDispatch(37, "", 0, 0, 0);
    // Extruding one face of the cube keeps its six faces and adds a wall for each of the four
    // border edges: 6 + 4 = 10.
    EXPECT_EQ(cube->faces.count, 10);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    EXPECT_NEAR(frame.value, SceneToolManager::defaultExtrudeAmount, 1e-6f);
    // The extrusion and the Local Move it leads into share one step. A plain Local Move with a
    // non-zero default leaves two, the marker and the move.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.mouseMove(300, 200);
    tools.mouseMove(330, 200);
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
    // The first undo takes back the drag, the second the extrusion together with its new faces,
    // which brings the count from 10 back to 6.
    scene.commands.undo();
    scene.commands.undo();
    EXPECT_EQ(cube->faces.count, 6);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, InsetSlidesTheFaceBorderWithoutNewGeometry)
{
    Face* face = selectTopFace();
    SceneToolManager::defaultInsetAmount = 0.1f;
    const Point3D before = *face->corners[0].vertex;
    scene.commands.commandDispatch(215, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.insetManipulator);
    // As with Local Move, these are the marker and the move of the default amount. The unchanged
    // counts below show that existing vertices were moved and none were created.
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_EQ(cube->faces.count, 6);
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_GT((*face->corners[0].vertex - before).length(), 0.0f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(tools.insetManipulator->labelText().rfind("Inset Scale: ", 0), 0u);
    tools.enterPressed();
    scene.commands.undo();
    scene.commands.undo();
    EXPECT_NEAR((*face->corners[0].vertex - before).length(), 0.0f, 1e-6f);
}

TEST_F(ValueManipulators, InsetWithoutFacesSaysWhyAndChangesNothing)
{
    scene.selection.setSelectionMode(2);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(215, "", 0, 0, 0);
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(undoSteps(), 0);
    const std::vector<std::string> reports = reportLines(scene.window);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "You must select at least one face to use inset scale");
}

TEST_F(ValueManipulators, LocalRotateMovesNothingAndOnlyItsLabelChanges)
{
    selectTopFace();
    std::vector<Point3D> before;
    for (Vertex* v : cube->vertices)
        before.push_back(*v);
    // Command 100118 starts Local Rotate. Positions are copied beforehand so that they can be
    // compared after the drag; the frame's value grows with the motion while the points stay, and
    // for that reason no undo step is expected either.
    scene.commands.commandDispatch(100118, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.localRotateManipulator);
    EXPECT_EQ(tools.returnManipulator, resting);
    EXPECT_EQ(undoSteps(), 0);
    tools.mouseMove(300, 200);
    tools.mouseMove(360, 200);
    EXPECT_GT(frame.value, 0.0f);
    EXPECT_EQ(tools.localRotateManipulator->labelText().rfind("Local Rotate: ", 0), 0u);
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_NEAR((*cube->vertices[i] - before[size_t(i)]).length(), 0.0f, 1e-6f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
    EXPECT_EQ(top(), resting);
}

TEST_F(ValueManipulators, TheHandleAnswersWithinFourFrameUnitsOfTheOrigin)
{
    selectTopFace();
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    NormalMoveManipulator* m = tools.normalMoveManipulator;
    ASSERT_EQ(top(), m);
    // The screen scale has to be computed for the current view before the frame matrix is used,
    // otherwise the pixels found below would belong to a handle of another size.
    m->computeScreenScale(view()->viewMatrices());
    // Takes a point on the frame's x axis, given in frame units, through the world to screen
    // pixels. The points at 3.5 and 4.5 lie half a unit on either side of the limit of 4, which
    // leaves room for rounding to whole pixels.
    const auto pixelAt = [&](float units) {
        return view()->worldToScreen(m->frameMatrix().transformPoint(Point3D(units, 0.0f, 0.0f)));
    };
    const Point3D inside = pixelAt(3.5f), outside = pixelAt(4.5f);
    EXPECT_EQ(m->pickHandle(int(std::lround(inside.x)), int(std::lround(inside.y)), view()), 0);
    EXPECT_EQ(m->pickHandle(int(std::lround(outside.x)), int(std::lround(outside.y)), view()), -1);
    // The scale a frame drawn at another zoom left behind is not the one picked with.
    for (float stale : {0.01f, 100.0f}) {
        SCOPED_TRACE(stale);
        // The correct scale is kept so that it can be spoiled by a factor. Factors of 0.01 and 100
        // err in opposite directions, so both a lost hit at 3.5 and a false hit at 4.5 would show.
        const float right = m->screenScale;
        m->screenScale = right * stale;
        EXPECT_EQ(m->pickHandle(int(std::lround(inside.x)), int(std::lround(inside.y)), view()), 0);
        // The scale has to be spoiled again here, because the pick before it has already put the
        // correct one back, as the last check of the loop confirms.
        m->screenScale = right * stale;
        EXPECT_EQ(m->pickHandle(int(std::lround(outside.x)), int(std::lround(outside.y)), view()), -1);
        EXPECT_FLOAT_EQ(m->screenScale, right);
    }
}

// ---- Slide

TEST_F(ValueManipulators, SlideMovesTheEdgeAlongItsRailsByTheDefaultAndKeepsTheMode)
{
    selectEdges({0});
    Edge* edge = cube->edges[0];
    // Copies of both ends, needed because the slide moves the vertices in place. They serve for
    // the distances now and for the comparison after the undos.
    const Point3D end1 = *edge->end1, end2 = *edge->end2;
    SceneToolManager::defaultSlideAmount = 0.2f;
    scene.commands.commandDispatch(242, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.slideManipulator);
    EXPECT_EQ(tools.returnManipulator, resting);
    EXPECT_FALSE(tools.slideManipulator->splitLoop);
    EXPECT_FALSE(tools.allowsSelectionModeChange());
    // The marker, then the default's move undo.
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_FLOAT_EQ(frame.value, 0.2f);
    // The rails of a unit cube are unit edges: each end slides the whole amount.
    EXPECT_NEAR((*edge->end1 - end1).length(), 0.2f, 1e-5f);
    EXPECT_NEAR((*edge->end2 - end2).length(), 0.2f, 1e-5f);
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(tools.slideManipulator->labelText().rfind("Slide: ", 0), 0u);

    // Left past zero the ends slide to the other side.
    tools.mouseMove(400, 200);
    tools.mouseMove(400 - 200, 200);
    EXPECT_LT(frame.value, 0.0f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
    EXPECT_EQ(top(), resting);
    // An ordinary slide leaves the selection alone.
    EXPECT_EQ(scene.selection.selectedEdges.count, 1);
    // Undoes whatever the marker, the default and the drag have left, without relying on their
    // number, so both ends must be back where they were copied.
    while (undoSteps() > 0)
        scene.commands.undo();
    EXPECT_NEAR((*edge->end1 - end1).length(), 0.0f, 1e-6f);
    EXPECT_NEAR((*edge->end2 - end2).length(), 0.0f, 1e-6f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, ASplitLoopSlideAppliesNoDefaultAndLetsGoOfTheSelectionAtItsEnd)
{
    selectEdges({0, 1});
    SceneToolManager::defaultSlideAmount = 0.2f;
    // Called directly instead of through a command, with the first argument asking for a split
    // loop. The default of 0.2 is set on purpose to show that it is ignored: the value stays 0 and
    // no move undo joins the marker.
    tools.startSlide(true, false);
    ASSERT_EQ(top(), tools.slideManipulator);
    EXPECT_TRUE(tools.slideManipulator->splitLoop);
    // The marker alone.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_FLOAT_EQ(frame.value, 0.0f);
    tools.enterPressed();
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(scene.selection.selectedEdges.count, 0);

    // The next ordinary slide clears the flag again.
    selectEdges({0});
    // The edge had to be selected again first, since ending the split loop slide emptied the
    // selection. The same manipulator object is used for both kinds, so a flag left over from the
    // first would clear the selection again at the end.
    scene.commands.commandDispatch(242, "", 0, 0, 0);
    EXPECT_FALSE(tools.slideManipulator->splitLoop);
    tools.enterPressed();
    EXPECT_EQ(scene.selection.selectedEdges.count, 1);
}

// ---- Refusals: the exact text, and nothing changed.

struct Refusal {
    const char* what;
    int mode;
    int command;
    // The complete message without the status prefix, which the search in the log adds.
    const char* text;
};

TEST_F(ValueManipulators, EachBeginThatRefusesSaysWhyAndChangesNothing)
{
    // Each mode is chosen so that the command finds nothing it accepts: face mode offers the slide
    // no edges, and in object mode no vertex, edge, face or object has been marked for the bevel.
    const Refusal cases[] = {
        {"slide without edges", 2, 242, "You must select at least one edge to use the slide command"},
        {"bevel without anything", 4, 39, "You must select vertices, edges, faces, or objects to bevel"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh cube with nothing selected; the mode change picks the object for edits.
        scene.reset();
        cube = scene.addCube();
        scene.selection.setSelectionMode(c.mode);
        scene.selection.notifySelectionChanged(true);
        // Clearing the log after the setup means that a matching text can only come from the
        // command dispatched next.
        scene.window.log.clear();
        scene.commands.commandDispatch(c.command, "", 0, 0, 0);
        // resting was read in SetUp and is not read again after the reset, so this also expects
        // the rebuilt scene to have the same tool on top.
        EXPECT_EQ(top(), resting);
        EXPECT_EQ(undoSteps(), 0);
        EXPECT_EQ(cube->vertices.count, 8);
        EXPECT_TRUE(logged(c.text));
        EXPECT_EQ(checkMeshInvariants(*cube), "");
    }
}

// ---- Bevel

TEST_F(ValueManipulators, BevelOfAnEdgeIsOneStepWithItsMarkerAndWidensToTheRight)
{
    selectEdges({0});
    SceneToolManager::defaultBevelAmount = 0.1f;
    scene.commands.commandDispatch(39, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.bevelManipulator);
    EXPECT_EQ(tools.returnManipulator, resting);
    // Each end of the bevelled edge is replaced by two vertices and the edge itself by a face: 8 -
    // 2 + 4 = 10 vertices and 6 + 1 = 7 faces.
    EXPECT_EQ(cube->vertices.count, 10);
    EXPECT_EQ(cube->faces.count, 7);
    // The marker and the change in one group; the default needs no move undo.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_FLOAT_EQ(frame.value, 0.1f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(tools.bevelManipulator->labelText().rfind("Bevel: ", 0), 0u);
    EXPECT_EQ(tools.allowsHighlight(), 0);

    // Plain motion widens it; the handle stays current wherever the cursor is.
    tools.mouseMove(300, 200);
    // The first motion after the start records a move undo for the drag, on top of the step that
    // holds the bevel. The second motion adds no further one.
    EXPECT_EQ(undoSteps(), 2);
    const float right = worldLength(300, 340);
    tools.mouseMove(340, 200);
    EXPECT_NEAR(frame.value, 0.1f + right, 1e-5f);
    EXPECT_EQ(tools.bevelManipulator->currentHandle(), 0);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // Letting go of the hold key stops the drag but not the operation. The motion that follows, to
    // a far corner of the view, must leave both the handle and the width as they are.
    tools.holdKeyReleased();
    EXPECT_FALSE(tools.bevelManipulator->dragging);
    tools.mouseMove(5, 5);
    EXPECT_EQ(tools.bevelManipulator->currentHandle(), 0);
    EXPECT_NEAR(frame.value, 0.1f + right, 1e-5f);

    tools.enterPressed();
    EXPECT_EQ(top(), resting);
    // The steps come off in reverse order: first the widening by the drag, then the bevel with its
    // marker, after which the cube has its 8 vertices and 12 edges again.
    scene.commands.undo();
    scene.commands.undo();
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_EQ(cube->edges.count, 12);
    EXPECT_EQ(checkMeshInvariants(*cube), "");

    // Redone, the bevel comes back at the width it was left at, not collapsed.
    scene.commands.redo();
    scene.commands.redo();
    EXPECT_EQ(cube->vertices.count, 10);
    // The vertex count would be right even if the new points lay on top of each other, so the
    // lengths are checked as well. 0.05 is half of the default width, well away from both zero and
    // the expected result.
    EXPECT_GT(shortestEdge(), 0.05f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, ABevelLeftAtItsDefaultComesBackAtThatWidthOnRedo)
{
    selectEdges({0});
    SceneToolManager::defaultBevelAmount = 0.1f;
    scene.commands.commandDispatch(39, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.bevelManipulator);
    // Ended without any motion, so there is no move undo that could carry the width. The one step
    // has to bring back both the new elements and their positions at 0.1.
    tools.enterPressed();
    scene.commands.undo();
    EXPECT_EQ(cube->vertices.count, 8);
    scene.commands.redo();
    EXPECT_EQ(cube->vertices.count, 10);
    EXPECT_GT(shortestEdge(), 0.05f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, AMenuStartKeepsFollowingThePointerUntilAPressAndReleaseStopIt)
{
    selectEdges({0});
    scene.commands.commandDispatch(39, "", 0, 0, 0);
    BevelManipulator* bevel = tools.bevelManipulator;
    ASSERT_EQ(top(), bevel);
    // The controller's release after a menu command: no press began a drag, so the
    // operation it started goes on following the pointer.
    tools.commandExecuted(39, 0);
    EXPECT_TRUE(bevel->dragging);
    tools.mouseMove(300, 200);
    tools.mouseMove(340, 200);
    const float moved = frame.value;
    EXPECT_GT(moved, SceneToolManager::defaultBevelAmount);
    // A left press restarts the drag; its release ends it.
    EXPECT_TRUE(tools.mousePress(340, 200, 1, 0, 0, false));
    tools.mouseDrag(360, 200);
    tools.mouseRelease(360, 200);
    EXPECT_FALSE(bevel->dragging);
    const float released = frame.value;
    EXPECT_GT(released, moved);
    // With the drag over, plain motion no longer counts, although the bevel is still the active
    // tool until Return is pressed.
    tools.mouseMove(400, 200);
    EXPECT_FLOAT_EQ(frame.value, released);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
}

struct BevelCase {
    const char* what;
    int mode;
    // Selected in that mode: indices into the cube's list of the mode's elements.
    std::vector<int> selected;
    // Expected totals of the whole cube after the bevel, not the number of elements added.
    int vertices, faces;
};

TEST_F(ValueManipulators, BevelTakesEdgesFacesVerticesOrWholeObjects)
{
    // For a face, each of its four corners becomes two vertices and each border edge a face: 12
    // and 10. A single corner becomes three vertices and a face: 10 and 7. For the object, each of
    // the 8 corners becomes three vertices, and 6 old faces, 12 edge faces and 8 corner faces make
    // 24 and 26.
    const BevelCase cases[] = {
        {"one edge", 1, {0}, 10, 7},
        {"a face: its corner edges", 2, {0}, 12, 10},
        {"one vertex: a vertex bevel", 0, {0}, 10, 7},
        {"the object: every edge", 4, {}, 24, 26},
    };
    for (const BevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene.reset();
        cube = scene.addCube();
        scene.selection.setSelectionMode(c.mode);
        // In object mode the cube itself is marked and the index list stays empty. In the other
        // modes the indices are looked up in the list that fits the mode.
        if (c.mode == 4)
            cube->setSelected(true);
        for (int i : c.selected) {
            if (c.mode == 0)
                cube->vertices[i]->setSelected(true);
            else if (c.mode == 1)
                cube->edges[i]->setSelected(true);
            else
                cube->faces[i]->setSelected(true);
        }
        scene.selection.notifySelectionChanged(true);
        scene.commands.commandDispatch(39, "", 0, 0, 0);
        ASSERT_EQ(top(), tools.bevelManipulator);
        EXPECT_EQ(cube->vertices.count, c.vertices);
        EXPECT_EQ(cube->faces.count, c.faces);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ(checkMeshInvariants(*cube), "");
        tools.enterPressed();
        // A single undo has to bring back the plain cube, which also holds for the object case,
        // where all of its corners were replaced.
        scene.commands.undo();
        EXPECT_EQ(cube->vertices.count, 8);
        EXPECT_EQ(cube->faces.count, 6);
        EXPECT_EQ(checkMeshInvariants(*cube), "");
    }
}

TEST_F(ValueManipulators, ABevelThatFailsOnOneShapeKeepsTheOtherInOneStepAndSaysWhy)
{
    // A second cube opened by deleting a face: an edge of the hole has one face.
    Shape* open = scene.addCube();
    GrowArray<Face*> gone;
    gone.append(open->faces[0]);
    // Deleting one face leaves 5 faces and the 8 vertices, and the four edges around the hole keep
    // just one face each. The refresh follows before the mesh is checked or used.
    open->deleteFaces(gone);
    open->refresh(true, true, -1);
    ASSERT_EQ(checkMeshInvariants(*open), "");
    Edge* border = nullptr;
    // The loop has no break, so the last edge with a single face is taken. Which of the four it is
    // makes no difference to the test.
    for (Edge* e : open->edges)
        if (e->faces.count == 1)
            border = e;
    ASSERT_NE(border, nullptr);

    // Both shapes are selected as objects first and only then is the mode switched to edges, so
    // that both count as target shapes. The assertion on two targets guards this setup; with one
    // target the mixed result could not arise.
    scene.selection.setSelectionMode(4);
    cube->setSelected(true);
    open->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.selection.setSelectionMode(1);
    cube->edges[0]->setSelected(true);
    border->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(scene.selection.targetShapes().count, 2);

    scene.commands.commandDispatch(39, "", 0, 0, 0);
    EXPECT_TRUE(logged("One or more edges doesn't have two adjacent faces to perform the bevel operation."));
    ASSERT_EQ(top(), tools.bevelManipulator);
    EXPECT_EQ(cube->vertices.count, 10);
    EXPECT_EQ(open->vertices.count, 8);
    // One shape was bevelled and one refused, yet there is a single step. Undoing it takes the
    // first cube from 10 vertices back to 8 and must leave the open one valid and unchanged.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(checkMeshInvariants(*open), "");
    tools.enterPressed();
    scene.commands.undo();
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(checkMeshInvariants(*open), "");
}

// A bevel refused on every shape changes nothing, so it leaves no step: the next Undo
// undoes what came before it, not an empty bevel.
TEST_F(ValueManipulators, ABevelThatBevelsNothingLeavesNoStepAndSaysWhy)
{
    Shape* open = scene.addCube();
    GrowArray<Face*> gone;
    gone.append(open->faces[0]);
    open->deleteFaces(gone);
    open->refresh(true, true, -1);
    ASSERT_EQ(checkMeshInvariants(*open), "");
    Edge* border = nullptr;
    for (Edge* e : open->edges)
        if (e->faces.count == 1)
            border = e;
    ASSERT_NE(border, nullptr);
    scene.selection.setSelectionMode(4);
    // SetUp left the cube selected. Deselecting it leaves the open shape as the only candidate, so
    // the refusal covers all the work there is.
    cube->setSelected(false);
    open->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.selection.setSelectionMode(1);
    border->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // Both counts are taken right before the command, so the checks compare with the state after
    // the setup and do not assume that it left the history empty.
    const int stepsBefore = undoSteps();
    const int modifiedBefore = scene.commands.editHistory->modificationCount;

    scene.commands.commandDispatch(39, "", 0, 0, 0);
    EXPECT_TRUE(logged("One or more edges doesn't have two adjacent faces to perform the bevel operation."));
    EXPECT_NE(top(), tools.bevelManipulator);
    EXPECT_EQ(undoSteps(), stepsBefore);
    EXPECT_EQ(scene.commands.editHistory->modificationCount, modifiedBefore);
    // A bevel opens a group for its marker and its change. After a refusal no group may stay open,
    // or later edits would be gathered into it.
    EXPECT_EQ(scene.commands.editHistory->openGroup, nullptr);
    EXPECT_EQ(open->vertices.count, 8);
    EXPECT_EQ(open->faces.count, 5);
    EXPECT_EQ(checkMeshInvariants(*open), "");
}

TEST_F(ValueManipulators, BevelAndSlideDefaultsThatAreNotNumbersAreNotApplied)
{
    // Each round tries the bad value in two ways: as the default while an operation starts, and
    // through commands 100059 and 100053, which apply the slide and bevel defaults to a running
    // operation.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SceneToolManager::defaultBevelAmount = bad;
        SceneToolManager::defaultSlideAmount = bad;
        selectEdges({0});
        scene.commands.commandDispatch(242, "", 0, 0, 0);
        EXPECT_TRUE(allFinite());
        scene.commands.commandDispatch(100059, "", 0, 0, 0);
        EXPECT_TRUE(allFinite());
        tools.enterPressed();
        scene.commands.commandDispatch(39, "", 0, 0, 0);
        EXPECT_TRUE(allFinite());
        scene.commands.commandDispatch(100053, "", 0, 0, 0);
        EXPECT_TRUE(allFinite());
        tools.enterPressed();
        // Undoing everything removes the bevel before the next round, so edge 0 is again an edge
        // of the plain cube when it is selected.
        while (undoSteps() > 0)
            scene.commands.undo();
        EXPECT_EQ(cube->vertices.count, 8);
    }
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, TheBevelAndSlideOptionsApplyLiveOnlyToTheirOwnOperation)
{
    selectEdges({0});
    scene.commands.commandDispatch(39, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.bevelManipulator);
    // The two values differ from each other, so the amount in the frame shows which option was
    // applied. While the bevel runs, 100059 must not bring in 0.05, whereas 100053 must set 0.3.
    SceneToolManager::defaultBevelAmount = 0.3f;
    SceneToolManager::defaultSlideAmount = 0.05f;
    scene.commands.commandDispatch(100059, "", 0, 0, 0);
    EXPECT_NE(frame.value, 0.05f);
    scene.commands.commandDispatch(100053, "", 0, 0, 0);
    EXPECT_FLOAT_EQ(frame.value, 0.3f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
}

// ---- Re-begin on a selection change, and the hold key

TEST_F(ValueManipulators, AChangeOfSelectionRunsTheBeginAgainOnTheNewSelection)
{
    selectTopFace();
    SceneToolManager::defaultLocalMoveAmount = 0.0f;
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    // The frame moves the four corners of the one selected face. This is the baseline for the
    // count after the second face joins.
    EXPECT_EQ(frame.movingPoints.count, 4);
    EXPECT_TRUE(tools.normalMoveManipulator->dragging);
    // A second face beside the first: six corners between them.
    Face* first = cube->faces[0];
    Face* beside = nullptr;
    // vertexIndex gives -1 when the vertex is not a corner of the face. Three faces of a cube meet
    // at each corner, so two others qualify and the last one found is kept. Either shares an edge
    // with the first face, which makes 4 + 4 - 2 = 6 distinct corners.
    for (Face* f : cube->faces)
        if (f != first && f->vertexIndex(first->corners[0].vertex) != -1)
            beside = f;
    ASSERT_NE(beside, nullptr);
    beside->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    EXPECT_EQ(frame.movingPoints.count, 6);
    // The new begin does not carry on the drag of the old one. With no handle current and the
    // start pending, motion of the mouse alone does not change the new selection's points at once.
    EXPECT_FALSE(tools.normalMoveManipulator->dragging);
    EXPECT_EQ(tools.normalMoveManipulator->currentHandle(), -1);
    EXPECT_TRUE(tools.normalMoveManipulator->startPending);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
}

TEST_F(ValueManipulators, LettingGoOfTheHoldKeyStopsTheAmountFollowingTheMouse)
{
    selectTopFace();
    // The third argument is the type of the command event: 1 here, and 4 for the release further
    // down, where the other tests pass 0.
    scene.commands.commandDispatch(205, "", 1, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    tools.mouseMove(300, 200);
    tools.mouseMove(340, 200);
    const float held = frame.value;
    // The key's release comes as the same command with type 4.
    scene.commands.commandDispatch(205, "", 4, 0, 0);
    EXPECT_FALSE(tools.normalMoveManipulator->dragging);
    // The release ends the drag but keeps the manipulator active. The motion after it must
    // therefore leave the amount where it was.
    EXPECT_EQ(top(), tools.normalMoveManipulator);
    tools.mouseMove(400, 200);
    EXPECT_FLOAT_EQ(frame.value, held);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
}

// ---- Shell

TEST_F(ValueManipulators, ShellWithNothingSelectedShellsEveryVisibleUnlockedObject)
{
    Shape* hidden = scene.addCube();
    hidden->setHidden(true);
    Shape* locked = scene.addCube();
    locked->setMode(ModeLocked, true);
    // Deselecting the cube leaves nothing selected, so the shell falls back on the scene's
    // objects. Of the three cubes, the hidden and the locked one must stay at 8 vertices.
    cube->setSelected(false);
    scene.selection.notifySelectionChanged(true);
    SceneToolManager::defaultShellAmount = 0.2f;
    scene.commands.commandDispatch(66, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.shellManipulator);
    EXPECT_EQ(tools.returnManipulator, resting);
    // A closed cube has no border that would need side walls, so the shell just doubles it: 16
    // vertices and 12 faces.
    EXPECT_EQ(cube->vertices.count, 16);
    EXPECT_EQ(cube->faces.count, 12);
    EXPECT_EQ(hidden->vertices.count, 8);
    EXPECT_EQ(locked->vertices.count, 8);
    EXPECT_FLOAT_EQ(frame.value, 0.2f);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(tools.allowsHighlight(), 0);
    EXPECT_EQ(tools.shellManipulator->labelText().rfind("Shell: ", 0), 0u);

    // Dragging thickens it without a move undo of its own: the step holds the change.
    tools.mouseMove(300, 200);
    tools.mouseMove(360, 200);
    EXPECT_GT(frame.value, 0.2f);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(tools.shellManipulator->currentHandle(), 0);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
    // A second shell does not record one either, after the first one's end.
    scene.commands.commandDispatch(66, "", 0, 0, 0);
    tools.mouseMove(300, 200);
    tools.mouseMove(360, 200);
    // One step for each shell, with nothing added by either drag. Two undos are therefore enough
    // to return from both shells to the plain cube.
    EXPECT_EQ(undoSteps(), 2);
    tools.enterPressed();

    scene.commands.undo();
    scene.commands.undo();
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_EQ(cube->faces.count, 6);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

// The Split tool (Cut in object mode) ends when the Shell starts, and its end announces the
// selection: the frame still drags the shell's copies, not the selected vertices, so undo
// gives back every point of a symmetric shape whose points are off their partners' images.
TEST_F(ValueManipulators, ShellStartedOverTheSplitToolDragsItsCopies)
{
    scene.reset();
    // Rebuilds the stack with the translate manipulator as its only entry and remembers it as the
    // persistent tool, so that the Split tool and the Shell start from a known state.
    tools.toolStack.clear();
    tools.toolStack.append(tools.translateManipulator);
    tools.rememberPersistent();
    Shape* grid = new Shape;
    buildMirroredGrid(*grid, 4, 2);
    // Moving one vertex sideways breaks the mirror symmetry of the grid. If undo derived a point
    // from its partner's mirror image, the offset of 0.3 would be lost, and the comparison at the
    // end would show it.
    grid->vertices[6]->x += 0.3f;
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    // The pointers tell original vertices from copies while the shell is active, and the positions
    // stored next serve for the check after the undo.
    const std::vector<Vertex*> originals(grid->vertices.begin(), grid->vertices.end());
    std::vector<Point3D> before;
    for (const Vertex* v : originals)
        before.push_back(*v);
    scene.selectObject(grid);
    scene.commands.commandDispatch(178, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.splitTool);
    scene.selection.setSelectionMode(0);
    scene.commands.commandDispatch(14, "", 0, 0, 0);
    scene.commands.commandDispatch(66, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.shellManipulator);
    // None of the points the frame drags may be an original vertex. If one were, the drag would
    // move the source surface itself.
    for (Vertex* v : frame.movingPoints)
        EXPECT_EQ(std::find(originals.begin(), originals.end(), v), originals.end());
    tools.mouseMove(400, 300);
    tools.mouseMove(340, 300);
    tools.enterPressed();
    scene.commands.undo();

    // Fatal on purpose, since the loop indexes the stored positions by vertex number. The
    // coordinates are then compared exactly and not within a tolerance: undo has to give back the
    // same values, not close ones.
    ASSERT_EQ(grid->vertices.count, int(before.size()));
    for (int k = 0; k < grid->vertices.count; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(grid->vertices[k]->x, before[size_t(k)].x);
        EXPECT_EQ(grid->vertices[k]->y, before[size_t(k)].y);
        EXPECT_EQ(grid->vertices[k]->z, before[size_t(k)].z);
    }
    EXPECT_EQ(checkMeshInvariants(*grid), "");
}

TEST_F(ValueManipulators, ShellWithNoObjectToWorkOnSaysWhy)
{
    cube->setSelected(false);
    // With its only object hidden, the fallback for an empty selection finds nothing to shell
    // either, so the command is refused and no step is recorded.
    cube->setHidden(true);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(66, "", 0, 0, 0);
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_TRUE(logged("You must select at least one object to perform a shell operation"));
    EXPECT_EQ(cube->vertices.count, 8);
}

// ---- Orient

// The unit normal of a face from its first three corners.
Point3D cornerNormal(const Face* f)
{
    // Computed from the current positions, so it does not depend on the normal stored in the face
    // being up to date. The first three corners must not lie on one line, or the cross product
    // would have no direction.
    const Point3D a = *f->corners[0].vertex, b = *f->corners[1].vertex, c = *f->corners[2].vertex;
    return Point3D::cross(b - a, c - a).normalized();
}

TEST_F(ValueManipulators, OrientDragsTheFaceAndTiltsItAwayFromItsRing)
{
    Face* face = selectTopFace();
    const Point3D normal = cornerNormal(face);
    scene.commands.commandDispatch(130, "", 0, 0, 0);
    OrientManipulator* orient = tools.orientManipulatorTool;
    ASSERT_EQ(top(), orient);
    EXPECT_EQ(tools.returnManipulator, resting);
    EXPECT_EQ(undoSteps(), 1);
    // The four side quads' far edges: the opposite face's corners.
    EXPECT_EQ(orient->ring.count, 4);
    EXPECT_TRUE(orient->dragging);

    tools.mouseMove(400, 300);
    EXPECT_EQ(undoSteps(), 2);
    // The first motion fixes the start direction, which for an upright cube side is the face's own
    // normal.
    EXPECT_NEAR(Point3D::dot(orient->startDirection, normal), 1.0f, 1e-5f);
    tools.mouseMove(460, 300);
    tools.mouseMove(460, 300);
    // One move undo for the whole drag; the face moved and now faces away from the ring.
    EXPECT_EQ(undoSteps(), 2);
    // The expected direction runs from the centre of the ring to the frame's origin as it is after
    // the drag. The face's normal must agree with it.
    const Point3D away = (frame.origin() - orient->ringCentre).normalized();
    EXPECT_NEAR(Point3D::dot(orient->currentDirection, away), 1.0f, 1e-4f);
    EXPECT_NEAR(Point3D::dot(cornerNormal(face), orient->currentDirection), 1.0f, 1e-3f);
    // A dot product of 1 would mean no tilt. Staying under 0.9999 asks for an angle of at least
    // about 0.8 degrees, which keeps the checks above from passing on a face that was merely
    // shifted.
    EXPECT_LT(Point3D::dot(cornerNormal(face), normal), 0.9999f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // Return is not the orient tool's; Escape ends it.
    EXPECT_FALSE(tools.enterPressed());
    EXPECT_EQ(top(), orient);
    tools.escapePressed();
    EXPECT_EQ(top(), resting);
    scene.commands.undo();
    EXPECT_NEAR(Point3D::dot(cornerNormal(face), normal), 1.0f, 1e-6f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulators, OrientWithoutFacesSaysWhy)
{
    selectEdges({0});
    scene.commands.commandDispatch(130, "", 0, 0, 0);
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_TRUE(logged("You must select at least one face to use the orient tool"));
}

TEST_F(ValueManipulators, EveryFaceSelectedLeavesAnEmptyRingAndTheStartDirectionFromTheWorldOrigin)
{
    // The cube moved off the origin, every face selected: no face outside borders them.
    for (Vertex* v : cube->vertices)
        v->x += 2.0f;
    // The offset keeps the frame's origin away from the world origin. Otherwise the direction
    // between the two, which this test expects as the start direction, would have zero length.
    cube->refresh(true, true, -1);
    scene.selection.setSelectionMode(2);
    for (Face* f : cube->faces)
        f->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(130, "", 0, 0, 0);
    OrientManipulator* orient = tools.orientManipulatorTool;
    ASSERT_EQ(top(), orient);
    EXPECT_EQ(orient->ring.count, 0);
    // With no points to average, the ring's centre is the zero point, so a direction taken from it
    // is a direction from the world origin.
    EXPECT_EQ(orient->ringCentre.length(), 0.0f);
    tools.mouseMove(400, 300);
    const Point3D fromWorldOrigin = frame.startOrigin().normalized();
    EXPECT_NEAR(Point3D::dot(orient->startDirection, fromWorldOrigin), 1.0f, 1e-5f);
    tools.escapePressed();
}

TEST_F(ValueManipulators, AnOriginOnTheRingCentreStartsAlongTheMiddleFacesNormal)
{
    // Centred on the world origin with every face selected: ring centre and origin meet.
    scene.selection.setSelectionMode(2);
    for (Face* f : cube->faces)
        f->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // The origin is read with all faces selected and subtracted from each vertex. The second
    // notification then lets the frame follow the moved points, which the assertion on the origin
    // confirms before the tool is tested.
    const Point3D centre = frame.origin();
    for (Vertex* v : cube->vertices)
        v->set(*v - centre);
    cube->refresh(true, true, -1);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(130, "", 0, 0, 0);
    OrientManipulator* orient = tools.orientManipulatorTool;
    ASSERT_EQ(top(), orient);
    ASSERT_NEAR(frame.origin().length(), 0.0f, 1e-6f);
    // Called directly, without a mouse event. Origin and ring centre coincide here, so the vector
    // between them gives no direction and the normal of a face has to take its place.
    orient->captureStartDirection();
    // Integer division picks the middle of the list; with six faces that is index 3.
    const Face* middle = orient->faces[orient->faces.count / 2];
    const Point3D n(middle->normal.x, middle->normal.y, middle->normal.z);
    EXPECT_NEAR(Point3D::dot(orient->startDirection, n), 1.0f, 1e-5f);
    tools.escapePressed();
}

TEST_F(ValueManipulators, ATriangleBesideTheFaceAddsNothingToTheRing)
{
    // Two neighbouring sides of the first face cut into triangles: only two quads remain
    // beside it, whose far edges meet in one corner.
    Face* face = cube->faces[0];
    // The sides across the face's first two edges share the edge at its second corner.
    GrowArray<Face*> sides;
    // The edge at each corner joins two faces, and the one that is not the selected face is the
    // neighbour. Edges 0 and 1 give two neighbouring sides.
    for (int k = 0; k < 2; k++) {
        Edge* e = face->corners[k].edge;
        sides.append(e->faces[0] == face ? e->faces[1] : e->faces[0]);
    }
    ASSERT_EQ(sides.count, 2);
    cube->triangulateFaces(sides);
    cube->refresh(true, true, -1);
    ASSERT_EQ(checkMeshInvariants(*cube), "");
    GrowArray<Face*> selected;
    selected.append(face);
    GrowArray<Shape*> shapes;
    shapes.append(cube);
    // The static function is called with explicit lists, so no tool has to be started. Each
    // remaining quad contributes the two corners of its far edge, and one corner is common to
    // both: 2 + 2 - 1 = 3, compared with 4 for the untouched cube.
    EXPECT_EQ(OrientManipulator::surroundingRing(selected, shapes).count, 3);
}

// ---- The multi manipulator

TEST_F(ValueManipulators, TheMultiManipulatorHoldsItsSixMembersInOrder)
{
    MultiManipulator* multi = tools.multiManipulator;
    ASSERT_NE(multi, nullptr);
    const Manipulator* expected[] = {tools.normalMoveManipulator, tools.normalScaleManipulator,
                                     tools.localRotateManipulator, tools.insetManipulator,
                                     tools.slideManipulator,       tools.orientManipulatorTool};
    // The count is a fatal check because the loop below indexes all six. The order matters, since
    // a handle number is an index into this list; the press test relies on 3 being the inset.
    ASSERT_EQ(multi->manipulators.count, 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(multi->manipulators[i], expected[i]) << i;
    EXPECT_FALSE(multi->enterPressed());
}

// Hovering over each member's slot makes that member the current one: the wide pick
// spheres of the members before it do not take its place.
TEST_F(ValueManipulators, HoveringOverEachMembersSlotReachesThatMember)
{
    selectTopFace();
    MultiManipulator* multi = tools.multiManipulator;
    const ViewMatrices matrices = view()->viewMatrices();
    // The order is binding: the scale goes into the frame matrix, the frame matrix into the
    // modelview, and the layout is computed from that. Only then do the slot positions match what
    // is asked of the view below.
    multi->computeScreenScale(matrices);
    ViewMatrices inFrame = matrices;
    inFrame.modelview = productInDouble(matrices.modelview, multi->frameMatrix());
    multi->layOut(inFrame);
    ASSERT_EQ(multi->slotPositions.count, 6);
    for (int i = 0; i < multi->slotPositions.count; i++) {
        SCOPED_TRACE(i);
        // A slot position is given in the frame's coordinates, so it passes through the frame
        // matrix to the world and from there to the screen before it can serve as a cursor
        // position.
        const Point3D at = view()->worldToScreen(multi->frameMatrix().transformPoint(multi->slotPositions[i]));
        multi->mouseMove(int(std::lround(at.x)), int(std::lround(at.y)), view());
        EXPECT_EQ(multi->currentHandle(), i);
    }
}

TEST_F(ValueManipulators, AMultiPressRunsTheMemberUnderTheCursor)
{
    selectTopFace();
    MultiManipulator* multi = tools.multiManipulator;
    // Nothing under the cursor: nothing happens.
    multi->setActiveHandle(-1);
    EXPECT_FALSE(multi->mousePress(400, 300, 1, 0, 0, view()));
    // Member 3, the inset: its begin, then its press and drag.
    multi->setActiveHandle(3);
    // The active handle was set directly, so the pixel does not have to lie over the member's
    // slot. The press runs the inset's begin and starts its drag in one call.
    EXPECT_TRUE(multi->mousePress(400, 300, 1, 0, 0, view()));
    EXPECT_TRUE(tools.insetManipulator->dragging);
    EXPECT_TRUE(multi->mouseDrag(400, 300, view()));
    EXPECT_TRUE(multi->mouseDrag(460, 300, view()));
    EXPECT_GT(frame.value, 0.0f);
    EXPECT_TRUE(multi->needsRedraw);
    // Begin, press and drag together leave a single step, so the one undo further down takes back
    // the whole gesture.
    EXPECT_EQ(undoSteps(), 1);
    // The release returns false even though it ends the member's drag, so its result says nothing
    // about whether a drag was running.
    EXPECT_FALSE(multi->mouseRelease(460, 300, view()));
    EXPECT_FALSE(tools.insetManipulator->dragging);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    scene.commands.undo();
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

} // namespace

// A light among the objects is no surface to thicken: the shell passes it by, and a light
// alone is refused; once the scene is emptied nothing the shell made is left in use.
TEST_F(ValueManipulators, ShellPassesLightsByAndLeavesNothingInUse)
{
    scene.reset();
    // Taken after the reset and before the cube is made, so these counts are what the pools must
    // return to once the scene is emptied again.
    const size_t vertices = Vertex::vertexPool.inUseCount(), edges = Edge::edgePool.inUseCount(),
                 faces = Face::facePool.inUseCount();
    cube = scene.addCube();
    scene.commands.commandDispatch(192, "", 0, 0, 0);
    Shape* light = scene.objects.objects.last();
    ASSERT_EQ(light->shapeKind(), 3);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    // The light is the only selected object, while an unselected cube is also present. The refusal
    // shows that the fallback to all visible objects applies to an empty selection, not to a
    // selection without a usable shape.
    scene.commands.commandDispatch(66, "", 0, 0, 0);
    EXPECT_EQ(top(), resting);
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_TRUE(logged("You must select at least one object to perform a shell operation"));
    EXPECT_EQ(light->vertices.count, 2);

    cube->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.commands.commandDispatch(66, "", 0, 0, 0);
    EXPECT_EQ(top(), tools.shellManipulator);
    EXPECT_EQ(cube->vertices.count, 16);
    EXPECT_EQ(light->vertices.count, 2);
    // The reset happens with the shell still active and its step still in the history. Elements
    // held by the mesh, the tool or the undo record all have to go back to their pools for the
    // counts to match.
    scene.reset();
    EXPECT_EQ(Vertex::vertexPool.inUseCount(), vertices);
    EXPECT_EQ(Edge::edgePool.inUseCount(), edges);
    EXPECT_EQ(Face::facePool.inUseCount(), faces);
}

// Bevel and Shell put new elements in place of the selected ones: the selection's lists
// name only elements of the mesh afterwards, and again after Undo, so none is left naming
// an element the step's record frees once the history drops it.
TEST_F(ValueManipulators, BevelAndShellLeaveTheSelectionNamingOnlyTheMesh)
{
    struct Case {
        const char* what;
        int command;
        bool topFace;
    };
    const Case cases[] = {
        {"bevel of the object", 39, false},
        {"bevel of a face", 39, true},
        {"shell of the object", 66, false},
    };
    // Counts the selected vertices, edges and faces that are not in the cube's own lists; each
    // miss adds 1. It reads the lists at the time of the call, so the same function serves after
    // the command and after the undo.
    auto outside = [&]() {
        const SceneSelectionManager& s = scene.selection;
        int n = 0;
        for (Vertex* v : s.selectedVertices)
            n += !cube->vertices.contains(v);
        for (Edge* e : s.selectedEdges)
            n += !cube->edges.contains(e);
        for (Face* f : s.selectedFaces)
            n += !cube->faces.contains(f);
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.topFace)
            selectTopFace();
        // Without this, an empty selection would make the count of stray elements zero and prove
        // nothing. It also covers the object cases, where the vertices are listed although the
        // object was selected.
        ASSERT_GT(scene.selection.selectedVertices.count, 0);
        scene.commands.commandDispatch(c.command, "", 0, 0, 0);
        ASSERT_NE(top(), resting);
        EXPECT_EQ(checkMeshInvariants(*cube), "");
        EXPECT_EQ(outside(), 0);
        // Undo is called while the operation is still running, so it also has to end it and bring
        // the resting tool back.
        scene.commands.undo();
        EXPECT_EQ(top(), resting);
        EXPECT_EQ(cube->vertices.count, 8);
        EXPECT_EQ(outside(), 0);
        // Puts back object mode and the selected cube, the state the object cases expect, since
        // the face case leaves face mode behind.
        scene.selection.setSelectionMode(4);
        scene.selectObject(cube);
    }
}
