// The point-adding tools driven through the tool manager's events on the dispatch scene's
// view, the highlight set through the selection manager's field: commits onto the selected
// object and into new objects, closing on the first point, the plane of the fourth point,
// step back, the "Subsegments" option, and appending through selected vertices directly.
#include "Tools/AppendEdgesTool.h"
#include "Tools/AppendPolygonTool.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URaddShapes.h"
#include "Managers/Viewport.h"
#include "Shapes/DrawnPrimitives.h"
#include "Tools/ShapeAdjuster.h"
#include "support/EditCommandScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Fixture for driving the two tools: screenOf and the click helpers feed the tool manager,
// enterPressed or a closing click commits, and checkScene answers with an empty string when it
// finds nothing wrong. In these tests run(71) starts the edge tool and run(72) the polygon tool,
// while run(44) and run(41) append directly through selected vertices.
class AddPointsToolTest : public ::testing::Test, public EditCommandScene {
protected:
    // These members are set from the scene, which works because the EditCommandScene base is built
    // before them. Some tests go on using them after scene.reset(), so they rely on reset keeping
    // the same tool objects.
    SceneToolManager& tools = scene.tools;
    AppendEdgesTool* edgeTool = scene.tools.appendEdgesTool;
    AppendPolygonTool* polygonTool = scene.tools.appendPolygonTool;

    Viewport* view() const { return scene.display->currentViewport(); }
    // Rounds to the nearest whole pixel, so a click lands up to half a pixel off the vertex on
    // each axis. clickOn therefore passes the vertex itself as the highlight instead of relying on
    // the pixel.
    void screenOf(const Point3D& p, int* x, int* y) const
    {
        const Point3D s = view()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    // A left click with the given vertex highlighted (none: a new point under the cursor).
    void clickAt(int x, int y, Vertex* highlighted = nullptr)
    {
        // The highlight must be in place before the press. It is cleared after the release, or the
        // next plain click would pick the same vertex instead of making a new point.
        scene.selection.highlightVertex = highlighted;
        tools.mousePress(x, y, 0, 0, -1, false);
        tools.mouseRelease(x, y);
        scene.selection.highlightVertex = nullptr;
    }
    void clickOn(Vertex* v)
    {
        int x, y;
        screenOf(*v, &x, &y);
        clickAt(x, y, v);
    }
    bool onStack(Tool* tool) const { return tools.toolStack.contains(tool); }
    // Gives null when the history is empty. A dynamic_cast of null is null too, so the callers'
    // type checks then fail as ordinary expectations instead of crashing.
    UndoCommand* lastRecord() const
    {
        const auto& undo = scene.commands.editHistory->undoStack;
        return undo.count ? undo[undo.count - 1] : nullptr;
    }
    void setSubsegments(int group, int value)
    {
        OptionsValue* item = scene.application.getOption(group, "Subsegments");
        // A failed ASSERT leaves this helper only, not the calling test; the macro also requires
        // the function to return void.
        ASSERT_NE(item, nullptr);
        *item->intPtr() = value;
    }
    // Vertex mode with the given vertices of each object selected.
    void selectVerticesOf(std::initializer_list<std::pair<Shape*, std::initializer_list<int>>> lists)
    {
        // Order matters: the objects are selected in mode 4 and announced, and only then does mode
        // 0 take over for the vertices, followed by a second notification. Indices refer to each
        // object's own vertex list.
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        for (const auto& entry : lists)
            entry.first->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        scene.selection.setSelectionMode(0);
        for (const auto& entry : lists)
            for (int i : entry.second)
                entry.first->vertices[i]->setSelected(true);
        scene.selection.notifySelectionChanged(true);
    }
};

TEST_F(AddPointsToolTest, StartsShowTheirCursorsAndTakeVertexModeForOneSelectedObject)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    selectObjects({grid});
    // Emptied so that a cursor entry found below must come from this start of the tool.
    scene.window.log.clear();
    ASSERT_EQ(run(72), "");
    EXPECT_TRUE(onStack(polygonTool));
    EXPECT_EQ(scene.selection.selectionMode, 0);
    EXPECT_FALSE(tools.allowsSelectionModeChange());
    // Searched for anywhere in the log, so other entries may follow it; the later checks on back()
    // demand that the cursor change is the last entry.
    EXPECT_NE(std::find(scene.window.log.begin(), scene.window.log.end(), "cursor:2"), scene.window.log.end());
    ASSERT_EQ(run(71), "");
    EXPECT_TRUE(onStack(edgeTool));
    EXPECT_FALSE(onStack(polygonTool));
    EXPECT_EQ(scene.window.log.back(), "cursor:1");
    tools.escapePressed();
    EXPECT_FALSE(onStack(edgeTool));
    EXPECT_EQ(scene.window.log.back(), "cursor:0");
}

