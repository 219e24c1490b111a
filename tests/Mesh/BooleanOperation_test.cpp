#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/SpareMemory.h"
#include "Mesh/BooleanWork.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"
#include "support/SphereFixture.h"
#include "support/TorusFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    {"tool inside base, combine", {-1, -1, -1}, {1, 1, 1}, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, Combine, 8.0, 6},
    {"tool inside base, subtract", {-1, -1, -1}, {1, 1, 1}, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, Subtract, 7.875, 12},
    {"tool inside base, intersect", {-1, -1, -1}, {1, 1, 1}, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, Intersect, 0.125, 6},
    {"base inside tool, subtract", {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, {-1, -1, -1}, {1, 1, 1}, Subtract, 0.0, 0},
    {"thin tool through a triangle, combine", bigLo, bigHi, thinLo, thinHi, Combine, 64.16, -1},
    {"thin tool through a triangle, subtract", bigLo, bigHi, thinLo, thinHi, Subtract, 63.84, -1},
    {"thin tool through a triangle, intersect", bigLo, bigHi, thinLo, thinHi, Intersect, 0.16, -1},
    {"thin base through a tool's triangle, combine", thinLo, thinHi, bigLo, bigHi, Combine, 64.16, -1},
    {"thin base through a tool's triangle, subtract", thinLo, thinHi, bigLo, bigHi, Subtract, 0.16, -1},
    {"thin base through a tool's triangle, intersect", thinLo, thinHi, bigLo, bigHi, Intersect, 0.16, -1},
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
        // The cut points lie on both surfaces: only rounding parts the volume from the exact one.
        EXPECT_NEAR(enclosedVolume(*result), c.volume, 1e-6 * std::max(1.0, c.volume));
        if (c.faces >= 0) {
            EXPECT_EQ(result->faces.count, c.faces);
        }
        result->recycle();
    }
}

// The unit cube A = [0, 1]^3 against a box B placed so that faces of the two lie in one
// plane: sharing parts of faces, whole faces, only touching, or equal. Every result must be
// exact in volume (the cut points lie on both surfaces) and a closed, oriented solid, at
// any scale; an intersection of boxes that only touch is refused with a message.
struct SharedPlaneCase {
    const char* name;
    Point3D lo, hi; // B
};
const SharedPlaneCase sharedPlaneCases[] = {
    {"moved (0.5, 0.5, 0)", {0.5f, 0.5f, 0}, {1.5f, 1.5f, 1}},
    {"moved (-0.5, -0.5, 0)", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}},
    {"moved (0.5, 0, 0)", {0.5f, 0, 0}, {1.5f, 1, 1}},
    {"moved (-0.5, 0, 0)", {-0.5f, 0, 0}, {0.5f, 1, 1}},
    {"moved (0, 0.5, 0)", {0, 0.5f, 0}, {1, 1.5f, 1}},
    {"moved (0, -0.5, 0)", {0, -0.5f, 0}, {1, 0.5f, 1}},
    {"moved (0, 0, 0.5)", {0, 0, 0.5f}, {1, 1, 1.5f}},
    {"moved (0, 0, -0.5)", {0, 0, -0.5f}, {1, 1, 0.5f}},
    {"inside, sharing top and bottom", {0.25f, 0.25f, 0}, {0.75f, 0.75f, 1}},
    {"touching at x = 1", {1, 0, 0}, {2, 1, 1}},
    {"touching at x = 0", {-1, 0, 0}, {0, 1, 1}},
    {"equal", {0, 0, 0}, {1, 1, 1}},
    {"moved (0.3, 0.2, 0.1)", {0.3f, 0.2f, 0.1f}, {1.3f, 1.2f, 1.1f}},
};

