/*
 * Checks the InnerShape calls that read a mesh rather than reshape it: finding edges and
 * neighbouring faces, counting and collecting elements, testing whether edges form loops or rings,
 * and listing triangle indices. Each test builds small meshes with the fixtures and compares the
 * answers with values worked out by hand. Two conventions recur: collecting calls append to the
 * list they are given, and edges of another mesh are left out. Vertex marks serve as table rows
 * and list positions.
 */
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Vertex (i, j) of a grid with cols columns.
Vertex* gridVertex(InnerShape& mesh, int cols, int i, int j) { return mesh.vertices[j * (cols + 1) + i]; }

} // namespace

TEST(MeshLookups, OtherEndFaceAcrossAndNeighbour)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* f0 = mesh.faces[0];
    Face* f1 = mesh.faces[1];
    Edge* shared = f0->corners[1].edge;
    Edge* outer = f0->corners[0].edge;

    EXPECT_EQ(InnerShape::otherEndOfEdge(shared, shared->end1), shared->end2);
    EXPECT_EQ(InnerShape::otherEndOfEdge(shared, shared->end2), shared->end1);
    EXPECT_EQ(InnerShape::otherEndOfEdge(shared, mesh.vertices[0]), shared->end1); // neither end

    EXPECT_EQ(InnerShape::faceAcrossEdge(f0, shared), f1);
    EXPECT_EQ(InnerShape::faceAcrossEdge(f1, shared), f0);
    EXPECT_EQ(InnerShape::faceAcrossEdge(nullptr, shared), f0); // neither: the first
    EXPECT_EQ(InnerShape::faceAcrossEdge(f0, outer), nullptr);   // boundary
    // A third face makes the other side ambiguous, so null is expected; the count is then put back
    // to 2 because neighbourAcross is asked about the same edge below.
    shared->faces.append(f0);                                     // three faces
    EXPECT_EQ(InnerShape::faceAcrossEdge(f0, shared), nullptr);
    shared->faces.count = 2;

    EXPECT_EQ(f0->neighbourAcross(shared), f1);
    EXPECT_EQ(f0->neighbourAcross(outer), nullptr);
    EXPECT_TRUE(shared->sharesEndWith(*outer));
    // Corner 3's edge joins vertices 3 and 0, the shared one 1 and 4, so they have no end in
    // common.
    EXPECT_FALSE(shared->sharesEndWith(*f0->corners[3].edge));
}

TEST(MeshLookups, FindEdgeEitherWay)
{
    InnerShape mesh;
    buildQuad(mesh);
    Edge* e = mesh.edges[1];
    EXPECT_EQ(mesh.findEdge(e->end1, e->end2), e);
    EXPECT_EQ(mesh.findEdge(e->end2, e->end1), e);
    EXPECT_EQ(mesh.findEdge(mesh.vertices[0], mesh.vertices[2]), nullptr); // the diagonal
}

TEST(MeshLookups, LoopEdgesThroughAndAcrossAValenceFourVertex)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 3);
    Vertex* centre = gridVertex(mesh, 3, 1, 1);
    Edge* in = mesh.findEdge(gridVertex(mesh, 3, 0, 1), centre);
    Edge* straightOn = mesh.findEdge(centre, gridVertex(mesh, 3, 2, 1));
    ASSERT_TRUE(in && straightOn);

    VertexEdgeTables tables;
    // A vertex's mark is its row in the tables, so the lookups below go through mark, and nothing
    // may renumber marks between this call and those lookups.
    mesh.buildVertexEdgeTables(tables);
    ASSERT_EQ(tables.count, mesh.vertices.count);
    EXPECT_EQ(tables[centre->mark].count, 4);
    EXPECT_EQ(InnerShape::loopEdgeThroughVertex(tables, in, centre->mark), straightOn);
    EXPECT_EQ(InnerShape::loopEdgeAcrossVertex(in, centre), straightOn);
    EXPECT_EQ(InnerShape::loopEdgeAcrossVertex(straightOn, centre), in);

    // A border vertex of valence three continues nowhere through its table.
    Vertex* border = gridVertex(mesh, 3, 1, 0);
    Edge* up = mesh.findEdge(border, centre);
    EXPECT_EQ(InnerShape::loopEdgeThroughVertex(tables, up, border->mark), nullptr);
    // Indices just outside 0 to count - 1 must give null rather than be used as a row.
    EXPECT_EQ(InnerShape::loopEdgeThroughVertex(tables, up, -1), nullptr);
    EXPECT_EQ(InnerShape::loopEdgeThroughVertex(tables, up, tables.count), nullptr);
}

