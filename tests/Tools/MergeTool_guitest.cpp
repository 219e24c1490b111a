// The merge tool's drag over a colour-id buffer rendered for real: the drag finds the vertex
// under the pointer within the highlight radius, the release merges the pressed vertex into
// it (across two objects the combine and the merge are one step), and a drag that finds
// nothing near records nothing.
#include "Tools/MergeTool.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"
#include "ToolGrids.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class RenderedMergeDrag : public ::testing::Test {
protected:
    QGLWidget widget;
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    MergeTool* tool = scene.tools.mergeTool;

    void SetUp() override
    {
        widget.resize(800, 600);
        widget.show();
        widget.makeCurrent();
        ASSERT_TRUE(widget.context()->isValid());
        Face::createTessellator();
    }
    void TearDown() override { widget.doneCurrent(); }

    Shape* addGrid(int cols, int rows, float dx) { return addShiftedGrid(scene, cols, rows, dx); }
    void pixelOf(const Point3D& p, int* x, int* y) const
    {
        const Point3D s = scene.display->currentViewport()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    int steps() const { return scene.commands.editHistory->undoStack.count; }
    // Press on from (its highlight), drag through the buffer to a few pixels off the point
    // to, release there.
    void dragFromTo(Vertex* from, const Point3D& to)
    {
        int x0, y0, x1, y1;
        pixelOf(*from, &x0, &y0);
        pixelOf(to, &x1, &y1);
        scene.selection.highlightVertex = from;
        tools.mousePress(x0, y0, 0, 0, -1, false);
        scene.selection.highlightVertex = nullptr;
        tools.mouseDrag((x0 + x1) / 2, (y0 + y1) / 2);
        tools.mouseDrag(x1 + 4, y1 - 3);
        tools.mouseRelease(x1 + 4, y1 - 3);
    }
    // The colour-id buffer as the program renders it for the tool's selection.
    void renderBuffer() { scene.display->handleSceneChange(); }
};

TEST_F(RenderedMergeDrag, TheDragFindsTheVertexUnderThePointerAndTheReleaseMerges)
{
    Shape* grid = addGrid(2, 1, -1.0f);
    scene.selectObject(grid);
    tools.startMergeTool();
    ASSERT_EQ(scene.selection.selectionMode, 0);
    renderBuffer();
    const int before = steps();
    Vertex* a = vertexAt(grid, 0, 0);
    Vertex* b = vertexAt(grid, 1, 0);
    ASSERT_TRUE(a && b);
    int x0, y0, x1, y1;
    pixelOf(*a, &x0, &y0);
    pixelOf(*b, &x1, &y1);
    scene.selection.highlightVertex = a;
    tools.mousePress(x0, y0, 0, 0, -1, false);
    scene.selection.highlightVertex = nullptr;
    tools.mouseDrag(x1 + 4, y1 - 3);
    // The line runs from the pressed vertex to the one the buffer shows under the pointer.
    EXPECT_EQ(tool->sourceVertex, a);
    EXPECT_EQ(tool->targetVertex, b);
    tools.mouseRelease(x1 + 4, y1 - 3);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 5);
    EXPECT_EQ(steps(), before + 1);
    scene.commands.undo();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 6);
    tools.escapePressed();
}

TEST_F(RenderedMergeDrag, AcrossTwoObjectsTheCombineAndTheMergeAreOneStep)
{
    Shape* left = addGrid(1, 1, -1.5f);
    Shape* right = addGrid(1, 1, 0.5f);
    scene.selection.setSelectionMode(4);
    left->setSelected(true);
    right->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    tools.startMergeTool();
    renderBuffer();
    const int before = steps();
    dragFromTo(vertexAt(left, -0.5f, 0), Point3D(0.5f, 0, 0));
    ASSERT_EQ(scene.objects.objects.count, 1);
    Shape* combined = scene.objects.objects[0];
    ASSERT_EQ(checkMeshInvariants(*combined), "");
    EXPECT_EQ(combined->vertices.count, 7);
    EXPECT_EQ(steps(), before + 1);
    scene.commands.undo();
    ASSERT_EQ(scene.objects.objects.count, 2);
    for (Shape* s : scene.objects.objects) {
        ASSERT_EQ(checkMeshInvariants(*s), "");
        EXPECT_EQ(s->vertices.count, 4);
    }
    tools.escapePressed();
}

TEST_F(RenderedMergeDrag, ADragThatFindsNothingNearRecordsNothing)
{
    Shape* grid = addGrid(2, 1, -1.0f);
    scene.selectObject(grid);
    tools.startMergeTool();
    renderBuffer();
    const int before = steps();
    // Far from every vertex: more than the highlight radius away.
    dragFromTo(vertexAt(grid, 0, 0), Point3D(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(grid->vertices.count, 6);
    EXPECT_EQ(steps(), before);
    tools.escapePressed();
}

} // namespace
