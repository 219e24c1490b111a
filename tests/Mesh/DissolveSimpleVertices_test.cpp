#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DissolveSimpleVertices, AMidEdgeVertexLeavesBothRingsAndItsEdgesBecomeOne)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* left = mesh.faces[0];
    Face* right = mesh.faces[1];
    const std::vector<Vertex*> leftRing = ringOf(left), rightRing = ringOf(right);
    Edge* shared = left->corners[1].edge;
    Vertex* mid = new Vertex(1.0f, 0.5f, 0.0f);
    mesh.splitEdgeAtPoints(shared, listOf({mid}));
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.edges.count, 8);

    mesh.dissolveSimpleVertices(listOf({mid}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(ringOf(left), leftRing);
    EXPECT_EQ(ringOf(right), rightRing);
    EXPECT_EQ(mesh.edges.count, 7);
    EXPECT_EQ(mesh.vertices.count, 6);
    EXPECT_FALSE(mesh.vertices.contains(mid));
}

TEST(DissolveSimpleVertices, ATriangleLeftWithTwoCornersIsRemoved)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* m = addVertex(mesh, 1, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0.1f, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    addFace(mesh, {a, m, b});
    Face* quad = addFace(mesh, {a, b, c, addVertex(mesh, 0, 1, 0)});
    mesh.finishTopology();
    // m has the two edges a-m and m-b.
    mesh.dissolveSimpleVertices(listOf({m}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(toVector(mesh.faces), std::vector<Face*>({quad}));
    EXPECT_FALSE(mesh.vertices.contains(m));
}

TEST(DissolveSimpleVertices, LooseVerticesGoAndBusyOnesStay)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* centre = mesh.vertices[4]; // four edges
    Vertex* corner = mesh.vertices[0]; // two edges of one face: it goes, the face keeps three
    Vertex* lone = addVertex(mesh, 5, 5, 0);
    Vertex* wireEnd = addVertex(mesh, 6, 6, 0);
    Vertex* wireOther = addVertex(mesh, 7, 6, 0);
    mesh.edges.append(new Edge(wireEnd, wireOther));
    mesh.rebuildEdges(false);
    const int edges = mesh.edges.count;

    mesh.dissolveSimpleVertices(listOf({centre, lone, wireEnd, lone, corner}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_TRUE(mesh.vertices.contains(centre));
    EXPECT_TRUE(mesh.vertices.contains(wireOther));
    EXPECT_FALSE(mesh.vertices.contains(lone));
    EXPECT_FALSE(mesh.vertices.contains(wireEnd));
    EXPECT_FALSE(mesh.vertices.contains(corner));
    EXPECT_EQ(mesh.faces[0]->corners.count, 3);
    EXPECT_EQ(mesh.edges.count, edges - 2); // the wire edge, and one of the corner's two
}

TEST(DissolveSimpleVertices, AChainOfMidEdgeVerticesAllGo)
{
    // Every vertex the division made, on shared and border edges alike, in one call.
    InnerShape mesh;
    buildGrid(mesh, 3, 2);
    const int vertices = mesh.vertices.count, edges = mesh.edges.count;
    GrowArray<Face*> all = mesh.faces;
    mesh.divideEdges(all, 2);
    ASSERT_MESH_VALID(mesh);
    GrowArray<Vertex*> made;
    for (int i = vertices; i < mesh.vertices.count; i++)
        made.append(mesh.vertices[i]);
    mesh.dissolveSimpleVertices(made);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, vertices);
    EXPECT_EQ(mesh.edges.count, edges);
    for (Face* f : mesh.faces)
        EXPECT_EQ(f->corners.count, 4);
}

TEST(DissolveSimpleVertices, AVertexOnAHoleRing)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* face = mesh.faces[0];
    Edge* e = face->holes[0].corners[0].edge;
    Vertex* mid = new Vertex((*e->end1 + *e->end2) * 0.5f);
    mesh.splitEdgeAtPoints(e, listOf({mid}));
    ASSERT_EQ(face->holes[0].corners.count, 5);
    mesh.dissolveSimpleVertices(listOf({mid}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(face->holes[0].corners.count, 4);
    EXPECT_EQ(mesh.edges.count, 8);
}

} // namespace
