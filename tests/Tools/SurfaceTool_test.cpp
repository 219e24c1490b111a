// The surface tool driven through the tool manager over small meshes in z = 0 seen by the
// dispatch scene's camera, the highlight set through the selection manager's fields: the
// start on one or on several objects, vertex-mode polygons and vertex drags, the strips of
// edge and face modes with their welds, and what the end puts back.
#include "Tools/SurfaceTool.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URaddShapes.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fixture the tests share. GoogleTest builds a new one for each test, so the scene starts
// afresh, but the two start-up options are statics that outlive it and have to be saved and put
// back here. The tests follow one pattern: build a mesh, start the tool, set the highlight by
// hand, send mouse events at world positions, then compare the tool's fields, the mesh, the undo
// stack and the vertex pool.
class SurfaceToolTest : public ::testing::Test {
protected:
    // Declared before the members below because tools and tool are initialised from it, and
    // members are initialised in order of declaration.
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    SurfaceTool* tool = scene.tools.surfaceTool;
    // Both saved values are read by member initialisers, which run before the constructor body
    // overwrites the statics. Assigning them after the body's writes would save false and lose the
    // earlier setting.
    bool savedSnapping = SurfaceTool::startupSurfaceSnapping;
    bool savedGhost = SurfaceTool::startupUnselectedToGhost;

    SurfaceToolTest()
    {
        // Surface snapping needs a picture of the surfaces; these tests place points on
        // the camera's view of z = 0 instead.
        SurfaceTool::startupSurfaceSnapping = false;
        SurfaceTool::startupUnselectedToGhost = false;
    }
    ~SurfaceToolTest() override
    {
        // Runs in the destructor body, while the scene member still exists, so a tool that a test
        // left active can give back its points and settings before the scene goes.
        tools.endActiveTools();
        SurfaceTool::startupSurfaceSnapping = savedSnapping;
        SurfaceTool::startupUnselectedToGhost = savedGhost;
    }

