// Camera: defaults and construction, the matrices of its projection and view, orbiting
// with the roll snap of the fixed views, and the depth-range fit.
#include "Managers/Camera.h"

#include "Managers/WorkGrid.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// Checks a camera by setting its public fields or building it from eye, target and up, calling one
// operation and reading the fields back. Points are compared through the two macros here, which
// spread a point into coordinates for expectPoint. Tests that orbit or fit mostly take cameras
// from makeCamera, while the simpler ones use a local Camera. The clip ratio and the grid width
// are static and shared by all cameras, so a test that changes them has to put them back.
#define EXPECT_POINT_EQ(p, q) expectPoint((p), (q).x, (q).y, (q).z, 1e-6f)
#define EXPECT_POINT_NEAR(p, q, tol) expectPoint((p), (q).x, (q).y, (q).z, (tol))

namespace {

// The cameras the tests make, freed when the run ends.
std::vector<std::unique_ptr<Camera>> madeCameras;

// The list owns the camera and the caller only borrows the pointer. It stays valid when the vector
// grows, since only the unique_ptrs move and not the cameras they point to.
Camera* makeCamera(Point3D eye, Point3D target, Point3D up, int projection, bool fixed, double fov = 20,
                   double scale = 20, const char* name = "Test", int kind = 6)
{
    madeCameras.emplace_back(new Camera(Vertex(eye), Vertex(target), Vertex(up), projection, fixed, fov, scale,
                                        nullptr, GrowString(name), kind));
    return madeCameras.back().get();
}

float angleBetween(const Point3D& a, const Point3D& b)
{
    double c = Point3D::dot(a.normalized(), b.normalized());
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos returns
    // NaN, so it is clamped first.
    c = c > 1 ? 1 : c < -1 ? -1 : c;
    return float(std::acos(c) * 180.0 / M_PI);
}

} // namespace

TEST(Camera, DefaultLooksDownNegativeZ)
{
    Camera camera;
    EXPECT_EQ(camera.projection, 1);
    EXPECT_EQ(camera.fieldOfView, 14.0);
    EXPECT_EQ(camera.orthoScale, 10.0);
    EXPECT_POINT_EQ(camera.eyePoint(), Point3D(0, 0, 0));
    EXPECT_POINT_EQ(camera.viewDirection(), Point3D(0, 0, -1));
    EXPECT_FLOAT_EQ(camera.nearClip, 0.1f);
    EXPECT_FLOAT_EQ(camera.farClip, 400.0f);
    EXPECT_EQ(camera.viewKind, 7);
    EXPECT_FALSE(camera.fixedView);
    ASSERT_NE(Camera::defaultCamera, nullptr);
    EXPECT_EQ(Camera::defaultCamera->projection, 1);
}

TEST(Camera, FullConstructorKeepsTheUpVectorAsTurnAxis)
{
    WorkGrid grid(Point3D(1, 0, 0), Point3D(0, 0, 1), false);
    // This eye looks straight down the y axis, so the up vector must lie across that axis; (0, 1,
    // 0) would be parallel to the view and define no roll.
    Camera camera(Vertex(0, 200, 0), Vertex(0, 0, 0), Vertex(0, 0, -1), 0, true, 20, 20, &grid, GrowString("Top"), 4);
    EXPECT_POINT_EQ(camera.turnAxis, Point3D(0, 0, -1));
    EXPECT_EQ(camera.grid, &grid);
    EXPECT_STREQ(camera.name.cStr(), "Top");
    EXPECT_EQ(camera.space, 0);
    EXPECT_FLOAT_EQ(camera.nearClip, 0.1f);
    EXPECT_FLOAT_EQ(camera.farClip, 400.0f);
    EXPECT_EQ(camera.referencePlane, nullptr);
    EXPECT_FALSE(camera.rollSnapped);
}

TEST(Camera, FixedOrthoNeedsBothTheFlagAndOrthographic)
{
    // Projection 2 is neither orthographic nor perspective, and the flag alone must not make it
    // count as a fixed orthographic view.
    struct Case {
        int projection;
        bool fixed;
        bool expected;
    } cases[] = {{0, true, true}, {0, false, false}, {1, true, false}, {2, true, false}};
    for (const Case& c : cases) {
        Camera camera;
        camera.projection = c.projection;
        camera.fixedView = c.fixed;
        EXPECT_EQ(camera.isFixedOrtho(), c.expected);
    }
}

