#include "Base/Point3D.h"
#include "Base/Projection.h"
#include "Base/Vertex.h"

#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {
// Points owned by the test, listed in a GrowArray of pointers as the core lists them.
struct PointList {
    std::deque<Point3D> storage;
    GrowArray<Point3D*> list;
    explicit PointList(std::initializer_list<P3> points)
    {
        for (const P3& p : points)
            add(p);
    }
    void add(P3 p)
    {
        storage.emplace_back(p.x, p.y, p.z);
        list.append(&storage.back());
    }
};
} // namespace

TEST(Point3D, Normalized)
{
    struct {
        P3 in, out;
    } cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, -2, 0}, {0, -1, 0}},
        {{1e-30f, 0, 0}, {0, 0, 0}}, // the squared length underflows to 0 in float
    };
    for (auto& c : cases) {
        Point3D n = Point3D::normalized(Point3D(c.in.x, c.in.y, c.in.z));
        expectPoint(n, c.out);
    }
    // A NaN length is not treated as zero.
    EXPECT_TRUE(std::isnan(Point3D::normalized(Point3D(NAN, 0, 0)).x));
}

TEST(Point3D, CoordinatesInBasisAndPlane)
{
    Point3D ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    expectPoint(Point3D::coordinatesInBasis(Point3D(1, 2, 3), ex, ey, ez), {1, 2, 3});
    // Two parallel basis vectors: degenerate.
    expectPoint(Point3D::coordinatesInBasis(Point3D(1, 2, 3), ex, Point3D(2, 0, 0), ez), {0, 0, 0});
    // A skewed basis: p = 2u − v + 0.5w.
    Point3D u(1, 1, 0), v(0, 1, 1), w(1, 0, 1);
    Point3D p = u * 2.0f - v + w * 0.5f;
    expectPoint(Point3D::coordinatesInBasis(p, u, v, w), {2, -1, 0.5f}, 1e-5f);
    // A point off the plane keeps its in-plane coefficients, the third is dropped.
    expectPoint(Point3D::coordinatesInPlane(Point3D(2, 3, 7), ex, ey), {2, 3, 0});
}

TEST(Point3D, ApproximateDistance)
{
    struct {
        P3 a, b;
        float expected;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, 1.59375f},
        // Every ordering of the differences gives largest + 11/32 middle + 1/4 smallest.
        {{0, 0, 0}, {-2, 4, 1}, 4.0f + 0.34375f * 2 + 0.25f},
        {{0, 0, 0}, {4, 1, -2}, 4.0f + 0.34375f * 2 + 0.25f},
        {{1, 1, 1}, {2, 5, 3}, 4.0f + 0.34375f * 2 + 0.25f},
        {{5, 0, 0}, {5, 0, 0}, 0.0f},
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(approximateDistance(Point3D(c.a.x, c.a.y, c.a.z), Point3D(c.b.x, c.b.y, c.b.z)),
                        c.expected);
}

TEST(Point3D, ValueCopiesCarryCoordinatesOnly)
{
    Point3D a(1, 2, 3);
    a.tag = 42;
    a.flags = GeomSelected | GeomChanged;
    Point3D b(a);
    EXPECT_EQ(b.tag, 0);
    EXPECT_EQ(b.flags, 0);
    expectPoint(b, {1, 2, 3});

    // A GrowArray of points that grows copies x, y, z and nothing else.
    GrowArray<Point3D> values;
    for (int i = 0; i < 5; i++) {
        Point3D p(float(i), 0, 0);
        p.tag = 100 + i;
        p.flags = GeomSelected;
        values.append(p);
    }
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(values[i].x, float(i));
        EXPECT_EQ(values[i].tag, 0);
        EXPECT_EQ(values[i].flags, 0);
    }

    // copyFrom is Geometry's and copies nothing.
    Point3D c(7, 8, 9);
    c.copyFrom(&a);
    expectPoint(c, {7, 8, 9});
}

TEST(Point3D, PooledPointsComeBack)
{
    Point3D* p = new Point3D(1, 2, 3);
    EXPECT_TRUE(p->isPooled());
    EXPECT_EQ(p->geometryType(), GeometryPoint3D);
    int freeBefore = Point3D::point3DPool.freeCount();
    p->recycle();
    EXPECT_EQ(Point3D::point3DPool.freeCount(), freeBefore + 1);
    Point3D* q = new Point3D(4, 5, 6);
    EXPECT_EQ(q, p);
    EXPECT_TRUE(q->isPooled());
    expectPoint(*q, {4, 5, 6});
    q->recycle();
}

