#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Strokes along the lines of a cols x rows grid of unit cells in z = 0, without faces,
// appended to the mesh: vertex (i, j) is the (j * (cols + 1) + i)-th new one.
void buildWireGrid(InnerShape& mesh, int cols, int rows)
{
    const int first = mesh.vertices.count;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            addVertex(mesh, float(i), float(j), 0.0f);
    auto at = [&](int i, int j) { return mesh.vertices[first + j * (cols + 1) + i]; };
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i < cols; i++)
            addEdge(mesh, at(i, j), at(i + 1, j));
    for (int i = 0; i <= cols; i++)
        for (int j = 0; j < rows; j++)
            addEdge(mesh, at(i, j), at(i, j + 1));
}

// A closed loop of n wire edges round the z axis.
void buildWireLoop(InnerShape& mesh, int n)
{
    const double step = 2.0 * std::acos(-1.0) / n;
    for (int k = 0; k < n; k++)
        addVertex(mesh, float(std::cos(step * k)), float(std::sin(step * k)), 0.0f);
    for (int k = 0; k < n; k++)
        addEdge(mesh, mesh.vertices[k], mesh.vertices[(k + 1) % n]);
}

// +1 when the ring runs from a straight to b, -1 when from b to a, 0 when neither.
int directionAlong(const Face* f, const Vertex* a, const Vertex* b)
{
    const int n = f->corners.count;
    for (int k = 0; k < n; k++) {
        const Vertex* here = f->corners[k].vertex;
        const Vertex* next = f->corners[(k + 1) % n].vertex;
        if (here == a && next == b)
            return 1;
        if (here == b && next == a)
            return -1;
    }
    return 0;
}

// Every edge with two faces is run one way by one and the other way by the other.
void expectConsistentOrientation(const InnerShape& mesh)
{
    for (const Edge* e : mesh.edges) {
        if (e->faces.count != 2)
            continue;
        EXPECT_EQ(directionAlong(e->faces[0], e->end1, e->end2), -directionAlong(e->faces[1], e->end1, e->end2));
    }
}

} // namespace

TEST(FacesFromEdges, AGridOfStrokesGetsOneFacePerCell)
{
    struct Case {
        int maxSides;
        int faces; // the outer cycle of eight edges becomes a face only with maxSides 8
    };
    for (Case c : {Case{4, 4}, Case{7, 4}, Case{8, 5}}) {
        SCOPED_TRACE(c.maxSides);
        InnerShape mesh;
        buildWireGrid(mesh, 2, 2);
        mesh.setShadingMode(ShadingSmooth);
        mesh.makeFacesFromEdges(c.maxSides);
        EXPECT_MESH_VALID(mesh);
        ASSERT_EQ(mesh.faces.count, c.faces);
        EXPECT_EQ(mesh.countFacesWithSides(4), 4);
        EXPECT_EQ(mesh.shadingMode(), ShadingFlat);
        expectConsistentOrientation(mesh);
        // The walk turns to the next edge counterclockwise about the vertex normals, so every
        // cell winds clockwise about them.
        const Point3D n(mesh.vertices[0]->normal);
        EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-6f);
        for (const Face* f : mesh.faces)
            if (f->corners.count == 4)
                expectPoint(f->normal, 0.0f, 0.0f, -n.z);
        EXPECT_EQ(mesh.countEdgesWithFaces(2), c.faces == 5 ? 12 : 4);
    }
}

TEST(FacesFromEdges, ALoneLoopGetsAFaceOnEachSide)
{
    InnerShape mesh;
    buildWireLoop(mesh, 5);
    mesh.makeFacesFromEdges(5);
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.faces.count, 2);
    std::vector<Vertex*> first = ringOf(mesh.faces[0]), second = ringOf(mesh.faces[1]);
    // The same corners in the opposite order.
    std::reverse(second.begin(), second.end());
    std::rotate(second.begin(), std::find(second.begin(), second.end(), first[0]), second.end());
    EXPECT_EQ(first, second);
    EXPECT_EQ(mesh.countEdgesWithFaces(2), 5);
}

TEST(FacesFromEdges, CyclesLongerThanTheLimitGetNoFace)
{
    InnerShape mesh;
    buildWireLoop(mesh, 6);
    mesh.setShadingMode(ShadingGhosted);
    const int edgesBefore = mesh.edges.count;
    mesh.makeFacesFromEdges(5);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 0);
    EXPECT_EQ(mesh.edges.count, edgesBefore);
    // Flat even though no face was made.
    EXPECT_EQ(mesh.shadingMode(), ShadingFlat);
}

TEST(FacesFromEdges, ExistingFacesAreNotMadeAgain)
{
    // A quad with a face, and the strokes of a second cell beside it.
    InnerShape mesh;
    buildQuad(mesh);
    mesh.faces[0]->computeNormal();
    Vertex* a = mesh.vertices[1];
    Vertex* d = mesh.vertices[2];
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* c = addVertex(mesh, 2, 1, 0);
    addEdge(mesh, a, b);
    addEdge(mesh, b, c);
    addEdge(mesh, c, d);
    Face* existing = mesh.faces[0];
    mesh.makeFacesFromEdges(4);
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.faces[0], existing);
    std::vector<Vertex*> ring = ringOf(mesh.faces[1]);
    std::sort(ring.begin(), ring.end());
    std::vector<Vertex*> cell = {a, b, c, d};
    std::sort(cell.begin(), cell.end());
    EXPECT_EQ(ring, cell);
    // The new face turns the same way as the one that was there.
    expectConsistentOrientation(mesh);
    expectPoint(mesh.faces[1]->normal, existing->normal.x, existing->normal.y, existing->normal.z);
}