TEST(Camera, DistanceAndPanning)
{
    Camera camera;
    camera.eye.set(1, 2, 3);
    // The offset is (3, 4, 0), hence a distance of 5. The move then shifts eye and target
    // together, the target from (0, 0, -1) to (1, 1, 0), while up is a direction and stays.
    EXPECT_FLOAT_EQ(camera.distanceTo(Point3D(4, 6, 3)), 5.0f);
    camera.moveBy(Point3D(1, 1, 1));
    EXPECT_POINT_EQ(camera.eyePoint(), Point3D(2, 3, 4));
    EXPECT_POINT_EQ(camera.target, Point3D(1, 1, 0));
    EXPECT_POINT_EQ(camera.up, Point3D(0, 1, 0));
}

TEST(Camera, OrthographicMatrixForAspectTwo)
{
    Camera camera;
    camera.projection = 0;
    ViewMatrices view = camera.viewMatrices(400, 200);
    // The default scale of 10 is half the height, and the aspect 400 / 200 = 2 widens it to 20.
    // The near plane is written 0.1f because the double 0.1 is a different number and
    // EXPECT_DOUBLE_EQ allows only 4 ULPs.
    Matrix4D expected = orthoMatrix(-20, 20, -10, 10, 0.1f, 400);
    for (int k = 0; k < 16; k++)
        EXPECT_DOUBLE_EQ(view.projection.m[k], expected.m[k]) << k;
    EXPECT_DOUBLE_EQ(view.projection.element(0, 0), 2.0 / 40.0);
    EXPECT_EQ(view.viewport[2], 400);
    EXPECT_EQ(view.viewport[3], 200);
}

TEST(Camera, ZeroSizeAndUnknownProjectionGiveIdentities)
{
    Camera camera;
    // The default camera's view matrix is already the identity, so the eye is moved away to make
    // the modelview check mean something.
    camera.eye.set(3, 4, 5);
    for (ViewMatrices view : {camera.viewMatrices(0, 100), camera.viewMatrices(100, 0), camera.viewMatrices(-5, 10)}) {
        for (int k = 0; k < 16; k++) {
            EXPECT_EQ(view.projection.m[k], k % 5 == 0 ? 1.0 : 0.0);
            EXPECT_EQ(view.modelview.m[k], k % 5 == 0 ? 1.0 : 0.0);
        }
    }
    camera.projection = 2;
    ViewMatrices view = camera.viewMatrices(100, 100);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(view.projection.m[k], k % 5 == 0 ? 1.0 : 0.0);
}

TEST(Camera, HalfAngleIsCappedBelowNinetyDegrees)
{
    Camera capped;
    capped.fieldOfView = Camera::maxHalfAngle;
    // The tangent grows without bound towards 90 degrees and turns negative beyond it, tan(120)
    // being -1.73, which would flip the picture. All four values must therefore give the
    // projection of maxHalfAngle.
    for (double wide : {89.9, 90.0, 120.0, 179.0}) {
        Camera camera;
        camera.fieldOfView = wide;
        ViewMatrices view = camera.viewMatrices(300, 200);
        ViewMatrices expected = capped.viewMatrices(300, 200);
        for (int k = 0; k < 16; k++)
            EXPECT_DOUBLE_EQ(view.projection.m[k], expected.projection.m[k]) << wide;
        // The picture stays upright: y keeps its sign.
        EXPECT_GT(view.projection.element(1, 1), 0.0);
    }
}

TEST(Camera, FixedViewSnapsHoldsThenReleasesTheRoll)
{
    // The up vector starts slightly off the y axis, so the exact (0, 1, 0) expected after the
    // first turn can only come from the snap.
    Camera* camera = makeCamera(Point3D(0, 0, 200), Point3D(0, 0, 0), Point3D(0.02f, 0.99f, 0.03f), 0, true);
    camera->rotateAround(Point3D(0, 0, 0), Point3D(0, 1, 0), 5);
    EXPECT_POINT_EQ(camera->up, Point3D(0, 1, 0));
    EXPECT_TRUE(camera->rollSnapped);
    for (int call = 0; call < 3; call++) {
        camera->rotateAround(Point3D(0, 0, 0), Point3D(0, 1, 0), 5);
        EXPECT_POINT_EQ(camera->up, Point3D(0, 1, 0));
        EXPECT_TRUE(camera->rollSnapped);
    }
    // The call that snapped adds nothing to the sum: the three held calls of 5 degrees make 15.
    // The next call brings it to 20, which ends the hold and clears the accumulator.
    EXPECT_FLOAT_EQ(camera->rollAccumulator, 15.0f);
    camera->rotateAround(Point3D(0, 0, 0), Point3D(0, 1, 0), 5);
    EXPECT_FALSE(camera->rollSnapped);
    EXPECT_FLOAT_EQ(camera->rollAccumulator, 0.0f);
    // 5 + 20 degrees about the view axis: the eye stays, up turns in the screen plane.
    EXPECT_NEAR(angleBetween(camera->up, Point3D(0, 1, 0)), 25.0f, 1e-3);
    EXPECT_NEAR(camera->up.z, 0.0f, 1e-6);
    EXPECT_POINT_NEAR(camera->eye, Point3D(0, 0, 200), 1e-3);
}