TEST_F(AddPointsToolTest, ReturnEndsAnEmptyToolAndDropsTooFewPoints)
{
    struct Case {
        int command;
        int clicks;
    };
    // Counts just too small to build from: one point for edges, one or two for a polygon.
    for (const Case& c : {Case{71, 1}, Case{72, 1}, Case{72, 2}}) {
        selectObjects({});
        ASSERT_EQ(run(c.command), "");
        // The two tool pointers have different types, so one side is cast to the shared base to
        // give the conditional a common type.
        AddPointsTool* tool = c.command == 71 ? static_cast<AddPointsTool*>(edgeTool) : polygonTool;
        const int history = steps();
        GrowArray<Vertex*> made;
        for (int i = 0; i < c.clicks; i++)
            clickAt(200 + 100 * i, 200);
        // Copied before Return, because the tool empties createdPoints there and the dropped
        // vertices could no longer be found.
        made.assign(tool->createdPoints);
        ASSERT_EQ(made.count, c.clicks);
        tools.enterPressed();
        // The first Return only discards the points and leaves the tool running; it takes a second
        // one, on the now empty chain, to end it.
        EXPECT_TRUE(onStack(tool)) << c.command << " " << c.clicks;
        EXPECT_EQ(tool->points.count, 0);
        EXPECT_EQ(tool->createdPoints.count, 0);
        EXPECT_EQ(steps(), history);
        EXPECT_EQ(objectCount(), 0);
        if (recycledElementsDetectable()) {
            for (Vertex* v : made)
                EXPECT_TRUE(elementIsRecycled(v));
        }
        tools.enterPressed();
        EXPECT_FALSE(onStack(tool));
    }
}

TEST_F(AddPointsToolTest, TwoSelectedObjectsGetANewSelectedLineObjectInVertexMode)
{
    Shape* a = add(makeGridShape(1, 1), "A");
    Shape* b = add(makeGridShape(1, 1), "B");
    // With two objects selected there is no single target, so the chain goes into an object of its
    // own.
    selectObjects({a, b});
    ASSERT_EQ(run(71), "");
    const int history = steps();
    clickAt(300, 300);
    clickAt(400, 320);
    clickAt(450, 400);
    EXPECT_EQ(edgeTool->points.count, 3);
    tools.enterPressed();
    ASSERT_EQ(objectCount(), 3);
    // Index 2 is the new object, after A and B. Three clicks give an open chain: 3 vertices and 2
    // edges.
    Shape* line = scene.objects.objects[2];
    EXPECT_NE(dynamic_cast<Lineseg*>(line), nullptr);
    EXPECT_EQ(line->vertices.count, 3);
    EXPECT_EQ(line->edges.count, 2);
    EXPECT_EQ(checkScene(), "");
    EXPECT_TRUE(line->isSelected());
    EXPECT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_EQ(scene.selection.selectionMode, 0);
    // Creating the object and selecting it cost one undo step together.
    EXPECT_EQ(steps(), history + 1);
    EXPECT_NE(dynamic_cast<URaddShapes*>(lastRecord()), nullptr);
    EXPECT_TRUE(onStack(edgeTool));
    EXPECT_EQ(edgeTool->createdPoints.count, 0);
    tools.escapePressed();
    scene.commands.undo();
    EXPECT_EQ(objectCount(), 2);
}