// Every face of the result lies on the solid's boundary and faces out of it: just in front of
// each triangle of its tessellation is outside the solid, just behind it inside. A fin (a
// face with outside on both sides) or an inner wall (inside on both) fails here even where
// the volume and the closedness come out right.
template <class Solid>
void expectOnlyBoundaryFaces(InnerShape& result, float size, Solid inside)
{
    GrowArray<int> triples;
    result.triangleIndices(triples);
    const double step = 1e-5 * size;
    for (int t = 0; t + 2 < triples.count; t += 3) {
        const Point3D a = *result.vertices.data[triples.data[t]];
        const Point3D b = *result.vertices.data[triples.data[t + 1]];
        const Point3D c = *result.vertices.data[triples.data[t + 2]];
        const Point3D n = Point3D::cross(b - a, c - a);
        const double perimeter = double((b - a).length() + (c - b).length() + (a - c).length());
        // Too thin to step off safely (the tessellation may leave such slivers at straight
        // corners).
        if (double(n.length()) < 20.0 * step * perimeter)
            continue;
        const Point3D centre = (a + b + c) * (1.0f / 3.0f);
        const Point3D off = Point3D::normalized(n) * float(step);
        EXPECT_FALSE(inside(centre + off)) << "in front of the triangle at " << centre.x << ", " << centre.y << ", "
                                           << centre.z;
        EXPECT_TRUE(inside(centre - off)) << "behind the triangle at " << centre.x << ", " << centre.y << ", "
                                          << centre.z;
    }
}

bool inBox(const Point3D& p, const Point3D& lo, const Point3D& hi)
{
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}

double overlapLength(float lo1, float hi1, float lo2, float hi2)
{
    return std::max(0.0, double(std::min(hi1, hi2)) - double(std::max(lo1, lo2)));
}