    Shape* add(Shape* shape)
    {
        // Shapes put together with addVertex and addFace need their topology finished and a
        // refresh before the scene gets them; edgeBetween, for one, looks through the edge list.
        // addGrid hands its shape to the scene without these two steps.
        shape->finishTopology();
        shape->refresh(true, true, -1);
        scene.objects.addShape(shape);
        return shape;
    }
    Shape* addGrid(int cols, int rows)
    {
        Shape* grid = makeGridShape(cols, rows);
        scene.objects.addShape(grid);
        return grid;
    }
    Viewport* view() const { return scene.display->currentViewport(); }
    void screenOf(const Point3D& p, int* x, int* y) const
    {
        // Positions are rounded to whole pixels, so a point the tool places from the cursor lands
        // close to the requested world position, not exactly on it. That is why the tests allow
        // 0.02 to 0.05 for such points but 1e-5 for restored coordinates.
        const Point3D s = view()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    void highlight(Vertex* vertex, Edge* edge, Face* face)
    {
        // All three fields are written each time, so a call with three nulls clears the highlight.
        // Tests do that before pressing on empty space, since a highlight left from an earlier
        // step would make the press act on that element.
        scene.selection.highlightVertex = vertex;
        scene.selection.highlightEdge = edge;
        scene.selection.highlightFace = face;
    }
    void press(const Point3D& at)
    {
        int x, y;
        screenOf(at, &x, &y);
        tools.mousePress(x, y, 0, 0, -1, false);
    }
    void drag(const Point3D& at)
    {
        int x, y;
        screenOf(at, &x, &y);
        tools.mouseDrag(x, y);
    }
    void release(const Point3D& at)
    {
        int x, y;
        screenOf(at, &x, &y);
        tools.mouseRelease(x, y);
    }
    void move(const Point3D& at)
    {
        int x, y;
        screenOf(at, &x, &y);
        tools.mouseMove(x, y);
    }
    void click(const Point3D& at)
    {
        // Press and release fall on the same pixel with no drag between them, which is what sets a
        // click apart from the vertex drag test.
        press(at);
        release(at);
    }
    void start(Shape* selected)
    {
        // Null leaves the current selection as it is.
        if (selected)
            scene.selectObject(selected);
        tools.startSurfaceTool();
    }
    bool onStack() const { return tools.toolStack.contains(static_cast<Tool*>(tool)); }
    int historySize() const { return scene.commands.editHistory->undoStack.count; }
    UndoCommand* lastRecord() const
    {
        // The newest record is at the end of the stack. An empty stack gives null, and a
        // dynamic_cast of null is null again, so a test that expects a certain record type fails
        // cleanly instead of crashing.
        const auto& undo = scene.commands.editHistory->undoStack;
        return undo.count ? undo[undo.count - 1] : nullptr;
    }
    static Edge* edgeBetween(Shape* shape, const Point3D& a, const Point3D& b)
    {
        // Both directions are tried because the order of an edge's two ends depends on how the
        // mesh was built. No match gives null.
        for (Edge* e : shape->edges)
            if ((e->end1->distanceTo(a) < 1e-5f && e->end2->distanceTo(b) < 1e-5f) ||
                (e->end1->distanceTo(b) < 1e-5f && e->end2->distanceTo(a) < 1e-5f))
                return e;
        return nullptr;
    }
    static Vertex* vertexAt(Shape* shape, const Point3D& p)
    {
        for (Vertex* v : shape->vertices)
            if (v->distanceTo(p) < 1e-4f)
                return v;
        return nullptr;
    }
    int mode() const { return scene.selection.selectionMode; }
    // Face mode through a click on the face at (0.5, 0.5), then the strip started on the
    // given border edge of it.
    void stripFrom(Face* face, Edge* edge)
    {
        // The click alone already starts a strip, from an edge the tool picks. reset drops that
        // one, so selectFace can start again from the edge the test names and the geometry that
        // follows is known.
        highlight(nullptr, nullptr, face);
        click(Point3D(0.5f, 0.5f, 0));
        EXPECT_EQ(2, tool->drawMode);
        tool->reset();
        tool->selectFace(face, edge);
    }
};

TEST_F(SurfaceToolTest, SeveralSelectedObjectsGiveANewEmptyObjectRemovedIfLeftFaceless)
{
    Shape* a = addGrid(1, 1);
    Shape* b = addGrid(1, 1);
    a->setSelected(true);
    b->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // Read after the selection is made, so the one record expected below belongs to the start of
    // the tool alone.
    const int records = historySize();
    tools.startSurfaceTool();
    ASSERT_TRUE(onStack());
    ASSERT_EQ(3, scene.objects.objects.count);
    Shape* own = tool->ownShape;
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(records + 1, historySize());
    EXPECT_NE(nullptr, dynamic_cast<URaddShapes*>(lastRecord()));
    // The new object takes over the selection: the two grids that were selected are no longer in
    // it.
    ASSERT_EQ(1, scene.selection.selectedObjects.count);
    EXPECT_EQ(own, scene.selection.selectedObjects[0]);
    EXPECT_EQ(0, mode());
    EXPECT_EQ(0, tool->drawMode);

    // Nothing was drawn, so the new object has no face and the end takes it out: three objects
    // become two. The pointer own is only compared after this, not followed.
    tools.endActiveTools();
    EXPECT_FALSE(onStack());
    EXPECT_EQ(2, scene.objects.objects.count);
    EXPECT_FALSE(scene.objects.allShapes.contains(own));
    // Its records own it now: undo and redo bring it back and take it out again.
    scene.commands.undo();
    EXPECT_EQ(3, scene.objects.objects.count);
    scene.commands.redo();
    EXPECT_EQ(2, scene.objects.objects.count);
}

TEST_F(SurfaceToolTest, OneObjectStartsInMultiModeAndAPressOnSpaceMakesAPoint)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    EXPECT_EQ(nullptr, tool->ownShape);
    EXPECT_EQ(3, mode());
    EXPECT_EQ(3, tool->drawMode);
    highlight(nullptr, nullptr, nullptr);
    press(Point3D(2, 2, 0));
    EXPECT_EQ(0, mode());
    EXPECT_EQ(0, tool->drawMode);
    // The same vertex is in both lists: points is the chain being drawn, and createdPoints holds
    // the vertices the tool made for it.
    ASSERT_EQ(1, tool->points.count);
    ASSERT_EQ(1, tool->createdPoints.count);
    EXPECT_EQ(tool->points[0], tool->createdPoints[0]);
    EXPECT_FALSE(tool->revertToMulti);
}

