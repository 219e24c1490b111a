/*
 * Builds tori, circles and arcs with few sections and compares the result with coordinates and
 * index lists worked out by hand. Each test constructs a shape, has its mesh validated, then reads
 * points, face corners and edges through the helpers of the expectations header. The lists are
 * compared in stored order, so generating the same geometry in another order fails too. The tests
 * share no state and can run in any order.
 */
#include "Shapes/TorusCircleArc.h"

#include "PrimitiveExpectations.h"

#include <gtest/gtest.h>

#include <functional>

TEST(Torus, FourByFourFromOneToThree)
{
    Torus torus(4, 4, 1, 3);
    ASSERT_MESH_VALID(torus);
    EXPECT_STREQ("Torus", torus.name.cStr());
    ASSERT_EQ(16, torus.vertices.count);
    ASSERT_EQ(16, torus.faces.count);
    // Column 0 in cross-section order, column 1 the same turned a quarter about +y.
    const std::vector<P3> columns = {{3, 0, 0}, {2, -1, 0}, {1, 0, 0}, {2, 1, 0},
                                     {0, 0, 3}, {0, -1, 2}, {0, 0, 1}, {0, 1, 2}};
    for (size_t i = 0; i < columns.size(); i++)
        expectPoint(*torus.vertices.data[i], columns[i], 1e-5f);
    // Point r of column c has index 4c + r, and face 4c + r joins rows r and r + 1 of columns c
    // and c + 1, both wrapping at 4. Face 3 therefore goes from row 3 back to row 0: 0, 3, 7, 4.
    Corners corners = faceCorners(torus);
    EXPECT_EQ((std::vector<int>{1, 0, 4, 5}), corners[0]);
    EXPECT_EQ((std::vector<int>{0, 3, 7, 4}), corners[3]);
    // The last step joins column 3 back to column 0.
    EXPECT_EQ((std::vector<int>{13, 12, 0, 1}), corners[12]);
    expectPoint(torus.pivot(), {0, 0, 0});
    EXPECT_EQ(torus.edges.count, torus.countEdgesWithFaces(2));
    for (const Face* f : torus.faces) {
        // Outward: away from the tube's centre line.
        Point3D centre;
        setToFaceCenter(centre, f);
        // Dropping y and scaling to 2, the middle of radii 1 and 3, gives the nearest point of the
        // centre line. For face 0 the centre is (1.25, -0.5, 1.25), and its offset from that point
        // is about (-0.16, -0.5, -0.16).
        Point3D radial(centre.x, 0, centre.z);
        const Point3D onLine = radial.normalized() * 2.0f;
        EXPECT_GT(Point3D::dot(f->normal, centre - onLine), 0.0f);
    }
}