TEST(Point3D, CentroidAndScaling)
{
    PointList one({{1.5f, -2, 3}});
    expectPoint(centroidOfPoints(one.list), {1.5f, -2, 3});
    PointList four({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 4}});
    expectPoint(centroidOfPoints(four.list), {1, 1, 1});
    PointList none({});
    expectPoint(centroidOfPoints(none.list), {0, 0, 0});

    scalePoints(four.list, 2, -1, 0.5f);
    expectPoint(*four.list[2], {4, -2, 0});
    expectPoint(*four.list[3], {0, -2, 2});

    // Vertex lists take the same operations.
    Vertex a(0, 0, 0), b(4, 2, 0);
    PointerArray<Vertex> vertices;
    vertices.append(&a);
    vertices.append(&b);
    expectPoint(centroidOfVertices(vertices), {2, 1, 0});
}

TEST(Point3D, SortPointsByPosition)
{
    struct Case {
        std::vector<P3> in, out;
    } cases[] = {
        {{{1, 2, 0}, {1, 1, 5}, {0, 9, 9}, {1, 1, 2}}, {{0, 9, 9}, {1, 1, 2}, {1, 1, 5}, {1, 2, 0}}},
        // A run of equal x at the very end is ordered by y and z like any other.
        {{{3, 1, 1}, {0, 0, 0}, {3, 0, 7}, {3, 1, 0}}, {{0, 0, 0}, {3, 0, 7}, {3, 1, 0}, {3, 1, 1}}},
        {{}, {}},
        {{{2, 2, 2}}, {{2, 2, 2}}},
    };
    for (const Case& c : cases) {
        PointList pts({});
        for (const P3& p : c.in)
            pts.add(p);
        sortPointsByPosition(pts.list);
        ASSERT_EQ(pts.list.count, int(c.out.size()));
        for (int i = 0; i < pts.list.count; i++)
            expectPoint(*pts.list[i], c.out[i], 0.0f);
    }
}

TEST(Point3D, SortManySharedCoordinatesAndVertices)
{
    // A grid-like cloud where most points share x (and x, y) with many others: the order
    // must be the full lexicographic one, and the sort must not degrade on the duplicates.
    std::deque<Vertex> storage;
    PointerArray<Vertex> list;
    for (int i = 0; i < 20000; i++) {
        storage.emplace_back(float(i % 3), float((i * 7) % 5), float((i * 13) % 11));
        list.append(&storage.back());
    }
    sortPointsByPosition(list);
    for (int i = 1; i < list.count; i++) {
        const Vertex& a = *list[i - 1];
        const Vertex& b = *list[i];
        bool ordered = a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z <= b.z)));
        ASSERT_TRUE(ordered) << "at " << i;
    }
}

TEST(Point3D, SortWithNaNStaysWellDefined)
{
    PointList pts({{1, 0, 0}, {NAN, 0, 0}, {0, 0, 0}, {1, NAN, 0}, {-1, 0, 0}});
    sortPointsByPosition(pts.list);
    EXPECT_EQ(pts.list[0]->x, -1.0f);
    EXPECT_EQ(pts.list[1]->x, 0.0f);
    EXPECT_TRUE(std::isnan(pts.list[4]->x)) << "NaN sorts last";
}

TEST(Point3D, QuickSortAndPartitionByCoordinate)
{
    PointList pts({{0, 5, 0}, {0, 1, 0}, {0, 3, 0}, {0, 3, 0}, {0, 0, 0}});
    int p = partitionPointsByCoordinate(pts.list, 0, 4, 2, 1);
    // Smaller y before the pivot, equal ones after it.
    EXPECT_EQ(p, 2);
    EXPECT_EQ(pts.list[p]->y, 3.0f);
    for (int i = 0; i < p; i++)
        EXPECT_LT(pts.list[i]->y, 3.0f);
    for (int i = p + 1; i < 5; i++)
        EXPECT_GE(pts.list[i]->y, 3.0f);

    quickSortPointsByCoordinate(pts.list, 0, 4, 1);
    const float expected[] = {0, 1, 3, 3, 5};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(pts.list[i]->y, expected[i]);
}

