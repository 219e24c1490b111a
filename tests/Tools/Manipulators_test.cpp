// The manipulators without GL: the dispatch scene's 800 x 600 perspective view from
// (0, 0, 10) onto a selected unit cube at the origin. Handles are found by the CPU picking
// at the window position of their pieces; drags go through the tool manager as the
// viewport sends them.
#include "Tools/Manipulator.h"

#include "Base/UnitConverter.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/SnappingManipulator.h"
#include "Tools/TranslateManipulator.h"
#include "Tools/UniversalManipulator.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Puts one manipulator at a time on the scene's tool stack and drives it with window coordinates.
// Because nothing is drawn, the tests have to set the screen scale themselves, which rest() does.
// Results are read from the cube's vertices, the frame and the undo stack.
class Manipulators : public ::testing::Test {
protected:
    // Declared first because tools and frame are references into it.
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    Shape* cube = nullptr;
    // The cube's vertex positions at SetUp, index for index with cube->vertices. This holds as
    // long as a test neither adds nor reorders vertices.
    std::vector<Point3D> before;
    // The settings are shared by all tests of the process. They are saved while the fixture is
    // constructed and put back in TearDown, which also runs after a failed assertion.
    const int savedSize = ManipulatorSettings::manipSize;
    const float savedOffset = ManipulatorSettings::handleOffset;
    const bool savedPlanar = ManipulatorSettings::usePlanarHandles;
    const float savedDistanceStep = ManipulatorSettings::distanceSnapDeg;

    void SetUp() override
    {
        cube = scene.addCube();
        scene.selectObject(cube);
        for (Vertex* v : cube->vertices)
            before.push_back(*v);
    }
    void TearDown() override
    {
        ManipulatorSettings::manipSize = savedSize;
        ManipulatorSettings::handleOffset = savedOffset;
        ManipulatorSettings::usePlanarHandles = savedPlanar;
        ManipulatorSettings::distanceSnapDeg = savedDistanceStep;
    }

