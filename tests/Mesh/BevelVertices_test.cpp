#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Tools/ShapeAdjuster.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"
#include "support/RecordingEditFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

float distance(const Point3D& a, const Point3D& b)
{
    Point3D d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

int countSides(const InnerShape& mesh, int n)
{
    int count = 0;
    for (const Face* f : mesh.faces)
        if (f->corners.count == n)
            count++;
    return count;
}

bool meshHolds(const InnerShape& mesh, const Vertex* v)
{
    for (const Vertex* x : mesh.vertices)
        if (x == v)
            return true;
    return false;
}

// No face keeps a vertex that left the mesh, and no face repeats a vertex.
void expectFacesUseListedVertices(const InnerShape& mesh)
{
    for (const Face* f : mesh.faces) {
        std::vector<Vertex*> ring = ringOf(f);
        for (size_t i = 0; i < ring.size(); i++) {
            EXPECT_TRUE(meshHolds(mesh, ring[i]));
            for (size_t j = i + 1; j < ring.size(); j++)
                EXPECT_NE(ring[i], ring[j]);
        }
    }
}

} // namespace

TEST(BevelVertices, BoxCornerBecomesATriangleCapWithCopiesSlidingAlongItsEdges)
{
    InnerShape mesh;
    buildCube(mesh);
    Vertex* corner = mesh.vertices[0]; // (0, 0, 0)
    ShapeAdjuster frame;
    EXPECT_TRUE(mesh.bevelVertices(listOf({corner}), &frame));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_FALSE(meshHolds(mesh, corner));
    EXPECT_EQ(mesh.vertices.count, 10);
    EXPECT_EQ(mesh.faces.count, 7);
    EXPECT_EQ(countSides(mesh, 5), 3);
    EXPECT_EQ(countSides(mesh, 3), 1);
    EXPECT_EQ(closednessFault(mesh), "");
    EXPECT_EQ(orientationFault(mesh), "");
    ASSERT_EQ(frame.movingPoints.count, 3);
    EXPECT_EQ(frame.value, 0.0f);
    for (Vertex* c : frame.movingPoints) {
        EXPECT_EQ(distance(*c, Point3D(0, 0, 0)), 0.0f);
        EXPECT_TRUE(c->isChanged());
    }
    frame.setValue(0.25f);
    for (int i = 0; i < 3; i++) {
        Vertex* c = frame.movingPoints[i];
        EXPECT_NEAR(distance(*c, Point3D(0, 0, 0)), 0.25f, 1e-6f);
        // Along an axis: two coordinates stay 0.
        int zeros = (c->x == 0.0f) + (c->y == 0.0f) + (c->z == 0.0f);
        EXPECT_EQ(zeros, 2);
    }
    EXPECT_GT(enclosedVolume(mesh), 0.99);
}

TEST(BevelVertices, GridVertexGetsAQuadCapInWalkOrder)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* middle = mesh.vertices[4];
    ShapeAdjuster frame;
    EXPECT_TRUE(mesh.bevelVertices(listOf({middle}), &frame));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_EQ(countSides(mesh, 5), 4);
    ASSERT_EQ(countSides(mesh, 4), 1);
    Face* cap = mesh.faces.last();
    ASSERT_EQ(cap->corners.count, 4);
    // Consecutive cap corners slide along edges that share a face of the grid: the walk order.
    frame.setValue(0.5f);
    for (int k = 0; k < 4; k++) {
        Vertex* a = cap->corners[k].vertex;
        Vertex* b = cap->corners[(k + 1) % 4].vertex;
        EXPECT_NEAR(distance(*a, *b), std::sqrt(0.5f), 1e-5f);
    }
    EXPECT_NEAR(cap->normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(orientationFault(mesh), "");
}

TEST(BevelVertices, VerticesThatCannotBeBevelledAreLeftAlone)
{
    struct Case {
        const char* name;
        int kind; // 0 a quad's corner (two edges), 1 two fans meeting at a vertex
    };
    for (const Case& c : {Case{"two edges", 0}, Case{"two fans", 1}}) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        Vertex* target = nullptr;
        if (c.kind == 0) {
            buildQuad(mesh);
            target = mesh.vertices[0];
        } else {
            // Two quads touching at one corner.
            Vertex* a = addVertex(mesh, 0, 0, 0);
            Vertex* b = addVertex(mesh, 1, 0, 0);
            Vertex* m = addVertex(mesh, 1, 1, 0);
            Vertex* d = addVertex(mesh, 0, 1, 0);
            Vertex* e = addVertex(mesh, 2, 1, 0);
            Vertex* f = addVertex(mesh, 2, 2, 0);
            Vertex* g = addVertex(mesh, 1, 2, 0);
            addFace(mesh, {a, b, m, d});
            addFace(mesh, {m, e, f, g});
            mesh.finishTopology();
            target = m;
        }
        const int vertices = mesh.vertices.count, faces = mesh.faces.count, edges = mesh.edges.count;
        RecordingEditFrame frame;
        EXPECT_TRUE(mesh.bevelVertices(listOf({target}), &frame));
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.vertices.count, vertices);
        EXPECT_EQ(mesh.faces.count, faces);
        EXPECT_EQ(mesh.edges.count, edges);
        EXPECT_TRUE(meshHolds(mesh, target));
        EXPECT_EQ(frame.movingPoints.count, 0);
    }
}

