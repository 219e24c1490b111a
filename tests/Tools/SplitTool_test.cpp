// The split tool driven through the tool manager's events over a grid and a cube seen by
// the dispatch scene's camera, the highlight set through the selection manager's fields:
// edge inserts and face splits, the slide that dissolves into an end, the knife over every
// selected object, the hole made with Return, and the undo offered to the tool.
#include "Tools/SplitTool.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"
#include "ToolGrids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Drives the split tool with a highlight set by hand instead of one picked under the cursor. The
// scene is declared before tools and tool because both are initialised from it. The tool member is
// a plain pointer taken at construction, so a test that resets the scene has to fetch it again.
class SplitToolTest : public ::testing::Test {
protected:
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    SplitTool* tool = scene.tools.splitTool;

    Shape* addGrid(int cols, int rows, float dx = 0.0f, float dy = 0.0f)
    {
        return addShiftedGrid(scene, cols, rows, dx, dy);
    }
    Viewport* view() const { return scene.display->currentViewport(); }
    // Rounding to whole pixels means an event can land up to half a pixel from the world point,
    // which is why positions along an edge are compared with a tolerance of 0.01.
    void screenOf(const Point3D& p, int* x, int* y) const
    {
        const Point3D s = view()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    // Accepts the ends in either order, as callers do not know which one is end1. Gives null when
    // no edge matches within 1e-5.
    static Edge* edgeBetween(Shape* shape, const Point3D& a, const Point3D& b)
    {
        for (Edge* e : shape->edges) {
            if ((e->end1->distanceTo(a) < 1e-5f && e->end2->distanceTo(b) < 1e-5f) ||
                (e->end1->distanceTo(b) < 1e-5f && e->end2->distanceTo(a) < 1e-5f))
                return e;
        }
        return nullptr;
    }
    // Sets all four fields together, so passing null clears what an earlier event left
    // highlighted.
    void highlight(Shape* shape, Vertex* vertex, Edge* edge, Face* face)
    {
        scene.selection.highlightShape = shape;
        scene.selection.highlightVertex = vertex;
        scene.selection.highlightEdge = edge;
        scene.selection.highlightFace = face;
    }
    // A left click at the world point with the given highlight: press and release.
    void click(const Point3D& at, Shape* shape, Vertex* vertex, Edge* edge, Face* face)
    {
        // The highlight has to be in place before the press, because the press takes its target
        // from it and not from the pixel alone.
        highlight(shape, vertex, edge, face);
        int x, y;
        screenOf(at, &x, &y);
        tools.mousePress(x, y, 0, 0, -1, false);
        tools.mouseRelease(x, y);
    }
    int historySize() const { return scene.commands.editHistory->undoStack.count; }
    // The newest undo record, or null when the history is empty.
    UndoCommand* lastRecord() const
    {
        const auto& undo = scene.commands.editHistory->undoStack;
        return undo.count ? undo[undo.count - 1] : nullptr;
    }
    void start(Shape* selected)
    {
        // The selection comes first: started with nothing selected, the tool ends at once.
        scene.selectObject(selected);
        tools.startSplitTool();
    }
    bool toolOnStack() const { return tools.toolStack.contains(static_cast<Tool*>(tool)); }
};

TEST_F(SplitToolTest, StartLocksMultiModeAndNoSelectionEndsAtOnce)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    EXPECT_TRUE(toolOnStack());
    EXPECT_EQ(scene.selection.selectionMode, 3);
    EXPECT_FALSE(tools.allowsSelectionModeChange());
    // With no points placed, Escape ends the tool, and the selection mode goes from 3 back to 4.
    tools.escapePressed();
    EXPECT_FALSE(toolOnStack());
    EXPECT_EQ(scene.selection.selectionMode, 4);

    // Nothing to select at all: the tool ends as soon as it starts.
    scene.objects.clearScene();
    scene.selection.notifySelectionChanged(true);
    tools.startSplitTool();
    EXPECT_FALSE(toolOnStack());
}

