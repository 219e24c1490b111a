// The value manipulators on a real cube through the tool manager: Local Move and Local
// Scale started by their commands, the amount dragged by horizontal motion, the labels,
// and the undo steps they leave.
#include "Tools/SceneToolManager.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/InsetManipulator.h"
#include "Tools/LocalRotateManipulator.h"
#include "Tools/NormalMoveManipulator.h"
#include "Tools/NormalScaleManipulator.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ValueManipulators : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    Shape* cube = nullptr;
    // The manipulator at rest before a start, and back after the end.
    Tool* resting = nullptr;
    const float savedMove = SceneToolManager::defaultLocalMoveAmount;
    const float savedScale = SceneToolManager::defaultLocalScaleAmount;
    const float savedInset = SceneToolManager::defaultInsetAmount;

    void SetUp() override
    {
        cube = scene.addCube();
        scene.selectObject(cube);
        resting = top();
    }
    void TearDown() override
    {
        SceneToolManager::defaultLocalMoveAmount = savedMove;
        SceneToolManager::defaultLocalScaleAmount = savedScale;
        SceneToolManager::defaultInsetAmount = savedInset;
    }
    // Face mode with the cube's first face selected.
    Face* selectTopFace()
    {
        scene.selection.setSelectionMode(2);
        Face* top = cube->faces[0];
        top->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        return top;
    }
    Viewport* view() { return scene.display->currentViewport(); }
    int undoSteps() { return scene.commands.editHistory->undoStack.count; }
    Tool* top() { return tools.toolStack.count ? tools.toolStack[tools.toolStack.count - 1] : nullptr; }
    // The world length of the horizontal motion from x0 to x1 at the frame origin's depth.
    float worldLength(int x0, int x1)
    {
        return (view()->screenToWorld(frame.origin(), x1, 1) - view()->screenToWorld(frame.origin(), x0, 1)).length();
    }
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
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    EXPECT_EQ(tools.returnManipulator, resting);
    // The marker and the default's move undo.
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_FLOAT_EQ(frame.value, 0.1f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    EXPECT_EQ(tools.normalMoveManipulator->labelText().rfind("Local Move: ", 0), 0u);

    // Motion without a button drives the amount; the first event only records its place
    // and the move undo.
    tools.mouseMove(300, 200);
    EXPECT_EQ(undoSteps(), 3);
    EXPECT_FLOAT_EQ(frame.value, 0.1f);
    const float right = worldLength(300, 340);
    tools.mouseMove(340, 200);
    EXPECT_NEAR(frame.value, 0.1f + right, 1e-5f);
    // Straight down keeps the amount.
    tools.mouseMove(340, 260);
    EXPECT_NEAR(frame.value, 0.1f + right, 1e-5f);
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
    SceneToolManager::defaultLocalMoveAmount = 0.0f;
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
    tools.normalMoveManipulator->mousePress(5, 5, 2, 0, 0, view());
    EXPECT_EQ(top(), resting);
}

TEST_F(ValueManipulators, UndoingTheMarkerEndsTheOperation)
{
    selectTopFace();
    SceneToolManager::defaultLocalMoveAmount = 0.0f;
    scene.commands.commandDispatch(205, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    scene.commands.undo();
    EXPECT_EQ(top(), resting);
}

TEST_F(ValueManipulators, LocalMoveWithNothingSelectedRefusesQuietly)
{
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
    const std::vector<std::string> reports = reportLines(scene.window);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "You must select vertices, edges, or faces to perform a local scale operation");
}

TEST_F(ValueManipulators, LocalScaleShowsAPlainNumberAndABareZero)
{
    selectTopFace();
    SceneToolManager::defaultLocalScaleAmount = 0.25f;
    scene.commands.commandDispatch(216, "", 0, 0, 0);
    ASSERT_EQ(top(), tools.normalScaleManipulator);
    EXPECT_EQ(tools.normalScaleManipulator->labelText(), "Local Scale: 0.250000");
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    frame.setValue(0.0f);
    EXPECT_EQ(tools.normalScaleManipulator->labelText(), "Local Scale: 0");
}

TEST_F(ValueManipulators, ADefaultThatIsNotANumberIsNotApplied)
{
    selectTopFace();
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
    EXPECT_EQ(cube->faces.count, 10);
    ASSERT_EQ(top(), tools.normalMoveManipulator);
    EXPECT_NEAR(frame.value, SceneToolManager::defaultExtrudeAmount, 1e-6f);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.mouseMove(300, 200);
    tools.mouseMove(330, 200);
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    tools.enterPressed();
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
    m->computeScreenScale(view()->viewMatrices());
    const auto pixelAt = [&](float units) {
        return view()->worldToScreen(m->frameMatrix().transformPoint(Point3D(units, 0.0f, 0.0f)));
    };
    const Point3D inside = pixelAt(3.5f), outside = pixelAt(4.5f);
    EXPECT_EQ(m->pickHandle(int(std::lround(inside.x)), int(std::lround(inside.y)), view()), 0);
    EXPECT_EQ(m->pickHandle(int(std::lround(outside.x)), int(std::lround(outside.y)), view()), -1);
}

} // namespace
