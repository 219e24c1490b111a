#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// What the edge-dissolving driver does around its two steps, for the tests: both steps,
// then the reported faces and edges leave the lists (and, as nothing holds them any more,
// go back to their pools), the vertices that lost their last edge go, and so do hole rings
// without corners.
void dissolveEdgesForTest(InnerShape& mesh, const GrowArray<Edge*>& list)
{
    // Vertices with an edge before: mark 1.
    for (Vertex* v : mesh.vertices)
        v->mark = 0;
    for (Edge* e : mesh.edges)
        e->end1->mark = e->end2->mark = 1;

    GrowArray<Edge*> second, removedEdges;
    GrowArray<Face*> removedFaces;
    mesh.mergeFacesAcrossEdges(list, second, removedEdges, removedFaces);
    mesh.dissolveHoleAndBorderEdges(second, removedEdges, removedFaces);

    std::set<Edge*> goneEdges(removedEdges.begin(), removedEdges.end());
    std::set<Face*> goneFaces(removedFaces.begin(), removedFaces.end());
    mesh.edges.compact([&](Edge* e) { return !goneEdges.count(e); });
    mesh.faces.compact([&](Face* f) { return !goneFaces.count(f); });
    for (Edge* e : mesh.edges)
        e->end1->mark = e->end2->mark = 2;
    std::vector<Vertex*> goneVertices;
    mesh.vertices.compact([&](Vertex* v) {
        if (v->mark != 1)
            return true;
        goneVertices.push_back(v);
        return false;
    });
    for (Face* f : mesh.faces)
        f->holes.compact([](const Face& h) { return h.corners.count > 0; });
    for (Edge* e : goneEdges)
        e->recycle();
    for (Face* f : goneFaces)
        f->recycle();
    for (Vertex* v : goneVertices)
        v->recycle();
}

std::set<Vertex*> vertexSet(const Face* f)
{
    std::set<Vertex*> out;
    for (const FaceCorner& c : f->corners)
        out.insert(c.vertex);
    return out;
}

// Two unit quads side by side sharing the edge (1,0)-(1,1).
struct SideBySide {
    InnerShape mesh;
    Face* left;
    Face* right;
    Edge* shared;
    explicit SideBySide(bool rightReversed = false)
    {
        buildGrid(mesh, 2, 1, false);
        if (rightReversed)
            mesh.faces[1]->reverseWinding();
        mesh.finishTopology();
        left = mesh.faces[0];
        right = mesh.faces[1];
        shared = left->corners[1].edge;
    }
};

TEST(MergeFacesAcrossEdges, TwoQuadsRunningAlikeBecomeOneHexagon)
{
    SideBySide s;
    Vertex* const* v = s.mesh.vertices.data; // (i, j) is j * 3 + i
    dissolveEdgesForTest(s.mesh, listOf({s.shared}));
    ASSERT_MESH_VALID(s.mesh);
    ASSERT_EQ(s.mesh.faces.count, 1);
    EXPECT_EQ(s.mesh.faces[0], s.left);
    // The left quad from the corner after the shared edge's first one, then the right one.
    EXPECT_EQ(ringOf(s.left), std::vector<Vertex*>({v[4], v[3], v[0], v[1], v[2], v[5]}));
    EXPECT_EQ(s.mesh.edges.count, 6);
}

TEST(MergeFacesAcrossEdges, AnOppositelyWoundNeighbourIsReadBackwards)
{
    SideBySide s(true);
    Vertex* const* v = s.mesh.vertices.data;
    dissolveEdgesForTest(s.mesh, listOf({s.shared}));
    ASSERT_MESH_VALID(s.mesh);
    ASSERT_EQ(s.mesh.faces.count, 1);
    EXPECT_EQ(ringOf(s.left), std::vector<Vertex*>({v[4], v[3], v[0], v[1], v[2], v[5]}));
}