TEST_F(SplitToolTest, TwoEdgeClicksInsertThenSplitTheFaceAndUndoBoth)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    const int before = historySize();
    Edge* bottom = edgeBetween(grid, Point3D(0, 0, 0), Point3D(1, 0, 0));
    Edge* top = edgeBetween(grid, Point3D(0, 1, 0), Point3D(1, 1, 0));
    ASSERT_TRUE(bottom && top);

    // One click on an edge adds a vertex (4 to 5) and one undo record, but no cut yet, since a
    // chain of one point has nothing to connect to.
    click(Point3D(0.4f, 0, 0), grid, nullptr, bottom, nullptr);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 5);
    EXPECT_EQ(grid->faces.count, 1);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_NE(dynamic_cast<URChangeGeometry*>(lastRecord()), nullptr);
    // The vertex lies where the cursor projects onto the edge.
    const Vertex* inserted = tool->splitPoints[0].point;
    // x follows the rounded cursor and gets the loose tolerance; y gets the tight one because the
    // vertex must lie on the edge itself.
    EXPECT_NEAR(inserted->x, 0.4f, 0.01f);
    EXPECT_NEAR(inserted->y, 0.0f, 1e-5f);

    click(Point3D(0.6f, 1, 0), grid, nullptr, top, nullptr);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 6);
    EXPECT_EQ(grid->faces.count, 2);
    // The second click records twice, once for the inserted vertex and once for the face split: 1
    // + 2 = 3 in all.
    EXPECT_EQ(historySize(), before + 3);
    // The chain goes on from its last point.
    ASSERT_EQ(tool->splitPoints.count, 1);
    EXPECT_NEAR(tool->splitPoints[0].point->y, 1.0f, 1e-5f);

    // The split is the newest record, so the first undo rejoins the face and leaves the inserted
    // vertices. The two undos after it take those out, 6 back to 4.
    scene.commands.undo();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->faces.count, 1);
    scene.commands.undo();
    scene.commands.undo();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 4);
    EXPECT_EQ(grid->faces.count, 1);
    EXPECT_TRUE(toolOnStack());
}

TEST_F(SplitToolTest, SlidePastTheEndDissolvesIntoTheEnd)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Edge* bottom = edgeBetween(grid, Point3D(0, 0, 0), Point3D(1, 0, 0));
    ASSERT_TRUE(bottom);
    highlight(grid, nullptr, bottom, nullptr);
    int x, y, ex, ey;
    screenOf(Point3D(0.5f, 0, 0), &x, &y);
    // The edge ends at x = 1, so a target of 1.6 lies well past it and the slide has to stop at
    // the corner.
    screenOf(Point3D(1.6f, 0, 0), &ex, &ey);
    tools.mousePress(x, y, 0, 0, -1, false);
    EXPECT_EQ(grid->vertices.count, 5);
    tools.mouseDrag(ex, ey);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_NEAR(tool->splitPoints[0].point->x, 1.0f, 1e-6f);
    tools.mouseRelease(ex, ey);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    // The release merges the slid vertex into the corner it reached, so the count falls from 5
    // back to 4.
    EXPECT_EQ(grid->vertices.count, 4);
    ASSERT_EQ(tool->splitPoints.count, 1);
    // The chain must now hold the surviving corner; a pointer to the dissolved vertex would have
    // the same position but no longer belong to the mesh.
    EXPECT_TRUE(grid->vertices.contains(tool->splitPoints[0].point));
    EXPECT_NEAR(tool->splitPoints[0].point->x, 1.0f, 1e-6f);
}