TEST(Point3D, InsertionIndex)
{
    PointList sorted({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    struct {
        P3 p;
        int lo, hi, expected;
    } cases[] = {
        {{1, 0, 0}, -1, -1, 1},
        {{1.5f, 0, 0}, -1, -1, 2},
        {{5, 0, 0}, -1, -1, 3},
        {{-1, 0, 0}, -1, -1, 0},
        {{1, 0, 1}, -1, -1, 2}, // same x, larger z: after (1, 0, 0)
        {{1.5f, 0, 0}, 1, 2, 2},
        {{1.5f, 0, 0}, 7, 99, 2}, // out-of-range hints mean the whole list
    };
    for (auto& c : cases)
        EXPECT_EQ(insertionIndex(Point3D(c.p.x, c.p.y, c.p.z), sorted.list, c.lo, c.hi), c.expected)
            << c.p.x << "," << c.p.y << "," << c.p.z;
    PointList empty({});
    EXPECT_EQ(insertionIndex(Point3D(1, 2, 3), empty.list, -1, -1), 0);
}

TEST(Point3D, PairsTranslateAndRotate)
{
    GrowArray<float> pairs;
    for (float f : {1.0f, 0.0f, 0.0f, 2.0f})
        pairs.append(f);
    translatePairs(pairs, 1, -1);
    EXPECT_EQ(pairs[0], 2.0f);
    EXPECT_EQ(pairs[1], -1.0f);
    EXPECT_EQ(pairs[2], 1.0f);
    EXPECT_EQ(pairs[3], 1.0f);
    rotatePairs(pairs, 90); // counter-clockwise
    EXPECT_NEAR(pairs[0], 1.0f, 1e-6f);
    EXPECT_NEAR(pairs[1], 2.0f, 1e-6f);
    EXPECT_NEAR(pairs[2], -1.0f, 1e-6f);
    EXPECT_NEAR(pairs[3], 1.0f, 1e-6f);
}

TEST(Point3D, MinMaxAndVectorHelpers)
{
    EXPECT_EQ(minOf(2.0f, -1.0f), -1.0f);
    EXPECT_EQ(maxOf(2.0f, -1.0f), 2.0f);
    EXPECT_EQ(minOf(3, 4), 3);
    EXPECT_EQ(maxOf(3, 4), 4);
    expectPoint(Point3D::cross(Point3D(1, 0, 0), Point3D(0, 1, 0)), {0, 0, 1});
    EXPECT_FLOAT_EQ(Point3D(1, 2, 2).length(), 3.0f);
    EXPECT_FLOAT_EQ(Point3D(1, 1, 1).distanceTo(Point3D(4, 5, 1)), 5.0f);
    Vertex sum = Point3D(1, 2, 3).plus(Point3D(1, 1, 1));
    expectPoint(sum, {2, 3, 4});
    EXPECT_FLOAT_EQ(Point3D::determinant(Point3D(2, 0, 0), Point3D(0, 3, 0), Point3D(0, 0, 4)), 24.0f);
}

namespace {
// A perspective view of a camera 5 units back from the origin, 45 degree field of view.
ViewMatrices perspectiveView()
{
    ViewMatrices view;
    const double nearPlane = 0.5, farPlane = 50.0, aspect = 2.0;
    const double f = 1.0 / std::tan(M_PI / 8.0);
    double* p = view.projection.m;
    for (int k = 0; k < 16; k++)
        p[k] = 0.0;
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p[11] = -1.0;
    p[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);
    Matrix4D turn;
    turn.setRotation(Point3D(0.3f, 1, 0.2f), 25);
    view.modelview.setTranslation(Point3D(0.5f, -0.25f, -5));
    view.modelview.multiply(turn);
    int viewport[4] = {10, 20, 400, 200};
    std::copy(viewport, viewport + 4, view.viewport);
    return view;
}
} // namespace

TEST(Projection, ExplicitMatricesRoundTrip)
{
    ViewMatrices view = perspectiveView();
    // A point straight ahead of the camera lands in the middle of the viewport.
    ViewMatrices straight;
    straight.projection = view.projection;
    straight.modelview.setTranslation(Point3D(0, 0, -5));
    std::copy(view.viewport, view.viewport + 4, straight.viewport);
    bool ok = false;
    Point3D centre = projectToWindow(Point3D(0, 0, 0), straight, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(centre.x, 10 + 200, 1e-3);
    EXPECT_NEAR(centre.y, 20 + 100, 1e-3);
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);

    const P3 points[] = {{0, 0, 0}, {1, 2, -1}, {-1.5f, 0.25f, 2}, {0.1f, -0.7f, 0.3f}};
    for (const P3& p : points) {
        Point3D world(p.x, p.y, p.z);
        Point3D window = projectToWindow(world, view, &ok);
        ASSERT_TRUE(ok);
        Point3D back = unprojectFromWindow(window, view, &ok);
        ASSERT_TRUE(ok);
        // Depth is kept as a float, so the round trip is good to a few thousandths.
        expectPoint(back, p, 5e-3f, "round trip");
    }
}

TEST(Projection, FailuresAreReported)
{
    ViewMatrices view = perspectiveView();
    // A point in the camera's own plane has w = 0: it cannot be placed in the window.
    ViewMatrices straight;
    straight.projection = view.projection;
    straight.modelview.setTranslation(Point3D(0, 0, 0));
    bool ok = true;
    Point3D w = projectToWindow(Point3D(1, 0, 0), straight, &ok);
    EXPECT_FALSE(ok);
    expectPoint(w, {0, 0, 0}, 0.0f);

    // A singular model-view cannot be undone.
    ViewMatrices flat = view;
    flat.modelview.m[0] = flat.modelview.m[1] = flat.modelview.m[2] = 0.0;
    flat.modelview.m[4] = flat.modelview.m[5] = flat.modelview.m[6] = 0.0;
    ok = true;
    Point3D back = unprojectFromWindow(Point3D(100, 100, 0.5f), flat, &ok);
    EXPECT_FALSE(ok);
    expectPoint(back, {0, 0, 0}, 0.0f);
}
