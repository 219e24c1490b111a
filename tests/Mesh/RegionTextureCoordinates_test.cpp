#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The mapping the tests continue: an affine function of the position in the z = 0 plane.
float mapU(const Point3D& p) { return 0.5f * p.x + 0.25f * p.y + 0.1f; }
float mapV(const Point3D& p) { return -0.25f * p.x + 0.5f * p.y + 0.3f; }

void mapFace(Face* f)
{
    for (FaceCorner& c : f->corners) {
        c.u = mapU(*c.vertex);
        c.v = mapV(*c.vertex);
        c.w = 0.0f;
    }
}

void fillFace(Face* f, float value)
{
    for (FaceCorner& c : f->corners)
        c.u = c.v = c.w = value;
}

void expectMapped(const Face* f, float tol = 1e-5f)
{
    for (const FaceCorner& c : f->corners) {
        EXPECT_NEAR(c.u, mapU(*c.vertex), tol) << "at (" << c.vertex->x << ", " << c.vertex->y << ")";
        EXPECT_NEAR(c.v, mapV(*c.vertex), tol) << "at (" << c.vertex->x << ", " << c.vertex->y << ")";
        EXPECT_NEAR(c.w, 0.0f, tol);
    }
}

void expectAll(const Face* f, float value)
{
    for (const FaceCorner& c : f->corners) {
        EXPECT_EQ(c.u, value);
        EXPECT_EQ(c.v, value);
        EXPECT_EQ(c.w, value);
    }
}

GrowArray<Face*> listOf(std::initializer_list<Face*> fs)
{
    GrowArray<Face*> l;
    for (Face* f : fs)
        l.append(f);
    return l;
}

} // namespace

TEST(RegionTextureCoordinates, SharedBorderIsCopiedAndTheRestContinuesTheMapping)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* mapped = mesh.faces.data[0];
    Face* added = mesh.faces.data[1];
    mapFace(mapped);
    fillFace(added, 9.0f);
    const int before = mesh.changeCount();
    mesh.fillRegionTextureCoordinates(listOf({added}));
    // Two corners copied from the mapped face, two extrapolated in its frame.
    expectMapped(added);
    expectMapped(mapped);
    EXPECT_EQ(mesh.changeCount(), before + 1);
    EXPECT_MESH_VALID(mesh);
}

TEST(RegionTextureCoordinates, CopiesComeFromTheFirstOutsideFaceRoundTheVertex)
{
    // Two mapped faces disagree at their shared corner (a seam); the new face takes the
    // coordinates of the first outside face met walking round the vertex from it.
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Face** f = mesh.faces.data;
    mapFace(f[0]);
    mapFace(f[1]);
    mapFace(f[2]);
    for (FaceCorner& c : f[1]->corners)
        c.u += 5.0f;
    fillFace(f[3], 9.0f);
    mesh.fillRegionTextureCoordinates(listOf({f[3]}));
    // Face 3's corner (1, 1) is reached through its edge to (2, 1) first: face 1.
    Face* added = f[3];
    const FaceCorner& centre = added->corners.data[0];
    ASSERT_EQ(centre.vertex->x, 1.0f);
    ASSERT_EQ(centre.vertex->y, 1.0f);
    EXPECT_NEAR(centre.u, mapU(*centre.vertex) + 5.0f, 1e-5f);
    const FaceCorner& top = added->corners.data[3]; // (1, 2), shared with face 2 only
    EXPECT_NEAR(top.u, mapU(*top.vertex), 1e-5f);
}

TEST(RegionTextureCoordinates, InnerCornersAreExtrapolatedPassAfterPass)
{
    // 3 x 2 grid: the bottom row and the top-left face are mapped. The top-right face has
    // two known corners until the top-middle face, with three, has mapped its fourth.
    InnerShape mesh;
    buildGrid(mesh, 3, 2);
    Face** f = mesh.faces.data;
    for (int k : {0, 1, 2, 3})
        mapFace(f[k]);
    fillFace(f[4], 9.0f);
    fillFace(f[5], 9.0f);
    // The far face first, so that it has to wait for a second pass.
    mesh.fillRegionTextureCoordinates(listOf({f[5], f[4]}));
    expectMapped(f[4]);
    expectMapped(f[5]);
    for (int k : {0, 1, 2, 3})
        expectMapped(f[k]);
}