TEST_F(SplitToolTest, KnifeCutsEverySelectedObjectInOneStep)
{
    Shape* grid = addGrid(2, 2);
    Shape* other = addGrid(1, 1, -2.0f, 0.0f);
    // The start helper selects a single object, so both grids are flagged by hand here and the
    // change is announced before the tool starts.
    scene.selection.setSelectionMode(4);
    grid->setSelected(true);
    other->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    tools.startSplitTool();
    const int before = historySize();
    // A press with nothing highlighted, followed by a drag, is what makes a knife cut instead of
    // placing a point.
    highlight(nullptr, nullptr, nullptr, nullptr);
    int x0, y0, x1, y1;
    // The line y = 0.5 runs from x = -3 to 3. It crosses the single face of the left grid and the
    // two lower faces of the 2 x 2 grid, giving 1 + 1 = 2 and 4 + 2 = 6 faces.
    screenOf(Point3D(-3.0f, 0.5f, 0), &x0, &y0);
    screenOf(Point3D(3.0f, 0.5f, 0), &x1, &y1);
    tools.mousePress(x0, y0, 0, 0, -1, false);
    tools.mouseDrag(x1, y1);
    tools.mouseRelease(x1, y1);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    ASSERT_EQ(checkMeshInvariants(*other), "");
    EXPECT_EQ(grid->faces.count, 6);
    EXPECT_EQ(other->faces.count, 2);
    // Both objects share one record, so the single undo below restores them together.
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(tool->splitPoints.count, 0);
    EXPECT_EQ(tool->createdPoints.count, 0);

    scene.commands.undo();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    ASSERT_EQ(checkMeshInvariants(*other), "");
    EXPECT_EQ(grid->faces.count, 4);
    EXPECT_EQ(other->faces.count, 1);
}

TEST_F(SplitToolTest, ThreeFaceClicksAndReturnAddAHoleThatOneUndoRemoves)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Face* face = grid->faces[0];
    const int before = historySize();
    // These points lie inside the face, away from its edges. They stay in the chain without
    // becoming mesh vertices, so the history has not grown by the time all three are placed.
    click(Point3D(0.3f, 0.3f, 0), grid, nullptr, nullptr, face);
    click(Point3D(0.7f, 0.3f, 0), grid, nullptr, nullptr, face);
    click(Point3D(0.5f, 0.7f, 0), grid, nullptr, nullptr, face);
    EXPECT_TRUE(tool->loopMode);
    ASSERT_EQ(tool->splitPoints.count, 3);
    EXPECT_NEAR(tool->splitPoints[2].point->y, 0.7f, 0.01f);
    EXPECT_EQ(historySize(), before);
    tools.enterPressed();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    // Return commits the loop: three new vertices on top of four, and one face more, all in one
    // record.
    EXPECT_EQ(grid->vertices.count, 7);
    EXPECT_EQ(grid->faces.count, 2);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(tool->splitPoints.count, 0);
    EXPECT_TRUE(toolOnStack());

    scene.commands.undo();
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 4);
    EXPECT_EQ(grid->faces.count, 1);

    // Return on an empty chain ends the tool.
    tools.enterPressed();
    EXPECT_FALSE(toolOnStack());
}

TEST_F(SplitToolTest, UndoClearsTheChainThenUndoesTheLastEdit)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    click(Point3D(0.5f, 0, 0), grid, nullptr, edgeBetween(grid, Point3D(0, 0, 0), Point3D(1, 0, 0)), nullptr);
    ASSERT_EQ(tool->splitPoints.count, 1);
    // A single undo does two things here: it empties the chain and takes back the edge insert, so
    // the vertex count is 4 again.
    scene.commands.undo();
    EXPECT_EQ(tool->splitPoints.count, 0);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    EXPECT_EQ(grid->vertices.count, 4);
    EXPECT_TRUE(toolOnStack());
    // The status line names both steps; with the chain gone the next undo is the edit
    // history's alone.
    auto lastStatus = [&] {
        // Walks the log from its newest entry. rfind with position 0 can match only at the very
        // start, so it serves as a prefix test.
        for (auto it = scene.window.log.rbegin(); it != scene.window.log.rend(); ++it)
            if (it->rfind("status:", 0) == 0)
                return *it;
        return std::string();
    };
    EXPECT_EQ(lastStatus().rfind("status:Undone: the split in progress and ", 0), 0u) << lastStatus();
    // Without clearing, the message of the first undo would still be found and the check for a
    // non-empty status would prove nothing.
    scene.window.log.clear();
    scene.commands.undo();
    EXPECT_NE(lastStatus(), "");
    EXPECT_EQ(lastStatus().find("split in progress"), std::string::npos) << lastStatus();
}

