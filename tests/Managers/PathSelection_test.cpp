// Select Loop, Ring and Path. The path search is checked against the plain pass-by-pass
// search over the edge list (kept here as the oracle) on grids with holes and shuffled
// edge lists, where equal-length paths make the ties matter.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/RecordingApplicationWindow.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// The vertices a vertex path selects, by the passes over the whole edge list: each pass
// extends from the vertices reached in earlier passes through every edge in list order.
std::set<Vertex*> oracleVertexPath(InnerShape& mesh, Vertex* start, Vertex* goal)
{
    // Each edge's mark is its index in the list, so a vertex can store the edge it was reached
    // through and the walk back can find it again with mesh.edges[v->mark].
    for (int i = 0; i < mesh.edges.count; i++)
        mesh.edges[i]->mark = i;
    // A negative mark means not reached yet. The tag holds the pass that reached a vertex, and -1
    // matches no pass because r counts from 0.
    for (Vertex* v : mesh.vertices) {
        v->mark = -1;
        v->tag = -1;
    }
    // Any mark of 0 or more counts as reached, so the 1 here is not used as an edge index. The
    // goal's -2 is still negative and can be reached like any other vertex. If start and goal are
    // the same vertex, the -2 wins, nothing extends and the result is empty.
    start->mark = 1;
    goal->mark = -2;
    bool found = false;
    for (int r = 0; !found; r++) {
        bool extended = false;
        for (Edge* e : mesh.edges) {
            for (int side = 0; side < 2 && !found; side++) {
                Vertex* from = side ? e->end2 : e->end1;
                Vertex* to = side ? e->end1 : e->end2;
                // The tag test keeps a vertex reached in this pass from extending in the same
                // pass, so each pass adds one edge of length. With edges 0 (A,B) and 1 (B,C) and
                // start A, pass 0 reaches only B, and C has to wait for pass 1. Among equal paths
                // the earliest edge in the list wins, since a reached vertex is not marked again.
                if (from->mark >= 0 && from->tag != r && to->mark < 0) {
                    if (to == goal) {
                        to->mark = e->mark;
                        found = true;
                    } else {
                        to->mark = e->mark;
                        to->tag = r;
                    }
                    extended = true;
                }
            }
            if (found)
                break;
        }
        // A pass that reaches nothing new means the goal lies in another region. Without this exit
        // the loop would never end.
        if (!extended)
            break;
    }
    std::set<Vertex*> out;
    if (!found)
        return out;
    // The goal now carries an edge index, so from here on -2 marks the start alone and ends the
    // walk back.
    start->mark = -2;
    Vertex* v = goal;
    // The goal counts towards the 21, and the loop breaks before the start is inserted, so callers
    // must add the start themselves.
    while (int(out.size()) < 21) {
        out.insert(v);
        Edge* e = mesh.edges[v->mark];
        Vertex* next = e->otherEnd(v);
        if (next->mark == -2)
            break;
        v = next;
    }
    return out;
}