TEST(RegionTextureCoordinates, AFanWithoutOutsideFacesLeavesTheOtherFanOfItsVertexToCopy)
{
    // Two fans meet only at the centre c: A (x > 0, two triangles) is all new; B (x < 0)
    // holds the mapped quad O, whose corner at c (its last, outside its frame) is off the
    // mapping at (7, 7), and the new triangle N. A is walked first and meets no outside
    // face; N must still walk its own fan and copy O's corner, which O's frame would not
    // give.
    //                (0,1)  (1,1)
    //                  | A2 / |
    //        (-1,0)    |  / A1|
    //          /  O    c ---(1,0)
    //   (-2,-1) ----(-1,-1)  N |
    //                     (0,-1)
    InnerShape mesh;
    const float at[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {0, -1}, {-2, -1}};
    for (const auto& p : at)
        mesh.vertices.append(new Vertex(p[0], p[1], 0.0f));
    Vertex** v = mesh.vertices.data;
    auto face = [&](std::initializer_list<int> corners) {
        GrowArray<Vertex*> ring;
        for (int i : corners)
            ring.append(v[i]);
        mesh.faces.append(new Face(ring));
        return mesh.faces.last();
    };
    Face* a1 = face({0, 1, 2});
    Face* a2 = face({0, 2, 3});
    Face* o = face({4, 7, 5, 0});
    Face* n = face({0, 5, 6});
    mesh.finishTopology();
    mapFace(o);
    o->corners.data[3].u = o->corners.data[3].v = 7.0f;
    for (Face* f : {a1, a2, n})
        fillFace(f, 9.0f);
    mesh.fillRegionTextureCoordinates(listOf({a1, a2, n}));
    ASSERT_EQ(n->corners.data[0].vertex, v[0]);
    EXPECT_EQ(n->corners.data[0].u, 7.0f);
    EXPECT_EQ(n->corners.data[0].v, 7.0f);
    EXPECT_NEAR(n->corners.data[1].u, mapU(*v[5]), 1e-5f);
    EXPECT_MESH_VALID(mesh);
}

TEST(RegionTextureCoordinates, SeparateIslandIsMappedInTheFrameOfTheFirstOutsideFace)
{
    InnerShape mesh;
    buildGrid(mesh, 1, 1, false);
    buildGrid(mesh, 1, 1, false); // a second quad of its own, moved aside: a separate island
    Face* outside = mesh.faces.data[0];
    Face* island = mesh.faces.data[1];
    for (int k = 4; k < 8; k++)
        mesh.vertices.data[k]->x += 4.0f;
    mesh.finishTopology();
    mapFace(outside);
    fillFace(island, 9.0f);
    mesh.fillRegionTextureCoordinates(listOf({island}));
    expectMapped(island);
    expectMapped(outside);
}

// A region as long as the face list that repeats a face, or holds a face of another mesh,
// still leaves an outside face whose frame maps the island.
TEST(RegionTextureCoordinates, ARegionAsLongAsTheMeshStillFindsTheOutsideFace)
{
    for (bool repeated : {true, false}) {
        SCOPED_TRACE(repeated ? "island listed twice" : "a face of another mesh");
        InnerShape mesh;
        buildGrid(mesh, 1, 1, false);
        buildGrid(mesh, 1, 1, false);
        Face* outside = mesh.faces.data[0];
        Face* island = mesh.faces.data[1];
        for (int k = 4; k < 8; k++)
            mesh.vertices.data[k]->x += 4.0f;
        mesh.finishTopology();
        InnerShape other;
        buildGrid(other, 1, 1);
        mapFace(outside);
        fillFace(island, 9.0f);
        fillFace(other.faces.data[0], 9.0f);
        mesh.fillRegionTextureCoordinates(listOf({island, repeated ? island : other.faces.data[0]}));
        expectMapped(island);
        expectMapped(outside);
        EXPECT_MESH_VALID(mesh);
    }
}