TEST(BevelVertices, TwoJoinedVerticesEachGetACopyOnTheirSharedEdge)
{
    InnerShape mesh;
    buildCube(mesh);
    Vertex* a = mesh.vertices[0]; // (0, 0, 0)
    Vertex* b = mesh.vertices[1]; // (1, 0, 0)
    RecordingEditFrame frame;
    EXPECT_TRUE(mesh.bevelVertices(listOf({a, b}), &frame));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_EQ(frame.movingPoints.count, 6);
    EXPECT_EQ(countSides(mesh, 3), 2);
    EXPECT_EQ(closednessFault(mesh), "");
    EXPECT_EQ(orientationFault(mesh), "");
    // The shared edge's copies move towards each other's old vertex.
    int towards = 0;
    for (int i = 0; i < frame.movingPoints.count; i++) {
        const Point3D& d = frame.directions[i];
        if (std::fabs(d.x) == 1.0f && d.y == 0.0f && d.z == 0.0f) {
            Vertex* c = frame.movingPoints[i];
            EXPECT_EQ(d.x, c->x == 0.0f ? 1.0f : -1.0f);
            towards++;
        }
    }
    EXPECT_EQ(towards, 2);
}

TEST(BevelVertices, BorderVertexWhoseFirstEdgeIsInteriorGetsATriangleCap)
{
    InnerShape mesh;
    Vertex* v = addVertex(mesh, 1, 0, 0);
    Vertex* up = addVertex(mesh, 1, 1, 0);
    Vertex* left = addVertex(mesh, 0, 0, 0);
    Vertex* right = addVertex(mesh, 2, 0, 0);
    Vertex* ul = addVertex(mesh, 0, 1, 0);
    Vertex* ur = addVertex(mesh, 2, 1, 0);
    // The interior edge v-up is made first, so it leads the vertex's edges.
    mesh.edges.append(new Edge(v, up));
    addFace(mesh, {left, v, up, ul});
    addFace(mesh, {v, right, ur, up});
    mesh.rebuildEdges(false);
    ASSERT_EQ(mesh.edges[0]->faces.count, 2);
    RecordingEditFrame frame;
    EXPECT_TRUE(mesh.bevelVertices(listOf({v}), &frame));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_FALSE(meshHolds(mesh, v));
    EXPECT_EQ(countSides(mesh, 5), 2);
    EXPECT_EQ(countSides(mesh, 3), 1);
    EXPECT_EQ(orientationFault(mesh), "");
}

TEST(BevelVertices, LiveSymmetryBevelsThePartnerToo)
{
    InnerShape mesh;
    buildGrid(mesh, 4, 2);
    for (Vertex* v : mesh.vertices)
        v->x -= 2.0f; // x from -2 to 2, mirrored by x = 0
    for (Face* f : mesh.faces)
        f->computeNormal();
    mesh.setSymmetryOn(true);
    mesh.reapplySymmetry();
    Vertex* v = mesh.vertices[6]; // (-1, 1)
    Vertex* partner = mesh.vertices[8];
    ASSERT_EQ(v->partner, partner);
    ShapeAdjuster frame;
    EXPECT_TRUE(mesh.bevelVertices(listOf({v}), &frame));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_FALSE(meshHolds(mesh, v));
    EXPECT_FALSE(meshHolds(mesh, partner));
    EXPECT_EQ(frame.movingPoints.count, 8);
    EXPECT_EQ(countSides(mesh, 5), 8);
    EXPECT_EQ(frame.value, 0.0f);
    // The 0.01 step held the copies apart while the links were worked out: each copy has a
    // partner copy.
    for (Vertex* c : frame.movingPoints) {
        ASSERT_NE(c->partner, nullptr);
        EXPECT_NE(c->partner, c);
    }
}

TEST(BevelVertices, WithoutAFrameTheBevelStaysAtZeroWidth)
{
    InnerShape mesh;
    buildCube(mesh);
    EXPECT_TRUE(mesh.bevelVertices(listOf({mesh.vertices[7]}), nullptr));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_EQ(mesh.faces.count, 7);
    for (int i = 7; i < mesh.vertices.count; i++)
        EXPECT_EQ(distance(*mesh.vertices[i], Point3D(1, 1, 1)), 0.0f);
}

// Two border vertices side by side share a border edge. The first walk passes it last; the
// second starts from its other border edge and must still take the shared one to reach the
// face between them, or that face keeps its old corner and the edge rebuild joins a vertex
// that has left the mesh.
TEST(BevelVertices, NeighbouringBorderVerticesEachCutEveryFaceOfTheirFan)
{
    InnerShape mesh;
    Vertex* p0 = addVertex(mesh, 0, 0, 0);
    Vertex* a = addVertex(mesh, 1, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* p3 = addVertex(mesh, 3, 0, 0);
    Vertex* t0 = addVertex(mesh, 0, 1, 0);
    Vertex* t1 = addVertex(mesh, 1, 1, 0);
    Vertex* t2 = addVertex(mesh, 2, 1, 0);
    Vertex* t3 = addVertex(mesh, 3, 1, 0);
    // The outer border edges lead their vertices' edges, the shared one comes after them.
    mesh.edges.append(new Edge(p0, a));
    mesh.edges.append(new Edge(b, p3));
    addFace(mesh, {p0, a, t1, t0});
    addFace(mesh, {a, b, t2, t1});
    addFace(mesh, {b, p3, t3, t2});
    mesh.rebuildEdges(false);
    ASSERT_EQ(mesh.edges.count, 10);
    RecordingEditFrame frame;
    EXPECT_TRUE(mesh.bevelVertices(listOf({a, b}), &frame));
    EXPECT_MESH_VALID(mesh);
    expectFacesUseListedVertices(mesh);
    EXPECT_FALSE(meshHolds(mesh, a));
    EXPECT_FALSE(meshHolds(mesh, b));
    EXPECT_EQ(countSides(mesh, 3), 2);
    EXPECT_EQ(orientationFault(mesh), "");
}
