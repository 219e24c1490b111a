/*
 * Checks edge loop selection and polyline ordering on small meshes built in memory. The loop tests
 * pass one or two seed edges to selectLoop and compare the output with edges looked up by grid
 * position, or with what collectEdgeLoops gives for the same seeds when no path between them can
 * be found. The polyline tests scramble the vertex and edge lists of a face-less mesh, call
 * orderPolyline and compare both lists by pointer and order.
 */
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A grid with named vertices: vertex (i, j) is j * (cols + 1) + i.
struct Grid {
    InnerShape mesh;
    int cols;
    Grid(int c, int r) : cols(c) { buildGrid(mesh, c, r); }
    // Row by row: in a 5 x 5 grid a row holds 6 vertices, so v(2, 2) is index 2 * 6 + 2 = 14.
    Vertex* v(int i, int j) const { return mesh.vertices.data[j * (cols + 1) + i]; }
    Edge* e(int i0, int j0, int i1, int j1) const { return mesh.findEdge(v(i0, j0), v(i1, j1)); }
};

// Adds an edge that belongs to no face, so it is flagged as boundary by hand. It goes to the end
// of the edge list, which lets callers choose the list order through the order of their calls.
Edge* addWire(InnerShape& mesh, Vertex* a, Vertex* b)
{
    Edge* e = new Edge(a, b);
    e->setBoundary(true);
    mesh.edges.append(e);
    return e;
}

std::set<Edge*> setOf(const GrowArray<Edge*>& list) { return std::set<Edge*>(list.begin(), list.end()); }

// A set drops repeated pointers, so the sizes agree only when no edge is listed twice. Comparing
// through setOf alone would hide such a repeat.
bool listedOnce(const GrowArray<Edge*>& list) { return setOf(list).size() == size_t(list.count); }

// The reference result for the fallback cases: the full loops of the given edges, from a direct
// call.
GrowArray<Edge*> wholeLoops(InnerShape& mesh, const GrowArray<Edge*>& list)
{
    GrowArray<Edge*> out;
    mesh.collectEdgeLoops(list, out);
    return out;
}

} // namespace

TEST(LoopSelection, OneInnerEdgeOfAGridGivesItsLoopFromBorderToBorder)
{
    Grid g(5, 5);
    GrowArray<Edge*> out;
    g.mesh.selectLoop(listOf({g.e(2, 2, 3, 2)}), out, 0);
    std::set<Edge*> expected;
    // All five edges of row 2, from (0, 2) to (5, 2), including the two that touch the border.
    for (int i = 0; i < 5; i++)
        expected.insert(g.e(i, 2, i + 1, 2));
    EXPECT_EQ(expected, setOf(out));
    EXPECT_TRUE(listedOnce(out));
    EXPECT_MESH_VALID(g.mesh);
}

TEST(LoopSelection, OnACubeTheLoopRunsThroughTheThreeEdgeCorners)
{
    InnerShape cube;
    buildCube(cube);
    GrowArray<Edge*> out;
    cube.selectLoop(listOf({cube.edges.data[0]}), out, 0);
    EXPECT_EQ(4, out.count);
    EXPECT_TRUE(listedOnce(out));
    EXPECT_TRUE(cube.edgesFormClosedLoops(out));
    // The four edges run round the cube: none shares a face with the edge opposite it.
    EXPECT_EQ(cube.edges.data[0], out.data[0]);
}

TEST(LoopSelection, TwoEdgesOnOneLoopGiveThePathBetweenThemWithTheLastEdge)
{
    Grid g(5, 5);
    Edge* a = g.e(0, 2, 1, 2);
    Edge* b = g.e(3, 2, 4, 2);
    GrowArray<Edge*> out;
    g.mesh.selectLoop(listOf({a, b}), out, 0);
    // The first seed a is left out and the last seed b is kept. The edge from (4, 2) to (5, 2)
    // lies beyond b and must not appear either.
    EXPECT_EQ((std::set<Edge*>{g.e(1, 2, 2, 2), g.e(2, 2, 3, 2), b}), setOf(out));
    // Edge-list order.
    for (int k = 1; k < out.count; k++)
        EXPECT_LT(g.mesh.edges.indexOf(out.data[k - 1]), g.mesh.edges.indexOf(out.data[k]));
}