// A grid of cols x rows quads without the faces the hole test picks; every vertex keeps
// its place (i, j) even when a hole leaves it without faces.
Shape* makeHoledGrid(int cols, int rows, bool (*hole)(int, int))
{
    Shape* s = new Shape;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            addVertex(*s, float(i), float(j), 0.0f);
    // Vertices were added row by row, cols + 1 to a row: in a 7 x 7 grid (2, 1) is index 1 * 8 + 2
    // = 10. This holds only until the compaction below.
    auto at = [&](int i, int j) { return s->vertices.data[j * (cols + 1) + i]; };
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
            if (!hole(i, j))
                addFace(*s, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    // Vertices inside a hole have no edge: drop them, so every listed vertex is in use.
    std::set<Vertex*> used;
    for (Face* f : s->faces)
        for (const FaceCorner& c : f->corners)
            used.insert(c.vertex);
    // The predicate returns true for the vertices to keep and recycles the others itself. For
    // ringHoles the vertices (3, 2), (3, 3) and (3, 4) go, which leaves 61 of 64.
    s->vertices.compact([&used](Vertex* v) {
        if (used.count(v))
            return true;
        v->recycle();
        return false;
    });
    s->finishTopology();
    s->refresh(true, true, -1);
    return s;
}

// The fixture connects a scene to a recording window, so tests can read the messages of a
// selection command from window.log. Shapes still in the scene at the end of a test must pass the
// mesh checks.
class PathSelection : public ::testing::Test {
protected:
    SceneFixture scene;
    SceneSelectionManager& sel = scene.selection;
    RecordingApplicationWindow window;
    // The manager takes a pointer to the window, so the window has to be declared before it.
    SceneApplicationManager application{&window, GrowString("/nonexistent-start-folder/")};

    void SetUp() override { scene.record.applicationManager = &application; }
    void TearDown() override
    {
        // The manager is declared after the scene and so destroyed before it; the scene's pointer
        // is cleared here so that it cannot outlive its target.
        scene.record.applicationManager = nullptr;
        for (Shape* s : scene.objects.collectAllShapes(true, true))
            EXPECT_EQ(checkMeshInvariants(*s), "");
        scene.objects.clearScene();
    }
    Shape* add(Shape* shape)
    {
        scene.objects.addShape(shape);
        return shape;
    }
    // Comparing floats exactly works here because the tests ask for small whole coordinates. A
    // position without a vertex gives null, which the callers do not expect.
    Vertex* vertexAt(Shape* s, float x, float y) const
    {
        for (Vertex* v : s->vertices)
            if (v->x == x && v->y == y)
                return v;
        return nullptr;
    }
    // The set forgets the order of selection; tests that care about the order index
    // sel.selectedVertices directly.
    std::set<Vertex*> selectedVertexSet() const
    {
        return std::set<Vertex*>(sel.selectedVertices.begin(), sel.selectedVertices.end());
    }
};

// The hole is two cells wide and four high, so a path has to go round it on one side or the other.
bool ringHoles(int i, int j) { return (i == 2 || i == 3) && (j >= 1 && j <= 4); }
// Cell (1, 1) gives 10 and is a hole, (2, 1) gives 17 and is not. Row 0 and column 0 are kept
// whole; without that condition (0, 0) would be a hole too.
bool scatteredHoles(int i, int j) { return (i * 7 + j * 3) % 5 == 0 && i > 0 && j > 0; }
bool noHoles(int, int) { return false; }

} // namespace

TEST_F(PathSelection, VertexPathsMatchThePassesOnShuffledGridsWithHoles)
{
    bool (*holes[])(int, int) = {noHoles, ringHoles, scatteredHoles};
    // The fixed seed makes the edge orders repeat from run to run with the same standard library.
    std::mt19937 random(53);
    int compared = 0;
    for (auto hole : holes) {
        Shape* grid = add(makeHoledGrid(7, 7, hole));
        for (int shuffle = 0; shuffle < 4; shuffle++) {
            std::shuffle(grid->edges.begin(), grid->edges.end(), random);
            // The indices are for a full grid of 64 vertices and are wrapped for smaller ones.
            // With 61 vertices 63 becomes 2 and 62 becomes 1. With scatteredHoles the corner (7,
            // 7) is dropped, so 63 % 63 = 0 makes start and goal the same vertex.
            for (const auto& ends : {std::make_pair(0, 63), std::make_pair(7, 56), std::make_pair(8, 62)}) {
                Vertex* a = grid->vertices[ends.first % grid->vertices.count];
                Vertex* b = grid->vertices[ends.second % grid->vertices.count];
                // The expected path is stored as vertex pointers before the search under test
                // runs, so nothing that search writes to the marks can change it.
                std::set<Vertex*> expected = oracleVertexPath(*grid, a, b);
                expected.insert(a);
                expected.insert(b);
                // Going through mode 4 and back drops the previous pair's vertices, which would
                // otherwise show up in the set compared below.
                sel.setSelectionMode(4);
                sel.setSelectionMode(0);
                a->setSelected(true);
                // Notifying after each vertex, not once after both, records a before b. The order
                // matters because the vertex selected last is the goal.
                sel.notifySelectionChanged(true);
                b->setSelected(true);
                sel.notifySelectionChanged(true);
                sel.vertexPath(sel.selectedVertices);
                EXPECT_EQ(selectedVertexSet(), expected);
                ASSERT_GT(sel.selectedVertices.count, 0);
                EXPECT_EQ(sel.selectedVertices[sel.selectedVertices.count - 1], b) << "the goal comes last";
                compared++;
            }
        }
        scene.objects.clearScene();
    }
    // Three hole patterns, four shuffles and three pairs of ends make 36.
    EXPECT_EQ(compared, 36);
}

