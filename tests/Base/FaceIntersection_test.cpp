#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

namespace {

// Vertices and edges that outlive the faces of one test; deques keep their addresses.
struct Scene {
    std::deque<Vertex> points;
    std::deque<Edge> edges;
    Vertex* at(float x, float y, float z)
    {
        points.emplace_back(x, y, z);
        return &points.back();
    }
    Edge& edge(P3 a, P3 b)
    {
        Vertex* va = at(a.x, a.y, a.z);
        Vertex* vb = at(b.x, b.y, b.z);
        edges.emplace_back(va, vb);
        return edges.back();
    }
    // A face through the points in order, its normal computed.
    Face face(std::initializer_list<P3> corners)
    {
        GrowArray<Vertex*> list;
        for (const P3& c : corners)
            list.append(at(c.x, c.y, c.z));
        Face f(list);
        f.computeNormal();
        return f;
    }
    Face unitSquare() { return face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }
};

} // namespace

TEST(FaceIntersection, SegmentAndLineAgainstThePlane)
{
    Scene s;
    Face square = s.unitSquare();
    Point3D hit;

    // Touching the plane exactly at end2 (t = 1) still crosses it.
    EXPECT_TRUE(square.edgeCrossesPlane(s.edge({0.5f, 0.5f, -1}, {0.5f, 0.5f, 0}), hit));
    expectPoint(hit, 0.5f, 0.5f, 0);

    // The plane beyond the segment: only the line meets it.
    Edge& short_ = s.edge({0.25f, 0.75f, 1}, {0.25f, 0.75f, 2});
    hit.set(9, 9, 9);
    EXPECT_FALSE(square.edgeCrossesPlane(short_, hit));
    EXPECT_TRUE(square.edgeLineMeetsPlane(short_, hit));
    expectPoint(hit, 0.25f, 0.75f, 0);

    // Parallel to the plane: neither, and the hit is left alone.
    Edge& flat = s.edge({0, 0, 1}, {1, 1, 1});
    hit.set(7, 7, 7);
    EXPECT_FALSE(square.edgeCrossesPlane(flat, hit));
    EXPECT_FALSE(square.edgeLineMeetsPlane(flat, hit));
    expectPoint(hit, 7, 7, 7);

    // Fewer than three corners span no plane.
    Face two = s.face({{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(two.edgeLineMeetsPlane(short_, hit));
}

TEST(FaceIntersection, LineAgainstTheFirstTriangleGivesTheSide)
{
    Scene s;
    // Corners 0, 1, 2 = (0,0), (1,0), (0,1) in z = 0, normal +z.
    Face tri = s.face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    struct Case {
        float x, y;
        bool inside;
        int side;
    };
    const Case cases[] = {
        {0.2f, 0.2f, true, -1},   // interior
        {0.5f, 0.0f, false, 0},   // side 0: corner 0 to corner 1
        {0.5f, 0.5f, false, 1},   // side 1: corner 1 to corner 2
        {0.0f, 0.5f, false, 2},   // side 2: corner 2 to corner 0
        {2.0f, 2.0f, false, -1},  // outside
    };
    for (const Case& c : cases) {
        Vertex hit;
        hit.mark = 99;
        EXPECT_EQ(c.inside, tri.edgeLineHitsTriangle(s.edge({c.x, c.y, -3}, {c.x, c.y, 5}), hit))
            << c.x << ", " << c.y;
        EXPECT_EQ(c.side, hit.mark) << c.x << ", " << c.y;
        // The meeting point is written whatever the answer.
        expectPoint(hit, c.x, c.y, 0);
    }

    // A face seen along x (normal mostly +x) is tested in (y, z).
    Face wall = s.face({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    Vertex hit;
    EXPECT_TRUE(wall.edgeLineHitsTriangle(s.edge({-1, 0.25f, 0.25f}, {1, 0.25f, 0.25f}), hit));
    EXPECT_FALSE(wall.edgeLineHitsTriangle(s.edge({-1, 0.75f, 0.75f}, {1, 0.75f, 0.75f}), hit));
}

// A tilted square cut along its diagonal into two triangles; lines slanting through points
// exactly on the diagonal. Neither triangle may count such a line as inside (it would count
// twice, or once on one side only, as rounding fell), and both name the diagonal as the side
// it passes.
TEST(FaceIntersection, ALineThroughASharedSideIsDecidedAlikeByBothTriangles)
{
    Scene s;
    const P3 a{0, 0, 0}, b{4, 0, 1}, c{4, 4, 3}, d{0, 4, 2};
    Face first = s.face({a, b, c});  // the diagonal c -> a is side 2
    Face second = s.face({a, c, d}); // the diagonal a -> c is side 0
    for (int k = 1; k < 16; k++) {
        const float t = float(k) / 16.0f;
        const P3 on{4 * t, 4 * t, 3 * t};
        // A slant of dyadic steps, so the line passes exactly through the point.
        const P3 from{on.x - 0.5f, on.y + 0.5f, on.z - 2.5f}, to{on.x + 0.25f, on.y - 0.25f, on.z + 1.25f};
        Vertex hit1, hit2;
        const bool in1 = first.edgeLineHitsTriangle(s.edge(from, to), hit1);
        const bool in2 = second.edgeLineHitsTriangle(s.edge(from, to), hit2);
        EXPECT_FALSE(in1) << k;
        EXPECT_FALSE(in2) << k;
        EXPECT_EQ(hit1.mark, 2) << k;
        EXPECT_EQ(hit2.mark, 0) << k;
        expectPoint(hit1, on.x, on.y, on.z);
    }
}

TEST(FaceIntersection, UnitSquareIsPiercedOnlyByASegmentThroughIt)
{
    Scene s;
    Face square = s.unitSquare();
    Vertex hit;
    EXPECT_TRUE(square.isPiercedByEdge(s.edge({0.5f, 0.2f, -1}, {0.5f, 0.2f, 1}), hit));
    expectPoint(hit, 0.5f, 0.2f, 0);
    // Both ends on one side.
    EXPECT_FALSE(square.isPiercedByEdge(s.edge({0.5f, 0.2f, 1}, {0.5f, 0.2f, 2}), hit));
    // Through the plane, outside the square.
    EXPECT_FALSE(square.isPiercedByEdge(s.edge({1.5f, 0.2f, -1}, {1.5f, 0.2f, 1}), hit));
    // The corners are numbered as a side effect.
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(k, square.corners.data[k].vertex->mark);
}

TEST(FaceIntersection, HoleIsNoPiercingAndTheSolidPartIs)
{
    InnerShape mesh;
    buildQuadWithHole(mesh); // (0,0)-(3,3) with a hole (1,1)-(2,2)
    Face* face = mesh.faces.data[0];
    face->computeNormal();
    // Marks left behind by earlier work must not leak into the triangle lookup.
    for (Vertex* v : mesh.vertices)
        v->mark = 0;

    Scene s;
    struct Case {
        float x, y;
        bool pierced;
    };
    const Case cases[] = {
        {1.5f, 1.5f, false}, // the middle of the hole
        {1.2f, 1.8f, false},
        // Solid part, off the diagonals a triangulation may draw.
        {0.4f, 0.7f, true},
        {1.3f, 0.45f, true},
        {2.55f, 2.8f, true},
        {3.5f, 1.5f, false}, // outside
    };
    for (const Case& c : cases) {
        Vertex hit;
        EXPECT_EQ(c.pierced, face->isPiercedByEdge(s.edge({c.x, c.y, -1}, {c.x, c.y, 1}), hit))
            << c.x << ", " << c.y;
        if (c.pierced)
            expectPoint(hit, c.x, c.y, 0);
    }
    // Outer corners 0-3, hole corners numbered on from 4.
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(k, face->corners.data[k].vertex->mark);
        EXPECT_EQ(4 + k, face->holes.data[0].corners.data[k].vertex->mark);
    }
}

TEST(FaceIntersection, PlaneDistanceBetweenFaceCentres)
{
    Scene s;
    Face low = s.unitSquare();
    Face high = s.face({{5, 5, 2}, {6, 5, 2}, {6, 6, 2}, {5, 6, 2}});
    EXPECT_FLOAT_EQ(2.0f, low.planeDistanceTo(high));
    EXPECT_FLOAT_EQ(2.0f, high.planeDistanceTo(low));
    Face beside = s.face({{3, 0, 0}, {4, 0, 0}, {4, 1, 0}});
    EXPECT_FLOAT_EQ(0.0f, low.planeDistanceTo(beside));
}

TEST(FaceIntersection, ThreePlanesMeetInOnePointOrNone)
{
    Scene s;
    // In the planes x = 1, y = 2, z = 3, normals along +x, +y, +z.
    Face fx = s.face({{1, 0, 0}, {1, 1, 0}, {1, 0, 1}});
    Face fy = s.face({{0, 2, 0}, {0, 2, 1}, {1, 2, 0}});
    Face fz = s.face({{0, 0, 3}, {1, 0, 3}, {0, 1, 3}});
    // The normals are recomputed: stale ones must not matter.
    fx.normal.set(0, 0, 0);
    fy.normal.set(5, 5, 5);
    FloatTriple p;
    intersectThreeFacePlanes(p, &fx, &fy, &fz, 0.0f);
    expectPoint(p, 1, 2, 3);
    expectPoint(fx.normal, 1, 0, 0);
    expectPoint(fy.normal, 0, 1, 0);
    intersectThreeFacePlanes(p, &fx, &fy, &fz, 1.0f);
    expectPoint(p, 2, 3, 4);

    // Two parallel planes (z = 0 and z = 1): no single point.
    Face z0 = s.face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Face z1 = s.face({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    p.set(9, 9, 9);
    intersectThreeFacePlanes(p, &z0, &z1, &fx, 0.0f);
    expectPoint(p, 0, 0, 0);
}

TEST(FaceIntersection, AverageEdgeNormal)
{
    // The unit square's border, listed around: the cross products with the first edge cancel
    // and the last one decides.
    Scene s;
    GrowArray<Edge*> border;
    border.append(&s.edge({0, 0, 0}, {1, 0, 0}));
    border.append(&s.edge({1, 0, 0}, {1, 1, 0}));
    border.append(&s.edge({1, 1, 0}, {0, 1, 0}));
    border.append(&s.edge({0, 1, 0}, {0, 0, 0}));
    Point3D n;
    setAverageEdgeNormal(n, border);
    expectPoint(n, 0, 0, 1);

    // An inner edge stands for its two faces' normals.
    InnerShape grid;
    buildGrid(grid, 2, 1);
    for (Face* f : grid.faces)
        f->computeNormal();
    GrowArray<Edge*> inner;
    for (Edge* e : grid.edges)
        if (e->faces.count == 2)
            inner.append(e);
    ASSERT_EQ(1, inner.count);
    setAverageEdgeNormal(n, inner);
    expectPoint(n, 0, 0, 1);

    // Nothing to go by: (0, 0, 0).
    GrowArray<Edge*> lone;
    lone.append(border.data[0]);
    setAverageEdgeNormal(n, lone);
    expectPoint(n, 0, 0, 0);
}