TEST(Camera, SnapKeepsTheSignOfTheAxis)
{
    Camera* camera = makeCamera(Point3D(0, 200, 0), Point3D(0, 0, 0), Point3D(0, 0, -1), 0, true);
    // Snapping to the nearest axis without regard to its sign would give (0, 0, 1) here and turn
    // the view upside down.
    camera->rotateAround(Point3D(0, 0, 0), Point3D(0, 1, 0), 3);
    EXPECT_POINT_EQ(camera->up, Point3D(0, 0, -1));
    EXPECT_TRUE(camera->rollSnapped);
}

TEST(Camera, OrbitKeepsTheDistanceFromTheCentre)
{
    Camera* camera = makeCamera(Point3D(9, 9, 9), Point3D(0, 0, 0), Point3D(0, 1, 0), 1, false);
    const Point3D centre(1, 0.5f, -2);
    const float before = (camera->eyePoint() - centre).length();
    // The axis is deliberately not of unit length; a rotation built from it without normalizing
    // would change the distance to the centre.
    camera->rotateAround(centre, Point3D(1, 0.2f, 0), 37.3f);
    EXPECT_FLOAT_EQ((camera->eyePoint() - centre).length(), before);
    // A hundred small turns let rounding errors pile up. The distance starts at sqrt(257.25) =
    // 16.04, so the drift allowed below is about 1.6e-4.
    for (int step = 0; step < 50; step++) {
        camera->rotateAround(centre, Point3D(0, 1, 0), 7.3f);
        camera->rotateAround(centre, Point3D(1, 0.2f, 0), -3.1f);
    }
    EXPECT_NEAR((camera->eyePoint() - centre).length(), before, before * 1e-5);
    EXPECT_NEAR(camera->up.length(), 1.0f, 1e-6);
    // A quarter turn about y carries the eye round the centre.
    Camera* turned = makeCamera(Point3D(5, 0, 0), Point3D(0, 0, 0), Point3D(0, 1, 0), 1, false);
    turned->rotateAround(Point3D(0, 0, 0), Point3D(0, 1, 0), 90);
    // Only the size of z is checked, so the test does not settle which way a positive angle turns.
    EXPECT_NEAR(std::fabs(turned->eye.z), 5.0f, 1e-4);
    EXPECT_NEAR(turned->eye.x, 0.0f, 1e-4);
}

TEST(Camera, ZeroOrNonFiniteAxisTurnsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Normalizing any of these axes yields no usable direction, and a NaN that reached eye, target
    // or up would persist through every later turn.
    for (Point3D axis : {Point3D(0, 0, 0), Point3D(nan, 0, 1), Point3D(0, std::numeric_limits<float>::infinity(), 0)}) {
        Camera* camera = makeCamera(Point3D(9, 9, 9), Point3D(0, 0, 0), Point3D(0, 1, 0), 1, false);
        camera->rotateAround(Point3D(0, 0, 0), axis, 40);
        EXPECT_POINT_EQ(camera->eye, Point3D(9, 9, 9));
        EXPECT_POINT_EQ(camera->target, Point3D(0, 0, 0));
        EXPECT_POINT_EQ(camera->up, Point3D(0, 1, 0));
    }
    // A fixed view turns about its own view axis: with the eye on the target there is none.
    Camera* onTarget = makeCamera(Point3D(0, 0, 0), Point3D(0, 0, 0), Point3D(0.6f, 0.8f, 0), 0, true);
    onTarget->rotateAround(Point3D(0, 0, 0), Point3D(0, 1, 0), 40);
    EXPECT_POINT_EQ(onTarget->up, Point3D(0.6f, 0.8f, 0));
    EXPECT_POINT_EQ(onTarget->eye, Point3D(0, 0, 0));
}