TEST_F(PathSelection, SelectPathTakesTheHighlightAsGoalAndContinuesFromIt)
{
    Shape* grid = add(makeGridShape(4, 4));
    sel.setSelectionMode(0);
    vertexAt(grid, 0, 0)->setSelected(true);
    sel.notifySelectionChanged(true);
    // Only one vertex is selected, so the highlighted one supplies the missing end. The path is
    // (0, 0), (1, 0), (2, 0), with the goal at index 2.
    sel.highlightShape = grid;
    sel.highlightVertex = vertexAt(grid, 2, 0);
    sel.selectPath();
    EXPECT_EQ(sel.selectedVertices.count, 3);
    EXPECT_EQ(sel.selectedVertices[2], vertexAt(grid, 2, 0));

    // With the highlight gone, the last selected vertex is the goal and the path starts from the
    // previous goal (2, 0). It adds (2, 1) and (2, 2), which takes the count from 3 to 5.
    sel.clearHighlight();
    vertexAt(grid, 2, 2)->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    EXPECT_EQ(sel.selectedVertices.count, 5);
    EXPECT_TRUE(vertexAt(grid, 2, 1)->isSelected());
}

TEST_F(PathSelection, LongPathsKeepTheTwentyOneVerticesNearestTheGoal)
{
    Shape* strip = add(makeGridShape(30, 1));
    sel.setSelectionMode(0);
    vertexAt(strip, 0, 0)->setSelected(true);
    sel.notifySelectionChanged(true);
    vertexAt(strip, 30, 0)->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    // The walk back from x = 30 covers 21 vertices and stops at x = 10. The start at x = 0 was
    // already selected, which makes 22, and the vertices from x = 1 to x = 9 stay out.
    EXPECT_EQ(sel.selectedVertices.count, 22) << "the start and 21 vertices from the goal";
    EXPECT_TRUE(vertexAt(strip, 10, 0)->isSelected());
    EXPECT_FALSE(vertexAt(strip, 9, 0)->isSelected());
}