TEST_F(AddPointsToolTest, OneSelectedObjectGetsTheEdgesInOneChangeRecord)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(71), "");
    const int history = steps();
    clickOn(grid->vertices[0]);
    clickAt(500, 450);
    clickAt(550, 300);
    tools.enterPressed();
    EXPECT_EQ(checkScene(), "");
    EXPECT_EQ(objectCount(), 1);
    // The grid has 4 vertices and 4 edges. The first click reuses corner 0, so two clicks add 2
    // vertices (4 + 2 = 6) and the chain adds 2 edges (4 + 2 = 6).
    EXPECT_EQ(grid->vertices.count, 6);
    EXPECT_EQ(grid->edges.count, 6);
    EXPECT_EQ(steps(), history + 1);
    EXPECT_NE(dynamic_cast<URChangeGeometry*>(lastRecord()), nullptr);
    // The tool is still running, but the commit emptied its chain, so undo reaches the history.
    // With points pending, undo steps back along the chain instead.
    scene.commands.undo();
    EXPECT_EQ(checkScene(), "");
    EXPECT_EQ(grid->vertices.count, 4);
    EXPECT_EQ(grid->edges.count, 4);
    EXPECT_TRUE(onStack(edgeTool));
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, ARightClickFinishesAsReturn)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(72), "");
    clickAt(300, 300);
    clickAt(400, 300);
    clickAt(400, 400);
    // The third argument is the button: 2 here, 0 in clickAt. The press alone commits, without a
    // release, and its position adds no point: 4 + 3 = 7 vertices.
    EXPECT_TRUE(tools.mousePress(350, 350, 2, 0, -1, false));
    EXPECT_EQ(checkScene(), "");
    EXPECT_EQ(grid->faces.count, 2);
    EXPECT_EQ(grid->vertices.count, 7);
    EXPECT_EQ(polygonTool->points.count, 0);
    EXPECT_TRUE(onStack(polygonTool));
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, AClickOnTheFirstPointClosesTheChainAndCommits)
{
    // Edges keep the repeat and close a loop; a polygon is built without it.
    for (int command : {71, 72}) {
        // Starts each command from a fresh scene, so the counts below always begin at one grid
        // with 4 vertices, 4 edges and 1 face.
        scene.reset();
        Shape* grid = add(makeGridShape(1, 1), "Grid");
        selectObjects({grid});
        ASSERT_EQ(run(command), "");
        // The fourth click lands 4 and 3 pixels from this one, a distance of 5, which is under the
        // limit of 8. No Return follows; that click must commit by itself.
        clickAt(300, 300);
        clickAt(420, 300);
        clickAt(400, 420);
        // Within 8 pixels of the first point: it closes.
        clickAt(304, 303);
        EXPECT_EQ(checkScene(), "") << command;
        // 4 + 3 = 7: the closing click leaves no fourth vertex behind, whichever tool is running.
        EXPECT_EQ(grid->vertices.count, 7) << command;
        if (command == 71) {
            // Three points closed into a loop add 3 edges, not the 2 of an open chain, and edges
            // alone make no face.
            EXPECT_EQ(grid->edges.count, 7);
            EXPECT_EQ(grid->faces.count, 1);
        } else {
            ASSERT_EQ(grid->faces.count, 2);
            // Three corners, not four: the repeated first point is dropped before the face is
            // built.
            EXPECT_EQ(grid->faces[1]->corners.count, 3);
        }
        EXPECT_EQ(polygonTool->points.count + edgeTool->points.count, 0);
        tools.escapePressed();
    }

    // Into a new object (nothing selected): a triangle.
    scene.reset();
    selectObjects({});
    ASSERT_EQ(run(72), "");
    clickAt(300, 300);
    clickAt(420, 300);
    clickAt(400, 420);
    clickAt(301, 299);
    ASSERT_EQ(objectCount(), 1);
    Shape* polygon = scene.objects.objects[0];
    EXPECT_NE(dynamic_cast<SPolygon*>(polygon), nullptr);
    EXPECT_EQ(polygon->vertices.count, 3);
    ASSERT_EQ(polygon->faces.count, 1);
    EXPECT_EQ(polygon->faces[0]->corners.count, 3);
    EXPECT_EQ(checkScene(), "");
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, AClickNearAnotherPointOfTheChainMakesANewPoint)
{
    selectObjects({});
    ASSERT_EQ(run(71), "");
    clickAt(300, 300);
    clickAt(400, 300);
    // Only 3 and 2 pixels from the second point, about 3.6 away and so well within the closing
    // distance. Closing applies to the first point alone, so this must become a third, separate
    // point.
    clickAt(403, 302);
    EXPECT_EQ(edgeTool->points.count, 3);
    EXPECT_EQ(edgeTool->createdPoints.count, 3);
    EXPECT_NE(edgeTool->points[2], edgeTool->points[1]);
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, TheFourthPointStaysInThePlaneOfTheThreeBefore)
{
    selectObjects({});
    ASSERT_EQ(run(72), "");
    // Added after the tool has started with nothing selected, so the grid only supplies vertices
    // to click on and is not the target.
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    // Three points on the grid's tilted corners: the plane is theirs, not the screen's.
    grid->vertices[1]->z = 0.5f;
    grid->vertices[2]->z = 1.0f;
    for (int i : {0, 1, 2})
        clickOn(grid->vertices[i]);
    const Point3D a = *grid->vertices[0], b = *grid->vertices[1], c = *grid->vertices[2];
    // The normal has unit length, so the dot product below is the point's actual distance from the
    // plane.
    const Point3D normal = Point3D::normalized(Point3D::cross(b - a, c - a));
    // Pressed but not released: the fourth point, index 3, stays held and each drag in the loop
    // moves it. The drags go to (100, 450), (380, 310) and (700, 150), and the release matches the
    // last.
    tools.mousePress(200, 200, 0, 0, -1, false);
    for (int x : {100, 380, 700}) {
        tools.mouseDrag(x, 500 - x / 2);
        const Point3D& last = *polygonTool->points[3];
        EXPECT_NEAR(Point3D::dot(normal, last - a), 0.0f, 1e-3f) << x;
        // The frame follows the point.
        EXPECT_NEAR(tools.shapeAdjuster->origin().distanceTo(last), 0.0f, 1e-4f);
    }
    tools.mouseRelease(700, 150);
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, TwoStepBacksAfterThreeClicksLeaveOnePoint)
{
    selectObjects({});
    ASSERT_EQ(run(72), "");
    clickAt(300, 300);
    clickAt(400, 300);
    clickAt(400, 400);
    // The preview face holds one corner per point, so it shrinks along with the chain at each step
    // back.
    ASSERT_EQ(polygonTool->previewFace.corners.count, 3);
    EXPECT_TRUE(tools.deletePressed());
    EXPECT_EQ(polygonTool->previewFace.corners.count, 2);
    // While points are pending, undo takes back the last one just as Delete does, so the two calls
    // together go from three points to one.
    scene.commands.undo();
    EXPECT_EQ(polygonTool->points.count, 1);
    EXPECT_EQ(polygonTool->previewFace.corners.count, 1);
    // The dropped vertices wait in createdPoints for the next commit or reset.
    EXPECT_EQ(polygonTool->createdPoints.count, 3);
    // The adjuster must move over to the last remaining point; left on a dropped one, it would
    // drag a vertex that is no longer in the chain.
    ASSERT_EQ(tools.shapeAdjuster->movingPoints.count, 1);
    EXPECT_EQ(tools.shapeAdjuster->movingPoints[0], polygonTool->points[0]);
    EXPECT_TRUE(onStack(polygonTool));
    tools.escapePressed();
    EXPECT_EQ(polygonTool->createdPoints.count, 0);
}

