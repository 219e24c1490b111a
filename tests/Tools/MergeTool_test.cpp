// The merge tool driven through the tool manager's events: the press takes the highlighted
// vertex, the release merges it into the vertex the drag found (set here as the drag's
// lookup would, since the colour-id buffer is rendered only with GL), within one object
// and across two, each as one undo step; a release on the start vertex records nothing.
#include "Tools/MergeTool.h"

#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"
#include "ToolGrids.h"

#include <gtest/gtest.h>

namespace {

// Nothing here sets up a GL context, so mouseDrag is not relied on to find a target: mergeDrag
// writes one into the tool between the drag and the release.
class MergeToolTest : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    MergeTool* tool = scene.tools.mergeTool;

    Shape* addGrid(int cols, int rows, float dx = 0.0f) { return addShiftedGrid(scene, cols, rows, dx); }
    int historySize() const { return scene.commands.editHistory->undoStack.count; }
    bool toolOnStack() const { return tools.toolStack.contains(static_cast<Tool*>(tool)); }
    // Press on from, a drag that finds to in shape (null: finds nothing), release.
    void mergeDrag(Vertex* from, Vertex* to, Shape* toShape)
    {
        // The press reads the highlight, so it has to be set first; a null from stands for a press
        // on empty space.
        scene.selection.highlightVertex = from;
        tools.mousePress(400, 300, 0, 0, -1, false);
        tools.mouseDrag(410, 300);
        if (to) {
            // Set after the drag, so that the drag's own lookup cannot overwrite it, and before
            // the release, which acts on it.
            tool->targetVertex = to;
            tool->targetShape = toShape;
        }
        tools.mouseRelease(410, 300);
    }
};

TEST_F(MergeToolTest, WithinOneObjectOneUndoStepRestoresBoth)
{
    Shape* grid = addGrid(2, 1);
    scene.selectObject(grid);
    tools.startMergeTool();
    ASSERT_TRUE(toolOnStack());
    EXPECT_EQ(scene.selection.selectionMode, 0);
    const int before = historySize();
    // A 2 by 1 grid has 3 x 2 = 6 vertices, so merging one of them into its neighbour leaves 5.
    Vertex* a = vertexAt(grid, 1, 0);
    Vertex* b = vertexAt(grid, 2, 0);
    mergeDrag(a, b, grid);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 5);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(tool->sourceVertex, nullptr);

    scene.commands.undo();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 6);
    // Undo takes back the merge but leaves the tool running; escape then ends it and brings the
    // selection mode from 0 to 4.
    EXPECT_TRUE(toolOnStack());
    tools.escapePressed();
    EXPECT_FALSE(toolOnStack());
    EXPECT_EQ(scene.selection.selectionMode, 4);
}

TEST_F(MergeToolTest, AcrossTwoObjectsTheCombineAndTheMergeUndoTogether)
{
    Shape* left = addGrid(1, 1);
    // The left grid ends at x = 1 and the right one starts at 1.2, so the two corners to be merged
    // are 0.2 apart and do not already coincide.
    Shape* right = addGrid(1, 1, 1.2f);
    scene.selection.setSelectionMode(4);
    left->setSelected(true);
    right->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    tools.startMergeTool();
    ASSERT_TRUE(toolOnStack());
    const int before = historySize();
    mergeDrag(vertexAt(left, 1, 0), vertexAt(right, 1.2f, 0), right);
    ASSERT_EQ(scene.objects.objects.count, 1);
    Shape* combined = scene.objects.objects[0];
    ASSERT_EQ(checkMeshInvariants(*combined), "");
    // 4 + 4 vertices less the merged one give 7; both faces survive because the merge joins them
    // at a single corner.
    EXPECT_EQ(combined->vertices.count, 7);
    EXPECT_EQ(combined->faces.count, 2);
    EXPECT_EQ(historySize(), before + 1);

    scene.commands.undo();
    ASSERT_EQ(scene.objects.objects.count, 2);
    for (Shape* s : scene.objects.objects) {
        ASSERT_EQ(checkMeshInvariants(*s), "");
        EXPECT_EQ(s->vertices.count, 4);
    }
}

TEST_F(MergeToolTest, NothingMergedRecordsNothing)
{
    Shape* grid = addGrid(2, 1);
    scene.selectObject(grid);
    tools.startMergeTool();
    const int before = historySize();
    Vertex* a = vertexAt(grid, 1, 0);
    struct Case {
        const char* what;
        Vertex* from;
        Vertex* to;
    } cases[] = {
        {"release on the start vertex", a, a},
        {"press away from any vertex", nullptr, vertexAt(grid, 2, 0)},
        {"a drag that finds nothing", a, nullptr},
    };
    // The cases share one grid and one starting history size, so a case that changed either would
    // also show in those after it.
    for (const Case& c : cases) {
        mergeDrag(c.from, c.to, c.to ? grid : nullptr);
        EXPECT_EQ(historySize(), before) << c.what;
        EXPECT_EQ(grid->vertices.count, 6) << c.what;
        ASSERT_EQ(checkMeshInvariants(*grid), "") << c.what;
    }
}

TEST_F(MergeToolTest, RightClickEndsAndNoSelectionEndsAtOnce)
{
    Shape* grid = addGrid(1, 1);
    scene.selectObject(grid);
    tools.startMergeTool();
    ASSERT_TRUE(toolOnStack());
    tools.mousePress(10, 10, 2, 0, -1, false);
    EXPECT_FALSE(toolOnStack());

    scene.objects.clearScene();
    // With the scene cleared and the selection announced as changed, the tool has nothing to work
    // on and must not stay on the stack.
    scene.selection.notifySelectionChanged(true);
    tools.startMergeTool();
    EXPECT_FALSE(toolOnStack());
}

}