TEST(FacesFromEdges, ASingleEdgeGetsNoFaceAndZeroNormals)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    addEdge(mesh, a, b);
    a->normal.set(0, 0, 1);
    mesh.setShadingMode(ShadingSmooth);
    mesh.makeFacesFromEdges(4);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 0);
    expectPoint(Point3D(a->normal), 0, 0, 0);
    expectPoint(Point3D(b->normal), 0, 0, 0);
    EXPECT_EQ(mesh.shadingMode(), ShadingFlat);
}

TEST(FacesFromEdges, EdgeNetworkNormalsAgreeAlongTheEdges)
{
    // Two separate grids of strokes: the second part is reached by starting again from an
    // edge the first pass could not reach.
    InnerShape mesh;
    buildWireGrid(mesh, 2, 1);
    const int second = mesh.vertices.count;
    buildWireGrid(mesh, 1, 2);
    for (int k = second; k < mesh.vertices.count; k++)
        mesh.vertices[k]->x += 5.0f;
    mesh.computeEdgeNetworkNormals();
    for (int k = 0; k < mesh.vertices.count; k++) {
        SCOPED_TRACE(k);
        const Point3D n(mesh.vertices[k]->normal);
        EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-6f);
        EXPECT_EQ(n.z, k < second ? mesh.vertices[0]->normal.z : mesh.vertices[second]->normal.z);
    }

    // Vertices with faces take the unit sum of their faces' normals.
    InnerShape faced;
    buildGrid(faced, 2, 1);
    for (Face* f : faced.faces)
        f->computeNormal();
    faced.computeEdgeNetworkNormals();
    for (const Vertex* v : faced.vertices)
        expectPoint(Point3D(v->normal), 0, 0, 1);

    // With fewer than two vertices nothing is touched.
    InnerShape lone;
    Vertex* v = addVertex(lone, 0, 0, 0);
    v->normal.set(3, 0, 0);
    lone.computeEdgeNetworkNormals();
    expectPoint(Point3D(v->normal), 3, 0, 0);
}

namespace {

// The agreement of normals as its rule reads: passes over the whole edge list in order,
// again and again, restarting from the last edge with neither end reached.
void agreeByWholePasses(InnerShape& mesh)
{
    mesh.fillVertexMarks(-1);
    mesh.vertices[0]->mark = 1;
    auto settle = [](const Vertex* from, Vertex* to) {
        to->mark = 1;
        if (Point3D::dot(Point3D(to->normal), Point3D(from->normal)) < 0.0f)
            to->normal.set(-to->normal.x, -to->normal.y, -to->normal.z);
    };
    for (;;) {
        bool marked = false;
        Edge* untouched = nullptr;
        for (Edge* e : mesh.edges) {
            bool r1 = e->end1->mark == 1, r2 = e->end2->mark == 1;
            if (r1 && !r2) {
                settle(e->end1, e->end2);
                marked = true;
            } else if (r2 && !r1) {
                settle(e->end2, e->end1);
                marked = true;
            } else if (!r1 && !r2) {
                untouched = e;
            }
        }
        if (!untouched)
            break;
        if (!marked)
            untouched->end1->mark = 1;
    }
}

} // namespace

// Normals pointing every way over random networks of a few separate parts, edges listed in
// random order: which neighbour turns a vertex depends on the order the passes meet the
// edges in, and the event-ordered spread must meet them in that same order.
TEST(FacesFromEdges, NormalsAgreeAsPassesOverTheEdgeListWouldTurnThem)
{
    std::mt19937 random(14);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        InnerShape mesh;
        const int n = 30;
        for (int k = 0; k < n; k++) {
            Vertex* v = addVertex(mesh, coordinate(random), coordinate(random), coordinate(random));
            v->normal.set(Point3D::normalized(Point3D(coordinate(random), coordinate(random), coordinate(random))));
        }
        // Three parts: vertices k with the same k % 3.
        std::uniform_int_distribution<int> pick(0, n - 1), pickInPart(0, n / 3 - 1);
        for (int tries = 0; tries < 60; tries++) {
            const int i = pick(random);
            Vertex* a = mesh.vertices[i];
            Vertex* b = mesh.vertices[i % 3 + 3 * pickInPart(random)];
            if (a != b && !mesh.findEdge(a, b))
                addEdge(mesh, a, b);
        }
        std::vector<FloatTriple> start;
        for (const Vertex* v : mesh.vertices)
            start.push_back(v->normal);
        agreeByWholePasses(mesh);
        std::vector<float> expected;
        std::vector<int> expectedMarks;
        for (Vertex* v : mesh.vertices) {
            expected.push_back(v->normal.x);
            expectedMarks.push_back(v->mark);
        }
        for (int k = 0; k < n; k++)
            mesh.vertices[k]->normal = start[k];

        mesh.agreeNormalsAlongEdges();
        std::vector<float> got;
        std::vector<int> marks;
        for (Vertex* v : mesh.vertices) {
            got.push_back(v->normal.x);
            marks.push_back(v->mark);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(marks, expectedMarks);
    }
}