TEST(LoopSelection, SearchesThatCannotSucceedFallBackToWholeLoops)
{
    struct Case {
        const char* what;
        int a[4], b[4];
    } cases[] = {
        {"different loops", {1, 2, 2, 2}, {3, 3, 4, 3}},
        {"edges sharing a vertex", {1, 2, 2, 2}, {2, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        Grid g(5, 5);
        // The first pair lies on rows 2 and 3, the second on row 2 and column 2. Each loop has
        // five edges and the two have none in common, hence 10 below.
        GrowArray<Edge*> list = listOf({g.e(c.a[0], c.a[1], c.a[2], c.a[3]), g.e(c.b[0], c.b[1], c.b[2], c.b[3])});
        GrowArray<Edge*> out;
        g.mesh.selectLoop(list, out, 0);
        EXPECT_EQ(10, out.count) << c.what;
        // Compared as vectors, so the order has to match as well as the content.
        EXPECT_EQ(toVector(wholeLoops(g.mesh, list)), toVector(out)) << c.what;
    }
    // Asked for whole loops, two edges of one loop give it once.
    Grid g(5, 5);
    GrowArray<Edge*> out;
    // With 0 as the last argument this same pair gives the three-edge path tested above; here the
    // full row of five comes back, not 10 with repeats.
    g.mesh.selectLoop(listOf({g.e(0, 2, 1, 2), g.e(3, 2, 4, 2)}), out, 0x101);
    EXPECT_EQ(5, out.count);
}

TEST(LoopSelection, EachShapeWorksOnItsOwnEdgesOnly)
{
    Grid g(5, 5), other(5, 5);
    // One list with an edge from each mesh, handed to both. Either loop has five edges, so the
    // count cannot tell whose loop came out; the contains checks do.
    GrowArray<Edge*> list = listOf({g.e(2, 2, 3, 2), other.e(2, 1, 2, 2)});
    GrowArray<Edge*> out;
    g.mesh.selectLoop(list, out, 0);
    EXPECT_EQ(5, out.count);
    for (Edge* e : out)
        EXPECT_TRUE(g.mesh.edges.contains(e));
    GrowArray<Edge*> otherOut;
    other.mesh.selectLoop(list, otherOut, 0);
    EXPECT_EQ(5, otherOut.count);
    for (Edge* e : otherOut)
        EXPECT_TRUE(other.mesh.edges.contains(e));
}

TEST(LoopSelection, TwoBorderEdgesGiveTheBorderBetweenThem)
{
    Grid g(3, 3);
    Edge* a = g.e(0, 0, 1, 0);
    Edge* b = g.e(2, 0, 3, 0);
    GrowArray<Edge*> out;
    g.mesh.selectLoop(listOf({a, b}), out, 0);
    // The border ring has 12 edges. Going the other way round from a to b would pass nine edges,
    // so this also checks that the shorter side is taken.
    EXPECT_EQ((std::set<Edge*>{g.e(1, 0, 2, 0), b}), setOf(out));
}

TEST(LoopSelection, ABorderSearchThatNeverMeetsItsTargetEndsWithWholeLoops)
{
    // Two separate grids in one mesh: the border walk round the first never reaches the
    // second and ends at the step bound.
    InnerShape mesh;
    buildGrid(mesh, 3, 3, false);
    buildGrid(mesh, 3, 3, false);
    mesh.finishTopology();
    ASSERT_MESH_VALID(mesh);
    Vertex* const* v = mesh.vertices.data;
    Edge* a = mesh.findEdge(v[0], v[1]);
    // A 3 x 3 grid has 4 * 4 = 16 vertices, so index 16 is the first vertex of the second grid and
    // this is the middle edge of its bottom row.
    Edge* b = mesh.findEdge(v[16 + 1], v[16 + 2]);
    ASSERT_TRUE(a && b);
    GrowArray<Edge*> list = listOf({a, b});
    GrowArray<Edge*> out;
    mesh.selectLoop(list, out, 0);
    EXPECT_EQ(toVector(wholeLoops(mesh, list)), toVector(out));
    EXPECT_TRUE(out.contains(a));
    EXPECT_TRUE(out.contains(b));
}

TEST(LoopSelection, ASideGoingRoundWithoutMeetingEitherEdgeStops)
{
    // A 2 x 1 grid; the top of its middle edge A also holds a wire stub to W0, and W0 and
    // W1 each hold four wire edges, their shared edge first. The side leaving A upwards
    // takes the stub, then goes back and forth between W0 and W1 for ever unless it stops
    // on an edge it has already reached.
    Grid g(2, 1);
    InnerShape& mesh = g.mesh;
    Vertex* w0 = addVertex(mesh, 1, 2, 0);
    Vertex* w1 = addVertex(mesh, 2, 3, 0);
    // Added before the other wires so that it comes first in the edge list among the edges of both
    // W0 and W1.
    addWire(mesh, w0, w1);
    // The stub gives the top of A four edges: A itself, two along the top border and the stub.
    addWire(mesh, g.v(1, 1), w0);
    // Two more wires bring W0 to four edges, after the shared edge and the stub. W1 has only the
    // shared edge so far and needs three.
    for (int k = 0; k < 2; k++)
        addWire(mesh, w0, addVertex(mesh, 0.5f * float(k), 3, 0));
    for (int k = 0; k < 3; k++)
        addWire(mesh, w1, addVertex(mesh, 3, float(k), 0));
    ASSERT_MESH_VALID(mesh);
    Edge* a = g.e(1, 0, 1, 1);
    Edge* b = g.e(0, 0, 0, 1);
    GrowArray<Edge*> list = listOf({a, b});
    GrowArray<Edge*> out;
    mesh.selectLoop(list, out, 0);
    EXPECT_EQ(toVector(wholeLoops(mesh, list)), toVector(out));
    EXPECT_TRUE(out.contains(a));
    EXPECT_TRUE(out.contains(b));
}

TEST(OrderPolyline, AScrambledLineComesOutFromOneEnd)
{
    InnerShape line;
    Vertex* p[5];
    for (int i = 0; i < 5; i++)
        p[i] = new Vertex(float(i), 0, 0);
    for (int i : {3, 0, 4, 2, 1})
        line.vertices.append(p[i]);
    Edge* e[4];
    // Odd edges are built backwards, for example e[1] runs from p[2] to p[1], so the order has to
    // come from shared vertices and not from edge direction.
    for (int i = 0; i < 4; i++)
        e[i] = new Edge(i % 2 ? p[i + 1] : p[i], i % 2 ? p[i] : p[i + 1]);
    for (int i : {2, 0, 3, 1})
        line.edges.append(e[i]);
    for (Edge* x : line.edges)
        x->setBoundary(true);
    const int before = line.changeCount();
    line.orderPolyline();
    // The whole reordering counts as one change, however many entries move.
    EXPECT_EQ(before + 1, line.changeCount());
    EXPECT_EQ((std::vector<Vertex*>{p[0], p[1], p[2], p[3], p[4]}), toVector(line.vertices));
    EXPECT_EQ((std::vector<Edge*>{e[0], e[1], e[2], e[3]}), toVector(line.edges));
    // Afterwards each mark holds the element's new index, counted from 0 separately for vertices
    // and edges.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i, line.vertices.data[i]->mark);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(i, line.edges.data[i]->mark);
    EXPECT_MESH_VALID(line);
}

TEST(OrderPolyline, AClosedLineStartsAtTheFirstEdgesFirstEnd)
{
    InnerShape loop;
    Vertex* p[4];
    for (int i = 0; i < 4; i++)
        p[i] = addVertex(loop, float(i % 2), float(i / 2), 0);
    // Ring p0 p1 p3 p2, edges listed out of order.
    Edge* e01 = addWire(loop, p[0], p[1]);
    Edge* e13 = addWire(loop, p[1], p[3]);
    Edge* e32 = addWire(loop, p[3], p[2]);
    Edge* e20 = addWire(loop, p[2], p[0]);
    // addWire has listed the edges in ring order already. Resetting the count empties the list
    // while the Edge objects live on, to be appended again in mixed order.
    loop.edges.count = 0;
    for (Edge* x : {e32, e01, e20, e13})
        loop.edges.append(x);
    loop.orderPolyline();
    // A ring has no end to start from. The first listed edge is e32, built from p[3] to p[2], so
    // the walk starts at p[3] and goes on through p[2].
    EXPECT_EQ((std::vector<Vertex*>{p[3], p[2], p[0], p[1]}), toVector(loop.vertices));
    EXPECT_EQ((std::vector<Edge*>{e32, e20, e01, e13}), toVector(loop.edges));
    EXPECT_MESH_VALID(loop);
}

TEST(OrderPolyline, AMeshWithFacesIsLeftAsItIs)
{
    Grid g(2, 2);
    // Copies of the pointers taken before the call, so a changed order would show as well as a
    // changed content.
    std::vector<Vertex*> vertices = toVector(g.mesh.vertices);
    std::vector<Edge*> edges = toVector(g.mesh.edges);
    g.mesh.orderPolyline();
    EXPECT_EQ(vertices, toVector(g.mesh.vertices));
    EXPECT_EQ(edges, toVector(g.mesh.edges));
}
