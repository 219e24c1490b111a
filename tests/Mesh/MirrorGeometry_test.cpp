#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

float coordinate(const Point3D& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

Edge* edgeJoining(const InnerShape& mesh, const Vertex* a, const Vertex* b)
{
    for (Edge* e : mesh.edges)
        if (e->joins(a, b))
            return e;
    return nullptr;
}

bool listed(const InnerShape& mesh, Vertex* v) { return mesh.vertices.contains(v); }

// After mirroring: every face has three corners or more, the mesh is sound, and a fresh
// update pairs every vertex and every face.
void expectSoundAndPairable(InnerShape& mesh)
{
    EXPECT_MESH_VALID(mesh);
    for (const Face* f : mesh.faces)
        EXPECT_GE(f->corners.count, 3);
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    for (const Vertex* v : mesh.vertices)
        EXPECT_NE(nullptr, v->partner) << "vertex at " << v->x << ", " << v->y << ", " << v->z;
    for (const Face* f : mesh.faces)
        EXPECT_NE(nullptr, f->partner);
}

} // namespace

TEST(MirrorGeometry, EveryAxisKeepsItsSideOfTheBox)
{
    // The box from (-1,-1,-1) to (2,2,2): no vertex on any world plane; the kept half is
    // the side reaching 2 for axes 0-2 and the side reaching -1 for axes 3-5.
    for (int axis = 0; axis < 6; axis++) {
        SCOPED_TRACE(axis);
        InnerShape mesh;
        buildCube(mesh, Point3D(0.5f, 0.5f, 0.5f), 1.5f);
        const int k = axis % 3;
        const float kept = axis < 3 ? 2.0f : -1.0f;
        std::vector<Vertex*> keptVertices;
        for (Vertex* v : mesh.vertices)
            if (coordinate(*v, k) == kept)
                keptVertices.push_back(v);

        mesh.mirrorGeometry(axis, 0.01f);

        EXPECT_EQ(8, mesh.vertices.count);
        EXPECT_EQ(6, mesh.faces.count);
        EXPECT_EQ(12, mesh.edges.count);
        // The old kept vertices come first, unmoved, then their images.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(keptVertices[i], mesh.vertices.data[i]);
        Point3D low, high;
        getFaceListBounds(mesh.faces, low, high);
        for (int c = 0; c < 3; c++) {
            const float expectLow = c != k ? -1.0f : axis < 3 ? -2.0f : -1.0f;
            const float expectHigh = c != k ? 2.0f : axis < 3 ? 2.0f : 1.0f;
            EXPECT_EQ(expectLow, coordinate(low, c)) << "coordinate " << c;
            EXPECT_EQ(expectHigh, coordinate(high, c)) << "coordinate " << c;
        }
        // The plane is the world plane of the axis through the origin.
        EXPECT_EQ(0.0f, coordinate(mesh.mirror.point, k));
        EXPECT_EQ(1.0f, coordinate(mesh.mirror.normal, k));
        // A closed box again.
        for (const Edge* e : mesh.edges)
            EXPECT_EQ(2, e->faces.count);
        expectSoundAndPairable(mesh);
    }
}

TEST(MirrorGeometry, OriginCubeKeepsOneFaceCopiesItAndClosesTheStraddlingOnes)
{
    InnerShape mesh;
    buildCube(mesh, Point3D(0, 0, 0), 0.5f);
    Material material;
    Face* kept = mesh.faces.data[4]; // the -x face
    kept->material = &material;
    for (int k = 0; k < kept->corners.count; k++) {
        kept->corners.data[k].u = 0.1f * float(k + 1);
        kept->corners.data[k].v = 0.2f * float(k + 1);
        kept->corners.data[k].w = 0.3f * float(k + 1);
    }
    for (Face* f : mesh.faces)
        for (FaceCorner& c : f->corners)
            if (f != kept)
                c.u = c.v = c.w = 0.7f;
    // A creased edge of the kept face: corner 1's edge.
    kept->corners.data[1].edge->setCreased(true);
    std::vector<FaceCorner> source(kept->corners.begin(), kept->corners.end());

    mesh.mirrorGeometry(3, 0.01f); // keep x < 0

    // In the order made: the four straddling faces (bottom, top, -y, +y) closed, then the
    // -x face and its copy; the +x face is gone.
    ASSERT_EQ(6, mesh.faces.count);
    EXPECT_EQ(kept, mesh.faces.data[4]);
    Face* copy = mesh.faces.data[5];
    ASSERT_EQ(4, copy->corners.count);
    EXPECT_EQ(&material, copy->material);
    for (int j = 0; j < 4; j++) {
        const FaceCorner& from = source[3 - j];
        const FaceCorner& c = copy->corners.data[j];
        EXPECT_EQ(from.vertex->partner, c.vertex);
        expectPoint(*c.vertex, -from.vertex->x, from.vertex->y, from.vertex->z);
        EXPECT_EQ(from.u, c.u);
        EXPECT_EQ(from.v, c.v);
        EXPECT_EQ(from.w, c.w);
    }
    // The crease follows the edge it mirrors: source corners 1-2 are copy corners 2-1.
    EXPECT_TRUE(edgeJoining(mesh, copy->corners.data[1].vertex, copy->corners.data[2].vertex)->isCreased());
    EXPECT_FALSE(edgeJoining(mesh, copy->corners.data[0].vertex, copy->corners.data[1].vertex)->isCreased());
    // Facing away from the plane, as the source does.
    kept->computeNormal();
    copy->computeNormal();
    expectPoint(kept->normal, -1, 0, 0);
    expectPoint(copy->normal, 1, 0, 0);

    // The four straddling faces: two kept corners and their images, texture coordinates 0.
    for (int f = 0; f < 4; f++) {
        const Face* closed = mesh.faces.data[f];
        ASSERT_EQ(4, closed->corners.count);
        int images = 0;
        for (const FaceCorner& c : closed->corners) {
            EXPECT_EQ(0.0f, c.u);
            EXPECT_EQ(0.0f, c.v);
            EXPECT_EQ(0.0f, c.w);
            if (c.vertex->x > 0)
                images++;
        }
        EXPECT_EQ(2, images);
        mesh.faces.data[f]->computeNormal();
    }
    expectSoundAndPairable(mesh);
}