TEST(MergeFacesAcrossEdges, TheNeighboursHoleMovesOverWithItsEdges)
{
    InnerShape mesh;
    Vertex* v[6];
    const float xy[6][2] = {{0, 0}, {3, 0}, {6, 0}, {6, 3}, {3, 3}, {0, 3}};
    for (int k = 0; k < 6; k++)
        v[k] = addVertex(mesh, xy[k][0], xy[k][1], 0);
    Face* g = addFace(mesh, {v[0], v[1], v[4], v[5]});
    Face* q = addFace(mesh, {v[1], v[2], v[3], v[4]});
    Vertex* h[4] = {addVertex(mesh, 4, 1, 0), addVertex(mesh, 4, 2, 0), addVertex(mesh, 5, 2, 0),
                    addVertex(mesh, 5, 1, 0)};
    addHoleRing(q, {h[0], h[1], h[2], h[3]});
    mesh.finishTopology();
    Edge* shared = g->corners[1].edge;
    dissolveEdgesForTest(mesh, listOf({shared}));
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.faces.count, 1);
    ASSERT_EQ(g->holes.count, 1);
    for (const FaceCorner& c : g->holes[0].corners)
        EXPECT_EQ(toVector(c.edge->faces), std::vector<Face*>({g}));
}

TEST(MergeFacesAcrossEdges, ASpikeDisappearsWithItsTipWhereverItSitsInTheRing)
{
    // The quad a b c d with a spike c -> t -> c; the ring is given from several starts, so
    // the spike also sits across the ring's end.
    for (int start = 0; start < 6; start++) {
        InnerShape mesh;
        Vertex* a = addVertex(mesh, 0, 0, 0);
        Vertex* b = addVertex(mesh, 1, 0, 0);
        Vertex* c = addVertex(mesh, 1, 1, 0);
        Vertex* t = addVertex(mesh, 2, 2, 0);
        Vertex* d = addVertex(mesh, 0, 1, 0);
        Vertex* ring[6] = {a, b, c, t, c, d};
        Face* f = new Face();
        for (int k = 0; k < 6; k++)
            f->appendVertex(ring[(start + k) % 6]);
        mesh.faces.append(f);
        mesh.finishTopology();
        Edge* spike = mesh.findEdge(c, t);
        ASSERT_NE(spike, nullptr);
        dissolveEdgesForTest(mesh, listOf({spike}));
        ASSERT_MESH_VALID(mesh) << "start " << start;
        EXPECT_EQ(vertexSet(f), std::set<Vertex*>({a, b, c, d})) << "start " << start;
        EXPECT_EQ(f->corners.count, 4);
        EXPECT_EQ(mesh.vertices.count, 4);
    }
}