TEST_F(PathSelection, NoPathChangesNothing)
{
    Shape* two = new Shape;
    buildTwoCubes(*two);
    two->refresh(true, true, -1);
    add(two);
    Shape* grid = add(makeGridShape(3, 3));

    // Two separate regions of one object.
    sel.setSelectionMode(0);
    two->vertices[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    two->vertices[8]->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    EXPECT_EQ(sel.selectedVertices.count, 2);
    EXPECT_TRUE(window.log.empty());

    // Edges sharing a vertex; faces sharing an edge.
    sel.setSelectionMode(1);
    grid->edges[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    Edge* touching = nullptr;
    // The loop has no break, so the last edge that touches edge 0 is the one used.
    for (Edge* e : grid->edges)
        if (e != grid->edges[0] && e->sharesEndWith(*grid->edges[0]))
            touching = e;
    touching->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    EXPECT_EQ(sel.selectedEdges.count, 2);
    sel.setSelectionMode(2);
    grid->faces[0]->setSelected(true);
    grid->faces[1]->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    EXPECT_EQ(sel.selectedFaces.count, 2);
}

TEST_F(PathSelection, PathsInTwoObjectsAreRefusedWithTheModesMessage)
{
    Shape* a = add(makeGridShape(2, 2));
    Shape* b = add(makeGridShape(2, 2));
    struct Case {
        int mode;
        const char* message;
    };
    const Case cases[] = {
        {2, "status:Two or more faces from exactly one object must be selected to select face path"},
        {1, "status:Two or more edges from exactly one object must be selected to select edge path"},
        {0, "status:Two or more vertices from exactly one object must be selected to select vertex path"},
        {4, "status:You must select vertices, edges, or faces to select a path"},
    };
    for (const Case& c : cases) {
        window.log.clear();
        sel.setSelectionMode(4);
        sel.setSelectionMode(c.mode);
        // Two items are selected in total but only one in each object, so the refusal comes from
        // the objects and not from the number of items.
        for (Shape* s : {a, b}) {
            if (c.mode == 2)
                s->faces[0]->setSelected(true);
            else if (c.mode == 1)
                s->edges[0]->setSelected(true);
            else if (c.mode == 0)
                s->vertices[0]->setSelected(true);
            else
                s->setSelected(true);
        }
        sel.notifySelectionChanged(true);
        sel.selectPath();
        // The log was cleared before the mode switches and the selecting, so a size of 1 also
        // shows that those steps put out no message.
        ASSERT_EQ(window.log.size(), 1u);
        EXPECT_EQ(window.log[0], c.message);
    }
}

TEST_F(PathSelection, EdgeAndFacePaths)
{
    Shape* grid = add(makeGridShape(5, 1));
    // Edge path along the bottom row between the two bottom edges at either end.
    sel.setSelectionMode(1);
    // An edge is found by its lower x whichever way its ends are stored: bottom(0) joins (0, 0)
    // and (1, 0). The cast on the null gives both returns the same type, which the lambda needs to
    // deduce its result.
    auto bottom = [&](int i) {
        for (Edge* e : grid->edges)
            if (e->end1->y == 0 && e->end2->y == 0 && std::min(e->end1->x, e->end2->x) == float(i))
                return e;
        return static_cast<Edge*>(nullptr);
    };
    bottom(0)->setSelected(true);
    sel.notifySelectionChanged(true);
    bottom(4)->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(bottom(i)->isSelected()) << i;
    EXPECT_EQ(sel.selectedEdges.count, 5);
    EXPECT_EQ(sel.selectedEdges[4], bottom(4));

    sel.setSelectionMode(2);
    grid->faces[0]->setSelected(true);
    sel.notifySelectionChanged(true);
    grid->faces[4]->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    EXPECT_EQ(sel.selectedFaces.count, 5);
    EXPECT_EQ(sel.selectedFaces[4], grid->faces[4]);
}

TEST_F(PathSelection, AFacePathAcrossAThreeFaceEdgeStaysBounded)
{
    // Three faces on one edge (a fan of fins) and a strip beyond the last fin.
    Shape* s = new Shape;
    Vertex* a = addVertex(*s, 0, 0, 0);
    Vertex* b = addVertex(*s, 0, 1, 0);
    Vertex* fins[3] = {addVertex(*s, 1, 0, 0), addVertex(*s, -1, 0, 0), addVertex(*s, 0, 0, 1)};
    // All three fins share the edge a-b, and the last face meets f2 along the edge from fins[2] to
    // b. The way from f0 to the last face therefore leads through the edge with three faces.
    Face* f0 = addFace(*s, {a, fins[0], b});
    addFace(*s, {b, fins[1], a});
    Face* f2 = addFace(*s, {a, fins[2], b});
    Vertex* far = addVertex(*s, 0, 0, 2);
    Vertex* far2 = addVertex(*s, 0, 1, 2);
    Face* beyond = addFace(*s, {fins[2], far, far2, b});
    s->finishTopology();
    s->refresh(true, true, -1);
    add(s);
    sel.setSelectionMode(2);
    f0->setSelected(true);
    sel.notifySelectionChanged(true);
    beyond->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectPath();
    // Reached or not through the shared edge, the walk back selects only faces it passed.
    for (Face* f : s->faces)
        if (f->isSelected()) {
            // The mesh has four faces and three are named here, so the mark condition is there for
            // the second fin: it may be selected only if the search reached it.
            EXPECT_TRUE(f == f0 || f == f2 || f == beyond || f->mark >= 0);
        }
    EXPECT_TRUE(f0->isSelected());
    EXPECT_TRUE(beyond->isSelected());
}

TEST_F(PathSelection, LoopAndRing)
{
    Shape* grid = add(makeGridShape(4, 4));
    // A single face: Select Loop expands to the connected region.
    sel.setSelectionMode(2);
    grid->faces[5]->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectLoop();
    EXPECT_EQ(sel.selectedFaces.count, 16);

    // Ring with faces selected acts as Loop: two faces in a row give their strip.
    sel.deselectAll();
    // Faces 4 to 7 are the second row of the 4 x 4 grid, so two neighbours in it set the direction
    // of the strip.
    grid->faces[4]->setSelected(true);
    grid->faces[5]->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectRing();
    std::set<Face*> row(grid->faces.begin() + 4, grid->faces.begin() + 8);
    for (Face* f : row)
        EXPECT_TRUE(f->isSelected());

    // An edge: its loop and its ring.
    sel.setSelectionMode(1);
    Edge* inner = nullptr;
    // This is the edge from (1, 2) to (2, 2). Its loop follows y = 2 across the grid, 4 edges; its
    // ring holds the parallel edges at y = 0 to 4, 5 edges.
    for (Edge* e : grid->edges)
        if (e->end1->y == 2 && e->end2->y == 2 && std::min(e->end1->x, e->end2->x) == 1)
            inner = e;
    inner->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectLoop();
    EXPECT_EQ(sel.selectedEdges.count, 4);
    sel.deselectAll();
    inner->setSelected(true);
    sel.notifySelectionChanged(true);
    sel.selectRing();
    EXPECT_EQ(sel.selectedEdges.count, 5);

    sel.deselectAll();
    window.log.clear();
    sel.selectRing();
    ASSERT_EQ(window.log.size(), 1u);
    EXPECT_EQ(window.log[0], "status:You must select at least one edge or two faces to select a ring");
}
