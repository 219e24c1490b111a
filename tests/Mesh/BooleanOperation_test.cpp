#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"
#include "support/SphereFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum { Subtract = 0, Combine = 1, Intersect = 2 };

// The box [lo, hi] as a closed mesh of six quads facing outwards, added to the mesh.
void buildBox(InnerShape& mesh, const Point3D& lo, const Point3D& hi, bool finish = true)
{
    const int first = mesh.vertices.count;
    buildCube(mesh, Point3D(0.5f, 0.5f, 0.5f), 0.5f, false);
    for (int i = first; i < mesh.vertices.count; i++) {
        Vertex* v = mesh.vertices.data[i];
        v->set(lo.x + v->x * (hi.x - lo.x), lo.y + v->y * (hi.y - lo.y), lo.z + v->z * (hi.z - lo.z));
    }
    if (!finish)
        return;
    mesh.finishTopology();
    for (Face* f : mesh.faces)
        f->computeNormal();
}

// "" when no edge is a triangulation diagonal and no vertex with two edges lies on a straight
// line between its neighbours; else what was found.
std::string cleanupFault(const InnerShape& mesh)
{
    for (const Edge* e : mesh.edges)
        if (e->isDiagonal())
            return "a triangulation diagonal is left";
    std::vector<int> edgeCount(size_t(mesh.vertices.count), 0);
    for (int i = 0; i < mesh.vertices.count; i++)
        mesh.vertices.data[i]->mark = i;
    for (const Edge* e : mesh.edges) {
        edgeCount[size_t(e->end1->mark)]++;
        edgeCount[size_t(e->end2->mark)]++;
    }
    for (const Face* f : mesh.faces) {
        const int n = f->corners.count;
        for (int i = 0; i < n; i++) {
            const Vertex* v = f->corners.data[i].vertex;
            if (edgeCount[size_t(v->mark)] != 2)
                continue;
            const Point3D a = Point3D::normalized(*f->corners.data[(i + 1) % n].vertex - *v);
            const Point3D b = Point3D::normalized(*f->corners.data[(i + n - 1) % n].vertex - *v);
            if (std::fabs(Point3D::dot(a, b)) > 0.999f) {
                std::ostringstream s;
                s << "vertex (" << v->x << ", " << v->y << ", " << v->z << ") lies straight between its neighbours";
                return s.str();
            }
        }
    }
    return std::string();
}

// Everything every result must be: valid, closed, consistently oriented and cleaned up.
void expectSolid(InnerShape& result)
{
    EXPECT_MESH_VALID(result);
    EXPECT_EQ(std::string(), closednessFault(result));
    EXPECT_EQ(std::string(), orientationFault(result));
    EXPECT_EQ(std::string(), cleanupFault(result));
}

// The inputs keep their elements and positions.
struct Snapshot {
    std::vector<Point3D> positions;
    int edges, faces;
    explicit Snapshot(const InnerShape& mesh) : edges(mesh.edges.count), faces(mesh.faces.count)
    {
        for (const Vertex* v : mesh.vertices)
            positions.push_back(*v);
    }
    void expectSame(const InnerShape& mesh) const
    {
        ASSERT_EQ(int(positions.size()), mesh.vertices.count);
        for (size_t i = 0; i < positions.size(); i++) {
            EXPECT_EQ(positions[i].x, mesh.vertices.data[i]->x);
            EXPECT_EQ(positions[i].y, mesh.vertices.data[i]->y);
            EXPECT_EQ(positions[i].z, mesh.vertices.data[i]->z);
        }
        EXPECT_EQ(edges, mesh.edges.count);
        EXPECT_EQ(faces, mesh.faces.count);
    }
};

struct BooleanCase {
    const char* name;
    Point3D baseLo, baseHi;
    Point3D toolLo, toolHi;
    int operation;
    double volume;
    int faces; // -1: not checked
    // The cut points keep the crossing offset (0.001, 0.002, 0.003) of the base's copy: a
    // curve inside one large triangle sits 0.003 off its plane, which tilts the triangle's
    // tessellation round the hole by that much over its whole area.
    double tolerance = 0.01;
};

// A thin box standing through the middle of one triangle of the big box's top face (the
// point (3, 0.5) lies clear of the top's diagonal whichever way it runs, and of its edges).
const Point3D bigLo(0, 0, 0), bigHi(4, 4, 4);
const Point3D thinLo(2.8f, 0.3f, 3), thinHi(3.2f, 0.7f, 5);

