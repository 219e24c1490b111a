#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Vertex* gridVertex(InnerShape& mesh, int cols, int i, int j) { return mesh.vertices[j * (cols + 1) + i]; }

// The vertical edge at column i of a grid strip (rows 1): the left side of face i, or the
// right side of the last face.
Edge* rung(InnerShape& mesh, int cols, int i)
{
    return i < cols ? mesh.faces[i]->corners[3].edge : mesh.faces[cols - 1]->corners[1].edge;
}

} // namespace

TEST(MarkConnected, SpreadsOverTheSeedsRegionOnly)
{
    InnerShape mesh;
    buildTwoCubes(mesh);
    mesh.fillVertexMarks(0);
    mesh.vertices[5]->mark = 7;
    mesh.markConnected(7);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(mesh.vertices[i]->mark, i < 8 ? 7 : 0) << i;
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(mesh.faces[i]->mark, i < 6 ? 7 : 6) << i;
    // Edge marks: m only where the mark ran from the first end to the second.
    for (Edge* e : mesh.edges)
        EXPECT_TRUE(e->mark == 6 || (e->mark == 7 && e->end2->mark == 7));
    EXPECT_MESH_VALID(mesh);
}

TEST(MarkConnected, MarksFacesEvenWhenNoVertexIsLeftToSpread)
{
    InnerShape mesh;
    buildTwoCubes(mesh);
    mesh.fillVertexMarks(0);
    for (int i = 8; i < 16; i++)
        mesh.vertices[i]->mark = 3;
    mesh.markConnected(3);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(mesh.faces[i]->mark, i < 6 ? 2 : 3) << i;
}

TEST(MarkConnected, OtherRegionsKeepTheirMarksAndOrderDoesNotMatter)
{
    // Seeded at the far end of the lists, against their order, on a large grid.
    InnerShape mesh;
    buildGrid(mesh, 300, 300);
    buildQuad(mesh);
    mesh.fillVertexMarks(0);
    Vertex* lone = mesh.vertices.last();
    lone->mark = 42;
    mesh.vertices[mesh.vertices.count - 5]->mark = 1; // the grid's last vertex
    mesh.markConnected(1);
    for (int i = 0; i < mesh.vertices.count - 4; i++)
        ASSERT_EQ(mesh.vertices[i]->mark, 1) << i;
    EXPECT_EQ(lone->mark, 42);
    EXPECT_EQ(mesh.vertices[mesh.vertices.count - 2]->mark, 0);
    EXPECT_EQ(mesh.faces.last()->mark, 0);
    EXPECT_EQ(mesh.faces[0]->mark, 1);
}

TEST(MarkConnected, SpreadsThroughAFaceWithoutEdges)
{
    // A face not rebuilt yet still joins its corners.
    InnerShape mesh;
    buildQuad(mesh, false);
    mesh.fillVertexMarks(0);
    mesh.vertices[0]->mark = 1;
    mesh.markConnected(1);
    for (Vertex* v : mesh.vertices)
        EXPECT_EQ(v->mark, 1);
    EXPECT_EQ(mesh.faces[0]->mark, 1);
}

TEST(PropagateEdgeSigns, OrientsTheRungsOfAStripAlike)
{
    const int cols = 5;
    InnerShape mesh;
    buildGrid(mesh, cols, 1);
    mesh.fillEdgeMarks(-2);
    for (int i = 0; i <= cols; i++)
        rung(mesh, cols, i)->mark = 0;
    Edge* start = rung(mesh, cols, 2); // from the middle: both ways
    start->mark = 1;
    int count = mesh.changeCount();
    mesh.propagateEdgeSigns(start);
    EXPECT_GT(mesh.changeCount(), count);

    // Sign times direction (up or down) is the same on every rung.
    auto signedDirection = [&](int i) {
        Edge* e = rung(mesh, cols, i);
        float up = e->end2->y - e->end1->y;
        return e->mark * (up > 0 ? 1 : -1);
    };
    for (int i = 0; i <= cols; i++) {
        EXPECT_NE(rung(mesh, cols, i)->mark, 0) << i;
        EXPECT_EQ(signedDirection(i), signedDirection(2)) << i;
    }
    // Edges along the strip were never at 0 and are left alone.
    EXPECT_EQ(mesh.findEdge(gridVertex(mesh, cols, 0, 0), gridVertex(mesh, cols, 1, 0))->mark, -2);
}

TEST(PropagateEdgeSigns, AStartAtZeroDoesNothing)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    mesh.fillEdgeMarks(0);
    Edge* start = rung(mesh, 3, 0);
    mesh.propagateEdgeSigns(start);
    for (Edge* e : mesh.edges)
        EXPECT_EQ(e->mark, 0);
}

TEST(PropagateEdgeSigns, LongStripNeedsNoDeepRecursion)
{
    const int cols = 100000;
    InnerShape mesh;
    buildGrid(mesh, cols, 1);
    mesh.fillEdgeMarks(-2);
    for (int i = 0; i <= cols; i++)
        rung(mesh, cols, i)->mark = 0;
    Edge* start = rung(mesh, cols, 0);
    start->mark = -1;
    mesh.propagateEdgeSigns(start);
    EXPECT_NE(rung(mesh, cols, cols)->mark, 0);
}