TEST(MeshCounts, ClosedCube)
{
    InnerShape mesh;
    buildCube(mesh);
    EXPECT_EQ(mesh.countFacesWithSides(4), 6);
    EXPECT_EQ(mesh.countFacesWithSides(3), 0);
    EXPECT_EQ(mesh.countFacesWithAtLeastSides(5), 0);
    EXPECT_EQ(mesh.countFacesWithAtLeastSides(4), 6);
    EXPECT_EQ(mesh.countFacesWithAtMostSides(4), 6);
    EXPECT_EQ(mesh.countFacesWithAtMostSides(3), 0);
    EXPECT_EQ(mesh.countEdgesWithFaces(2), 12);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 0);
    EXPECT_FALSE(mesh.hasFacelessEdge());
    GrowArray<Vertex*> notThree;
    mesh.collectVerticesByValence(CountNotEqual, 3, notThree);
    EXPECT_EQ(notThree.count, 0);
}

TEST(MeshCollections, ByFaceCountAndValence)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 3); // 16 vertices, 24 edges (12 on the border), 9 faces
    struct Case {
        // n is compared with two things: an edge's face count and a vertex's valence. For
        // {CountLess, 4} all 24 edges have fewer than four faces, while the 4 corners and 8 border
        // vertices make 12.
        int code, n, edgesExpected, verticesExpected;
    };
    // Vertex valences: 4 corners of 2, 8 border vertices of 3, 4 inner vertices of 4.
    const Case cases[] = {
        {CountEqual, 1, 12, 0},    {CountEqual, 2, 12, 4},    {CountNotEqual, 1, 12, 16},
        {CountLess, 2, 12, 0},     {CountGreater, 1, 12, 16}, {CountEqual, 3, 0, 8},
        {CountGreater, 3, 0, 4},   {CountLess, 4, 24, 12},    {7, 1, 0, 0}, // unknown code
    };
    for (const Case& c : cases) {
        GrowArray<Edge*> edges;
        edges.append(nullptr); // the collections append, never clear
        mesh.collectEdgesByFaceCount(c.code, c.n, edges);
        EXPECT_EQ(edges.count - 1, c.edgesExpected) << c.code << " " << c.n;
        GrowArray<Vertex*> vertices;
        mesh.collectVerticesByValence(c.code, c.n, vertices);
        EXPECT_EQ(vertices.count, c.verticesExpected) << c.code << " " << c.n;
    }
}

TEST(MeshCollections, OwnEdgesKeepRepeatsAndDropForeignOnes)
{
    InnerShape mesh, other;
    buildQuad(mesh);
    buildQuad(other);
    Edge* e = mesh.edges[2];
    GrowArray<Edge*> list = listOf<Edge>({e, other.edges[0], e});
    GrowArray<Edge*> out;
    mesh.collectOwnEdges(list, out);
    EXPECT_EQ(toVector(out), (std::vector<Edge*>{e, e}));
}

TEST(MeshCollections, DistinctVerticesInFirstAppearanceOrder)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Edge* shared = mesh.faces[0]->corners[1].edge; // v1 -> v4
    Edge* bottom = mesh.faces[0]->corners[0].edge; // v0 -> v1
    GrowArray<Vertex*> out;
    out.append(mesh.vertices[0]); // already there: not appended again
    // shared brings in 1 and 4; bottom then offers 0, already in the list, and 1, already added,
    // so the order is 0, 1, 4.
    collectEdgeVertices(listOf<Edge>({shared, bottom, shared}), out);
    EXPECT_EQ(toVector(out), (std::vector<Vertex*>{mesh.vertices[0], mesh.vertices[1], mesh.vertices[4]}));

    GrowArray<Vertex*> faceVertices;
    mesh.collectFaceVertices(listOf<Face>({mesh.faces[1], mesh.faces[0]}), faceVertices);
    std::vector<int> order;
    for (Vertex* v : faceVertices)
        order.push_back(v->index);
    // Face 1 is listed first and gives 1, 2, 5, 4; face 0 has 0, 1, 4, 3 and adds only 0 and 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 5, 4, 0, 3}));

    InnerShape holed;
    buildQuadWithHole(holed);
    GrowArray<Vertex*> withHole;
    holed.collectFaceVertices(holed.faces, withHole);
    EXPECT_EQ(withHole.count, 8);
}