TEST_F(AddPointsToolTest, AVertexOfAnotherObjectIsCopiedNotTaken)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    Shape* other = add(makeGridShape(1, 1), "Other");
    for (Vertex* v : other->vertices)
        v->x += 2.0f;
    // The vertices were moved by hand, so the object is refreshed before anything works with its
    // new position.
    other->refresh(true, true, -1);
    selectObjects({grid});
    ASSERT_EQ(run(72), "");
    Vertex* foreign = other->vertices[0];
    clickOn(grid->vertices[1]);
    clickOn(foreign);
    clickOn(grid->vertices[2]);
    tools.enterPressed();
    EXPECT_EQ(checkScene(), "");
    EXPECT_EQ(other->vertices.count, 4);
    EXPECT_FALSE(grid->vertices.contains(foreign));
    // Two of the clicks reuse the grid's own corners and the foreign one adds a copy: 4 + 1 = 5.
    // The other object must keep its 4 vertices, both after the commit and after the undo.
    EXPECT_EQ(grid->vertices.count, 5);
    EXPECT_EQ(grid->faces.count, 2);
    scene.commands.undo();
    EXPECT_EQ(checkScene(), "");
    EXPECT_EQ(grid->vertices.count, 4);
    EXPECT_EQ(other->vertices.count, 4);
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, SubsegmentsBelowOneReadOneAndATooLargeCountKeepsThePoints)
{
    struct Case {
        int command, group, value;
        int vertices; // of the new object; 0: refused
    };
    // Three points give 3 vertices plus one per extra subsegment on each segment. With 2, the open
    // chain has 2 segments, 3 + 2 = 5, while the closed polygon has 3 sides, 3 + 3 = 6. Values of
    // 0 and -3 read as 1 and add nothing.
    const Case cases[] = {
        {71, 172, 0, 3},       {71, 172, -3, 3}, {71, 172, 2, 5}, {71, 172, INT_MAX, 0},
        {72, 173, 0, 3},       {72, 173, -3, 3}, {72, 173, 2, 6}, {72, 173, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        scene.reset();
        setSubsegments(c.group, c.value);
        selectObjects({});
        ASSERT_EQ(run(c.command), "");
        scene.window.log.clear();
        clickAt(300, 300);
        clickAt(400, 300);
        clickAt(400, 400);
        tools.enterPressed();
        AddPointsTool* tool = c.command == 71 ? static_cast<AddPointsTool*>(edgeTool) : polygonTool;
        if (c.vertices == 0) {
            EXPECT_EQ(objectCount(), 0) << c.command << " " << c.value;
            // A refused commit keeps the chain, unlike one with too few points, so the user can
            // lower the count and try again.
            EXPECT_EQ(tool->points.count, 3);
            EXPECT_EQ(steps(), 0);
            EXPECT_NE(status().find("could not be built"), std::string::npos) << status();
        } else {
            ASSERT_EQ(objectCount(), 1) << c.command << " " << c.value;
            EXPECT_EQ(scene.objects.objects[0]->vertices.count, c.vertices) << c.command << " " << c.value;
            EXPECT_EQ(checkScene(), "");
        }
        tools.escapePressed();
    }
    // The last case for each option left INT_MAX in it; 0 reads as one subsegment again.
    setSubsegments(172, 0);
    setSubsegments(173, 0);
}

TEST_F(AddPointsToolTest, DirectAppendGivesEachObjectOnlyItsOwnSelectedVertices)
{
    Shape* a = add(makeGridShape(2, 2), "A");
    Shape* b = add(makeGridShape(2, 2), "B");
    for (Vertex* v : b->vertices)
        v->x += 3.0f;
    b->refresh(true, true, -1);

    // Three on each: one polygon in each, one undo step.
    selectVerticesOf({{a, {0, 2, 8}}, {b, {0, 2, 8}}});
    const int history = steps();
    ASSERT_EQ(run(41), "");
    // 4 faces + 1 = 5 on each object. The vertex counts stay at 9, because the selected vertices
    // are used as they are, not copied.
    EXPECT_EQ(a->faces.count, 5);
    EXPECT_EQ(b->faces.count, 5);
    EXPECT_EQ(a->vertices.count, 9);
    EXPECT_EQ(b->vertices.count, 9);
    // One step covers both objects, so the single run(68) below takes back both polygons.
    EXPECT_EQ(steps(), history + 1);
    EXPECT_FALSE(tools.isToolActive(nullptr));
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(a->faces.count, 4);
    EXPECT_EQ(b->faces.count, 4);

    // Two on one object and one on the other: only the first gets an edge.
    selectVerticesOf({{a, {0, 8}}, {b, {4}}});
    // Counted only now, after the first polygons have been taken back.
    const int edgesA = a->edges.count, edgesB = b->edges.count;
    ASSERT_EQ(run(44), "");
    EXPECT_EQ(a->edges.count, edgesA + 1);
    // The lone vertex on B is too few for an edge, and it is not joined to A's vertices either.
    EXPECT_EQ(b->edges.count, edgesB);
    EXPECT_EQ(b->vertices.count, 9);
    EXPECT_FALSE(tools.isToolActive(nullptr));
}

TEST_F(AddPointsToolTest, DirectAppendWithTooFewVerticesOrOutsideVertexModeStartsTheTool)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    // Two vertices are one short of a polygon, and the single one further down is one short of an
    // edge. The command then falls back to the interactive tool and leaves the mesh alone.
    selectVerticesOf({{grid, {0, 2}}});
    ASSERT_EQ(run(41), "");
    EXPECT_TRUE(onStack(polygonTool));
    EXPECT_EQ(grid->faces.count, 4);
    tools.escapePressed();
    selectVerticesOf({{grid, {0}}});
    ASSERT_EQ(run(44), "");
    EXPECT_TRUE(onStack(edgeTool));
    tools.escapePressed();
    // With faces selected there are no vertices to append through, so the command starts the tool
    // here too.
    selectFaces(grid, {0});
    ASSERT_EQ(run(44), "");
    EXPECT_TRUE(onStack(edgeTool));
    tools.escapePressed();
}

