#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/FaceTessellation.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

// Gives every outer corner the texture coordinates (x / 3, y / 3, 0.5) of its vertex.
void mapByPosition(Face* f)
{
    for (FaceCorner& c : f->corners) {
        c.u = c.vertex->x / 3.0f;
        c.v = c.vertex->y / 3.0f;
        c.w = 0.5f;
    }
}

float triangleArea(const Face* f)
{
    Point3D a = *f->corners.data[1].vertex - *f->corners.data[0].vertex;
    Point3D b = *f->corners.data[2].vertex - *f->corners.data[0].vertex;
    return 0.5f * Point3D::cross(a, b).length();
}

float totalArea(const InnerShape& mesh)
{
    float sum = 0.0f;
    for (const Face* f : mesh.faces)
        sum += triangleArea(f);
    return sum;
}

// The triangulation of one face: rebuild the edges as the caller would, check the mesh, and
// hand back the face taken out (it is the caller's to dispose of).
void triangulateAndRebuild(InnerShape& mesh, Face* face)
{
    mesh.triangulateFace(face);
    mesh.rebuildEdges(false);
}

// Two unit squares mirrored across x = 0, each the other's partner, corners paired.
struct MirroredQuads {
    InnerShape mesh;
    Face* right;
    Face* left;
    Vertex* r[4];
    Vertex* l[4];
    MirroredQuads()
    {
        const float xs[4] = {1, 2, 2, 1}, ys[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; k++)
            r[k] = addVertex(mesh, xs[k], ys[k], 0);
        for (int k = 0; k < 4; k++)
            l[k] = addVertex(mesh, -xs[k], ys[k], 0);
        right = addFace(mesh, {r[0], r[1], r[2], r[3]});
        // The mirror image faces the same side, so it runs the other way round.
        left = addFace(mesh, {l[1], l[0], l[3], l[2]});
        mesh.finishTopology();
        for (int k = 0; k < 4; k++) {
            r[k]->partner = l[k];
            l[k]->partner = r[k];
        }
        right->partner = left;
        left->partner = right;
        right->computeNormal();
        left->computeNormal();
        for (FaceCorner& c : right->corners) {
            c.u = c.vertex->x;
            c.v = c.vertex->y;
        }
        for (FaceCorner& c : left->corners) {
            c.u = 10.0f - c.vertex->x;
            c.v = 10.0f + c.vertex->y;
        }
        mesh.setSymmetryOn(true);
    }
};

} // namespace

TEST(TriangulateFace, ATriangleStaysOneWithItsCornersAndCoordinates)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* c = addVertex(mesh, 0, 2, 0);
    Face* f = addFace(mesh, {a, b, c});
    mesh.finishTopology();
    mapByPosition(f);
    f->computeNormal();
    Material own(0.2f, 0.4f, 0.6f, 1.0f);
    Material* material = &own;
    f->material = material;
    const int before = mesh.changeCount();

    triangulateAndRebuild(mesh, f);
    ASSERT_EQ(mesh.faces.count, 1);
    Face* t = mesh.faces.data[0];
    EXPECT_NE(t, f);
    EXPECT_EQ(t->material, material);
    EXPECT_GT(mesh.changeCount(), before);
    std::set<Vertex*> corners;
    for (const FaceCorner& k : t->corners) {
        corners.insert(k.vertex);
        EXPECT_FLOAT_EQ(k.u, k.vertex->x / 3.0f);
        EXPECT_FLOAT_EQ(k.v, k.vertex->y / 3.0f);
        EXPECT_FLOAT_EQ(k.w, 0.5f);
    }
    EXPECT_EQ(corners, (std::set<Vertex*>{a, b, c}));
    t->computeNormal();
    EXPECT_GT(t->normal.z, 0.99f);
    EXPECT_MESH_VALID(mesh);
    // The face taken out is untouched and not recycled: an undo record may still hold it.
    EXPECT_TRUE(f->isPooled());
    EXPECT_EQ(f->corners.count, 3);
    f->recycle();
}