TEST(MirrorGeometry, FaceOnThePlaneStaysOnceAndItsNeighbourIsCopied)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 0, 1, 0);
    Vertex* c = addVertex(mesh, 0, 1, 1);
    Vertex* d = addVertex(mesh, 0, 0, 1);
    Vertex* e = addVertex(mesh, 1, 1, 0);
    Vertex* f = addVertex(mesh, 1, 0, 0);
    Face* flat = addFace(mesh, {a, b, c, d});
    Face* beside = addFace(mesh, {b, a, f, e});
    mesh.finishTopology();

    mesh.mirrorGeometry(0, 0.001f);

    ASSERT_EQ(3, mesh.faces.count);
    EXPECT_EQ(flat, mesh.faces.data[0]);
    EXPECT_EQ(beside, mesh.faces.data[1]);
    EXPECT_EQ(8, mesh.vertices.count);
    EXPECT_EQ(10, mesh.edges.count);
    // The on-plane corners are shared, not copied.
    for (Vertex* v : {a, b, c, d})
        EXPECT_EQ(v, v->partner);
    EXPECT_MESH_VALID(mesh);
}

TEST(MirrorGeometry, WireEdgesFollowTheirKeptEnd)
{
    InnerShape mesh;
    Vertex* kept = addVertex(mesh, 1, 0, 0);
    Vertex* kept2 = addVertex(mesh, 2, 1, 0);
    Vertex* onPlane = addVertex(mesh, 0, 1, 0);
    Vertex* dropped = addVertex(mesh, -1, 2, 0);
    Vertex* onPlane2 = addVertex(mesh, 0, 3, 0);
    Edge* toPlane = new Edge(kept, onPlane);
    Edge* toOtherSide = new Edge(dropped, kept2);
    Edge* keptPair = new Edge(kept, kept2);
    Edge* planeToOtherSide = new Edge(onPlane2, dropped);
    for (Edge* e : {toPlane, toOtherSide, keptPair, planeToOtherSide})
        mesh.edges.append(e);

    mesh.mirrorGeometry(0, 0.001f);

    Vertex* keptImage = kept->partner;
    Vertex* kept2Image = kept2->partner;
    ASSERT_NE(nullptr, keptImage);
    ASSERT_NE(nullptr, kept2Image);
    EXPECT_FALSE(listed(mesh, dropped));
    EXPECT_TRUE(listed(mesh, onPlane2));
    // Kept to on-plane: stays, and the image gets its own edge to the same vertex.
    EXPECT_TRUE(mesh.edges.contains(toPlane));
    EXPECT_TRUE(toPlane->joins(kept, onPlane));
    EXPECT_NE(nullptr, edgeJoining(mesh, keptImage, onPlane));
    // Kept to the other side: now from the kept vertex to its own image.
    EXPECT_TRUE(mesh.edges.contains(toOtherSide));
    EXPECT_TRUE(toOtherSide->joins(kept2, kept2Image));
    // Both ends kept: a mirrored twin.
    EXPECT_TRUE(mesh.edges.contains(keptPair));
    EXPECT_NE(nullptr, edgeJoining(mesh, keptImage, kept2Image));
    // On the plane to the other side: gone.
    EXPECT_FALSE(mesh.edges.contains(planeToOtherSide));
    EXPECT_EQ(5, mesh.edges.count);
    EXPECT_MESH_VALID(mesh);
}