TEST(Torus, InnerAboveOuterKeepsTheTubeRadiusAndShiftsTheCentreLine)
{
    // The tube radius is half the difference of the radii without its sign, and the centre line
    // lies that far outside inner. For inner 3 and outer 1 that is radius 1 round a line at 4, so
    // distances run from 3 to 5.
    struct Case {
        float inner, outer, nearest, farthest;
    } cases[] = {{1, 3, 1, 3}, {3, 1, 3, 5}};
    for (const Case& k : cases) {
        Torus torus(8, 4, k.inner, k.outer);
        EXPECT_MESH_VALID(torus);
        float lo = 1e9f, hi = 0;
        for (const Vertex* v : torus.vertices) {
            const float d = std::sqrt(v->x * v->x + v->z * v->z);
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        EXPECT_NEAR(k.nearest, lo, 1e-5f);
        EXPECT_NEAR(k.farthest, hi, 1e-5f);
    }
}

namespace {
struct CircleCase {
    const char* what;
    bool fill, spokes;
    const char* name;
    std::vector<P3> positions;
    Corners corners;
    EdgeEnds edges;
};
} // namespace

TEST(Circle, Table)
{
    const std::vector<P3> square = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    std::vector<P3> withCentre = square;
    // The centre goes last, as point 4, so the rim keeps indices 0 to 3. In the spoked case the
    // edges are listed in the order the faces first use them, and each spoke between two triangles
    // appears once: 8 edges, not 12.
    withCentre.push_back({0, 0, 0});
    const CircleCase cases[] = {
        {"loop", false, false, "Line Segment", square, {}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {"spokes do nothing without fill", false, true, "Line Segment", square, {}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {"filled", true, false, "Polygon", square, {{0, 1, 2, 3}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {"filled with spokes", true, true, "Polygon", withCentre, {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}},
         {{4, 0}, {0, 1}, {1, 4}, {1, 2}, {2, 4}, {2, 3}, {3, 4}, {3, 0}}},
    };
    for (const CircleCase& k : cases) {
        SCOPED_TRACE(k.what);
        Circle circle(4, k.fill, k.spokes, 1);
        EXPECT_MESH_VALID(circle);
        EXPECT_STREQ(k.name, circle.name.cStr());
        expectPositions(circle, k.positions);
        EXPECT_EQ(k.corners, faceCorners(circle));
        EXPECT_EQ(k.edges, edgeEnds(circle));
        for (const Face* f : circle.faces)
            expectPoint(f->normal, {0, 1, 0}, 1e-5f);
        expectPoint(circle.pivot(), {0, 0, 0}, 1e-6f);
    }
}

TEST(ArcSpiral, Table)
{
    // Cosine and sine of 22.5 degrees, and the value both take at 45: the quarter circle's points
    // in four equal steps, turning from +x towards +z.
    const float c = 0.9238795f, s = 0.38268343f, h = 0.70710677f;
    struct Case {
        const char* what;
        int sections;
        float radius, inner, height, degrees;
        std::vector<P3> positions;
        // The middle of the bounding box, not the average of the points: the flat spiral spans x
        // from -1 to 2 and z from 0 to 1.5, which gives (0.5, 0, 0.75).
        P3 pivot;
    } cases[] = {
        {"quarter circle", 4, 1, 1, 0, 90, {{1, 0, 0}, {c, 0, s}, {h, 0, h}, {s, 0, c}, {0, 0, 1}}, {0.5f, 0, 0.5f}},
        {"one straight section", 1, 2, 1, 1, 0, {{2, 0, 0}, {1, 1, 0}}, {1.5f, 0.5f, 0}},
        {"half a helix turn", 2, 1, 1, 2, 180, {{1, 0, 0}, {0, 1, 1}, {-1, 2, 0}}, {0, 1, 0.5f}},
        {"flat spiral", 2, 2, 1, 0, 180, {{2, 0, 0}, {0, 0, 1.5f}, {-1, 0, 0}}, {0.5f, 0, 0.75f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ArcSpiral arc(k.sections, k.radius, k.inner, k.height, k.degrees);
        EXPECT_MESH_VALID(arc);
        EXPECT_STREQ("Line Segment", arc.name.cStr());
        expectPositions(arc, k.positions);
        EdgeEnds chain;
        for (int i = 0; i < k.sections; i++)
            chain.emplace_back(i, i + 1);
        EXPECT_EQ(chain, edgeEnds(arc));
        EXPECT_EQ(0, arc.faces.count);
        expectPoint(arc.pivot(), k.pivot, 1e-5f);
    }
}

TEST(ArcSpiral, AFullTurnEndsWhereItBeganWithoutClosing)
{
    // Eight sections make nine points and eight edges even for a full turn. The ninth point falls
    // on the first within rounding but stays a vertex of its own, so the chain remains open.
    ArcSpiral arc(8, 1, 1, 0, 360);
    ASSERT_EQ(9, arc.vertices.count);
    EXPECT_EQ(8, arc.edges.count);
    const Vertex* first = arc.vertices.data[0];
    expectPoint(*arc.vertices.data[8], {first->x, first->y, first->z}, 1e-5f);
    EXPECT_NE(arc.vertices.data[8], arc.vertices.data[0]);
}