TEST(TriangulateFace, QuadWithHoleKeepsOuterCoordinatesAndZerosAtTheHole)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* f = mesh.faces.data[0];
    mapByPosition(f);
    f->computeNormal();
    std::set<Vertex*> holeVertices;
    for (const FaceCorner& c : f->holes.data[0].corners)
        holeVertices.insert(c.vertex);

    triangulateAndRebuild(mesh, f);
    EXPECT_EQ(mesh.faces.count, 8);
    EXPECT_NEAR(totalArea(mesh), 8.0f, 1e-4f);
    for (Face* t : mesh.faces) {
        ASSERT_EQ(t->corners.count, 3);
        EXPECT_EQ(t->holes.count, 0);
        t->computeNormal();
        EXPECT_GT(t->normal.z, 0.99f);
        for (const FaceCorner& c : t->corners) {
            if (holeVertices.count(c.vertex)) {
                EXPECT_EQ(c.u, 0.0f);
                EXPECT_EQ(c.v, 0.0f);
                EXPECT_EQ(c.w, 0.0f);
            } else {
                EXPECT_FLOAT_EQ(c.u, c.vertex->x / 3.0f);
                EXPECT_FLOAT_EQ(c.v, c.vertex->y / 3.0f);
                EXPECT_FLOAT_EQ(c.w, 0.5f);
            }
        }
    }
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(f->corners.count, 4);
    EXPECT_EQ(f->holes.count, 1);
    f->recycle();
}

TEST(TriangulateFace, TrianglesFacingAwayFromTheStoredNormalAreTurned)
{
    struct Case {
        Point3D storedNormal;
        bool turned;
    };
    // Dot products with the triangles' (0, 0, 1): -1, -0.002 and -0.0005.
    for (Case c : {Case{{0, 0, -1}, true}, Case{{1, 0, -0.002f}, true}, Case{{1, 0, -0.0005f}, false},
                   Case{{0, 0, 1}, false}}) {
        InnerShape mesh;
        buildGrid(mesh, 1, 1);
        Face* f = mesh.faces.data[0];
        f->normal = c.storedNormal;
        triangulateAndRebuild(mesh, f);
        ASSERT_EQ(mesh.faces.count, 2);
        for (Face* t : mesh.faces)
            EXPECT_NEAR(t->normal.z, c.turned ? -1.0f : 1.0f, 1e-6f) << "stored z " << c.storedNormal.z;
        EXPECT_MESH_VALID(mesh);
        f->recycle();
    }
}

TEST(TriangulateFace, OnlyTheFaceLeavesTheListAndTheTrianglesGoAtTheEnd)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    for (Face* f : mesh.faces)
        f->computeNormal();
    Face* first = mesh.faces.data[0];
    Face* middle = mesh.faces.data[1];
    Face* last = mesh.faces.data[2];
    triangulateAndRebuild(mesh, middle);
    ASSERT_EQ(mesh.faces.count, 4);
    EXPECT_EQ(mesh.faces.data[0], first);
    EXPECT_EQ(mesh.faces.data[1], last);
    EXPECT_EQ(mesh.faces.data[2]->corners.count, 3);
    EXPECT_EQ(mesh.faces.data[3]->corners.count, 3);
    EXPECT_EQ(mesh.edges.count, 11);
    EXPECT_MESH_VALID(mesh);
    middle->recycle();
}

TEST(TriangulateFace, SelfCrossingRingKeepsItsSurfaceAsAFan)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 1, 0);
    Vertex* c = addVertex(mesh, 1, 0, 0);
    Vertex* d = addVertex(mesh, 0, 1, 0);
    Face* f = addFace(mesh, {a, b, c, d});
    mesh.finishTopology();
    f->computeNormal();
    triangulateAndRebuild(mesh, f);
    ASSERT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.faces.data[0]->corners.data[0].vertex, a);
    EXPECT_MESH_VALID(mesh);
    f->recycle();
}