TEST_F(SurfaceToolTest, ThreeClicksAndReturnAddAPolygonToTheObject)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    highlight(nullptr, nullptr, nullptr);
    // Read after the start and before the first click, so the difference at the end counts just
    // what the polygon added.
    const size_t inUse = Vertex::vertexPool.inUseCount();
    const int records = historySize();
    click(Point3D(2, 0, 0));
    click(Point3D(3, 0, 0));
    click(Point3D(3, 1, 0));
    ASSERT_EQ(3, tool->points.count);
    EXPECT_EQ(records, historySize()) << "new points are no mesh's: no move is recorded for them";
    tools.enterPressed();
    EXPECT_TRUE(onStack());
    ASSERT_MESH_VALID(*grid);
    // The grid's 1 face and 4 vertices become 2 faces and 7 vertices. The new vertices follow the
    // old ones, so the third click is at index 6.
    EXPECT_EQ(2, grid->faces.count);
    EXPECT_EQ(7, grid->vertices.count);
    EXPECT_EQ(records + 1, historySize());
    EXPECT_NE(nullptr, dynamic_cast<URChangeGeometry*>(lastRecord()));
    // Exactly three more vertices are in use: none is lost and no spare copy is left behind once
    // the polygon is in the mesh.
    EXPECT_EQ(inUse + 3, Vertex::vertexPool.inUseCount());
    EXPECT_EQ(0, tool->points.count);
    EXPECT_EQ(3, mode());
    // The points sit where they were clicked on the camera's view of z = 0.
    EXPECT_LT(grid->vertices[6]->distanceTo(Point3D(3, 1, 0)), 0.05f);
}

TEST_F(SurfaceToolTest, TooFewPointsAreDroppedAndGoBackToThePool)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    highlight(nullptr, nullptr, nullptr);
    const size_t inUse = Vertex::vertexPool.inUseCount();
    click(Point3D(2, 0, 0));
    click(Point3D(3, 0, 0));
    // Two points cannot make a face, so Return drops the chain. The mesh stays as it was, the pool
    // count is back at its start value, and the tool stays active in multi mode.
    tools.enterPressed();
    EXPECT_EQ(1, grid->faces.count);
    EXPECT_EQ(inUse, Vertex::vertexPool.inUseCount());
    EXPECT_EQ(3, mode());
    EXPECT_TRUE(onStack());
}

TEST_F(SurfaceToolTest, UndoDropsTheChainAndUndoesTheLastEdit)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    highlight(nullptr, nullptr, nullptr);
    click(Point3D(2, 0, 0));
    click(Point3D(3, 0, 0));
    click(Point3D(3, 1, 0));
    tools.enterPressed();
    ASSERT_EQ(2, grid->faces.count);
    // This starts a second chain after the first polygon is finished, so the undo meets both an
    // open chain and a recorded edit. One undo clears the point and also takes the polygon out,
    // from 2 faces back to 1.
    click(Point3D(-2, 0, 0));
    ASSERT_EQ(1, tool->points.count);
    scene.commands.undo();
    EXPECT_EQ(0, tool->points.count);
    EXPECT_EQ(1, grid->faces.count);
    ASSERT_MESH_VALID(*grid);
}

TEST_F(SurfaceToolTest, AnInteriorVertexIsDraggedWithOneMoveRecordAndEndsTheChain)
{
    Shape* grid = addGrid(2, 2);
    start(grid);
    // In a 2 by 2 grid, (1, 1) is the one vertex with faces all round it. Such a vertex is moved
    // by a drag and starts no chain, unlike the border vertex in the next test.
    Vertex* middle = vertexAt(grid, Point3D(1, 1, 0));
    ASSERT_NE(nullptr, middle);
    const int records = historySize();
    highlight(middle, nullptr, nullptr);
    press(Point3D(1, 1, 0));
    EXPECT_EQ(0, tool->drawMode);
    // Cleared once the press has taken hold of the vertex, so the drags and the release find no
    // element under the cursor.
    highlight(nullptr, nullptr, nullptr);
    drag(Point3D(1.2f, 1.1f, 0));
    drag(Point3D(1.3f, 1.2f, 0));
    release(Point3D(1.3f, 1.2f, 0));
    // Two drags make one record, so a single undo takes the vertex from about (1.3, 1.2) straight
    // back to (1, 1). The same Vertex object is kept, which is why middle can still be read after
    // the undo.
    EXPECT_EQ(records + 1, historySize());
    EXPECT_NE(nullptr, dynamic_cast<URmovePoints*>(lastRecord()));
    EXPECT_NEAR(1.3f, middle->x, 0.02f);
    EXPECT_NEAR(1.2f, middle->y, 0.02f);
    EXPECT_EQ(0, tool->points.count);
    EXPECT_EQ(3, mode());
    ASSERT_MESH_VALID(*grid);
    scene.commands.undo();
    EXPECT_NEAR(1.0f, middle->x, 1e-5f);
}