    Viewport* view() { return scene.display->currentViewport(); }
    // Only this manipulator on the stack, its screen scale from the view.
    template <class M>
    M* rest(M* manipulator)
    {
        // Emptying the stack first makes this manipulator the one that receives the events. The
        // kind is then updated from the new stack, and the screen scale is computed last, since
        // pixelOfFramePoint and the picking depend on it.
        tools.toolStack.clear();
        tools.toolStack.append(manipulator);
        tools.updateManipulatorKind();
        manipulator->computeScreenScale(view()->viewMatrices());
        return manipulator;
    }
    // The window pixel of a point given in frame units.
    void pixelOfFramePoint(Manipulator* m, const Point3D& local, int* x, int* y)
    {
        // The frame matrix includes the screen scale, so one frame unit is about 80 pixels at the
        // default size. (0.85, 0, 0) thus lies some 68 pixels from the origin along X.
        const Point3D s = view()->worldToScreen(m->frameMatrix().transformPoint(local));
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    // Hover, press, drag in steps and release, as the viewport sends them.
    void dragFrom(int x0, int y0, int x1, int y1, int steps = 6)
    {
        // The hover comes first because it sets the current handle, and the press then takes that
        // handle.
        tools.mouseMove(x0, y0);
        tools.mousePress(x0, y0, 1, 0, 0, false);
        // Multiplying before dividing makes the last step land exactly on the end point. A
        // distance of 23 in 6 steps gives 3, 7, 11, 15, 19, 23.
        for (int i = 1; i <= steps; i++)
            tools.mouseDrag(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        tools.mouseRelease(x1, y1);
    }
    // Measured from the positions at SetUp, not from the start of the latest drag, so a test with
    // several drags has to undo in between.
    Point3D moved(int i) { return *cube->vertices[i] - before[size_t(i)]; }
    // Tests compare this count before and after a drag to see how many steps the drag recorded.
    int undoSteps() { return scene.commands.editHistory->undoStack.count; }
};

// ---- Base

TEST_F(Manipulators, HoverRedrawsOncePerChangeAndClearsOffTheHandles)
{
    TranslateManipulator* m = rest(tools.translateManipulator);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(0.85f, 0, 0), &x, &y);
    // Resets the flag, so that the next check reports on the following move alone.
    m->clearNeedsRedraw();
    tools.mouseMove(x, y);
    EXPECT_EQ(m->currentHandle(), 0);
    EXPECT_TRUE(m->needsRedraw);
    m->clearNeedsRedraw();
    // One pixel further is still on the same arrow. The handle does not change, so no redraw may
    // be asked for.
    tools.mouseMove(x + 1, y);
    EXPECT_EQ(m->currentHandle(), 0);
    EXPECT_FALSE(m->needsRedraw);
    tools.mouseMove(5, 5);
    EXPECT_EQ(m->currentHandle(), -1);
    EXPECT_TRUE(m->needsRedraw);
    EXPECT_FALSE(m->isOverHandle());
}

TEST_F(Manipulators, NamelessPiecesNeverWinAndTheFirstListedDoes)
{
    Manipulator* m = rest(tools.translateManipulator);
    // Keeps its default name, which is how a piece without a handle is represented here.
    HandlePiece big;
    big.kind = HandlePiece::Cube;
    big.size = 0.5f;
    // All three cubes have the same size and place, so only their names and the order in the list
    // can decide.
    HandlePiece first = big, second = big;
    first.name = 7;
    second.name = 2;
    const Point3D s = view()->worldToScreen(frame.origin());
    const ViewMatrices vm = view()->viewMatrices();
    // The nameless cube comes first and is passed over, then name 2 wins over the later 7. In the
    // next call the order is turned round and 7 wins, so neither the lower nor the higher number
    // is preferred.
    EXPECT_EQ(m->pickAmong({big, second, first}, s.x, s.y, vm), 2);
    EXPECT_EQ(m->pickAmong({first, second}, s.x, s.y, vm), 7);
    EXPECT_EQ(m->pickAmong({big}, s.x, s.y, vm), -1);
    // Just outside the square's half side (8.4 / 2 pixels) beyond the cube's edge.
    int ex = 0, ey = 0;
    pixelOfFramePoint(m, Point3D(0.25f, 0, 0), &ex, &ey);
    // The edge lies 0.25 x 80 = 20 pixels from the centre, and the picking square reaches 4.2
    // pixels to each side. A cursor 3.5 pixels beyond the edge still touches the cube, one 5.5
    // pixels beyond does not.
    EXPECT_EQ(m->pickAmong({first}, ex + 3.5, s.y, vm), 7);
    EXPECT_EQ(m->pickAmong({first}, ex + 5.5, s.y, vm), -1);
}

TEST_F(Manipulators, OneFrameUnitCoversTheManipulatorSize)
{
    Manipulator* m = rest(tools.translateManipulator);
    // A 0.1 cube: 8 pixels at the default size.
    const Point3D a = view()->worldToScreen(m->frameMatrix().transformPoint(Point3D(-0.05f, 0, 0)));
    const Point3D b = view()->worldToScreen(m->frameMatrix().transformPoint(Point3D(0.05f, 0, 0)));
    // The two points lie on either side of the origin at equal depth, so perspective does not
    // distort the distance.
    EXPECT_NEAR(b.x - a.x, 8.0, 0.05);
    EXPECT_NEAR(b.y - a.y, 0.0, 0.05);
}

TEST_F(Manipulators, SphereCachesHoldTheRingsAndBands)
{
    struct Case {
        const float* points;
        const unsigned short* indices;
        // Two sizes of the template, one even and small, one odd, so that a mix-up of slices and
        // stacks would show in the counts and the indices.
        int slices, stacks;
    } cases[] = {{SphereCache<4, 2>::points(), SphereCache<4, 2>::indices(), 4, 2},
                 {SphereCache<9, 5>::points(), SphereCache<9, 5>::indices(), 9, 5}};
    for (const Case& c : cases) {
        // A sphere with n stacks has n + 1 rings, with each pole stored as a full ring: 4 * 3 = 12
        // points and 9 * 6 = 54.
        const int points = c.slices * (c.stacks + 1);
        EXPECT_EQ(points, c.slices == 4 ? 12 : 54);
        EXPECT_EQ(c.slices * c.stacks, c.slices == 4 ? 8 : 45);
        for (int k = 0; k < points; k++) {
            const float* p = c.points + 3 * k;
            // The squared length must be 1, so each point lies on the unit sphere and can serve as
            // its own normal.
            EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
        }
        // Ring 0 is the south pole, the last ring the north pole.
        EXPECT_NEAR(c.points[2], -1.0f, 1e-6f);
        EXPECT_NEAR(c.points[3 * (points - 1) + 2], 1.0f, 1e-6f);
        // Four indices for each of the slices * stacks quads, and each must name an existing
        // point.
        for (int k = 0; k < 4 * c.slices * c.stacks; k++)
            EXPECT_LT(c.indices[k], points);
        // Band 0's first quad.
        EXPECT_EQ(c.indices[0], 0);
        // The quad runs along ring 0 and back along ring 1, which keeps its outline from crossing
        // itself. With 4 slices the indices are 0, 1, 5, 4.
        EXPECT_EQ(c.indices[1], 1);
        EXPECT_EQ(c.indices[2], c.slices + 1);
        EXPECT_EQ(c.indices[3], c.slices);
    }
}

TEST_F(Manipulators, PersistentManipulatorsListNoPiecesWithoutSelection)
{
    scene.selection.deselectAll();
    scene.selection.notifySelectionChanged(true);
    // Makes sure that the frame has really noticed the empty selection, without which the checks
    // below would prove nothing.
    ASSERT_FALSE(frame.hasMovingPoints());
    for (Manipulator* m : {static_cast<Manipulator*>(tools.universalManipulator),
                           static_cast<Manipulator*>(tools.snappingManipulator)}) {
        std::vector<HandlePiece> pieces;
        m->handlePieces(pieces, true);
        EXPECT_TRUE(pieces.empty());
    }
    // Without a selection a press takes nothing even on a handle.
    TranslateManipulator* m = rest(tools.translateManipulator);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(0.85f, 0, 0), &x, &y);
    tools.mouseMove(x, y);
    // The result says whether the press was taken. False here shows that hovering a handle is not
    // enough without points to move.
    EXPECT_FALSE(tools.mousePress(x, y, 1, 0, 0, false));
}

// ---- Translate

