// Rotate, pan and zoom steps, Focus and Frame Selection, the depth-range fit and the
// switch to fast drawing, with the limits that keep a camera usable after extreme steps.
#include "Managers/SceneDisplayManager.h"

#include "Managers/Camera.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Shape.h"
#include "Tools/ManipulatorSettings.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests share one manager, and SetUp brings back its layout, modes and the two cameras used
// here. Tests start with the perspective eye 10 units from the view centre in an 800 x 600 window,
// and the expected numbers below rest on that.
struct Nav : ::testing::Test {
    static SceneDisplayManager* m;
    Camera* camera = nullptr;

    static void SetUpTestSuite()
    {
        // The check keeps a manager that already exists if the suite is set up again in a repeated
        // run.
        if (!m)
            m = new SceneDisplayManager;
    }

    void SetUp() override
    {
        m->currentLayout = m->singleLayout;
        m->currentLayoutId = 0;
        m->singleLayout->viewports[0]->camera = m->perspectiveCamera;
        // Follows the change of layout, whose rectangles it computes. The middle of the view is
        // then (400, 300).
        m->resize(800, 600);
        m->viewCenter = Point3D();
        m->viewManipulationMode = false;
        SceneDisplayManager::walkthroughMode = false;
        SceneDisplayManager::rotationStyle = 0;
        resetCamera(m->perspectiveCamera, Vertex(0, 0, 10), 1);
        resetCamera(m->frontCamera, Vertex(0, 0, 200), 0);
        m->frontCamera->orthoScale = 20;
        camera = m->perspectiveCamera;
    }

    // The modes are shared by every manager: a test that turns one on must not hand it to
    // the next suite.
    void TearDown() override
    {
        SceneDisplayManager::walkthroughMode = false;
        SceneDisplayManager::rotationStyle = 0;
    }

    // Leaves orthoScale alone, which is why SetUp sets it separately for the front camera.
    static void resetCamera(Camera* c, const Vertex& eye, int projection)
    {
        c->eye = eye;
        c->target = Vertex(0, 0, 0);
        c->up = Vertex(0, 1, 0);
        c->turnAxis = Point3D(0, 1, 0);
        c->projection = projection;
        c->fieldOfView = 20;
    }

    // Only the viewport changes; the fixture's camera member still points to the perspective
    // camera.
    void useFront() { m->singleLayout->viewports[0]->camera = m->frontCamera; }

    static bool finite(const Camera* c)
    {
        return std::isfinite(c->eye.x) && std::isfinite(c->eye.y) && std::isfinite(c->eye.z) &&
               std::isfinite(c->orthoScale);
    }
};
SceneDisplayManager* Nav::m = nullptr;

GrowArray<Point3D> pointsOf(std::initializer_list<Point3D> list)
{
    GrowArray<Point3D> out;
    for (const Point3D& p : list)
        out.append(p);
    return out;
}

float angleDegrees(const Point3D& a, const Point3D& b)
{
    double c = Point3D::dot(a.normalized(), b.normalized());
    // Rounding can put the dot product of two unit vectors just above 1, where acos gives NaN,
    // hence the clamp.
    return float(std::acos(std::min(1.0, std::max(-1.0, c))) * 180.0 / M_PI);
}

} // namespace

TEST_F(Nav, OnePixelRotateTurnsHalfADegreeEitherWay)
{
    bool turnedRight[2] = {false, false};
    for (bool manip : {false, true}) {
        // Called again so that both passes start from the same eye. It also clears
        // viewManipulationMode, so the flag can only be set after it.
        SetUp();
        m->viewManipulationMode = manip;
        GrowArray<Shape*> none;
        m->beginRotateView(100, 100, Point3D(), none);
        EXPECT_EQ(m->navigationMode, 0);
        Point3D before = camera->eyePoint();
        m->rotateView(101, 100);
        EXPECT_NEAR(angleDegrees(before, camera->eyePoint()), 0.5f, 1e-3f);
        // The eye starts at x = 0, so the sign of x tells which way it went. The two modes must
        // turn opposite ways.
        turnedRight[manip] = camera->eye.x > 0;
        // The press point moves along with the drag, so the next step is measured from here and
        // not from the start.
        EXPECT_EQ(m->pressX, 101);
        EXPECT_TRUE(m->redrawRequested);
    }
    EXPECT_NE(turnedRight[0], turnedRight[1]);
}