TEST(MirrorGeometry, StraddlingRunsAlongThePlaneCloseNothing)
{
    // A triangle with two corners on the plane and one dropped, and a quad with one corner
    // on the plane, one kept and two dropped.
    InnerShape mesh;
    Vertex* p0 = addVertex(mesh, 0, 0, 0);
    Vertex* p1 = addVertex(mesh, 0, 1, 0);
    Vertex* d0 = addVertex(mesh, -1, 0.5f, 0);
    Vertex* p2 = addVertex(mesh, 0, 5, 0);
    Vertex* k = addVertex(mesh, 1, 5, 0);
    Vertex* d1 = addVertex(mesh, -1, 6, 0);
    Vertex* d2 = addVertex(mesh, -1, 5, 0);
    addFace(mesh, {p0, p1, d0});
    addFace(mesh, {p2, k, d1, d2});
    mesh.finishTopology();

    mesh.mirrorGeometry(0, 0.001f);

    // Only the triangle p2, k, k' is made.
    ASSERT_EQ(1, mesh.faces.count);
    EXPECT_EQ((std::vector<Vertex*>{p2, k, k->partner}), ringOf(mesh.faces.data[0]));
    // The edge the triangle had along the plane is no wire edge now.
    EXPECT_EQ(nullptr, edgeJoining(mesh, p0, p1));
    EXPECT_EQ(3, mesh.edges.count);
    EXPECT_MESH_VALID(mesh);
    for (const Edge* e : mesh.edges)
        EXPECT_GT(e->faces.count, 0);
}

// A straddling face that meets the plane along an edge between kept corners: the stretch
// on the plane bounds the face on the dropped side, so the kept half on either side of it
// closes as a face of its own, and no ring runs along the stretch twice.
//
//   d(-1,5) ------------ k(2,5)
//     |                 /
//     |       p(0,3)-k(1,3)          ->   (2,5) (1,3) (0,3) (-1,3) (-2,5)
//     |       |                           (0,2) (1,2) (1,0) (-1,0) (-1,2)
//     |       p(0,2)-k(1,2)
//     |                |
//   d(-1,0) -------- k(1,0)
TEST(MirrorGeometry, AStretchOnThePlaneInsideARunSplitsItsRing)
{
    InnerShape mesh;
    Vertex* top = addVertex(mesh, 2, 5, 0);
    Vertex* upper = addVertex(mesh, 1, 3, 0);
    Vertex* p1 = addVertex(mesh, 0, 3, 0);
    Vertex* p2 = addVertex(mesh, 0, 2, 0);
    Vertex* lower = addVertex(mesh, 1, 2, 0);
    Vertex* bottom = addVertex(mesh, 1, 0, 0);
    addFace(mesh, {top, upper, p1, p2, lower, bottom, addVertex(mesh, -1, 0, 0), addVertex(mesh, -1, 5, 0)});
    mesh.finishTopology();

    mesh.mirrorGeometry(0, 0.001f);

    ASSERT_EQ(2, mesh.faces.count);
    EXPECT_EQ((std::vector<Vertex*>{top, upper, p1, upper->partner, top->partner}), ringOf(mesh.faces.data[0]));
    EXPECT_EQ((std::vector<Vertex*>{p2, lower, bottom, bottom->partner, lower->partner}),
              ringOf(mesh.faces.data[1]));
    EXPECT_EQ(nullptr, edgeJoining(mesh, p1, p2));
    for (const Face* f : mesh.faces)
        for (int i = 0; i < f->corners.count; i++)
            for (int j = i + 1; j < f->corners.count; j++)
                EXPECT_NE(f->corners.data[i].edge, f->corners.data[j].edge);
    expectSoundAndPairable(mesh);
}

TEST(MirrorGeometry, HoleRingsAreCopiedWithTheirFace)
{
    InnerShape mesh;
    buildQuadWithHole(mesh); // x from 0 to 3, hole 1 to 2
    for (Vertex* v : mesh.vertices)
        v->x += 1.0f;
    Face* face = mesh.faces.data[0];

    mesh.mirrorGeometry(0, 0.001f);

    ASSERT_EQ(2, mesh.faces.count);
    Face* copy = mesh.faces.data[1];
    ASSERT_EQ(1, face->holes.count);
    ASSERT_EQ(1, copy->holes.count);
    const GrowArray<FaceCorner>& hole = face->holes.data[0].corners;
    const GrowArray<FaceCorner>& copied = copy->holes.data[0].corners;
    ASSERT_EQ(4, copied.count);
    for (int j = 0; j < 4; j++)
        EXPECT_EQ(hole.data[3 - j].vertex->partner, copied.data[j].vertex);
    EXPECT_EQ(16, mesh.vertices.count);
    EXPECT_EQ(16, mesh.edges.count);
    expectSoundAndPairable(mesh);
}