TEST_F(SurfaceToolTest, ABorderVertexStartsAChain)
{
    Shape* grid = addGrid(2, 2);
    start(grid);
    Vertex* corner = vertexAt(grid, Point3D(2, 2, 0));
    highlight(corner, nullptr, nullptr);
    click(Point3D(2, 2, 0));
    ASSERT_EQ(1, tool->points.count);
    // The mesh's own vertex goes into the chain, not a copy at the same place. The mode stays 0
    // after the release because the chain is still open.
    EXPECT_EQ(corner, tool->points[0]);
    EXPECT_EQ(0, mode());
}

TEST_F(SurfaceToolTest, StartUpOptionsOffChangeNothingAndOnArePutBack)
{
    Shape* grid = addGrid(1, 1);
    Shape* other = addGrid(1, 1);
    const int shading = other->shadingMode();
    // Any value other than the 3 expected later would do: it lets the test tell the tool's own
    // setting from the one put back at the end.
    SceneToolManager::snappingStyle = 1;
    start(grid);
    EXPECT_EQ(1, SceneToolManager::snappingStyle);
    EXPECT_EQ(shading, other->shadingMode());
    tools.endActiveTools();

    // The options take effect when the tool starts, so they are switched on between the end of the
    // first run and the second start.
    SurfaceTool::startupSurfaceSnapping = true;
    SurfaceTool::startupUnselectedToGhost = true;
    start(grid);
    EXPECT_EQ(3, SceneToolManager::snappingStyle);
    EXPECT_NE(shading, other->shadingMode());
    tools.endActiveTools();
    EXPECT_EQ(1, SceneToolManager::snappingStyle);
    EXPECT_EQ(shading, other->shadingMode());
}

TEST_F(SurfaceToolTest, AReleaseOnAnInteriorEdgeStartsNoStrip)
{
    Shape* grid = addGrid(2, 1);
    start(grid);
    Edge* inner = edgeBetween(grid, Point3D(1, 0, 0), Point3D(1, 1, 0));
    // A strip needs an edge with a free side. This one already has a face on each side, so the
    // click leaves no base edge and no points.
    ASSERT_EQ(2, inner->faces.count);
    highlight(nullptr, inner, nullptr);
    click(Point3D(1, 0.5f, 0));
    EXPECT_EQ(nullptr, tool->baseEdge);
    EXPECT_EQ(0, tool->points.count);
    EXPECT_EQ(3, mode());
}

TEST_F(SurfaceToolTest, ABorderEdgeGrowsAStripOfQuads)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Edge* top = edgeBetween(grid, Point3D(0, 1, 0), Point3D(1, 1, 0));
    highlight(nullptr, top, nullptr);
    click(Point3D(0.5f, 1, 0));
    ASSERT_EQ(top, tool->baseEdge);
    // A quad in progress has four points; indices 2 and 3 are the corners of the edge that follows
    // the cursor.
    ASSERT_EQ(4, tool->points.count);
    highlight(nullptr, nullptr, nullptr);
    move(Point3D(0.5f, 2, 0));
    // The new edge runs through the cursor, parallel to the base and as long.
    const Point3D c1 = *tool->points[2], c0 = *tool->points[3];
    EXPECT_NEAR(2.0f, (c1.y + c0.y) * 0.5f, 0.05f);
    EXPECT_NEAR(1.0f, c1.distanceTo(c0), 1e-3f);
    EXPECT_NEAR(0.0f, c1.y - c0.y, 0.01f);
    const int records = historySize();
    // The click commits the quad in progress: 1 face and 4 vertices become 2 and 6, as the base
    // edge's two vertices are shared and just the far corners are new.
    click(Point3D(0.5f, 2, 0));
    ASSERT_MESH_VALID(*grid);
    EXPECT_EQ(2, grid->faces.count);
    EXPECT_EQ(6, grid->vertices.count);
    EXPECT_EQ(records + 1, historySize());
    // The strip goes on from the new edge.
    ASSERT_NE(nullptr, tool->baseEdge);
    EXPECT_NE(top, tool->baseEdge);
    // One face means the new base is a border edge, which is what lets the strip grow on from it.
    EXPECT_EQ(1, tool->baseEdge->faces.count);
    EXPECT_EQ(4, tool->points.count);
    // Return drops the quad in progress and gives its corners back.
    const size_t inUse = Vertex::vertexPool.inUseCount();
    tools.enterPressed();
    // By now the tool holds two fresh corners for the next quad. They are in no face yet, so
    // Return gives back those two and leaves the committed quad alone.
    EXPECT_EQ(inUse - 2, Vertex::vertexPool.inUseCount());
    EXPECT_EQ(2, grid->faces.count);
    EXPECT_EQ(3, mode());
}

