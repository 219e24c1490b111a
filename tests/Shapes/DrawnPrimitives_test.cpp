/*
 * Checks the open and closed lines and the single-face polygons that are built from a list of
 * placed points. Each case passes pointers to points, splits every stretch between neighbours into
 * subsegments, and compares the resulting vertices and edges in order. The constructors may use
 * the points' index fields while they work, but have to leave them as they were. The order of the
 * points decides which way a polygon faces.
 */
#include "Shapes/DrawnPrimitives.h"

#include "PrimitiveExpectations.h"

#include <gtest/gtest.h>

namespace {
// A right triangle with legs of 3. The lists hold pointers to these members, so a Placed must
// outlive every use of them.
struct Placed {
    Point3D P{0, 0, 0}, Q{3, 0, 0}, R{3, 3, 0};
    GrowArray<Point3D*> list(std::initializer_list<Point3D*> points)
    {
        GrowArray<Point3D*> out;
        for (Point3D* p : points)
            out.append(p);
        return out;
    }
};

struct LinesegCase {
    const char* what;
    // Only the first count entries are used; the zeros that fill up a shorter row do not mean a
    // return to the first point.
    int order[4];
    int count, subsegments;
    std::vector<P3> positions;
    EdgeEnds edges;
};
} // namespace

TEST(Lineseg, Table)
{
    // Returning to an earlier point reuses its vertex, but the midpoints on the way are new. In
    // the row that goes back to a middle point, vertices 3 and 5 both lie at (3, 1.5, 0), and the
    // last edge ends on vertex 2.
    const LinesegCase cases[] = {
        {"two points", {0, 1}, 2, 1, {{0, 0, 0}, {3, 0, 0}}, {{0, 1}}},
        {"three subsegments", {0, 1}, 2, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1}, {1, 2}, {2, 3}}},
        {"closing on the first point", {0, 1, 2, 0}, 4, 1, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, {{0, 1}, {1, 2}, {2, 0}}},
        {"closing with midpoints", {0, 1, 2, 0}, 4, 2,
         {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {3, 1.5f, 0}, {3, 3, 0}, {1.5f, 1.5f, 0}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}},
        {"back to a middle point ends on its vertex", {0, 1, 2, 1}, 4, 2,
         {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {3, 1.5f, 0}, {3, 3, 0}, {3, 1.5f, 0}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 2}}},
        {"subsegments below one are one", {0, 1}, 2, -4, {{0, 0, 0}, {3, 0, 0}}, {{0, 1}}},
        {"the same point twice in a row makes no loop edge", {0, 0, 1}, 3, 1, {{0, 0, 0}, {3, 0, 0}}, {{0, 1}}},
    };
    for (const LinesegCase& k : cases) {
        SCOPED_TRACE(k.what);
        Placed placed;
        Point3D* all[3] = {&placed.P, &placed.Q, &placed.R};
        GrowArray<Point3D*> points;
        for (int i = 0; i < k.count; i++)
            points.append(all[k.order[i]]);
        // A value that no numbering of these few points would produce, so a field that was not
        // restored shows up below.
        placed.P.index = 7;
        Lineseg line(points, k.subsegments);
        EXPECT_MESH_VALID(line);
        EXPECT_STREQ("Line Segment", line.name.cStr());
        expectPositions(line, k.positions);
        EXPECT_EQ(k.edges, edgeEnds(line));
        EXPECT_EQ(0, line.faces.count);
        // The placed points' index fields are theirs again.
        EXPECT_EQ(7, placed.P.index);
    }
}

TEST(Lineseg, TakesVerticesAsPlacedPoints)
{
    Vertex a(0, 0, 0), b(0, 2, 0);
    GrowArray<Vertex*> points;
    points.append(&a);
    points.append(&b);
    Lineseg line(points, 2);
    expectPositions(line, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    expectPoint(line.pivot(), {0, 1, 0});
}

TEST(SPolygon, Table)
{
    struct Case {
        const char* what;
        int subsegments;
        std::vector<P3> positions;
    } cases[] = {
        {"triangle", 1, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}},
        {"triangle with midpoints", 2,
         {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {3, 1.5f, 0}, {3, 3, 0}, {1.5f, 1.5f, 0}}},
        {"no subsegments is one", 0, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Placed placed;
        SPolygon polygon(placed.list({&placed.P, &placed.Q, &placed.R}), k.subsegments);
        EXPECT_MESH_VALID(polygon);
        EXPECT_STREQ("Polygon", polygon.name.cStr());
        expectPositions(polygon, k.positions);
        const int n = int(k.positions.size());
        ASSERT_EQ(1, polygon.faces.count);
        std::vector<int> ring;
        EdgeEnds edges;
        for (int i = 0; i < n; i++) {
            ring.push_back(i);
            // The last edge wraps round to vertex 0, which closes the ring.
            edges.emplace_back(i, (i + 1) % n);
        }
        EXPECT_EQ(Corners{ring}, faceCorners(polygon));
        EXPECT_EQ(edges, edgeEnds(polygon));
        // Placed counter-clockwise seen from +z.
        expectPoint(polygon.faces.data[0]->normal, {0, 0, 1}, 1e-5f);
        // Planar coordinates: x into u, the height y into w (the polygon has no z extent).
        for (const FaceCorner& c : polygon.faces.data[0]->corners) {
            // The extent of 3 is enlarged by 1.01 about its middle, 1.5: x = 3 gives 1.5 / 3.03 +
            // 0.5, about 0.995. Unlike u, w gets no shift by 0.5 and so runs from about -0.495 to
            // 0.495.
            EXPECT_NEAR((c.vertex->x - 1.5f) / (3.0f * 1.01f) + 0.5f, c.u, 1e-6f);
            EXPECT_NEAR((c.vertex->y - 1.5f) / (3.0f * 1.01f), c.w, 1e-6f);
        }
    }
}

TEST(SPolygon, PlacedClockwiseFacesTheOtherWay)
{
    Placed placed;
    SPolygon polygon(placed.list({&placed.R, &placed.Q, &placed.P}), 1);
    ASSERT_MESH_VALID(polygon);
    expectPoint(polygon.faces.data[0]->normal, {0, 0, -1}, 1e-5f);
}