const BooleanCase booleanCases[] = {
    {"overlapping cubes, combine", {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, Combine, 1.875, -1},
    {"overlapping cubes, subtract", {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, Subtract, 0.875, -1},
    {"overlapping cubes, intersect", {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, Intersect, 0.125, 6},
    {"disjoint cubes, combine", {0, 0, 0}, {1, 1, 1}, {3, 0, 0}, {4, 1, 1}, Combine, 2.0, 12},
    {"disjoint cubes, subtract", {0, 0, 0}, {1, 1, 1}, {3, 0, 0}, {4, 1, 1}, Subtract, 1.0, 6},
    {"disjoint cubes, intersect", {0, 0, 0}, {1, 1, 1}, {3, 0, 0}, {4, 1, 1}, Intersect, 0.0, 0},
    {"tool inside base, combine", {-1, -1, -1}, {1, 1, 1}, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, Combine, 8.0, 6},
    {"tool inside base, subtract", {-1, -1, -1}, {1, 1, 1}, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, Subtract, 7.875, 12},
    {"tool inside base, intersect", {-1, -1, -1}, {1, 1, 1}, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, Intersect, 0.125, 6},
    {"base inside tool, subtract", {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, {-1, -1, -1}, {1, 1, 1}, Subtract, 0.0, 0},
    {"thin tool through a triangle, combine", bigLo, bigHi, thinLo, thinHi, Combine, 64.16, -1, 0.03},
    {"thin tool through a triangle, subtract", bigLo, bigHi, thinLo, thinHi, Subtract, 63.84, -1, 0.03},
    {"thin tool through a triangle, intersect", bigLo, bigHi, thinLo, thinHi, Intersect, 0.16, -1, 0.03},
    {"thin base through a tool's triangle, combine", thinLo, thinHi, bigLo, bigHi, Combine, 64.16, -1, 0.03},
    {"thin base through a tool's triangle, subtract", thinLo, thinHi, bigLo, bigHi, Subtract, 0.16, -1, 0.03},
    {"thin base through a tool's triangle, intersect", thinLo, thinHi, bigLo, bigHi, Intersect, 0.16, -1, 0.03},
};

} // namespace

TEST(BooleanOperation, ResultsAreClosedOrientedCleanSolidsOfTheRightVolume)
{
    for (const BooleanCase& c : booleanCases) {
        SCOPED_TRACE(c.name);
        InnerShape base, tool;
        buildBox(base, c.baseLo, c.baseHi);
        buildBox(tool, c.toolLo, c.toolHi);
        const Snapshot baseBefore(base), toolBefore(tool);

        InnerShape* result = tool.booleanOperation(&base, c.operation);
        ASSERT_NE(result, nullptr);
        EXPECT_MESH_VALID(base);
        EXPECT_MESH_VALID(tool);
        baseBefore.expectSame(base);
        toolBefore.expectSame(tool);
        expectSolid(*result);
        EXPECT_NEAR(enclosedVolume(*result), c.volume, c.tolerance);
        if (c.faces >= 0) {
            EXPECT_EQ(result->faces.count, c.faces);
        }
        result->recycle();
    }
}

// The cut through one triangle: the base's triangle gets a hole ring where the thin box
// passes, filled by a loop face; combine keeps the hole (the box's sides close it), intersect
// keeps the loop face as the cap of the overlap.
TEST(BooleanOperation, ACurveInsideOneTriangleBecomesAHoleAndALoopFace)
{
    InnerShape base, tool;
    buildBox(base, bigLo, bigHi);
    buildBox(tool, thinLo, thinHi);

    InnerShape* combined = tool.booleanOperation(&base, Combine);
    ASSERT_NE(combined, nullptr);
    expectSolid(*combined);
    int holes = 0;
    for (const Face* f : combined->faces)
        holes += f->holes.count;
    EXPECT_EQ(holes, 1);
    combined->recycle();

    InnerShape* overlap = tool.booleanOperation(&base, Intersect);
    ASSERT_NE(overlap, nullptr);
    expectSolid(*overlap);
    // The cap at z = 4 is one face.
    int caps = 0;
    for (Face* f : overlap->faces) {
        bool top = true;
        for (const FaceCorner& k : f->corners)
            top = top && std::fabs(k.vertex->z - 4.0f) < 0.01f;
        caps += top;
    }
    EXPECT_EQ(caps, 1);
    overlap->recycle();
}

// The tool is two boxes: one crosses the base's surface, the other lies wholly inside the
// base, apart from every crossing. No seed reaches the second; it is asked whether it lies
// inside the base, so subtracting leaves it as a cavity and intersecting keeps it.
TEST(BooleanOperation, APartApartFromTheCrossingsTakesItsSideFromWhereItLies)
{
    const struct {
        int operation;
        double volume;
        int holes; // faces whose rings run inwards: the cavity's
    } cases[] = {{Subtract, 27.0 - 0.5 - 0.125, 6}, {Combine, 27.5, 0}, {Intersect, 0.625, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        InnerShape base, tool;
        buildBox(base, Point3D(0, 0, 0), Point3D(3, 3, 3));
        buildBox(tool, Point3D(2.5f, 1, 1), Point3D(3.5f, 2, 2), false);
        buildBox(tool, Point3D(0.5f, 0.5f, 0.5f), Point3D(1, 1, 1));
        InnerShape* result = tool.booleanOperation(&base, c.operation);
        ASSERT_NE(result, nullptr);
        expectSolid(*result);
        EXPECT_NEAR(enclosedVolume(*result), c.volume, 0.01);
        // The small box's faces, turned inwards when they line a cavity.
        int inward = 0;
        for (Face* f : result->faces) {
            Point3D centre;
            setToFaceCenter(centre, f);
            const Point3D out = centre - Point3D(0.75f, 0.75f, 0.75f);
            if (out.length() < 0.3f && Point3D::dot(out, f->normal) < 0.0f)
                inward++;
        }
        EXPECT_EQ(inward, c.holes);
        result->recycle();
    }
}

TEST(BooleanOperation, AnEdgeWithThreeFacesGivesNullAndLeavesTheInputs)
{
    InnerShape base, tool;
    buildBox(base, Point3D(0, 0, 0), Point3D(1, 1, 1));
    buildBox(tool, Point3D(0.5f, 0.5f, 0.5f), Point3D(1.5f, 1.5f, 1.5f));
    // A fin on the base's edge from vertex 0 to vertex 1.
    Vertex* tip = addVertex(base, 0.5f, -1, -1);
    addFace(base, {base.vertices.data[1], base.vertices.data[0], tip});
    base.rebuildEdges(false);
    ASSERT_EQ(base.countEdgesWithFaces(3), 1);
    const Snapshot baseBefore(base), toolBefore(tool);
    const int baseCount = base.changeCount(), toolCount = tool.changeCount();

    EXPECT_EQ(tool.booleanOperation(&base, Combine), nullptr);
    EXPECT_EQ(base.booleanOperation(&tool, Subtract), nullptr);
    EXPECT_MESH_VALID(base);
    EXPECT_MESH_VALID(tool);
    baseBefore.expectSame(base);
    toolBefore.expectSame(tool);
    EXPECT_EQ(base.changeCount(), baseCount);
    EXPECT_EQ(tool.changeCount(), toolCount);
}

TEST(DissolveStraightVertices, RemovesVerticesInTheMiddleOfStraightEdgesOnly)
{
    // A quad whose bottom edge carries a straight midpoint and whose right edge a bent one.
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* mid = addVertex(mesh, 1, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* bent = addVertex(mesh, 2.5f, 1, 0);
    Vertex* c = addVertex(mesh, 2, 2, 0);
    Vertex* d = addVertex(mesh, 0, 2, 0);
    addFace(mesh, {a, mid, b, bent, c, d});
    mesh.finishTopology();

    mesh.dissolveStraightVertices();
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(mesh.faces.data[0]->corners.count, 5);
    EXPECT_EQ(mesh.faces.data[0]->vertexIndex(mid), -1);
    EXPECT_GE(mesh.faces.data[0]->vertexIndex(bent), 0);
    EXPECT_EQ(mesh.edges.count, 5);
}

// Two spheres of triangles cross along a curve through many triangles; their edges meet the
// other surface at every angle, and pieces of split edges can be very short. The lens they
// share has volume 27 pi / 32 for unit spheres 0.5 apart; the faceted spheres hold a little
// less, which the tolerance allows.
TEST(BooleanOperation, OverlappingSpheresGiveClosedSolidsOfTheAnalyticVolume)
{
    InnerShape base, tool;
    buildSphere(base, 100, 50, 1.0f, true);
    buildSphere(tool, 100, 50, 1.0f, true);
    const float along = 0.5f / std::sqrt(3.0f);
    for (Vertex* v : tool.vertices)
        v->set(v->x + along, v->y + along, v->z + along);
    for (InnerShape* mesh : {&base, &tool}) {
        mesh->finishTopology();
        for (Face* f : mesh->faces)
            f->computeNormal();
    }
    const double pi = 3.14159265358979323846;
    const double lens = 27.0 * pi / 32.0, ball = 4.0 * pi / 3.0;
    const struct {
        int operation;
        double volume;
    } cases[] = {{Subtract, ball - lens}, {Combine, 2.0 * ball - lens}, {Intersect, lens}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        InnerShape* result = tool.booleanOperation(&base, c.operation);
        ASSERT_NE(result, nullptr);
        expectSolid(*result);
        EXPECT_NEAR(enclosedVolume(*result) / c.volume, 1.0, 4e-3);
        result->recycle();
    }
    EXPECT_MESH_VALID(base);
    EXPECT_MESH_VALID(tool);
}