TEST(RegionTextureCoordinates, TheWholeMeshEndsWithZeros)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    for (Face* f : mesh.faces)
        fillFace(f, 9.0f);
    mesh.fillRegionTextureCoordinates(mesh.faces);
    for (Face* f : mesh.faces)
        expectAll(f, 0.0f);
}

TEST(RegionTextureCoordinates, AnEmptyRegionStillCountsAsAChange)
{
    InnerShape mesh;
    buildGrid(mesh, 1, 1);
    mapFace(mesh.faces.data[0]);
    const int before = mesh.changeCount();
    const int stampBefore = getUniqueLargeInt();
    mesh.fillRegionTextureCoordinates(GrowArray<Face*>());
    EXPECT_EQ(mesh.changeCount(), before + 1);
    EXPECT_GT(getUniqueLargeInt(), stampBefore + 1);
    expectMapped(mesh.faces.data[0]);
}

TEST(RegionTextureCoordinates, OutsideFacesWithoutAFrameAreSkipped)
{
    // The first outside faces give no frame: two corners only, or a third corner on the
    // second. The mapping comes from the first face that spans a plane.
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 10, 0, 0);
    Vertex* b = addVertex(mesh, 11, 0, 0);
    Face* twoCorners = addFace(mesh, {a, b});
    Vertex* c = addVertex(mesh, 10, 5, 0);
    Vertex* d = addVertex(mesh, 11, 5, 0);
    Vertex* e = addVertex(mesh, 11, 5, 0);
    Face* folded = addFace(mesh, {c, d, e});
    buildGrid(mesh, 1, 1, false);
    Face* good = mesh.faces.data[2];
    buildGrid(mesh, 1, 1, false);
    Face* island = mesh.faces.data[3];
    for (int k = 9; k < 13; k++)
        mesh.vertices.data[k]->y += 3.0f;
    mesh.finishTopology();
    fillFace(twoCorners, 7.0f);
    fillFace(folded, 7.0f);
    mapFace(good);
    fillFace(island, 9.0f);
    mesh.fillRegionTextureCoordinates(listOf({island}));
    expectMapped(island);

    // Without any face that spans a plane the pending corners get zeros, never NaN.
    InnerShape flat;
    Vertex* p = addVertex(flat, 0, 0, 0);
    Vertex* q = addVertex(flat, 1, 0, 0);
    Vertex* r = addVertex(flat, 1, 0, 0);
    Face* degenerate = addFace(flat, {p, q, r});
    buildGrid(flat, 1, 1, false);
    Face* region = flat.faces.data[1];
    flat.finishTopology();
    fillFace(degenerate, 7.0f);
    fillFace(region, 9.0f);
    flat.fillRegionTextureCoordinates(listOf({region}));
    expectAll(region, 0.0f);
    expectAll(degenerate, 7.0f);
}

TEST(RegionTextureCoordinates, FacesAroundAVertexDepthFirstSkippingThoseListed)
{
    // 2 x 2 grid: f0 (v0 v1 v4 v3), f1 (v1 v2 v5 v4), f2 (v3 v4 v7 v6), f3 (v4 v5 v8 v7).
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* centre = mesh.vertices[4];
    Face* const* f = mesh.faces.data;
    struct Case {
        std::vector<int> listedFirst;
        std::vector<int> expected;
    };
    // From f0 over its edge leaving the vertex (to f2, then on round to f3 and f1); faces
    // already listed by the caller are neither appended again nor walked through.
    for (const Case& c : {Case{{0}, {0, 2, 3, 1}}, Case{{0, 3}, {0, 3, 2, 1}}}) {
        GrowArray<Face*> around;
        for (int i : c.listedFirst)
            around.append(f[i]);
        mesh.collectFacesAroundVertex(centre, f[0], around);
        std::vector<int> order;
        for (Face* g : around)
            order.push_back(g->index);
        EXPECT_EQ(order, c.expected);
    }
    // A vertex not on the face's outer ring reaches nothing.
    GrowArray<Face*> none;
    mesh.collectFacesAroundVertex(mesh.vertices[8], f[0], none);
    EXPECT_EQ(none.count, 0);
}