TEST(BooleanOperation, BoxesSharingFacePlanesGiveExactClosedSolidsAtEveryScale)
{
    const float scales[] = {1.0f, 0.001f, 1000.0f};
    for (float scale : scales) {
        for (const SharedPlaneCase& c : sharedPlaneCases) {
            const Point3D lo = c.lo * scale, hi = c.hi * scale;
            const double cube = double(scale) * scale * scale;
            const double boxB = (double(hi.x) - lo.x) * (double(hi.y) - lo.y) * (double(hi.z) - lo.z);
            const double overlap = overlapLength(0, scale, lo.x, hi.x) * overlapLength(0, scale, lo.y, hi.y) *
                                   overlapLength(0, scale, lo.z, hi.z);
            const double expected[3] = {cube - overlap, cube + boxB - overlap, overlap};
            for (int operation : {Subtract, Combine, Intersect}) {
                SCOPED_TRACE(std::string(c.name) + ", operation " + std::to_string(operation) + ", scale " +
                             std::to_string(scale));
                InnerShape base, tool;
                buildBox(base, Point3D(0, 0, 0), Point3D(scale, scale, scale));
                buildBox(tool, lo, hi);
                const Snapshot baseBefore(base), toolBefore(tool);
                const char* failure = nullptr;
                InnerShape* result = tool.booleanOperation(&base, operation, &failure);
                baseBefore.expectSame(base);
                toolBefore.expectSame(tool);
                if (operation == Intersect && expected[operation] == 0.0) {
                    EXPECT_EQ(result, nullptr);
                    EXPECT_STREQ(failure, "The shapes do not overlap: their intersection is empty");
                    if (result)
                        result->recycle();
                    continue;
                }
                ASSERT_NE(result, nullptr) << (failure ? failure : "");
                expectSolid(*result);
                EXPECT_NEAR(enclosedVolume(*result) / cube, expected[operation] / cube, 1e-6);
                const Point3D aLo(0, 0, 0), aHi(scale, scale, scale);
                expectOnlyBoundaryFaces(*result, scale, [&](const Point3D& p) {
                    const bool inA = inBox(p, aLo, aHi), inB = inBox(p, lo, hi);
                    return operation == Subtract ? inA && !inB : operation == Combine ? inA || inB : inA && inB;
                });
                result->recycle();
            }
        }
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

// The working lists keep their room for the next call (a second call on a large mesh
// faults no new pages) only until the spare memory is given back: a closed scene's last
// boolean holds nothing after it.
TEST(BooleanOperation, TheKeptWorkingRoomGoesBackWithTheSpareMemory)
{
    InnerShape base, tool;
    buildSphere(base, 100, 50, 1.0f, true);
    buildSphere(tool, 100, 50, 1.0f, true);
    for (Vertex* v : tool.vertices)
        v->set(v->x + 0.3f, v->y + 0.3f, v->z + 0.3f);
    for (InnerShape* mesh : {&base, &tool}) {
        mesh->finishTopology();
        for (Face* f : mesh->faces)
            f->computeNormal();
    }
    InnerShape* result = tool.booleanOperation(&base, Combine);
    ASSERT_NE(result, nullptr);
    EXPECT_MESH_VALID(*result);
    result->recycle();
    EXPECT_GE(booleanSpareBytes(), size_t(tool.vertices.count) * sizeof(Vertex*)) << "kept for the next call";

    releaseSpareMemory();
    EXPECT_EQ(booleanSpareBytes(), 0u);
    // The next call works from empty lists and keeps its room again.
    result = tool.booleanOperation(&base, Combine);
    ASSERT_NE(result, nullptr);
    EXPECT_MESH_VALID(*result);
    result->recycle();
    EXPECT_GT(booleanSpareBytes(), 0u);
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

// Smooth solids crossing along curves through many faces: two spheres of triangles, two
// tori of quads standing through each other. Edges meet the other surface at every angle,
// and pieces of split edges can be very short. Exact cuts make the three operations add up:
// A - B and A * B make A, A + B is A and B less A * B, to rounding. The lens of the unit
// spheres 0.5 apart has volume 27 pi / 32; the faceted solids hold a little less than the
// analytic ones, which the last tolerance allows.
TEST(BooleanOperation, CrossingSmoothSolidsGiveClosedSolidsThatAddUp)
{
    const double pi = 3.14159265358979323846;
    struct Pair {
        const char* name;
        void (*build)(InnerShape& base, InnerShape& tool);
        double analytic[3]; // subtract, combine, intersect; 0 where none is known
        double facetting;
    };
    const double lens = 27.0 * pi / 32.0, ball = 4.0 * pi / 3.0;
    const Pair pairs[] = {
        {"spheres",
         [](InnerShape& base, InnerShape& tool) {
             buildSphere(base, 100, 50, 1.0f, true);
             buildSphere(tool, 100, 50, 1.0f, true);
             const float along = 0.5f / std::sqrt(3.0f);
             for (Vertex* v : tool.vertices)
                 v->set(v->x + along, v->y + along, v->z + along);
         },
         {ball - lens, 2.0 * ball - lens, lens},
         2e-3},
        {"tori",
         [](InnerShape& base, InnerShape& tool) {
             buildTorus(base, 90, 40, 1.0f, 0.35f);
             buildTorus(tool, 90, 40, 1.0f, 0.35f);
             for (Vertex* v : tool.vertices)
                 v->set(v->x + 0.5f, 0.05f - v->z, v->y);
         },
         {0, 0, 0},
         0},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        InnerShape base, tool;
        pair.build(base, tool);
        for (InnerShape* mesh : {&base, &tool}) {
            mesh->finishTopology();
            for (Face* f : mesh->faces)
                f->computeNormal();
        }
        const double volumeA = enclosedVolume(base), volumeB = enclosedVolume(tool);
        double volume[3];
        for (int operation : {Subtract, Combine, Intersect}) {
            SCOPED_TRACE(operation);
            InnerShape* result = tool.booleanOperation(&base, operation);
            ASSERT_NE(result, nullptr);
            expectSolid(*result);
            volume[operation] = enclosedVolume(*result);
            if (pair.analytic[operation] > 0.0) {
                EXPECT_NEAR(volume[operation] / pair.analytic[operation], 1.0, pair.facetting);
            }
            result->recycle();
        }
        EXPECT_NEAR((volume[Subtract] + volume[Intersect]) / volumeA, 1.0, 1e-6);
        EXPECT_NEAR((volume[Combine] + volume[Intersect]) / (volumeA + volumeB), 1.0, 1e-6);
        EXPECT_GT(volume[Intersect], 0.01 * volumeA);
        EXPECT_MESH_VALID(base);
        EXPECT_MESH_VALID(tool);
    }
}
