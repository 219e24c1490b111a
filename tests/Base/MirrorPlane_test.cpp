/*
 * Checks a plane that mirrors points and vectors and projects points onto itself; a new plane is x
 * = 0. Points are affected by where the plane lies, while vectors depend only on its normal.
 * Reflection goes through a stored matrix, which set() and setBisector() keep up to date, but a
 * direct write to the point takes effect only after rebuildMatrix().
 */
#include "Base/MirrorPlane.h"

#include "support/PointAssertions.h"

#include <gtest/gtest.h>

// These cases were worked out to five places.
static constexpr float pointTolerance = 1e-5f;

#include <cmath>

namespace {
Point3D pt(P3 p) { return Point3D(p.x, p.y, p.z); }
} // namespace

TEST(MirrorPlane, ReflectProjectAndVectors)
{
    // This is 1/√2, which gives the diagonal normal (s, s, 0) unit length.
    const float s = float(1.0 / std::sqrt(2.0));
    struct Case {
        const char* name;
        bool useDefault;
        P3 point, normal;
        P3 p, reflected, projected;
        P3 v, reflectedV;
    } cases[] = {
        {"default plane x = 0", true, {}, {}, {2, 3, 4}, {-2, 3, 4}, {0, 3, 4}, {1, 1, 0}, {-1, 1, 0}},
        {"plane x = 1", false, {1, 0, 0}, {1, 0, 0}, {3, 5, 0}, {-1, 5, 0}, {1, 5, 0}, {1, 1, 0}, {-1, 1, 0}},
        {"plane y = -2", false, {7, -2, 7}, {0, 1, 0}, {0, 1, 0}, {0, -5, 0}, {0, -2, 0}, {0, 2, 3}, {0, -2, 3}},
        {"diagonal plane through (1, 0, 0)", false, {1, 0, 0}, {s, s, 0}, {2, 1, 0}, {0, -1, 0}, {1, 0, 0},
         {1, 0, 0}, {0, -1, 0}},
    };
    // Take the plane y = -2 and the point (0, 1, 0). The point is 3 above the plane, so it
    // projects to y = -2 and reflects to y = -5. The vector (0, 2, 3) ignores the offset and just
    // becomes (0, -2, 3).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorPlane plane;
        if (!c.useDefault)
            plane.set(pt(c.point), pt(c.normal));
        expectPoint(plane.reflectPoint(pt(c.p)), c.reflected, pointTolerance);
        expectPoint(plane.projectPoint(pt(c.p)), c.projected, pointTolerance);
        expectPoint(plane.reflectVector(pt(c.v)), c.reflectedV, pointTolerance);
        // Reflecting twice gives the point back.
        expectPoint(plane.reflectPoint(plane.reflectPoint(pt(c.p))), c.p, pointTolerance);
    }

    MirrorPlane plane;
    const double expected[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(plane.matrix.m[k], expected[k]);
}

TEST(MirrorPlane, CopyAndBisector)
{
    MirrorPlane source;
    source.set(Point3D(0, 2, 0), Point3D(0, 1, 0));
    MirrorPlane copy;
    // The copy must take over the matrix as well as the point, or it would still mirror at x = 0.
    // Here y = 5 goes to 2 × 2 - 5 = -1.
    copy.copyFrom(source);
    expectPoint(copy.point, {0, 2, 0}, 0);
    expectPoint(copy.reflectPoint(Point3D(1, 5, 1)), {1, -1, 1}, pointTolerance);

    // The bisector maps a onto b.
    MirrorPlane bisector;
    // The plane passes through the midpoint (2, 3, 0) with its normal along (2, 4, -2), so the
    // first point also projects onto that midpoint.
    bisector.setBisector(Point3D(1, 1, 1), Point3D(3, 5, -1));
    expectPoint(bisector.reflectPoint(Point3D(1, 1, 1)), {3, 5, -1}, 1e-4f);
    expectPoint(bisector.projectPoint(Point3D(1, 1, 1)), {2, 3, 0}, 1e-4f);
    // Two equal points change nothing.
    MirrorPlane unchanged;
    // Equal points give no direction for a normal, so the plane stays at its default x = 0.
    unchanged.setBisector(Point3D(4, 4, 4), Point3D(4, 4, 4));
    expectPoint(unchanged.reflectPoint(Point3D(2, 3, 4)), {-2, 3, 4}, 0);

    // A plane whose point was changed directly maps with the old matrix until rebuilt.
    MirrorPlane moved;
    moved.point.set(1, 0, 0);
    expectPoint(moved.reflectPoint(Point3D(3, 0, 0)), {-3, 0, 0}, 0);
    moved.rebuildMatrix();
    expectPoint(moved.reflectPoint(Point3D(3, 0, 0)), {-1, 0, 0}, pointTolerance);
}