TEST(TriangulateFace, DeferredFormLeavesTheFaceMarkedForOneCompact)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    for (Face* f : mesh.faces)
        f->computeNormal();
    Face* a = mesh.faces.data[0];
    Face* b = mesh.faces.data[1];
    const int removed = getUniqueLargeInt();
    mesh.triangulateFaceDeferred(a, removed);
    mesh.triangulateFaceDeferred(b, removed);
    ASSERT_EQ(mesh.faces.count, 6);
    EXPECT_EQ(a->mark, removed);
    EXPECT_EQ(b->mark, removed);
    mesh.faces.compact([removed](Face* f) { return f->mark != removed; });
    mesh.rebuildEdges(false);
    EXPECT_EQ(mesh.faces.count, 4);
    EXPECT_MESH_VALID(mesh);
    a->recycle();
    b->recycle();
}

TEST(TriangulateFace, LiveSymmetryReplacesThePartnerByLinkedMirrorImages)
{
    MirroredQuads q;
    triangulateAndRebuild(q.mesh, q.right);
    ASSERT_EQ(q.mesh.faces.count, 4);
    Face** f = q.mesh.faces.data;
    // The right half's triangles first, then their mirror images in the same order.
    for (int k = 0; k < 2; k++) {
        Face* t = f[k];
        Face* m = f[k + 2];
        EXPECT_EQ(t->partner, m);
        EXPECT_EQ(m->partner, t);
        std::set<Vertex*> mirrored;
        for (const FaceCorner& c : t->corners)
            mirrored.insert(c.vertex->partner);
        std::set<Vertex*> corners;
        for (const FaceCorner& c : m->corners) {
            corners.insert(c.vertex);
            // The mirror half keeps its own texture coordinates.
            EXPECT_FLOAT_EQ(c.u, 10.0f - c.vertex->x);
            EXPECT_FLOAT_EQ(c.v, 10.0f + c.vertex->y);
        }
        EXPECT_EQ(corners, mirrored);
        // Both halves face the same side, as the two quads did.
        m->computeNormal();
        t->computeNormal();
        EXPECT_GT(t->normal.z, 0.99f);
        EXPECT_GT(m->normal.z, 0.99f);
    }
    EXPECT_NEAR(totalArea(q.mesh), 2.0f, 1e-5f);
    EXPECT_MESH_VALID(q.mesh);
    q.right->recycle();
    q.left->recycle();
}

// The partner is triangulated on its own when some corner has no partner, or when two
// corners name one partner (a link left over from an edit): a mirror image there would use
// that vertex twice, its side an edge from the vertex to itself.
TEST(TriangulateFace, PartnerIsTriangulatedOnItsOwnWhenSomeCornerHasNoPartner)
{
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "two corners name one partner" : "a corner without a partner");
        MirroredQuads q;
        q.r[2]->partner = shared ? q.l[1] : nullptr;
        triangulateAndRebuild(q.mesh, q.right);
        // Neither half loses surface: two triangles each, the left ones from the left quad.
        ASSERT_EQ(q.mesh.faces.count, 4);
        EXPECT_NEAR(totalArea(q.mesh), 2.0f, 1e-5f);
        for (int k = 2; k < 4; k++) {
            Face* t = q.mesh.faces.data[k];
            EXPECT_EQ(t->partner, nullptr);
            for (const FaceCorner& c : t->corners) {
                EXPECT_LT(c.vertex->x, 0.0f);
                EXPECT_FLOAT_EQ(c.u, 10.0f - c.vertex->x);
            }
            t->computeNormal();
            EXPECT_GT(t->normal.z, 0.99f);
        }
        for (const Face* f : q.mesh.faces)
            EXPECT_NE(f, q.left);
        EXPECT_MESH_VALID(q.mesh);
        q.right->recycle();
        q.left->recycle();
    }
}