TEST(Camera, FitWithoutPointsReachesPastTheGrid)
{
    Camera* camera = makeCamera(Point3D(9, 9, 9), Point3D(0, 0, 0), Point3D(0, 1, 0), 1, false);
    GrowArray<Point3D> none;
    camera->fitClippingPlanes(none);
    // The eye is sqrt(3 * 81) = 15.59 from the origin, and adding 10 gives a reach of 25.59. The
    // far plane is expected at twice that, 51.18, and the near plane at a thousandth of it, 0.051.
    const float reach = std::sqrt(243.0f) + 10.0f;
    EXPECT_NEAR(camera->farClip, 2 * reach, 1e-3);
    EXPECT_NEAR(camera->nearClip, camera->farClip / 1000.0f, 1e-6);
}

TEST(Camera, OrthographicFitMovesTheEyeBehindTheDeepestPoint)
{
    Camera* camera = makeCamera(Point3D(0, 0, 200), Point3D(0, 0, 0), Point3D(0, 1, 0), 0, true);
    GrowArray<Point3D> shallow;
    shallow.append(Point3D(3, 4, 0.9f));
    shallow.append(Point3D(-3, 0, -0.99f));
    camera->fitClippingPlanes(shallow);
    EXPECT_POINT_EQ(camera->eye, Point3D(0, 0, 200));

    GrowArray<Point3D> deep;
    deep.append(Point3D(0, 0, -7.8f));
    deep.append(Point3D(1, 1, 3));
    camera->fitClippingPlanes(deep);
    // The expected 14 is twice 7, the whole part of the depth 7.8. The shallow points, with depths
    // of 0.9 and 0.99, have a whole part of 0, and the eye stayed at 200 for them.
    EXPECT_POINT_NEAR(camera->eye, Point3D(0, 0, 14), 1e-5);
    // From z = 14 the deepest point is 21.8 away, so a far plane beyond 28 keeps it in range.
    EXPECT_GT(camera->farClip, 2 * 14.0f);
}

TEST(Camera, FitKeepsAUsableDepthRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float keepRatio = Camera::near_clip_ratio;
    struct Case {
        // Ratios of 0 and below rise to the minimum and 0.9 drops to the maximum, while 0.01
        // passes unchanged and puts the near plane at 0.5. NaN needs a case of its own because
        // every ordered comparison with it is false, so a plain clamp could let it through.
        float ratio;
        float expectedRatio;
    } cases[] = {{0.0f, Camera::minNearClipRatio}, {-1.0f, Camera::minNearClipRatio}, {0.9f, Camera::maxNearClipRatio},
                 {nan, 0.001f}, {0.01f, 0.01f}};
    for (const Case& c : cases) {
        Camera::near_clip_ratio = c.ratio;
        Camera* camera = makeCamera(Point3D(0, 0, 5), Point3D(0, 0, 0), Point3D(0, 1, 0), 1, false);
        GrowArray<Point3D> points;
        points.append(Point3D(nan, 0, 0));
        points.append(Point3D(0, std::numeric_limits<float>::infinity(), 0));
        points.append(Point3D(0, 0, -20));
        camera->fitClippingPlanes(points);
        // Only the finite point counts: it is 5 + 20 = 25 from the eye, and the far plane is twice
        // that. Had the NaN or infinite point been measured, the range would not be finite.
        EXPECT_FLOAT_EQ(camera->farClip, 50.0f);
        EXPECT_FLOAT_EQ(camera->nearClip, c.expectedRatio * 50.0f);
        EXPECT_GT(camera->nearClip, 0.0f);
        EXPECT_LT(camera->nearClip, camera->farClip);
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so this line is reached
    // even when one fails. An ASSERT there could leave the altered ratio to later tests.
    Camera::near_clip_ratio = keepRatio;

    // An eye at the origin without grid or points leaves nothing to fit: the range stays.
    const float keepWidth = WorkGrid::universalWidth;
    // With the grid width at 0 and the eye at the origin the reach is 0, and fitting to it would
    // collapse both clip planes onto 0.
    WorkGrid::universalWidth = 0.0f;
    Camera camera;
    GrowArray<Point3D> none;
    camera.fitClippingPlanes(none);
    EXPECT_FLOAT_EQ(camera.nearClip, 0.1f);
    EXPECT_FLOAT_EQ(camera.farClip, 400.0f);
    WorkGrid::universalWidth = keepWidth;
}