TEST_F(SurfaceToolTest, TheNewEdgeTurnsAboutTheFarEnd)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Edge* top = edgeBetween(grid, Point3D(0, 1, 0), Point3D(1, 1, 0));
    highlight(nullptr, top, nullptr);
    click(Point3D(0.5f, 1, 0));
    highlight(nullptr, nullptr, nullptr);
    // Beyond the (1, 1) end: the strip turns about (0, 1).
    const Point3D cursor(2.0f, 1.5f, 0);
    move(cursor);
    const Point3D c1 = *tool->points[2], c0 = *tool->points[3];
    // The line from the pivot (0, 1) to the cursor runs along (2, 0.5). The new edge must stand at
    // right angles to it, so the dot product is near 0 whichever way c1 - c0 points, and its
    // length stays 1.
    const Point3D towards = Point3D::normalized(cursor - Point3D(0, 1, 0));
    EXPECT_NEAR(0.0f, Point3D::dot(Point3D::normalized(c1 - c0), towards), 0.02f);
    EXPECT_NEAR(1.0f, c1.distanceTo(c0), 1e-3f);
}

// Two quads: A on [0, 1] x [0, 1] and B on [1, 2] x [1, 2], touching at (1, 1).
Shape* touchingQuads()
{
    // The vertex a2 is used by both faces, so there are 7 vertices, not 8, and the quads meet in a
    // point without a common edge. The caller still has to pass the shape through add to finish
    // its topology.
    Shape* s = new Shape();
    Vertex* a0 = addVertex(*s, 0, 0, 0);
    Vertex* a1 = addVertex(*s, 1, 0, 0);
    Vertex* a2 = addVertex(*s, 1, 1, 0);
    Vertex* a3 = addVertex(*s, 0, 1, 0);
    Vertex* b1 = addVertex(*s, 2, 1, 0);
    Vertex* b2 = addVertex(*s, 2, 2, 0);
    Vertex* b3 = addVertex(*s, 1, 2, 0);
    addFace(*s, {a0, a1, a2, a3});
    addFace(*s, {a2, b1, b2, b3});
    return s;
}

TEST_F(SurfaceToolTest, AWeldOntoABorderEdgeAtAnEndUsesItsVertexAndGrabsTheFreeCorner)
{
    Shape* shape = add(touchingQuads());
    start(shape);
    Face* a = shape->faces[0];
    Edge* top = edgeBetween(shape, Point3D(0, 1, 0), Point3D(1, 1, 0));
    // This edge of B starts at (1, 1), where the base edge of A ends, so the weld is a side weld:
    // the edge becomes one side of the new quad.
    Edge* side = edgeBetween(shape, Point3D(1, 1, 0), Point3D(1, 2, 0));
    ASSERT_TRUE(top && side);
    stripFrom(a, top);
    ASSERT_EQ(top, tool->baseEdge);
    EXPECT_EQ(1, mode());
    highlight(nullptr, side, nullptr);
    move(Point3D(0.5f, 1.8f, 0));
    ASSERT_EQ(side, tool->weldSideEdge);
    Vertex* w = vertexAt(shape, Point3D(1, 2, 0));
    // Which of the two fields holds the vertex depends on the end of the base edge where the weld
    // sits, so the test accepts either.
    EXPECT_TRUE(tool->weldPrevVertex == w || tool->weldLastVertex == w);
    const int vertices = shape->vertices.count;
    EXPECT_TRUE(tool->commitDrawing());
    ASSERT_MESH_VALID(*shape);
    EXPECT_EQ(3, shape->faces.count);
    // The quad is (0, 1), (1, 1), (1, 2), (0, 2). Three corners are in the mesh already, so the
    // count goes from 7 to 8.
    EXPECT_EQ(vertices + 1, shape->vertices.count);
    // The free corner is the one new vertex, at (0, 2).
    ASSERT_NE(nullptr, tool->grabVertex);
    EXPECT_EQ(shape->vertices.last(), tool->grabVertex);
    EXPECT_LT(tool->grabVertex->distanceTo(Point3D(0, 2, 0)), 1e-4f);
}