TEST(TriangulateFace, APartnerAlreadyTakenOutGetsNoSecondSetOfTriangles)
{
    // The left quad names the right as its partner, the right names none (a link left over
    // from an edit; several faces can name one so): the right, first in the list, is
    // triangulated on its own, and the left must lay neither mirror images nor a second
    // triangulation of the right over it.
    struct Case {
        const char* name;
        bool everyFace;        // triangulateAll, else both quads listed
        bool cornerUnpartnered; // a corner without partner: no mirror images
    };
    const Case cases[] = {
        {"every face", true, false},
        {"both listed", false, false},
        {"every face, a corner without partner", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirroredQuads q;
        q.right->partner = nullptr;
        if (c.cornerUnpartnered)
            q.l[2]->partner = nullptr;
        if (c.everyFace) {
            q.mesh.triangulateAll();
        } else {
            GrowArray<Face*> both;
            both.append(q.right);
            both.append(q.left);
            q.mesh.triangulateFaces(both);
        }
        EXPECT_EQ(q.mesh.faces.count, 4);
        EXPECT_NEAR(totalArea(q.mesh), 2.0f, 1e-5f);
        for (const Edge* e : q.mesh.edges)
            EXPECT_LE(e->faces.count, 2);
        EXPECT_MESH_VALID(q.mesh);
        q.right->recycle();
        q.left->recycle();
    }
}

TEST(TriangulateFace, WithoutLiveSymmetryThePartnerStays)
{
    MirroredQuads q;
    q.mesh.setSymmetryOn(false);
    triangulateAndRebuild(q.mesh, q.right);
    ASSERT_EQ(q.mesh.faces.count, 3);
    EXPECT_EQ(q.mesh.faces.data[0], q.left);
    EXPECT_MESH_VALID(q.mesh);
    q.right->recycle();
}

namespace {

// A triangle as its three vertices from the smallest pointer on, keeping the winding.
std::vector<const Vertex*> canonicalTriangle(const Vertex* a, const Vertex* b, const Vertex* c)
{
    std::vector<const Vertex*> t = {a, b, c};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

// The triangles the tessellator gives the face, as the face used to be split every time.
std::set<std::vector<const Vertex*>> tessellatorTriangles(const Face* face)
{
    for (int i = 0; i < face->corners.count; i++)
        face->corners.data[i].vertex->mark = i;
    GrowArray<int> recording, numbers;
    face->recordTessellation(recording);
    appendTrianglesFromTessellation(recording, numbers);
    std::set<std::vector<const Vertex*>> out;
    for (int t = 0; t + 2 < numbers.count; t += 3) {
        const Vertex* v[3];
        for (int k = 0; k < 3; k++)
            v[k] = face->corners.data[numbers.data[t + k]].vertex;
        // Turned to face the way the face does, as the triangulation turns them.
        const Point3D n = Point3D::cross(*v[1] - *v[0], *v[2] - *v[0]);
        if (Point3D::dot(n, face->normal) < 0.0f)
            std::swap(v[1], v[2]);
        out.insert(canonicalTriangle(v[0], v[1], v[2]));
    }
    return out;
}

} // namespace

// Triangles and convex quads are split without the tessellator, into the triangles it
// gives: a table of shapes, then convex quads of random proportions in random planes.
TEST(TriangulateFace, TrianglesAndConvexQuadsSplitAsTheTessellatorDoes)
{
    std::vector<std::vector<Point3D>> rings = {
        {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
        {{0, 0, 0}, {1, 2, 1}, {-1, 1, 3}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, -2, 0}, {2, 0, 0}, {1, 2, 0}},
        {{0, -2, 0}, {1, 0, 0}, {0, 2, 0}, {-1, 0, 0}},
        {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}},
        {{1, 0, 0}, {1, 3, 0.5f}, {1, 3.5f, 2}, {1, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, // facing -z
    };
    std::mt19937 random(48);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int k = 0; k < 100; k++) {
        // Four points round an ellipse, in order, on a random plane.
        float angles[4];
        for (float& a : angles)
            a = 3.14159f * unit(random);
        std::sort(angles, angles + 4);
        const Point3D u = Point3D::normalized(Point3D(unit(random), unit(random), unit(random)));
        const Point3D w = Point3D::normalized(Point3D::cross(u, Point3D(unit(random), unit(random), unit(random))));
        const float a = 1.5f + unit(random), b = 1.5f + unit(random);
        std::vector<Point3D> ring;
        for (float t : angles)
            ring.push_back(u * (a * std::cos(t)) + w * (b * std::sin(t)));
        rings.push_back(ring);
    }
    for (size_t r = 0; r < rings.size(); r++) {
        SCOPED_TRACE(r);
        InnerShape mesh;
        std::vector<Vertex*> vs;
        for (const Point3D& p : rings[r])
            vs.push_back(addVertex(mesh, p.x, p.y, p.z));
        Face* f = vs.size() == 3 ? addFace(mesh, {vs[0], vs[1], vs[2]}) : addFace(mesh, {vs[0], vs[1], vs[2], vs[3]});
        mesh.finishTopology();
        f->computeNormal();
        const std::set<std::vector<const Vertex*>> expected = tessellatorTriangles(f);

        triangulateAndRebuild(mesh, f);
        std::set<std::vector<const Vertex*>> got;
        for (const Face* t : mesh.faces)
            got.insert(canonicalTriangle(t->corners.data[0].vertex, t->corners.data[1].vertex,
                                         t->corners.data[2].vertex));
        EXPECT_EQ(got.size(), vs.size() - 2);
        EXPECT_EQ(got, expected);
        EXPECT_MESH_VALID(mesh);
        f->recycle();
    }
}

// A concave quad still goes to the tessellator: both triangles inside the quad.
TEST(TriangulateFace, ConcaveQuadIsSplitAtItsReflexCorner)
{
    InnerShape mesh;
    // Corner 2 is reflex: the diagonal 0-2 is the only one inside.
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 4, 0, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    Vertex* d = addVertex(mesh, 0, 4, 0);
    Face* f = addFace(mesh, {a, b, c, d});
    mesh.finishTopology();
    f->computeNormal();
    triangulateAndRebuild(mesh, f);
    ASSERT_EQ(mesh.faces.count, 2);
    for (const Face* t : mesh.faces) {
        EXPECT_GE(t->vertexIndex(a), 0);
        EXPECT_GE(t->vertexIndex(c), 0);
    }
    EXPECT_NEAR(totalArea(mesh), 4.0f, 1e-4f);
    EXPECT_MESH_VALID(mesh);
    f->recycle();
}

// A ring that visits a vertex twice (a keyhole: a slit in from the corner and a spike at its
// end) keeps its surface in triangles of three distinct corners: none joins a vertex to itself.
TEST(TriangulateFace, AKeyholeRingGivesNoTriangleWithAVertexTwice)
{
    InnerShape mesh;
    const float xy[6][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {1, 1}};
    std::vector<Vertex*> v;
    for (const auto& p : xy)
        v.push_back(addVertex(mesh, p[0], p[1], 0));
    Face* f = new Face();
    for (int i : {0, 1, 2, 3, 0, 5, 4, 5})
        f->appendVertex(v[size_t(i)]);
    mesh.faces.append(f);
    mesh.finishTopology();
    ASSERT_MESH_VALID(mesh);

    mesh.triangulateAll();
    EXPECT_MESH_VALID(mesh);
    for (const Face* t : mesh.faces) {
        ASSERT_EQ(t->corners.count, 3);
        EXPECT_NE(t->corners[0].vertex, t->corners[1].vertex);
        EXPECT_NE(t->corners[1].vertex, t->corners[2].vertex);
        EXPECT_NE(t->corners[0].vertex, t->corners[2].vertex);
    }
    EXPECT_NEAR(totalArea(mesh), 16.0f, 1e-4f);
}