TEST(PairSymmetricFaceVertices, LinksTheCornersOfMirroredFaces)
{
    InnerShape mesh;
    Vertex* a0 = addVertex(mesh, 1, 0, 0);
    Vertex* a1 = addVertex(mesh, 2, 0, 0);
    Vertex* a2 = addVertex(mesh, 2, 1, 0);
    Vertex* a3 = addVertex(mesh, 1, 1, 0);
    Vertex* b0 = addVertex(mesh, -1, 0, 0);
    Vertex* b1 = addVertex(mesh, -2, 0, 0);
    Vertex* b2 = addVertex(mesh, -2, 1, 0);
    Vertex* b3 = addVertex(mesh, -1, 1, 0);
    Face* a = addFace(mesh, {a0, a1, a2, a3});
    Face* b = addFace(mesh, {b0, b3, b2, b1}); // mirrored winding
    mesh.finishTopology();
    a0->partner = b0;
    b0->partner = a0;
    a1->partner = b1;
    b1->partner = a1;

    mesh.pairSymmetricFaceVertices(a, b, mesh.findEdge(a0, a1));
    EXPECT_EQ(a2->partner, b2);
    EXPECT_EQ(b2->partner, a2);
    EXPECT_EQ(a3->partner, b3);
    EXPECT_EQ(b3->partner, a3);
    EXPECT_EQ(a0->partner, b0);

    // Nothing for a missing face, the same face or different corner counts.
    a2->partner = nullptr;
    mesh.pairSymmetricFaceVertices(a, nullptr, mesh.findEdge(a0, a1));
    mesh.pairSymmetricFaceVertices(a, a, mesh.findEdge(a0, a1));
    b->corners.removeAt(3);
    mesh.pairSymmetricFaceVertices(a, b, mesh.findEdge(a0, a1));
    EXPECT_EQ(a2->partner, nullptr);
}

TEST(FindBoundaryPath, WalksBoundaryEdgesDepthFirst)
{
    const int cols = 3;
    InnerShape mesh;
    buildGrid(mesh, cols, 1);
    VertexEdgeTables tables;
    mesh.buildVertexEdgeTables(tables);
    mesh.fillEdgeMarks(1);
    Vertex* from = gridVertex(mesh, cols, 0, 0);
    Vertex* to = gridVertex(mesh, cols, 2, 1);
    GrowArray<Vertex*> out;
    ASSERT_TRUE(mesh.findBoundaryPath(from, to, tables, out));
    // out holds the path backwards without from; each step is a boundary edge.
    ASSERT_GE(out.count, 1);
    EXPECT_EQ(out[0], to);
    std::vector<Vertex*> path(out.begin(), out.end());
    path.push_back(from);
    for (size_t i = 0; i + 1 < path.size(); i++) {
        Edge* e = mesh.findEdge(path[i], path[i + 1]);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_LE(e->faces.count, 1);
    }
    // The first boundary edge in the table is taken first: along the bottom to the end,
    // up, and back along the top.
    EXPECT_EQ(out.count, 5);
}

TEST(FindBoundaryPath, SameVertexAndUnreachableTarget)
{
    InnerShape mesh;
    buildTwoCubes(mesh);
    buildQuad(mesh);
    VertexEdgeTables tables;
    mesh.buildVertexEdgeTables(tables);
    mesh.fillEdgeMarks(1);
    GrowArray<Vertex*> out;
    Vertex* q = mesh.vertices[16];
    EXPECT_TRUE(mesh.findBoundaryPath(q, q, tables, out));
    EXPECT_EQ(out.count, 0);
    // The cubes have no boundary edges.
    EXPECT_FALSE(mesh.findBoundaryPath(q, mesh.vertices[0], tables, out));
    EXPECT_EQ(out.count, 0);
    // Edges whose mark is not 1 are not walked.
    mesh.buildVertexEdgeTables(tables);
    mesh.fillEdgeMarks(0);
    EXPECT_FALSE(mesh.findBoundaryPath(q, mesh.vertices[18], tables, out));
}

TEST(FindBoundaryPath, LongBoundaryNeedsNoDeepRecursion)
{
    const int cols = 60000;
    InnerShape mesh;
    buildGrid(mesh, cols, 1);
    VertexEdgeTables tables;
    mesh.buildVertexEdgeTables(tables);
    mesh.fillEdgeMarks(1);
    mesh.faces[0]->corners[0].edge->mark = 0; // no short cut
    GrowArray<Vertex*> out;
    // Along the bottom, up, and all the way back along the top.
    ASSERT_TRUE(mesh.findBoundaryPath(gridVertex(mesh, cols, 1, 0), gridVertex(mesh, cols, 0, 0), tables, out));
    EXPECT_EQ(out.count, 2 * cols + 1);
}

TEST(ClassifyBooleanFaces, SidesSwapAcrossTheSeam)
{
    const int cols = 4;
    InnerShape mesh;
    buildGrid(mesh, cols, 1);
    buildQuad(mesh); // a separate island with no known side
    mesh.fillEdgeMarks(-1);
    rung(mesh, cols, 0)->mark = 0; // known side at the left end
    rung(mesh, cols, 2)->mark = 2; // the seam in the middle
    mesh.classifyBooleanFaces();
    std::vector<int> sides;
    for (Face* f : mesh.faces)
        sides.push_back(f->mark);
    EXPECT_EQ(sides, (std::vector<int>{0, 0, 1, 1, -1}));
    EXPECT_EQ(rung(mesh, cols, 2)->mark, 2);
    EXPECT_EQ(rung(mesh, cols, 1)->mark, 0);
    EXPECT_EQ(rung(mesh, cols, 3)->mark, 1);
    EXPECT_EQ(mesh.edges.last()->mark, -1);
}

TEST(ClassifyBooleanFaces, LargeRegionNeedsNoDeepRecursion)
{
    InnerShape mesh;
    buildGrid(mesh, 400, 400);
    mesh.fillEdgeMarks(-1);
    mesh.edges[0]->mark = 1;
    mesh.classifyBooleanFaces();
    for (Face* f : mesh.faces)
        ASSERT_EQ(f->mark, 1);
}