TEST_F(AddPointsToolTest, TheReleaseOfADraggedBindingFinishesAndEnds)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectObjects({grid});
    // The second argument is the phase of the binding: 1 starts the tool and 3 is the release.
    ASSERT_EQ(run(72, 1), "");
    clickAt(300, 300);
    clickAt(400, 300);
    clickAt(400, 400);
    ASSERT_EQ(run(72, 3), "");
    EXPECT_EQ(grid->faces.count, 2);
    // The release both commits the three points and ends the tool, whereas after Return with
    // enough points the tool stays on.
    EXPECT_FALSE(onStack(polygonTool));
}

} // namespace

namespace {

TEST_F(AddPointsToolTest, ADragAfterAStepBackMovesNoMeshVertex)
{
    Shape* grid = add(makeGridShape(1, 1), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(72), "");
    Vertex* corner = grid->vertices[2];
    // A copy of the position, not a reference, so that a later move of the corner shows up as a
    // distance.
    const Point3D was = *corner;
    clickOn(corner);
    // A new point, still held, is stepped back: the held button must not move the corner.
    tools.mousePress(500, 400, 0, 0, -1, false);
    // The step back leaves the grid's own corner as the last point of the chain, which is where
    // the adjuster goes next. The drag below arrives with the button still down and would pull
    // that corner along.
    tools.deletePressed();
    tools.mouseDrag(600, 450);
    tools.mouseRelease(600, 450);
    EXPECT_NEAR(corner->distanceTo(was), 0.0f, 1e-6f);
    tools.escapePressed();
}

} // namespace

// The tool draws the objects it picks on into the pick picture; one that has left the scene
// (deleted, then its record let go) is no longer drawn, nor read.
TEST_F(AddPointsToolTest, AnObjectGoneFromTheSceneIsLeftOutOfThePickPicture)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    selectObjects({grid});
    ASSERT_EQ(run(72), "");
    ASSERT_TRUE(onStack(polygonTool));
    // Taken out of the scene and given back, as history does with a removed object it lets go of.
    GrowArray<Shape*> gone;
    // The grid is still the running tool's selected target when it is removed, which is what makes
    // the redraws below worth testing.
    gone.append(grid);
    scene.objects.removeShapes(gone, true);
    // Compares pointers only; from here on the test must not look inside the grid.
    ASSERT_FALSE(scene.objects.allShapes.contains(grid));
    // No expectation follows: the test passes if both redraws finish without touching the removed
    // object.
    polygonTool->refreshPickBuffer();
    tools.refreshToolPictures();
}
