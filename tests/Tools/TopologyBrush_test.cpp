// The topology brush without a picture: its start and refusal, the presses that continue
// and close strokes, the step back and undo that delete strokes only, Return adding the
// built object as one undoable step, and the commands that start it and clear its strokes.
// Drawing on surfaces is in TopologyBrush_guitest.cpp.
#include "Tools/TopologyBrush.h"

#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

namespace {

// Works on the brush owned by the scene's tool manager, so that commands, Return and direct calls
// all reach the same strokes. The settings are static and outlive a test, so they are saved here
// and put back at the end.
class TopologyBrushTest : public ::testing::Test {
protected:
    DispatchScene scene;
    TopologyBrush* brush = scene.tools.topologyBrush;
    int savedLimit = TopologyBrush::faceLimit;
    float savedTolerance = TopologyBrush::mergeTolerance;
    bool savedAuto = TopologyBrush::autoTolerance;

    TopologyBrushTest()
    {
        TopologyBrush::faceLimit = 4;
        TopologyBrush::mergeTolerance = 0.01f;
        TopologyBrush::autoTolerance = false;
    }
    ~TopologyBrushTest() override
    {
        // The destructor body runs before the members are destroyed, so the scene and its brush
        // still exist here and can give up the strokes' vertices.
        brush->clearStrokes();
        TopologyBrush::faceLimit = savedLimit;
        TopologyBrush::mergeTolerance = savedTolerance;
        TopologyBrush::autoTolerance = savedAuto;
    }
    // Lays down a stroke without the mouse, evenly spaced with both ends included: nine samples
    // over a length of 1 stand 0.125 apart. At least two samples are needed, since the spacing
    // divides by samples - 1.
    void line(const Point3D& a, const Point3D& b, int samples = 9)
    {
        GrowArray<Vertex*> points;
        for (int i = 0; i < samples; i++)
            points.append(new Vertex(a + (b - a) * (float(i) / float(samples - 1))));
        brush->strokes.append(points);
        // Stepping back and closing act on the current stroke, so the new one is made current, as
        // if it had just been drawn.
        brush->currentStroke = brush->strokes.count - 1;
    }
    // Three strokes each way in the plane z = 0.5 cross at nine points, enough for a grid of two
    // by two quads.
    void weave()
    {
        for (float t : {-0.25f, 0.0f, 0.25f}) {
            line(Point3D(-0.5f, t, 0.5f), Point3D(0.5f, t, 0.5f));
            line(Point3D(t, -0.5f, 0.5f), Point3D(t, 0.5f, 0.5f));
        }
    }
    bool onStack() const { return scene.tools.toolStack.contains(brush); }
    int historySize() const { return scene.commands.editHistory->undoStack.count; }
};

TEST_F(TopologyBrushTest, AnEmptySceneRefusesTheStartWithAMessage)
{
    scene.commands.commandDispatch(239, "", 1, -1, -1);
    EXPECT_FALSE(onStack());
    EXPECT_EQ("You must have at least one object in the scene to draw on with the topology tool",
              lastStatusLine(scene.window));
}

TEST_F(TopologyBrushTest, CommandStartsTheBrushAloneOnTheStack)
{
    scene.addCube();
    scene.commands.commandDispatch(239, "", 1, -1, -1);
    ASSERT_TRUE(onStack());
    EXPECT_EQ(1, scene.tools.toolStack.count);
    EXPECT_FALSE(scene.tools.allowsSelectionModeChange());
}

TEST_F(TopologyBrushTest, StepBackAndUndoDeleteStrokesOnly)
{
    scene.addCube();
    scene.tools.startTopologyBrush();
    line(Point3D(0, 0, 0), Point3D(1, 0, 0));
    line(Point3D(0, 1, 0), Point3D(1, 1, 0));
    line(Point3D(0, 2, 0), Point3D(1, 2, 0));
    // Both counts are taken after the strokes exist, so the differences below come from the
    // deletion alone.
    const int records = historySize();
    const size_t inUse = Vertex::vertexPool.inUseCount();
    // The dispatcher's Undo is offered to the brush first.
    scene.commands.commandDispatch(68, "", 1, -1, -1);
    EXPECT_EQ(2, brush->strokes.count);
    EXPECT_EQ(1, brush->currentStroke);
    EXPECT_EQ(records, historySize());
    EXPECT_EQ(1, scene.objects.objects.count);
    // The deleted stroke had the default nine samples, and each of them must return to the pool.
    EXPECT_EQ(inUse - 9, Vertex::vertexPool.inUseCount());
    // Making the older stroke current separates deleting the current stroke from deleting the last
    // one. The stroke at y = 0 must go, leaving the one at y = 1 at index 0.
    brush->currentStroke = 0;
    EXPECT_TRUE(brush->stepBack());
    ASSERT_EQ(1, brush->strokes.count);
    EXPECT_EQ(0, brush->currentStroke);
    EXPECT_EQ(1.0f, brush->strokes[0][0]->y);
    brush->stepBack();
    EXPECT_EQ(0, brush->strokes.count);
    EXPECT_EQ(-1, brush->currentStroke);
    // With nothing left to delete the brush still reports the step back as handled, unlike the
    // tool default.
    EXPECT_TRUE(brush->stepBack());
}

TEST_F(TopologyBrushTest, ClosingPressAppendsTheFirstPointOnce)
{
    line(Point3D(0, 0, 0), Point3D(1, 0, 0), 3);
    Vertex* first = brush->strokes[0][0];
    // The first press closes the stroke, taking it from three entries to four. The second uses the
    // other button on the closed stroke and must leave it at four.
    for (int press : {0, 1}) {
        // Ctrl + left, then right.
        brush->mousePress(0, 0, press == 0 ? 0 : 2, press == 0 ? 1 : 0, -1, nullptr);
        ASSERT_EQ(4, brush->strokes[0].count);
        // The closing entry is the same Vertex and not a copy at the same place, so four entries
        // hold three vertices.
        EXPECT_EQ(first, brush->strokes[0][3]);
        EXPECT_FALSE(brush->drawing);
        EXPECT_FALSE(brush->startNewStroke);
    }
    // A closed stroke gives its shared point back once.
    const size_t inUse = Vertex::vertexPool.inUseCount();
    brush->stepBack();
    EXPECT_EQ(inUse - 3, Vertex::vertexPool.inUseCount());
}

TEST_F(TopologyBrushTest, ATwoPointStrokeIsNotClosed)
{
    // Two points are the largest stroke that stays open; the three points of the test above are
    // already enough to close.
    line(Point3D(0, 0, 0), Point3D(1, 0, 0), 2);
    brush->mousePress(0, 0, 0, 1, -1, nullptr);
    EXPECT_EQ(2, brush->strokes[0].count);
}

TEST_F(TopologyBrushTest, ContinuingWithoutStrokesStartsANewOne)
{
    // Two ways to ask for a continued stroke: button 0 with modifier 4, and button 1 alone. With
    // no stroke to continue, both must fall back to starting one.
    for (int button : {0, 1}) {
        brush->mousePress(0, 0, button, button == 0 ? 4 : 0, -1, nullptr);
        EXPECT_TRUE(brush->startNewStroke);
        EXPECT_TRUE(brush->drawing);
        brush->mouseRelease(0, 0, nullptr);
    }
}

TEST_F(TopologyBrushTest, ReturnAddsTheBuiltObjectAsOneStepAndKeepsTheStrokes)
{
    scene.addCube();
    scene.tools.startTopologyBrush();
    ASSERT_TRUE(onStack());
    weave();
    // Read after the brush has started and the strokes are laid, so the one extra record further
    // down belongs to Return alone.
    const int records = historySize();
    // The brush reports Return as handled, where the tool default ends the tools and returns
    // false.
    EXPECT_TRUE(scene.tools.enterPressed());
    EXPECT_FALSE(onStack());
    ASSERT_EQ(2, scene.objects.objects.count);
    Shape* built = scene.objects.objects[1];
    EXPECT_MESH_VALID(*built);
    EXPECT_EQ(9, built->vertices.count);
    // Each of the six strokes has three crossings and so two runs between them, giving 12 edges;
    // the tails outside the outer crossings give none.
    EXPECT_EQ(12, built->edges.count);
    EXPECT_EQ(4, built->faces.count);
    EXPECT_EQ(records + 1, historySize());
    EXPECT_TRUE(scene.commands.isModified());
    EXPECT_EQ(6, brush->strokes.count);
    // Undo takes the object out again; the strokes stay for the next start.
    scene.commands.commandDispatch(68, "", 1, -1, -1);
    EXPECT_EQ(1, scene.objects.objects.count);
    EXPECT_EQ(6, brush->strokes.count);
    scene.commands.commandDispatch(239, "", 1, -1, -1);
    EXPECT_TRUE(onStack());
    EXPECT_EQ(6, brush->strokes.count);
    // Delete All Strokes.
    scene.commands.commandDispatch(100073, "", 1, -1, -1);
    EXPECT_EQ(0, brush->strokes.count);
    EXPECT_EQ(-1, brush->currentStroke);
}

TEST_F(TopologyBrushTest, ReturnWithoutStrokesAddsAnEmptyObjectAndEnds)
{
    // The cube is there because the brush refuses to start in an empty scene; it is also object 0,
    // so the added object is at index 1.
    scene.addCube();
    scene.tools.startTopologyBrush();
    scene.tools.enterPressed();
    EXPECT_FALSE(onStack());
    ASSERT_EQ(2, scene.objects.objects.count);
    EXPECT_EQ(0, scene.objects.objects[1]->vertices.count);
}

TEST_F(TopologyBrushTest, ConstructorStartsAtFaceLimitThreeWithoutAutoTolerance)
{
    // Values other than the expected ones are set first, so the checks can see the constructor
    // write them. As the settings are static, making any further brush resets them for existing
    // ones too.
    TopologyBrush::faceLimit = 6;
    TopologyBrush::autoTolerance = true;
    TopologyBrush fresh;
    EXPECT_EQ(3, TopologyBrush::faceLimit);
    EXPECT_FALSE(TopologyBrush::autoTolerance);
    EXPECT_EQ(0.01f, TopologyBrush::mergeTolerance);
}

} // namespace