TEST_F(Nav, WalkthroughRotateKeepsTheEyeAndZoomUsesItsSpeed)
{
    SceneDisplayManager::walkthroughMode = true;
    float savedSpeed = SceneDisplayManager::walkthroughSpeed;
    SceneDisplayManager::walkthroughSpeed = 2.0f;
    GrowArray<Shape*> none;
    m->beginRotateView(0, 0, Point3D(), none);
    m->rotateView(20, 7);
    // In this mode the view turns about the eye itself, so only the direction of sight may change.
    expectPoint(camera->eyePoint(), 0, 0, 10, 1e-4f);
    // At distance 100 the ordinary step would be 0.007 x 10 x 100 = 7 units, which sets it clearly
    // apart from the walkthrough step.
    resetCamera(camera, Vertex(0, 0, 100), 1);
    m->zoomView(-10);
    // 0.007 x 2 x 10, whatever the distance to the centre.
    expectPoint(camera->eyePoint(), 0, 0, 100 - 0.14f, 1e-4f);
    // TearDown resets the modes but not this speed.
    SceneDisplayManager::walkthroughSpeed = savedSpeed;
}

TEST_F(Nav, RotationStyleChoosesThePivot)
{
    GrowArray<Shape*> none;
    SceneDisplayManager::rotationStyle = 1;
    m->viewCenter = Point3D(1, 2, 3);
    m->beginRotateView(0, 0, Point3D(7, 7, 7), none);
    // Style 1 keeps the centre that was already set; style 0 below takes the point passed in.
    expectPoint(m->viewCenter, 1, 2, 3);
    SceneDisplayManager::rotationStyle = 0;
    m->beginPanView(0, 0, Point3D(7, 7, 7), none);
    expectPoint(m->viewCenter, 7, 7, 7);
    EXPECT_EQ(m->navigationMode, 2);
}

TEST_F(Nav, PanFollowsThePointerAtTheCentreDepth)
{
    GrowArray<Shape*> none;
    m->beginPanView(400, 300, Point3D(), none);
    // The world point under the pointer at the depth of the origin, which is the view centre here.
    Point3D before = m->screenToWorld(Point3D(), 400, 300);
    m->panView(410, 300);
    // The scene point that was under (400, 300) is now under (410, 300).
    Point3D after = m->currentViewport()->worldToScreen(before);
    EXPECT_NEAR(after.x, 410.0f, 0.05f);
    EXPECT_NEAR(after.y, 300.0f, 0.05f);
}

TEST_F(Nav, OrthoZoomStepsAndLimits)
{
    useFront();
    m->zoomViewIn();
    // A zoom command counts as 15 drag units: 1 - 0.005 x 15 = 0.925, so 20 becomes 18.5.
    EXPECT_NEAR(m->frontCamera->orthoScale, 20 * 0.925, 1e-6);
    m->frontCamera->orthoScale = 20;
    m->zoomViewOut();
    EXPECT_NEAR(m->frontCamera->orthoScale, 20 * 1.075, 1e-6);
    // A fast 300-pixel drag step would make the factor negative.
    m->frontCamera->orthoScale = 20;
    m->zoomView(-300);
    // 1 - 0.005 x 300 is -0.5; the factor is held at 0.1 instead, which turns 20 into 2.
    EXPECT_NEAR(m->frontCamera->orthoScale, 2.0, 1e-6);
    for (int i = 0; i < 1000; i++)
        m->zoomView(-300);
    // A tenth at each step would run down to zero, from which no factor could bring the scale
    // back.
    EXPECT_GE(m->frontCamera->orthoScale, SceneDisplayManager::minOrthoScale);
    for (int i = 0; i < 1000; i++)
        m->zoomViewOut();
    EXPECT_LE(m->frontCamera->orthoScale, SceneDisplayManager::maxOrthoScale);
    EXPECT_TRUE(finite(m->frontCamera));
}

TEST_F(Nav, PerspectiveZoomStaysShortOfTheCentreAndFinite)
{
    m->zoomViewIn();
    // The perspective step grows with the distance: 0.007 x 15 x 10 = 1.05, so the eye stops at
    // 8.95.
    expectPoint(camera->eyePoint(), 0, 0, 10 - 10 * 0.105f, 1e-4f);
    resetCamera(camera, Vertex(0, 0, 10), 1);
    // -200 would carry the eye 14 units: past the centre.
    m->zoomView(-200);
    // The step is cut so that a tenth of the distance remains, here 1 of 10.
    EXPECT_NEAR(camera->eye.z, 1.0f, 1e-4f);
    EXPECT_GT(camera->distanceTo(m->viewCenter), 0.0f);
    resetCamera(camera, Vertex(0, 0, 10), 1);
    // Growing by 1.105 a thousand times would give about 10 to the power 44, beyond the range of a
    // float.
    for (int i = 0; i < 1000; i++)
        m->zoomViewOut();
    EXPECT_TRUE(finite(camera));
    float far = camera->distanceTo(m->viewCenter);
    // At the limit one step in must still bring the eye nearer, or the camera would be stuck out
    // there.
    m->zoomViewIn();
    EXPECT_LT(camera->distanceTo(m->viewCenter), far);
}