TEST(MirrorGeometry, GridsWithAndWithoutAColumnOnThePlane)
{
    struct Case {
        const char* what;
        float shift; // the 4 x 2 grid runs from x = shift to shift + 4
        int vertices, faces;
        float halfWidth;
    };
    const Case cases[] = {
        // Columns at -1 (dropped), 0 (shared), 1, 2, 3 (kept): a 6 x 2 grid.
        {"column on the plane", -1.0f, 7 * 3, 12, 3.0f},
        // Columns at -1.5, -0.5 (dropped), 0.5, 1.5, 2.5 (kept): the faces across x = 0 are
        // closed from their kept corners and images, a 5 x 2 grid.
        {"faces across the plane", -1.5f, 6 * 3, 10, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InnerShape mesh;
        buildGrid(mesh, 4, 2);
        for (Vertex* v : mesh.vertices)
            v->x += c.shift;
        mesh.mirrorGeometry(0, 0.001f);
        EXPECT_EQ(c.vertices, mesh.vertices.count);
        EXPECT_EQ(c.faces, mesh.faces.count);
        for (const Face* f : mesh.faces)
            EXPECT_EQ(4, f->corners.count);
        Point3D low, high;
        getFaceListBounds(mesh.faces, low, high);
        expectPoint(low, -c.halfWidth, 0, 0);
        expectPoint(high, c.halfWidth, 2, 0);
        expectSoundAndPairable(mesh);
    }
}

// Break leaves a slit: two edges between one pair of vertices, one face each. The rebuild
// keeps one; the other was the mesh's own, so it leaves unrecycled, for the undo record that
// holds it (a record still compares it when the command ends).
TEST(MirrorGeometry, AnOldEdgeOfASlitTheRebuildDropsIsNotRecycled)
{
    InnerShape mesh;
    Vertex* v[6];
    for (int i = 0; i < 6; i++)
        v[i] = addVertex(mesh, float(1 + i % 3), float(i / 3), 0.0f);
    addFace(mesh, {v[0], v[1], v[4], v[3]});
    Face* second = addFace(mesh, {v[1], v[2], v[5], v[4]});
    mesh.finishTopology();
    Edge* shared = edgeJoining(mesh, v[1], v[4]);
    ASSERT_NE(shared, nullptr);
    Edge* twin = addEdge(mesh, v[1], v[4]);
    second->corners.data[second->edgeIndex(shared)].edge = twin;
    shared->faces.remove(second);
    twin->addFace(second);
    shared->setBoundary(true);
    twin->setBoundary(true);
    ASSERT_EQ(checkMeshInvariants(mesh, 1), "");

    mesh.mirrorGeometry(0, 0.01f);

    EXPECT_MESH_VALID(mesh);
    ASSERT_NE(mesh.edges.contains(shared), mesh.edges.contains(twin));
    Edge* dropped = mesh.edges.contains(shared) ? twin : shared;
    EXPECT_FALSE(elementIsRecycled(dropped));
    if (!elementIsRecycled(dropped))
        dropped->recycle();
}

// A face straddling the plane beside a kept face it shares a kept-to-plane edge with: its
// closing ring runs from the plane vertex to the kept one's image, the pair the kept face's
// mirror copy joins too, so the rebuild drops one of the two new edges. Every edge made is
// then in the mesh or back in its pool; the old ones that left stay out of the pool, for the
// undo record that holds them.
TEST(MirrorGeometry, EveryEdgeMadeIsListedOrGivenBack)
{
    InnerShape mesh;
    Vertex* onPlane = addVertex(mesh, 0.0f, 0.0f, 0.0f);
    Vertex* kept = addVertex(mesh, 1.0f, 0.0f, 0.0f);
    addFace(mesh, {onPlane, kept, addVertex(mesh, 1.0f, 1.0f, 0.0f), addVertex(mesh, 0.0f, 1.0f, 0.0f)});
    addFace(mesh, {kept, onPlane, addVertex(mesh, -1.0f, -1.0f, 0.0f)});
    mesh.finishTopology();
    const std::vector<Edge*> old(mesh.edges.begin(), mesh.edges.end());
    const size_t inUse = Edge::edgePool.inUseCount();

    mesh.mirrorGeometry(0, 0.01f);

    EXPECT_MESH_VALID(mesh);
    size_t made = 0;
    for (Edge* e : mesh.edges)
        made += std::find(old.begin(), old.end(), e) == old.end();
    EXPECT_EQ(inUse + made, Edge::edgePool.inUseCount());
    for (Edge* e : old) {
        EXPECT_FALSE(elementIsRecycled(e));
        if (!mesh.edges.contains(e) && !elementIsRecycled(e))
            e->recycle();
    }
}