TEST_F(Manipulators, DistanceSnappingLocksNearMultiplesOfTheStep)
{
    // With a step of 0.5 and a tolerance of 0.1, 0.45 and 0.55 lie 0.05 from 0.5 and lock onto it.
    // 0.3 and 0.62 lie 0.2 and 0.12 away and keep their value. 0.05 locks onto zero, which is a
    // multiple as well.
    const struct {
        float length, expected;
    } cases[] = {{0.45f, 0.5f}, {0.55f, 0.5f}, {0.3f, 0.3f}, {0.62f, 0.62f}, {0.05f, 0.0f}, {1.03f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(snappedLength(c.length, 0.5f, 0.1f), c.expected) << c.length;
    // A step read from a damaged file snaps nothing.
    for (float step : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FLOAT_EQ(snappedLength(0.45f, step, 0.1f), 0.45f) << step;
}

TEST_F(Manipulators, AnAxisDragRunsInThePlaneOfTheBetterSeenOtherAxis)
{
    // Y toward the viewer: X's drag plane holds Z.
    frame.setAxes(Point3D(1, 0, 0), Point3D(0, 0, 1), Point3D(0, -1, 0));
    Point3D p0, p1, p2, press;
    const Point3D o = frame.origin();
    const Point3D s = view()->worldToScreen(o + Point3D(0.5f, 0.1f, 0));
    ASSERT_TRUE(setUpDragPlane(frame, 0, int(s.x), int(s.y), view(), p0, p1, p2, press));
    // p0 is the frame's origin, p1 lies one unit along the dragged axis, and p2 one unit along the
    // second axis that spans the plane. Here p2 - o is the frame's Z axis, (0, -1, 0).
    EXPECT_FLOAT_EQ((p1 - o).x, 1.0f);
    EXPECT_FLOAT_EQ((p2 - o).y, -1.0f);
    EXPECT_FLOAT_EQ((p2 - o).z, 0.0f);
    // Facing the view, Y is the better seen one.
    frame.setAxes(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1));
    // With the frame parallel to the world, Z points at the viewer instead, so the choice for the
    // same X handle has to change to Y.
    ASSERT_TRUE(setUpDragPlane(frame, 0, int(s.x), int(s.y), view(), p0, p1, p2, press));
    EXPECT_FLOAT_EQ((p2 - o).y, 1.0f);
}

TEST_F(Manipulators, TheHiddenInstanceReportsNoHandle)
{
    // It has the same type as the translate manipulator, so the difference must come from the
    // instance and not from the class.
    TranslateManipulator* none = rest(tools.noManipulator);
    EXPECT_EQ(tools.manipulatorKind, 5);
    for (const Point3D& local : {Point3D(0, 0, 0), Point3D(0.85f, 0, 0), Point3D(0, 0.85f, 0)}) {
        int x = 0, y = 0;
        pixelOfFramePoint(none, local, &x, &y);
        EXPECT_EQ(none->pickHandle(x, y, view()), -1);
    }
    // It still takes the drags that commands start.
    tools.setActiveHandle(0);
    EXPECT_TRUE(none->isDragging());
}

TEST_F(Manipulators, DraggingTheXArrowMovesAlongXWithOneUndoStep)
{
    TranslateManipulator* m = rest(tools.translateManipulator);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(0.85f, 0, 0), &x, &y);
    const int steps = undoSteps();
    // A bare press records nothing.
    tools.mouseMove(x, y);
    tools.mousePress(x, y, 1, 0, 0, false);
    tools.mouseRelease(x, y);
    EXPECT_EQ(undoSteps(), steps);

    // Both points are taken before the drag, because the frame's origin moves with it and a later
    // call would measure at another position.
    const Point3D pressPoint = view()->screenToWorld(frame.origin(), x, y);
    const Point3D endPoint = view()->screenToWorld(frame.origin(), x + 60, y + 25);
    dragFrom(x, y, x + 60, y + 25);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The drag also goes 25 pixels in y, but the arrow lets only the X part through. The checks
    // below therefore want y and z unchanged.
    const float expected = endPoint.x - pressPoint.x;
    for (int i = 0; i < cube->vertices.count; i++) {
        EXPECT_NEAR(moved(i).x, expected, 0.01f * expected);
        EXPECT_FLOAT_EQ(moved(i).y, 0.0f);
        EXPECT_FLOAT_EQ(moved(i).z, 0.0f);
    }
    // Moving the vertices must leave the mesh's own structure consistent, which positions alone
    // would not show.
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    scene.commands.undo();
    // One undo must bring back the start position, so all steps of the drag belong to a single
    // record.
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_NEAR(moved(i).length(), 0.0f, 1e-6f);
}

TEST_F(Manipulators, AnEdgeOnPlaneLeavesTheSelectionWhereItIs)
{
    TranslateManipulator* m = rest(tools.translateManipulator);
    // The XY plane handle with the frame's Y along the view ray and the origin level with
    // the eye: the plane holds the eye, every ray meets it edge-on.
    frame.setAxes(Point3D(1, 0, 0), Point3D(0, 0, 1), Point3D(0, -1, 0));
    // At the origin the plane becomes y = 0, which also contains the eye at (0, 0, 10).
    frame.setOrigin(Point3D(0, 0, 0));
    // Follows the change of axes and origin, so that the drag starts out from this frame and not
    // from the one before it.
    frame.captureStart();
    const Point3D s = view()->worldToScreen(Point3D(0.3f, 0.4f, 0));
    tools.setActiveHandle(4);
    EXPECT_TRUE(tools.mouseDrag(int(s.x), int(s.y)));
    // No start point could be found in the plane, so the start stays pending. The drag event was
    // still taken, as the line above shows.
    EXPECT_TRUE(m->startPending);
    tools.mouseDrag(int(s.x) + 40, int(s.y) - 30);
    tools.mouseRelease(int(s.x) + 40, int(s.y) - 30);
    for (int i = 0; i < cube->vertices.count; i++) {
        // Compared exactly: a selection that was not touched has no rounding error, while even a
        // tiny movement would fail.
        EXPECT_EQ(moved(i).length(), 0.0f);
        EXPECT_TRUE(std::isfinite(cube->vertices[i]->x));
    }
    EXPECT_FLOAT_EQ(frame.origin().length(), 0.0f);
    // A drag that moved nothing must not leave an undo step that appears to do nothing.
    EXPECT_EQ(undoSteps(), 0);
}

// ---- Scale

TEST_F(Manipulators, UniformScalingTakesOnePercentPerPixelPlusOne)
{
    rest(tools.scaleManipulator);
    const Point3D s = view()->worldToScreen(frame.origin());
    const int x = int(s.x), y = int(s.y);
    // Both directions: to the right enlarges, to the left takes the reciprocal, so equal distances
    // cancel each other.
    for (int dir : {1, -1}) {
        tools.setActiveHandle(3);
        // The first drag event after setActiveHandle marks the start position and does not scale
        // yet.
        tools.mouseDrag(x, y);
        tools.mouseDrag(x + 9 * dir, y + 17);
        tools.mouseRelease(x + 9 * dir, y + 17);
        // Nine pixels plus one give ten percent, so the factor is 1 + 0.01 * 10 = 1.1, or 1 / 1.1
        // = 0.909 to the left. The 17 pixels in y must have no effect.
        const float f = dir > 0 ? 1.1f : 1.0f / 1.1f;
        for (int i = 0; i < cube->vertices.count; i++) {
            EXPECT_NEAR(cube->vertices[i]->x, before[size_t(i)].x * f, 1e-5f);
            EXPECT_NEAR(cube->vertices[i]->z, before[size_t(i)].z * f, 1e-5f);
        }
        // The second direction is compared with the same start positions, so the first result has
        // to be taken back.
        scene.commands.undo();
    }
}

TEST_F(Manipulators, DraggingAnEndCubeByItsDistanceDoublesThatAxis)
{
    ScaleManipulator* m = rest(tools.scaleManipulator);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pixelOfFramePoint(m, Point3D(0.8f, 0, 0), &x0, &y0);
    // Twice the distance of the start from the origin, so the factor along X comes out as 2.
    pixelOfFramePoint(m, Point3D(1.6f, 0, 0), &x1, &y1);
    dragFrom(x0, y0, x1, y1);
    float hi = -1e9f, lo = 1e9f, ylo = 1e9f, yhi = -1e9f;
    for (Vertex* v : cube->vertices) {
        hi = std::max(hi, v->x);
        lo = std::min(lo, v->x);
        yhi = std::max(yhi, v->y);
        ylo = std::min(ylo, v->y);
    }
    // The press point's own distance, not the handle's, sets the factor: within a pixel.
    EXPECT_NEAR(hi - lo, 2.0f, 0.04f);
    // The drag follows X alone, so the height has to stay exactly one unit.
    EXPECT_FLOAT_EQ(yhi - ylo, 1.0f);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(Manipulators, AConstrainedScaleStartedAtTheOriginStaysFinite)
{
    rest(tools.scaleManipulator);
    const Point3D s = view()->worldToScreen(frame.origin());
    tools.setActiveHandle(0);
    // The start lies on the origin, so the distance that the factor is divided by is close to
    // zero. Without a lower limit the factor would be huge or not a number.
    tools.mouseDrag(int(std::lround(s.x)), int(std::lround(s.y)));
    tools.mouseDrag(int(std::lround(s.x)) + 30, int(std::lround(s.y)));
    tools.mouseRelease(int(s.x) + 30, int(s.y));
    for (Vertex* v : cube->vertices) {
        EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
        // Finite is not enough: a vertex flung far out would pass that check, so the size is
        // bounded as well.
        EXPECT_LT(std::fabs(v->x), 10.0f);
    }
}

// ---- Rotate

TEST_F(Manipulators, AngleSnappingLocksWithinAThirdOfTheStep)
{
    // A third of 15 is 5 degrees. 12 lies 3 from 15 and locks, 8 lies 7 from 15 and 8 from 0 and
    // stays, 3 goes to 0. Negative angles must behave as the mirror image.
    const struct {
        float angle, expected;
    } cases[] = {{12, 15}, {8, 8}, {3, 0}, {-12, -15}, {-8, -8}, {44, 45}, {29.5f, 30}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(snappedAngle(c.angle, 15.0f), c.expected) << c.angle;
    // Tolerance 5 at most: 20 within 5 of 0 and 30 only for a step of 30.
    EXPECT_FLOAT_EQ(snappedAngle(26.0f, 30.0f), 30.0f);
    // A third of 30 would be 10, but the limit of 5 holds: 24 is 6 away from 30 and stays as it
    // is, while 26 is 4 away and locks.
    EXPECT_FLOAT_EQ(snappedAngle(24.0f, 30.0f), 24.0f);
    EXPECT_FLOAT_EQ(snappedAngle(12.0f, std::numeric_limits<float>::quiet_NaN()), 12.0f);
    EXPECT_FLOAT_EQ(snappedAngle(12.0f, -15.0f), 12.0f);
}

TEST_F(Manipulators, AQuarterTurnOfTheXBarTurnsAboutZAndBackWithoutDrift)
{
    RotateManipulator* m = rest(tools.rotateManipulator);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, xm = 0, ym = 0;
    pixelOfFramePoint(m, Point3D(0.8f, 0, 0), &x0, &y0);
    pixelOfFramePoint(m, Point3D(0, 0.8f, 0), &x1, &y1);
    // The middle of the arc: 0.8 times the cosine of 45 degrees is about 0.57. Going through it
    // leads the turn along the short way to Y.
    pixelOfFramePoint(m, Point3D(0.57f, 0.57f, 0), &xm, &ym);
    tools.mouseMove(x0, y0);
    ASSERT_EQ(m->currentHandle(), 0);
    tools.mousePress(x0, y0, 1, 0, 0, false);
    tools.mouseDrag(xm, ym);
    tools.mouseDrag(x1, y1);
    // X went to Y: a quarter turn about Z.
    EXPECT_NEAR(frame.xAxis().y, 1.0f, 1e-3f);
    EXPECT_NEAR(frame.zAxis().z, 1.0f, 1e-6f);
    const Point3D o = frame.origin();
    const Point3D rel = before[0] - o, now = *cube->vertices[0] - o;
    // A quarter turn about Z takes (x, y) to (-y, x). The tolerance is wide because the cursor
    // stands on whole pixels.
    EXPECT_NEAR(now.x, -rel.y, 1e-2f);
    EXPECT_NEAR(now.y, rel.x, 1e-2f);
    // Swings between the end and the middle of the arc. If each step turned the already turned
    // vertices, rounding errors would add up over the 20 events.
    for (int k = 0; k < 20; k++)
        tools.mouseDrag(k % 2 ? xm : x1, k % 2 ? ym : y1);
    tools.mouseDrag(x0, y0);
    tools.mouseRelease(x0, y0);
    // Back on the start pixel the angle is zero again, so the vertices must be back in place, far
    // closer than one pixel of movement could explain.
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_NEAR(moved(i).length(), 0.0f, 1e-5f);
}

TEST_F(Manipulators, TheCentreTurnsADegreePerPixel)
{
    rest(tools.rotateManipulator);
    const Point3D s = view()->worldToScreen(frame.origin());
    // Starts 20 pixels beside the centre. What counts afterwards is the distance dragged from
    // there, not the distance from the origin.
    const int x = int(s.x) + 20, y = int(s.y);
    tools.setActiveHandle(3);
    tools.mouseDrag(x, y);
    tools.mouseDrag(x + 30, y);
    tools.mouseRelease(x + 30, y);
    // The angle between the turned X axis and its start direction. The arc cosine drops the sign,
    // so this checks how far the frame turned and not which way.
    const float turned = std::acos(Point3D::dot(frame.xAxis(), Point3D(1, 0, 0))) * 180.0f / float(M_PI);
    EXPECT_NEAR(turned, 30.0f, 0.01f);
    // About an axis across both the view ray (Z) and the cursor's direction (X).
    EXPECT_NEAR(frame.yAxis().y, 1.0f, 1e-3f);
}

TEST_F(Manipulators, TheRingBackOnItsStartDirectionTurnsNothing)
{
    rest(tools.rotateManipulator);
    const Point3D s = view()->worldToScreen(frame.origin());
    const int x = int(s.x), y = int(s.y);
    // Starts the turn without a press, so the plain mouse moves that follow drive it until the
    // release.
    tools.grabFreeHandle();
    EXPECT_EQ(tools.rotateManipulator->currentHandle(), 7);
    // The first move sets the direction the angle is measured from, here to the right. The next
    // one is a quarter turn away.
    tools.mouseMove(x + 50, y);
    tools.mouseMove(x, y + 50);
    // After a quarter turn X has no part left along its old direction. The absolute value lets the
    // turn go either way.
    EXPECT_NEAR(std::fabs(frame.xAxis().x), 0.0f, 0.01f);
    tools.mouseMove(x + 50, y);
    tools.mouseRelease(x + 50, y);
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_EQ(moved(i).length(), 0.0f);
}

// ---- Universal

TEST_F(Manipulators, UniversalHandsEachHandleToItsMember)
{
    UniversalManipulator* m = rest(tools.universalManipulator);
    EXPECT_EQ(tools.manipulatorKind, 3);
    // The Y end cube scales Y only.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pixelOfFramePoint(m, Point3D(0, 0.98f, 0), &x0, &y0);
    pixelOfFramePoint(m, Point3D(0, 1.5f, 0), &x1, &y1);
    tools.mouseMove(x0, y0);
    ASSERT_EQ(m->currentHandle(), 8);
    // Ends 10 pixels to the side, so that an X scale leaking in would show up in the first check
    // below.
    dragFrom(x0, y0, x1 + 10, y1);
    for (int i = 0; i < cube->vertices.count; i++) {
        EXPECT_FLOAT_EQ(cube->vertices[i]->x, before[size_t(i)].x);
        // The vertices start half a unit from the origin in y. Dragging from 0.98 to 1.5 enlarges
        // by about 1.5, which brings them to roughly 0.77.
        EXPECT_GT(std::fabs(cube->vertices[i]->y - frame.origin().y), 0.6f);
    }
    // After the release the universal manipulator must have let go of its handle as well, not just
    // the member that did the work.
    EXPECT_EQ(m->activeHandle, -1);
    // The turn below has to begin from the unscaled cube and a settled frame.
    scene.commands.undo();

    // The X bar turns about Z.
    pixelOfFramePoint(m, Point3D(0.8f, 0.1f, 0), &x0, &y0);
    pixelOfFramePoint(m, Point3D(0.6f, 0.6f, 0), &x1, &y1);
    tools.mouseMove(x0, y0);
    ASSERT_EQ(m->currentHandle(), 4);
    dragFrom(x0, y0, x1, y1);
    // An unchanged Z axis shows that the turn was about Z, and the X axis must have swung toward
    // Y.
    EXPECT_NEAR(frame.zAxis().z, 1.0f, 1e-5f);
    EXPECT_GT(frame.xAxis().y, 0.3f);
}

// Every handle's release refits the object bounds exactly once: the universal and
// snapping manipulators hand a move to their translate member, whose release refits, and
// refit themselves after a turn or a scale, not again through the member.
TEST_F(Manipulators, EveryReleaseRefitsTheBoundsOnce)
{
    // One grip point in frame units with the handle expected under it. -2 stands for a grip where
    // any handle will do.
    struct Case {
        const char* what;
        Manipulator* manipulator;
        Point3D grip;
        int handle;
    };
    // The ring has a radius of 1.15, and 0.7071 is the cosine of 45 degrees. The grip at (-0.81,
    // -0.81) is on the lower left, away from the arrows and bars.
    const float ring = 1.15f * 0.7071f;
    // The universal manipulator's cone stands short of its end cube.
    const float cone = ManipulatorSettings::effectiveHandleOffset() - Manipulator::planarHandleOffset - 0.05f;
    const Case cases[] = {
        {"translate X arrow", tools.translateManipulator, Point3D(0.85f, 0, 0), 0},
        {"rotate", tools.rotateManipulator, Point3D(0.8f, 0.1f, 0), -2},
        {"scale X end cube", tools.scaleManipulator, Point3D(0.8f, 0, 0), -2},
        {"universal X cone", tools.universalManipulator, Point3D(cone, 0, 0), 0},
        {"universal X bar", tools.universalManipulator, Point3D(0.8f, 0.1f, 0), 4},
        {"universal Y end cube", tools.universalManipulator, Point3D(0, 0.98f, 0), 8},
        {"universal ring", tools.universalManipulator, Point3D(-ring, -ring, 0), 11},
        {"snapping X cone", tools.snappingManipulator, Point3D(0.62f, 0, 0), 0},
    };
    for (const Case& c : cases) {
        // Computes the screen scale anew for each case, since the grip is turned into a pixel
        // right afterwards.
        rest(c.manipulator);
        int x0 = 0, y0 = 0;
        pixelOfFramePoint(c.manipulator, c.grip, &x0, &y0);
        tools.mouseMove(x0, y0);
        if (c.handle == -2)
            ASSERT_GE(c.manipulator->currentHandle(), 0) << c.what;
        else
            ASSERT_EQ(c.manipulator->currentHandle(), c.handle) << c.what;
        tools.mousePress(x0, y0, 1, 0, 0, false);
        for (int i = 1; i <= 4; i++)
            tools.mouseDrag(x0 + 8 * i, y0 + 5 * i);
        // Read directly before the release, so refits during the drag do not count. The difference
        // taken below is then the release's own share.
        const unsigned before = objectBoundsRefitCount;
        tools.mouseRelease(x0 + 32, y0 + 20);
        EXPECT_EQ(objectBoundsRefitCount - before, 1u) << c.what;
        EXPECT_FALSE(c.manipulator->isDragging()) << c.what;
        // Takes the drag back, so that the next case finds its grip on the cube and frame as they
        // were.
        scene.commands.undo();
    }
}

TEST_F(Manipulators, WithoutPlanarHandlesThereIsNoRing)
{
    UniversalManipulator* m = rest(tools.universalManipulator);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(-1.15f * 0.7071f, -1.15f * 0.7071f, 0), &x, &y);
    // Confirms first that the ring is hit at this pixel. Otherwise the -1 below could simply come
    // from a wrong position.
    EXPECT_EQ(m->pickHandle(x, y, view()), 11);
    // Picked again without another rest(), so the setting has to take effect at the time of
    // picking.
    ManipulatorSettings::usePlanarHandles = false;
    EXPECT_EQ(m->pickHandle(x, y, view()), -1);
}

// ---- Snapping

TEST_F(Manipulators, SnappingConeMovesInDistanceStepsAndLabelsTheDistance)
{
    SnappingManipulator* m = rest(tools.snappingManipulator);
    EXPECT_EQ(tools.manipulatorKind, 4);
    EXPECT_EQ(m->dragLabel(), "");
    int x0 = 0, y0 = 0;
    pixelOfFramePoint(m, Point3D(0.62f, 0, 0), &x0, &y0);
    const Point3D start = view()->screenToWorld(frame.origin(), x0, y0);
    // 0.47 world units to the right, within 5 pixels of 0.5.
    int x1 = x0;
    while (view()->screenToWorld(frame.origin(), x1, y0).x - start.x < 0.47f)
        x1++;
    tools.mouseMove(x0, y0);
    ASSERT_EQ(m->currentHandle(), 0);
    tools.mousePress(x0, y0, 1, 0, 0, false);
    tools.mouseDrag(x1, y0);
    // The frame starts at zero, so ending on 0.5 instead of the cursor's 0.47 shows that the
    // distance was locked.
    EXPECT_NEAR(frame.origin().x, 0.5f, 1e-5f);
    ASSERT_NE(SceneApplicationManager::unitConverter, nullptr);
    // The label must give the locked distance, not the raw one, and in the form the application's
    // converter writes.
    EXPECT_EQ(m->dragLabel(), std::string("Distance: ") + SceneApplicationManager::unitConverter->format(0.5).cStr());
    tools.mouseRelease(x1, y0);
    // The label belongs to the drag, so it is empty again as soon as the button is up.
    EXPECT_EQ(m->dragLabel(), "");
}

TEST_F(Manipulators, SnappingBarLabelsAPositiveAngle)
{
    SnappingManipulator* m = rest(tools.snappingManipulator);
    // Turned 40 degrees about Y, so that the Y lever's plane (YZ) faces the view.
    const float c = std::cos(0.698f), s = std::sin(0.698f);
    frame.setAxes(Point3D(c, 0, -s), Point3D(0, 1, 0), Point3D(s, 0, c));
    // The axes were changed after rest(), so the scale is computed again before the grip is turned
    // into a pixel.
    m->computeScreenScale(view()->viewMatrices());
    int x0 = 0, y0 = 0;
    pixelOfFramePoint(m, Point3D(0, 1.04f, 0), &x0, &y0);
    // Drags once each way. The turns have opposite directions, yet the label has to show a
    // positive number both times.
    for (int dy : {-40, 40}) {
        tools.mouseMove(x0, y0);
        ASSERT_EQ(m->currentHandle(), 5);
        tools.mousePress(x0, y0, 1, 0, 0, false);
        tools.mouseDrag(x0 + 3, y0 + dy);
        const std::string label = m->dragLabel();
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        ASSERT_EQ(label.rfind("Angle: ", 0), 0u) << label;
        // Skips the 7 characters of the prefix. The conversion reads the number and stops at
        // whatever follows it.
        EXPECT_GT(std::stod(label.substr(7)), 1.0) << dy;
        tools.mouseRelease(x0, y0 + dy);
        scene.commands.undo();
    }
}

TEST_F(Manipulators, TheCentreBallAsksForSurfaceSnappingUntilTheNextPress)
{
    SnappingManipulator* m = rest(tools.snappingManipulator);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(0, 0, 0), &x, &y);
    tools.mouseMove(x, y);
    ASSERT_EQ(m->currentHandle(), 3);
    tools.mousePress(x, y, 1, 0, 0, false);
    tools.mouseRelease(x, y);
    // The request outlives the release, and a hover further on must not cancel it either.
    EXPECT_TRUE(m->snapToVertices());
    tools.mouseMove(x + 2, y);
    EXPECT_TRUE(m->snapToVertices());
    int bx = 0, by = 0;
    pixelOfFramePoint(m, Point3D(0.8f, 0, 0), &bx, &by);
    tools.mouseMove(bx, by);
    ASSERT_EQ(m->currentHandle(), 100);
    // A press on the X target ends the request of the centre ball and asks for edge snapping in
    // its place.
    tools.mousePress(bx, by, 1, 0, 0, false);
    EXPECT_FALSE(m->snapToVertices());
    EXPECT_TRUE(m->snapToEdges());
    tools.mouseRelease(bx, by);
}

// ---- The tool stack

TEST_F(Manipulators, TheTranslateManipulatorRestsOnTheStackAtStart)
{
    // A manager of its own, because the scene's stack may have been changed since it was made.
    SceneToolManager fresh;
    ASSERT_EQ(fresh.toolStack.count, 1);
    EXPECT_EQ(fresh.toolStack[0], static_cast<Tool*>(fresh.translateManipulator));
    EXPECT_EQ(fresh.returnManipulator, static_cast<Tool*>(fresh.translateManipulator));
    EXPECT_EQ(fresh.manipulatorKind, 0);
    // One for each of the kinds 0 to 5.
    EXPECT_EQ(fresh.persistentManipulators.count, 6);
    EXPECT_TRUE(fresh.allowsSelectionModeChange());
    fresh.toolStack.clear();
}

TEST_F(Manipulators, SelectManipulatorRowsSwitchAndTheDragEndGoesBack)
{
    rest(tools.translateManipulator);
    tools.returnManipulator = tools.translateManipulator;
    const struct {
        int command, kind;
        // Each row pairs a command number with the kind and the manipulator it must put on the
        // stack. The kinds run from 0 to 5, the command numbers follow no order.
        Manipulator* manipulator;
    } rows[] = {{53, 0, tools.translateManipulator}, {55, 1, tools.scaleManipulator},
                {54, 2, tools.rotateManipulator},    {52, 3, tools.universalManipulator},
                {304, 4, tools.snappingManipulator}, {265, 5, tools.noManipulator}};
    for (const auto& r : rows) {
        scene.commands.commandDispatch(r.command, "", 1, 0, 0);
        // Still one entry, so the new manipulator replaces the old one instead of being stacked on
        // it.
        ASSERT_EQ(tools.toolStack.count, 1) << r.command;
        EXPECT_EQ(tools.toolStack[0], static_cast<Tool*>(r.manipulator)) << r.command;
        EXPECT_EQ(tools.manipulatorKind, r.kind) << r.command;
    }
    // A dragged binding: type 1 switches, type 3 goes back; the kind keeps the temporary one.
    scene.commands.commandDispatch(53, "", 1, 0, 0);
    scene.commands.commandDispatch(54, "", 1, 0, 0);
    // The temporary switch must not overwrite the manipulator to go back to, or the end of the
    // drag would return to the rotate manipulator itself.
    EXPECT_EQ(tools.returnManipulator, static_cast<Tool*>(tools.translateManipulator));
    scene.commands.commandDispatch(54, "", 3, 0, 0);
    ASSERT_EQ(tools.toolStack.count, 1);
    EXPECT_EQ(tools.toolStack[0], static_cast<Tool*>(tools.translateManipulator));
    EXPECT_EQ(tools.manipulatorKind, 2);
}

TEST_F(Manipulators, BesideARunningToolTheNewManipulatorGoesBehindIt)
{
    tools.toolStack.clear();
    // The running tool takes index 0 and the manipulator index 1, which is the place that
    // selectManipulator has to exchange.
    tools.toolStack.append(tools.testTool);
    tools.toolStack.append(tools.translateManipulator);
    tools.selectManipulator(2);
    ASSERT_EQ(tools.toolStack.count, 2);
    EXPECT_EQ(tools.toolStack[0], static_cast<Tool*>(tools.testTool));
    EXPECT_EQ(tools.toolStack[1], static_cast<Tool*>(tools.rotateManipulator));
    EXPECT_EQ(tools.manipulatorKind, 2);
    // A kind outside 0 to 5 falls back to 5, the hidden one, and leaves a single entry on the
    // stack.
    tools.selectManipulator(9);
    ASSERT_EQ(tools.toolStack.count, 1);
    EXPECT_EQ(tools.manipulatorKind, 5);
}

// ---- Settings from the preference file

TEST_F(Manipulators, DamagedSizeAndOffsetSettingsDrawAndPickSafely)
{
    TranslateManipulator* m = rest(tools.translateManipulator);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int size : {0, -5, 1000000000}) {
        ManipulatorSettings::manipSize = size;
        // Sizes below 1 are raised to 1, so the scale cannot become zero or negative. Large values
        // pass through, as 1000000000 does here.
        EXPECT_EQ(ManipulatorSettings::effectiveManipSize(), std::max(size, 1));
        m->computeScreenScale(view()->viewMatrices());
        EXPECT_TRUE(std::isfinite(m->screenScale) && m->screenScale > 0.0f) << size;
        // The result does not matter at such sizes. The call just has to come through with the
        // scale it is given.
        m->pickHandle(400, 300, view());
    }
    // Back to a usual size, so that the second part tests the offset alone.
    ManipulatorSettings::manipSize = 80;
    for (float offset : {nan, 1e9f, -5.0f, 0.0f}) {
        ManipulatorSettings::handleOffset = offset;
        const float used = ManipulatorSettings::effectiveHandleOffset();
        EXPECT_TRUE(std::isfinite(used));
        if (std::isnan(offset)) {
            // NaN has no nearest valid value, so it is replaced by the default of 0.8, while the
            // other offsets just have to come out finite.
            EXPECT_FLOAT_EQ(used, 0.8f);
        }
        m->computeScreenScale(view()->viewMatrices());
        m->pickHandle(400, 300, view());
        Point3D ring[25];
        ViewMatrices vm = view()->viewMatrices();
        // The ring's points must stay finite under each of these offsets, since NaN coordinates
        // would make later comparisons in the picking meaningless.
        screenRingPoints(vm, 0.2f, ring);
        for (const Point3D& p : ring)
            EXPECT_TRUE(std::isfinite(p.x));
    }
    // A distance step that is not a number moves freely.
    ManipulatorSettings::handleOffset = 0.8f;
    ManipulatorSettings::distanceSnapDeg = nan;
    SnappingManipulator* s = rest(tools.snappingManipulator);
    int x0 = 0, y0 = 0;
    pixelOfFramePoint(s, Point3D(0.62f, 0, 0), &x0, &y0);
    dragFrom(x0, y0, x0 + 23, y0);
    EXPECT_TRUE(std::isfinite(frame.origin().x));
    // The frame has to follow the cursor to the right. Finite alone would also hold for a drag
    // that the bad step had blocked.
    EXPECT_GT(frame.origin().x, 0.0f);
}

} // namespace