TEST_F(Nav, ZoomDragTakesTheLongerAxisAndDxOnTies)
{
    GrowArray<Point3D> none;
    GrowArray<Shape*> objects;
    useFront();
    struct Case {
        int x, y;
        double factor;
    } cases[] = {{10, -20, 1 + 0.005 * 20}, {-10, 10, 1 + 0.005 * 10}, {10, 10, 1 - 0.005 * 10}};
    // From 20 the three cases give 22, 21 and 19. In the second, dx and dy are equally long with
    // opposite signs, so 21 shows that dx was taken.
    for (const Case& c : cases) {
        m->frontCamera->orthoScale = 20;
        m->beginZoomView(0, 0, Point3D(), objects);
        m->zoomViewByDrag(c.x, c.y, none, none, Point3D());
        EXPECT_NEAR(m->frontCamera->orthoScale, 20 * c.factor, 1e-6) << c.x << " " << c.y;
        EXPECT_EQ(m->pressX, c.x);
    }
}

TEST_F(Nav, FocusNeedsTwoPoints)
{
    // With fewer than two points neither the camera nor the redraw flag may change.
    for (auto points : {pointsOf({}), pointsOf({Point3D(3, 3, 3)})}) {
        m->redrawRequested = false;
        m->focusSelection(points);
        expectPoint(camera->eyePoint(), 0, 0, 10);
        EXPECT_FALSE(m->redrawRequested);
    }
}

TEST_F(Nav, FocusCentresTheMeanOfThePoints)
{
    m->focusSelection(pointsOf({Point3D(2, 1, 0), Point3D(4, 3, 0)}));
    expectPoint(m->viewCenter, 3, 2, 0);
    Point3D s = m->currentViewport()->worldToScreen(Point3D(3, 2, 0));
    EXPECT_NEAR(s.x, 400.0f, 0.6f);
    EXPECT_NEAR(s.y, 300.0f, 0.6f);
    EXPECT_TRUE(m->redrawRequested);
}

TEST_F(Nav, FrameSetsDistanceOrHalfHeight)
{
    m->frameSelection(pointsOf({Point3D(-1, 0, 0), Point3D(1, 0, 0)}));
    // The points reach 1 unit from their middle and 20 degrees acts as half the opening angle, so
    // the distance is 1 / tan 20, about 2.75.
    EXPECT_NEAR(camera->distanceTo(Point3D()), 1.0 / std::tan(20 * M_PI / 180), 1e-3);
    EXPECT_TRUE(m->sceneWasChanged);
    useFront();
    m->frameSelection(pointsOf({Point3D(-3, 0, 0), Point3D(3, 0, 0)}));
    EXPECT_NEAR(m->frontCamera->orthoScale, 3.0, 1e-6);
}

TEST_F(Nav, FrameOnOneRepeatedPointLeavesAUsableCamera)
{
    // Two equal points pass the count of two but have no extent. A distance of zero would also
    // make every later zoom step zero, since steps scale with the distance.
    m->frameSelection(pointsOf({Point3D(1, 1, 1), Point3D(1, 1, 1)}));
    EXPECT_TRUE(finite(camera));
    float d0 = camera->distanceTo(Point3D(1, 1, 1));
    EXPECT_GT(d0, 0.0f);
    m->zoomViewOut();
    float d1 = camera->distanceTo(Point3D(1, 1, 1));
    EXPECT_GT(d1, d0);
    m->zoomViewIn();
    EXPECT_LT(camera->distanceTo(Point3D(1, 1, 1)), d1);
    useFront();
    m->frameSelection(pointsOf({Point3D(1, 1, 1), Point3D(1, 1, 1)}));
    EXPECT_GT(m->frontCamera->orthoScale, 0.0);
}