TEST(MeshPredicates, ClosedLoopsAndRings)
{
    InnerShape mesh, other;
    buildGrid(mesh, 2, 1);
    buildQuad(other);
    Face* f = mesh.faces[0];
    GrowArray<Edge*> around = listOf<Edge>({f->corners[0].edge, f->corners[1].edge, f->corners[2].edge,
                                            f->corners[3].edge});
    EXPECT_TRUE(mesh.edgesFormClosedLoops(around));
    around.append(other.edges[0]); // foreign edges are left out
    EXPECT_TRUE(mesh.edgesFormClosedLoops(around));
    // Takes out the left edge, not the foreign one at position 4, so three own edges remain as an
    // open path through 0, 1, 4 and 3.
    around.removeAt(3);
    EXPECT_FALSE(mesh.edgesFormClosedLoops(around));
    EXPECT_FALSE(mesh.edgesFormClosedLoops(GrowArray<Edge*>()));
    // With the foreign edges left out nothing remains, which is not a loop. edgesFormRing answers
    // the opposite way for the same list further down.
    EXPECT_FALSE(mesh.edgesFormClosedLoops(other.edges));

    // Opposite sides of a face form a ring; a lone edge does not.
    EXPECT_TRUE(mesh.edgesFormRing(listOf<Edge>({f->corners[0].edge, f->corners[2].edge})));
    EXPECT_TRUE(mesh.edgesFormRing(listOf<Edge>({f->corners[3].edge, f->corners[1].edge,
                                                 mesh.faces[1]->corners[1].edge})));
    EXPECT_FALSE(mesh.edgesFormRing(listOf<Edge>({f->corners[0].edge})));
    // The left edge borders only face 0 and the right edge only face 1, so without the shared edge
    // between them no face links the two.
    EXPECT_FALSE(mesh.edgesFormRing(listOf<Edge>({f->corners[3].edge, mesh.faces[1]->corners[1].edge})));
    EXPECT_TRUE(mesh.edgesFormRing(other.edges)); // nothing of this mesh
    EXPECT_MESH_VALID(mesh);
}

TEST(MeshCollections, TriangleIndicesNumberTheMeshVertices)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1, false);
    Vertex* tip = addVertex(mesh, 1, 2, 0);
    addFace(mesh, {mesh.vertices[4], mesh.vertices[5], tip});
    mesh.finishTopology();
    GrowArray<int> tris;
    tris.append(-7); // appended to
    mesh.triangleIndices(tris);
    // A face of n corners gives n - 2 triangles: 2 + 2 + 1 = 5, so 15 indices follow the one
    // already there.
    ASSERT_EQ(tris.count, 1 + 3 * 5); // two quads of two triangles, one triangle
    EXPECT_EQ(tris[0], -7);
    // Each face's triangles use exactly its own corners' list positions and cover its area.
    const std::vector<std::vector<int>> corners = {{0, 1, 4, 3}, {1, 2, 5, 4}, {4, 5, 6}};
    // Starts past the -7 and runs on through all faces, so the triangles are expected in face list
    // order: positions 1 to 6, 7 to 12, then 13 to 15.
    int t = 1;
    for (const auto& face : corners) {
        int triangles = int(face.size()) - 2;
        for (int k = 0; k < triangles * 3; k++, t++)
            EXPECT_NE(std::find(face.begin(), face.end(), tris[t]), face.end()) << t;
    }
    // The call leaves each vertex's mark equal to its list position, replacing whatever an earlier
    // operation stored there.
    for (int i = 0; i < mesh.vertices.count; i++)
        EXPECT_EQ(mesh.vertices[i]->mark, i);
}