TEST_F(SplitToolTest, PressesOverAnotherObjectAreIgnored)
{
    Shape* grid = addGrid(1, 1);
    Shape* other = addGrid(1, 1, 2.0f, 0.0f);
    start(grid);
    click(Point3D(0.5f, 0, 0), grid, nullptr, edgeBetween(grid, Point3D(0, 0, 0), Point3D(1, 0, 0)), nullptr);
    // Read after the first click, so that the comparison covers the press over the other object
    // alone.
    const int history = historySize();
    // The other grid is shifted by 2, which puts its bottom edge between x = 2 and 3. It is not
    // selected, so the press must neither edit it nor disturb the chain begun on the first grid.
    click(Point3D(2.5f, 0, 0), other, nullptr, edgeBetween(other, Point3D(2, 0, 0), Point3D(3, 0, 0)), nullptr);
    EXPECT_EQ(other->vertices.count, 4);
    EXPECT_EQ(historySize(), history);
    EXPECT_EQ(tool->splitPoints.count, 1);
    ASSERT_EQ(checkMeshInvariants(*other), "");
}

TEST_F(SplitToolTest, StepBackDropsTheLastPointAndAFacePointGoesBackToThePool)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Face* face = grid->faces[0];
    click(Point3D(0.3f, 0.3f, 0), grid, nullptr, nullptr, face);
    click(Point3D(0.7f, 0.3f, 0), grid, nullptr, nullptr, face);
    // Kept before the step back, which removes the chain entry that holds this pointer. Its fields
    // must not be read once the point is back in the pool.
    Vertex* dropped = tool->splitPoints[1].point;
    EXPECT_TRUE(tools.deletePressed());
    EXPECT_EQ(tool->splitPoints.count, 1);
    // Whether a recycled element can be recognised depends on the build, so the check is skipped
    // where it cannot.
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(dropped));
    }
    tools.escapePressed();
    EXPECT_EQ(grid->vertices.count, 4);
}

TEST_F(SplitToolTest, LiveSymmetryMovesTheMirroredPoint)
{
    // A 2 x 1 grid mirrored across x = 0: the partner of an inserted vertex follows it.
    Shape* grid = new Shape;
    buildMirroredGrid(*grid, 2, 1);
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    start(grid);
    click(Point3D(-0.4f, 0, 0), grid, nullptr, edgeBetween(grid, Point3D(-1, 0, 0), Point3D(0, 0, 0)), nullptr);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    // Six vertices before, plus the inserted one and its mirror image.
    EXPECT_EQ(grid->vertices.count, 8);
    const Vertex* v = tool->splitPoints[0].point;
    // Stops the test here if there is no partner, as the next line reads through the pointer. For
    // v at about -0.4 the partner belongs at 0.4.
    ASSERT_TRUE(v->partner);
    EXPECT_NEAR(v->partner->x, -v->x, 1e-4f);
}

}