TEST_F(Nav, ViewScaledStep)
{
    // 0.007 x 20 x 10 = 1.4, and walkthrough mode must not alter it.
    EXPECT_NEAR(m->viewScaledStep(20), 1.4f, 1e-5f);
    SceneDisplayManager::walkthroughMode = true;
    EXPECT_NEAR(m->viewScaledStep(20), 1.4f, 1e-5f);
}

TEST_F(Nav, ClippingPlanesHoldCornersAndTheManipulatorReach)
{
    GrowArray<Point3D> model, uv;
    for (int i = 0; i < 8; i++) {
        // The bits of i choose the signs, so the eight values give the eight corners of a cube: i
        // = 5 gives (30, -30, 30).
        model.append(Point3D(i & 1 ? 30 : -30, i & 2 ? 30 : -30, i & 4 ? 30 : -30));
        uv.append(Point3D(i & 1 ? 1 : 0, i & 2 ? 1 : 0, 0));
    }
    resetCamera(camera, Vertex(0, 0, 100), 1);
    Point3D frame(0, 0, 60);
    m->updateClippingPlanes(model, uv, frame);
    // The world length that manipSize pixels cover at the depth of the frame: project the frame,
    // step that far to the right, go back to world space and measure.
    float reach = (m->screenToWorld(frame, int(m->currentViewport()->worldToScreen(frame).x +
                                                ManipulatorSettings::manipSize),
                                    300) -
                   frame)
                      .length();
    for (int i = 0; i < 8; i++) {
        // The eye looks down the Z axis from 100, so the corners lie at depths 70 and 130.
        float depth = 100 - model[i].z;
        EXPECT_LE(camera->nearClip, depth);
        EXPECT_GE(camera->farClip, depth);
    }
    // The frame is only 40 units from the eye, in front of the whole cube, so the near plane must
    // come closer than the corners alone would need.
    EXPECT_LE(camera->nearClip, 100 - 60 - reach);
    EXPECT_GT(camera->nearClip, 0.0f);
}

TEST_F(Nav, ImperfectDrawingSwitchesAboveTheLimit)
{
    Shape* a = new Shape;
    Shape* b = new Shape;
    // 100 x 100 faces and one more make 10001 together, which the limits below bracket.
    buildGrid(*a, 100, 100);
    buildGrid(*b, 1, 1);
    GrowArray<Shape*> objects;
    objects.append(a);
    objects.append(b);
    EXPECT_FALSE(SceneDisplayManager::exceedsImperfectFaceLimit(objects)); // 10001
    int saved = SceneDisplayManager::imperfectFaceDrawLimit;
    SceneDisplayManager::imperfectFaceDrawLimit = 10000;
    EXPECT_TRUE(SceneDisplayManager::exceedsImperfectFaceLimit(objects));
    SceneDisplayManager::imperfectFaceDrawLimit = 10001;
    // A total equal to the limit does not exceed it.
    EXPECT_FALSE(SceneDisplayManager::exceedsImperfectFaceLimit(objects));
    SceneDisplayManager::imperfectFaceDrawLimit = 10000;
    m->beginRotateView(0, 0, Point3D(), objects);
    EXPECT_TRUE(a->drawImperfect);
    // The limit is judged on the sum, so the shape with one face is switched too.
    EXPECT_TRUE(b->drawImperfect);
    m->redrawRequested = false;
    m->endImperfectDrawing(objects);
    EXPECT_FALSE(a->drawImperfect);
    EXPECT_TRUE(m->redrawRequested);
    // The limit is static and shared, so it is put back for the other tests.
    SceneDisplayManager::imperfectFaceDrawLimit = saved;
    a->recycle();
    b->recycle();
}

TEST_F(Nav, DefaultLimitCountsTwentyThousandAndOne)
{
    Shape* a = new Shape;
    Shape* b = new Shape;
    // 20000 faces, which the default limit still allows; the single face of the other shape takes
    // the sum over it.
    buildGrid(*a, 200, 100);
    buildGrid(*b, 1, 1);
    GrowArray<Shape*> one, both;
    one.append(a);
    both.append(a);
    both.append(b);
    EXPECT_FALSE(SceneDisplayManager::exceedsImperfectFaceLimit(one));
    EXPECT_TRUE(SceneDisplayManager::exceedsImperfectFaceLimit(both));
    // Hidden shapes are not counted, so the sum falls back to 20000.
    b->flags |= GeomHidden;
    EXPECT_FALSE(SceneDisplayManager::exceedsImperfectFaceLimit(both));
    a->recycle();
    b->recycle();
}