TEST(MergeFacesAcrossEdges, AKeyholeCutBecomesAHole)
{
    // Outer square o0..o3, inner square i0..i3 reached from o0 along the cut o0-i0.
    InnerShape mesh;
    Vertex* o[4] = {addVertex(mesh, 0, 0, 0), addVertex(mesh, 3, 0, 0), addVertex(mesh, 3, 3, 0),
                    addVertex(mesh, 0, 3, 0)};
    Vertex* in[4] = {addVertex(mesh, 1, 1, 0), addVertex(mesh, 2, 1, 0), addVertex(mesh, 2, 2, 0),
                     addVertex(mesh, 1, 2, 0)};
    Face* f = addFace(mesh, {o[0], o[1], o[2], o[3], o[0], in[0], in[3], in[2], in[1], in[0]});
    mesh.finishTopology();
    Edge* cut = mesh.findEdge(o[0], in[0]);
    dissolveEdgesForTest(mesh, listOf({cut}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(vertexSet(f), std::set<Vertex*>({o[0], o[1], o[2], o[3]}));
    ASSERT_EQ(f->holes.count, 1);
    EXPECT_EQ(f->holes[0].corners.count, 4);
    EXPECT_EQ(mesh.edges.count, 8);
}

TEST(DissolveHoleAndBorderEdges, ABorderEdgeDeletesItsFaceAndTheEdgesBorderingNothingElse)
{
    SideBySide s;
    Edge* leftSide = s.left->corners[3].edge; // (0,1)-(0,0)
    dissolveEdgesForTest(s.mesh, listOf({leftSide}));
    ASSERT_MESH_VALID(s.mesh); // the shared edge is a border edge now, bit included
    ASSERT_EQ(s.mesh.faces.count, 1);
    EXPECT_EQ(s.mesh.faces[0], s.right);
    EXPECT_EQ(s.mesh.edges.count, 4);
    EXPECT_TRUE(s.shared->isBoundary());
    EXPECT_EQ(s.mesh.vertices.count, 4);
}

TEST(DissolveHoleAndBorderEdges, ABorderFaceTakesItsHoleRingsWithIt)
{
    SideBySide s;
    addHoleRing(s.left, {addVertex(s.mesh, 0.25f, 0.25f, 0), addVertex(s.mesh, 0.25f, 0.75f, 0),
                         addVertex(s.mesh, 0.75f, 0.75f, 0)});
    s.mesh.finishTopology();
    dissolveEdgesForTest(s.mesh, listOf({s.left->corners[0].edge}));
    ASSERT_MESH_VALID(s.mesh);
    ASSERT_EQ(s.mesh.faces.count, 1);
    EXPECT_EQ(s.mesh.edges.count, 4);
    EXPECT_EQ(s.mesh.vertices.count, 4);
}

TEST(DissolveHoleAndBorderEdges, AHoleBorderingNothingElseIsFilled)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* face = mesh.faces[0];
    dissolveEdgesForTest(mesh, listOf({face->holes[0].corners[2].edge}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(face->holes.count, 0);
    EXPECT_EQ(mesh.edges.count, 4);
    EXPECT_EQ(mesh.vertices.count, 4);
}

// The square (0,0)-(3,3) with the hole e f g h, and inside the hole a triangle on its edge
// h-e (from (2,1) to (1,1)) with its own small hole.
struct IslandInHole {
    InnerShape mesh;
    Face* face;
    Face* island;
    Edge* shared;
    IslandInHole()
    {
        buildQuadWithHole(mesh, false);
        face = mesh.faces[0];
        Vertex* e = mesh.vertices[4];
        Vertex* h = mesh.vertices[7];
        Vertex* top = addVertex(mesh, 1.5f, 1.8f, 0);
        island = addFace(mesh, {e, h, top});
        addHoleRing(island, {addVertex(mesh, 1.4f, 1.2f, 0), addVertex(mesh, 1.5f, 1.4f, 0),
                             addVertex(mesh, 1.6f, 1.2f, 0)});
        mesh.finishTopology();
        shared = mesh.findEdge(e, h);
    }
};

TEST(DissolveHoleAndBorderEdges, AnIslandJoinsTheFaceAroundItsHoleWithItsOwnHoles)
{
    IslandInHole t;
    ASSERT_EQ(t.shared->faces.count, 2);
    dissolveEdgesForTest(t.mesh, listOf({t.shared}));
    ASSERT_MESH_VALID(t.mesh);
    ASSERT_EQ(t.mesh.faces.count, 1);
    ASSERT_EQ(t.face->holes.count, 2);
    // The hole ring runs round the triangle now: five corners, the shared edge gone.
    EXPECT_EQ(t.face->holes[0].corners.count, 5);
    EXPECT_EQ(t.face->holes[1].corners.count, 3);
    for (const Face& hole : t.face->holes)
        for (const FaceCorner& c : hole.corners)
            for (Face* f : c.edge->faces)
                EXPECT_EQ(f, t.face);
}

TEST(DissolveHoleAndBorderEdges, AHoleRingRunningAlongAnEdgeTwicePartsInTwo)
{
    // A hole ring made of two squares joined by a bridge edge b0-b1, run along both ways.
    InnerShape mesh;
    Face* face = addFace(mesh, {addVertex(mesh, 0, 0, 0), addVertex(mesh, 9, 0, 0), addVertex(mesh, 9, 4, 0),
                                addVertex(mesh, 0, 4, 0)});
    Vertex* l[4] = {addVertex(mesh, 1, 1, 0), addVertex(mesh, 1, 3, 0), addVertex(mesh, 3, 3, 0),
                    addVertex(mesh, 3, 1, 0)};
    Vertex* r[4] = {addVertex(mesh, 6, 1, 0), addVertex(mesh, 6, 3, 0), addVertex(mesh, 8, 3, 0),
                    addVertex(mesh, 8, 1, 0)};
    addHoleRing(face, {l[0], l[1], l[2], l[3], r[0], r[1], r[2], r[3], r[0], l[3]});
    mesh.finishTopology();
    Edge* bridge = mesh.findEdge(l[3], r[0]);
    ASSERT_EQ(bridge->faces.count, 2);
    dissolveEdgesForTest(mesh, listOf({bridge}));
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(face->holes.count, 2);
    EXPECT_EQ(face->holes[0].corners.count, 4);
    EXPECT_EQ(face->holes[1].corners.count, 4);
}

} // namespace