namespace {

// Seeded random presses, drags, releases, right clicks, Backspace and Return over a grid:
// the mesh stays sound after every event, and undoing everything gives the grid back.
TEST_F(SplitToolTest, RandomEventSequencesKeepTheMeshSoundAndUndoBackToTheStart)
{
    // The seeds are fixed, so a failure reported with its seed and step can be replayed exactly.
    for (unsigned seed = 1; seed <= 6; seed++) {
        scene.reset();
        // Every step stays undoable (the scene puts the limit back).
        UndoManager::maxUndoLevel = 1000000;
        // The fixture took its pointer at construction, so it is read again after the reset.
        tool = tools.splitTool;
        Shape* grid = addGrid(3, 3);
        start(grid);
        const int startHistory = historySize();
        unsigned state = seed * 2654435761u;
        auto next = [&state](int n) {
            // Unsigned arithmetic wraps around, which the generator relies on. The shift drops the
            // low eight bits, which repeat with short periods in this kind of generator. The
            // result lies in 0 to n - 1, and n must not be zero.
            state = state * 1664525u + 1013904223u;
            return int((state >> 8) % unsigned(n));
        };
        auto fraction = [&next]() { return float(next(1000)) / 1000.0f; };
        for (int step = 0; step < 150; step++) {
            // Return on an empty chain ends the tool, so a random sequence can stop it at any
            // point. Restarting keeps the remaining events meaningful.
            if (!toolOnStack())
                start(grid);
            int x = next(800), y = next(600);
            // Two of the seven values mean a press, so presses come twice as often as any other
            // event.
            switch (next(7)) {
            case 0:
            case 1: {
                // A press with something of the grid (or nothing) under the pointer.
                const int what = next(4);
                // The count is tested before the draw because next(0) would divide by zero. An
                // empty list falls through to the press over nothing.
                if (what == 0 && grid->vertices.count) {
                    Vertex* v = grid->vertices[next(grid->vertices.count)];
                    highlight(grid, v, nullptr, nullptr);
                    screenOf(*v, &x, &y);
                } else if (what == 1 && grid->edges.count) {
                    Edge* e = grid->edges[next(grid->edges.count)];
                    highlight(grid, nullptr, e, nullptr);
                    // t runs from 0.1 to just under 0.9, which keeps the press away from the
                    // edge's ends.
                    const float t = 0.1f + 0.8f * fraction();
                    screenOf(*e->end1 + (*e->end2 - *e->end1) * t, &x, &y);
                } else if (what == 2 && grid->faces.count) {
                    Face* f = grid->faces[next(grid->faces.count)];
                    highlight(grid, nullptr, nullptr, f);
                    Point3D c;
                    // The mean of the corners, each weighted by one over their number.
                    for (int i = 0; i < f->corners.count; i++)
                        c = c + *f->corners[i].vertex * (1.0f / float(f->corners.count));
                    screenOf(c, &x, &y);
                } else {
                    // x and y keep their random values, so this press lands at an arbitrary pixel
                    // and can begin a knife cut.
                    highlight(nullptr, nullptr, nullptr, nullptr);
                }
                tools.mousePress(x, y, 0, 0, -1, false);
                break;
            }
            case 2:
                tools.mouseDrag(x, y);
                break;
            case 3:
                tools.mouseRelease(x, y);
                break;
            case 4:
                highlight(nullptr, nullptr, nullptr, nullptr);
                tools.mousePress(x, y, 2, 0, -1, false);
                break;
            case 5:
                tools.deletePressed();
                break;
            default:
                tools.enterPressed();
                break;
            }
            // The event may have removed the element it was aimed at, so no pointer to it is left
            // for the next one.
            highlight(nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(checkMeshInvariants(*grid), "") << "seed " << seed << " step " << step;
        }
        // The tool is ended first, so that the undos below act on the history and not on a chain
        // in progress.
        tools.escapePressed();
        // Back past the first start marker; each undo takes one step off.
        for (int before = historySize(); before >= startHistory && before > 0; before = historySize()) {
            scene.commands.undo();
            // An undo that removed no record would otherwise keep this loop running for ever.
            ASSERT_LT(historySize(), before) << "seed " << seed;
        }
        ASSERT_EQ(checkMeshInvariants(*grid), "") << "seed " << seed;
        // A 3 x 3 grid has 4 x 4 = 16 vertices and 9 faces.
        EXPECT_EQ(grid->vertices.count, 16) << "seed " << seed;
        EXPECT_EQ(grid->faces.count, 9) << "seed " << seed;
    }
}

}

namespace {

TEST_F(SplitToolTest, ADragAfterAStepBackMovesNoMeshVertex)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Vertex* corner = grid->vertices[0];
    // A copy of the position, since the pointer would show whatever the corner moves to.
    const Point3D was = *corner;
    click(*corner, grid, corner, nullptr, nullptr);
    // A face point, still held, is stepped back: the held button must not move the corner.
    highlight(grid, nullptr, nullptr, grid->faces[0]);
    int x, y;
    screenOf(Point3D(0.5f, 0.5f, 0), &x, &y);
    // There is no release after this press, so the button is still down when the step back drops
    // the point.
    tools.mousePress(x, y, 0, 0, -1, false);
    tools.deletePressed();
    // With the face point gone, the chain ends in the real mesh corner. A drag that simply moved
    // the last chain point would pull that corner along.
    tools.mouseDrag(x + 80, y + 40);
    tools.mouseRelease(x + 80, y + 40);
    EXPECT_NEAR(corner->distanceTo(was), 0.0f, 1e-6f);
    ASSERT_EQ(checkMeshInvariants(*grid), "");
    tools.escapePressed();
}

}