TEST_F(SurfaceToolTest, AnUnconnectedBorderEdgeIsBridgedWithoutNewVertices)
{
    Shape* s = new Shape();
    Vertex* a0 = addVertex(*s, 0, 0, 0);
    Vertex* a1 = addVertex(*s, 1, 0, 0);
    Vertex* a2 = addVertex(*s, 1, 1, 0);
    Vertex* a3 = addVertex(*s, 0, 1, 0);
    Vertex* c0 = addVertex(*s, 0, 2, 0);
    Vertex* c1 = addVertex(*s, 1, 2, 0);
    Vertex* c2 = addVertex(*s, 1, 3, 0);
    Vertex* c3 = addVertex(*s, 0, 3, 0);
    addFace(*s, {a0, a1, a2, a3});
    addFace(*s, {c0, c1, c2, c3});
    Shape* shape = add(s);
    start(shape);
    Face* a = shape->faces[0];
    Edge* top = edgeBetween(shape, Point3D(0, 1, 0), Point3D(1, 1, 0));
    // It shares no vertex with the base edge, so it is met as weldEdge, the side opposite the
    // base, and not as weldSideEdge.
    Edge* other = edgeBetween(shape, Point3D(0, 2, 0), Point3D(1, 2, 0));
    stripFrom(a, top);
    ASSERT_EQ(top, tool->baseEdge);
    highlight(nullptr, other, nullptr);
    move(Point3D(0.5f, 1.9f, 0));
    ASSERT_EQ(other, tool->weldEdge);
    // Read while the quad in progress still holds its two corners, so giving them back shows as a
    // drop of two.
    const size_t inUse = Vertex::vertexPool.inUseCount();
    EXPECT_TRUE(tool->commitDrawing());
    ASSERT_MESH_VALID(*shape);
    EXPECT_EQ(3, shape->faces.count);
    // The bridge runs between (0, 1), (1, 1) and (0, 2), (1, 2), which all exist, so a face is
    // added but the 8 vertices stay 8.
    EXPECT_EQ(8, shape->vertices.count);
    // The two corners made for the quad were not needed.
    EXPECT_EQ(inUse - 2, Vertex::vertexPool.inUseCount());
}

TEST_F(SurfaceToolTest, FaceModeCommitsByItselfAtTheStepLength)
{
    Shape* grid = addGrid(1, 1);
    start(grid);
    Face* face = grid->faces[0];
    highlight(nullptr, nullptr, face);
    click(Point3D(0.5f, 0.5f, 0));
    ASSERT_NE(nullptr, tool->baseEdge);
    EXPECT_EQ(face, tool->baseFace);
    EXPECT_EQ(2, tool->drawMode);
    highlight(nullptr, nullptr, nullptr);
    // Away from the base edge, across from the face, holding the button.
    const Point3D middle = (*tool->baseEdge->end1 + *tool->baseEdge->end2) * 0.5f;
    Point3D centre;
    setToFaceCenter(centre, face);
    const Point3D away = Point3D::normalized(middle - centre);
    // The press commits the quad the cursor placed, and the drag goes on from its edge,
    // a quad whenever the cursor is a side's length (0.4) from the last edge.
    move(middle + away * 0.4f);
    press(middle + away * 0.4f);
    ASSERT_EQ(2, grid->faces.count);
    // The last edge is now at 0.4, so this cursor is only 0.2 beyond it, short of the step, and no
    // face is added. The next drag, to 0.9, is 0.5 beyond it and commits the third face with the
    // button still down.
    drag(middle + away * 0.6f);
    EXPECT_EQ(2, grid->faces.count);
    drag(middle + away * 0.9f);
    ASSERT_MESH_VALID(*grid);
    EXPECT_EQ(3, grid->faces.count);
    release(middle + away * 0.9f);
}

} // namespace