// Presses that come without their releases leave mesh points inside the chain: vertex,
// edge point (or vertex), vertex. The release cuts nothing, lists no vertex twice, and
// the chain goes on from its last point.
struct ThroughMeshCase {
    const char* name;
    int cols, rows;
    Point3D first, middleA, middleB, last; // a middle edge from A to B, or the vertex A alone
    bool middleIsEdge;
};

TEST_F(SplitToolTest, AChainThroughAMeshPointCutsNothing)
{
    // In the first case the ends share the lower left cell while the middle edge, from (1, 1) to
    // (1, 2), does not touch that cell as a side. In the second all three points lie on one face.
    // In the third the ends share no face, but both share one with the middle vertex.
    const ThroughMeshCase cases[] = {
        {"edge point away from the ends' face", 3, 3, {0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 0, 0}, true},
        {"edge point on the ends' own face", 1, 1, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, true},
        {"a vertex between two others", 2, 1, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, false},
    };
    for (const ThroughMeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.objects.clearScene();
        Shape* grid = addGrid(c.cols, c.rows);
        start(grid);
        const int vertices = grid->vertices.count, faces = grid->faces.count;
        Vertex* first = vertexAt(grid, c.first.x, c.first.y);
        Vertex* last = vertexAt(grid, c.last.x, c.last.y);
        ASSERT_TRUE(first && last);
        int x, y;
        // Captures x and y by reference, so the release later happens where the last press was. A
        // failed ASSERT inside a lambda leaves only the lambda; the test itself goes on.
        auto press = [&](const Point3D& at) {
            screenOf(at, &x, &y);
            tools.mousePress(x, y, 0, 0, -1, false);
            ASSERT_EQ(checkMeshInvariants(*grid), "");
        };
        highlight(grid, first, nullptr, nullptr);
        press(*first);
        if (c.middleIsEdge) {
            Edge* edge = edgeBetween(grid, c.middleA, c.middleB);
            ASSERT_TRUE(edge);
            highlight(grid, nullptr, edge, nullptr);
            // Two fifths of the way from A to B: (1, 1.4) in the first case and (1, 0.4) in the
            // second.
            press(c.middleA + (c.middleB - c.middleA) * 0.4f);
        } else {
            Vertex* middle = vertexAt(grid, c.middleA.x, c.middleA.y);
            ASSERT_TRUE(middle);
            highlight(grid, middle, nullptr, nullptr);
            press(*middle);
        }
        highlight(grid, last, nullptr, nullptr);
        press(*last);
        // No release came between the presses, so all three points are still in the chain.
        ASSERT_EQ(tool->splitPoints.count, 3);
        tools.mouseRelease(x, y);
        ASSERT_EQ(checkMeshInvariants(*grid), "");
        // The press on an edge inserts its vertex at once, and that vertex stays although no face
        // is cut.
        EXPECT_EQ(grid->vertices.count, vertices + (c.middleIsEdge ? 1 : 0));
        EXPECT_EQ(grid->faces.count, faces);
        ASSERT_EQ(tool->splitPoints.count, 1);
        EXPECT_EQ(tool->splitPoints[0].point, last);

        tools.escapePressed();
        // Undoing down to an empty history also gives the next case a clean start, as the tool and
        // its history are shared by all three.
        while (historySize() > 0) {
            const int before = historySize();
            scene.commands.undo();
            ASSERT_LT(historySize(), before);
            ASSERT_EQ(checkMeshInvariants(*grid), "");
        }
        EXPECT_EQ(grid->vertices.count, vertices);
        EXPECT_EQ(grid->faces.count, faces);
    }
}
