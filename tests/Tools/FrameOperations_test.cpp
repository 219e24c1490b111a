// The frame as the rest of the program reaches it: its orientation commands, turning the
// selection onto the world axes, the objects' own axes, the undo the numerical window
// records, and its setters against the frame's own operations, bad numbers included.
#include "Tools/SceneToolManager.h"

#include "Base/Matrix4D.h"
#include "Base/Vertex.h"
#include "Managers/URcombinedCommands.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/LevelSculpt.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// A plain copy of a vertex's coordinates. Tests compare a snapshot with the mesh after it has
// moved, so a snapshot of pointers would show no difference.
struct P3 {
    float x, y, z;
};

// GoogleTest builds a new fixture for each test, so history, selection and modes set in one test
// do not reach the next through the scene.
class FrameOps : public ::testing::Test {
protected:
    // Must stay declared before the two references below, which are initialised from it. Several
    // tests call scene.reset() and go on using them, so they rely on reset keeping the same
    // manager and adjuster objects.
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;

    // Sends a command by its number with an empty string and zero arguments, so a test goes
    // through the dispatcher instead of calling the tool manager directly.
    int run(int id) { return scene.commands.commandDispatch(id, "", 0, 0, 0); }
    int historySize() const { return scene.commands.editHistory->undoStack.count; }

    Shape* selectedCube()
    {
        Shape* cube = scene.addCube();
        scene.selectObject(cube);
        return cube;
    }
    // Keeps the order of the shape's vertex list, because expectSame pairs the two snapshots by
    // index.
    static std::vector<P3> positions(const Shape* s)
    {
        std::vector<P3> out;
        for (Vertex* v : s->vertices)
            out.push_back({v->x, v->y, v->z});
        return out;
    }
    static void expectNear(const Point3D& a, const Point3D& b, float eps, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, eps) << what;
        EXPECT_NEAR(a.y, b.y, eps) << what;
        EXPECT_NEAR(a.z, b.z, eps) << what;
    }
    // The default tolerance of 0 demands equal coordinates. The size check comes first because the
    // loop indexes b by a's length; a failed ASSERT leaves this helper but does not stop the
    // calling test.
    static void expectSame(const std::vector<P3>& a, const std::vector<P3>& b, float eps = 0.0f)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_NEAR(a[i].x, b[i].x, eps) << i;
            EXPECT_NEAR(a[i].y, b[i].y, eps) << i;
            EXPECT_NEAR(a[i].z, b[i].z, eps) << i;
        }
    }
    // The frame's axes turned by degrees about axis.
    void turnFrame(const Point3D& axis, float degrees)
    {
        Matrix4D m;
        m.setRotation(axis, degrees);
        // The matrix holds just a rotation, so transforming the unit points gives directions that
        // are still of unit length and at right angles. The origin is not set here.
        frame.setAxes(m.transformPoint(Point3D(1, 0, 0)), m.transformPoint(Point3D(0, 1, 0)),
                      m.transformPoint(Point3D(0, 0, 1)));
    }
};

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// ---- Orientation

bool zeroOrFull(float a) { return std::fabs(a) < 1e-3f || std::fabs(a - 360.0f) < 1e-3f; }

// A turn of 0 and one of 360 degrees leave the same orientation, so both are accepted. The angles
// start at -1, which zeroOrFull rejects, so an output that was not written would fail.
TEST_F(FrameOps, AFrameOnTheWorldAxesNeedsNoTurnAndStillRecordsOneStep)
{
    float a1 = -1, a2 = -1, a3 = -1;
    SceneToolManager::frameAnglesToWorld(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1), &a1, &a2, &a3);
    EXPECT_TRUE(zeroOrFull(a1)) << a1;
    EXPECT_TRUE(zeroOrFull(a2)) << a2;
    EXPECT_TRUE(zeroOrFull(a3)) << a3;

    Shape* cube = selectedCube();
    const std::vector<P3> before = positions(cube);
    run(78);
    // The turns may be full circles, whose sines and cosines are rounded, so the corners are
    // compared with a small tolerance and not exactly.
    expectSame(positions(cube), before, 1e-5f);
    // The step is recorded even though nothing moved, as a single group on the undo stack.
    EXPECT_EQ(historySize(), 1);
    EXPECT_NE(dynamic_cast<URcombinedCommands*>(scene.commands.editHistory->undoStack[0]), nullptr);
}

TEST_F(FrameOps, OrientingToTheWorldTurnsTheSelectionUntilTheFrameLiesOnTheWorldAxes)
{
    // The cases turn the frame about each world axis alone and then about two oblique axes, one of
    // them by more than 90 degrees, so that the three angles have to work together.
    struct Case {
        Point3D axis;
        float degrees;
    };
    for (const Case& c : {Case{Point3D(0, 0, 1), 30.0f}, Case{Point3D(0, 1, 0), 50.0f}, Case{Point3D(1, 0, 0), 80.0f},
                          Case{Point3D(1, 2, 3), 70.0f}, Case{Point3D(-2, 1, 0.5f), 140.0f}}) {
        SCOPED_TRACE(c.degrees);
        scene.reset();
        Shape* cube = selectedCube();
        // Copied before the command runs, because the turn has to leave the frame's origin on this
        // point.
        const Point3D pivot = cube->pivot();
        // A corner's offset from the frame, read in the frame's own axes, stays as it is.
        turnFrame(c.axis, c.degrees);
        const Point3D corner = *cube->vertices[0] - frame.origin();
        // Dot products with the turned axes give the corner's coordinates within the frame. If the
        // frame's x lay along world y, an offset of (0, 1, 0) would read as (1, 0, 0), and the
        // command would have to bring the corner to that world offset.
        const Point3D local(Point3D::dot(corner, frame.xAxis()), Point3D::dot(corner, frame.yAxis()),
                            Point3D::dot(corner, frame.zAxis()));
        run(78);
        expectNear(frame.xAxis(), Point3D(1, 0, 0), 1e-4f, "x");
        expectNear(frame.yAxis(), Point3D(0, 1, 0), 1e-4f, "y");
        expectNear(frame.zAxis(), Point3D(0, 0, 1), 1e-4f, "z");
        expectNear(*cube->vertices[0] - frame.origin(), local, 1e-4f, "corner");
        expectNear(frame.origin(), pivot, 1e-5f, "origin");
        EXPECT_EQ(checkMeshInvariants(*cube), "");
        // One step takes it all back.
        scene.commands.undo();
        expectNear(*cube->vertices[0] - frame.origin(), corner, 1e-4f, "undone");
    }
}

// With no z axis the first and third angles are exactly 0, while the second may still be a full
// turn. With no axes at all the three are exactly 0, so a missing direction never yields a NaN.
TEST_F(FrameOps, AnAxisWithoutLengthGivesZeroAngles)
{
    float a1 = -1, a2 = -1, a3 = -1;
    SceneToolManager::frameAnglesToWorld(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 0), &a1, &a2, &a3);
    EXPECT_EQ(a1, 0.0f);
    EXPECT_TRUE(zeroOrFull(a2)) << a2;
    EXPECT_EQ(a3, 0.0f);
    SceneToolManager::frameAnglesToWorld(Point3D(0, 0, 0), Point3D(0, 0, 0), Point3D(0, 0, 0), &a1, &a2, &a3);
    EXPECT_EQ(a1, 0.0f);
    EXPECT_EQ(a2, 0.0f);
    EXPECT_EQ(a3, 0.0f);
}

// Command 198 sets mode 1, or mode 3 if 1 is already on; 200 does the reverse; 202 sets 0. The
// steps run on one manager, so each expected mode depends on the step before: 1, 3, 1, 3, 1, 0, 3.
TEST_F(FrameOps, WorldAndNormalToggleWhenRepeated)
{
    selectedCube();
    struct Step {
        int command;
        int mode;
    };
    for (const Step& s : {Step{198, 1}, Step{198, 3}, Step{198, 1}, Step{200, 3}, Step{200, 1}, Step{202, 0},
                          Step{200, 3}}) {
        run(s.command);
        EXPECT_EQ(tools.autoOrientMode(), s.mode) << s.command;
    }
    // Toggled to world, the frame is oriented at once.
    turnFrame(Point3D(0, 0, 1), 30.0f);
    // The last step left mode 3, so this sets mode 1 again and has to straighten the frame without
    // waiting for a new selection.
    run(198);
    expectNear(frame.xAxis(), Point3D(1, 0, 0), 1e-6f, "oriented");
}

// These commands store modes 2, 4 and 0. The zero tolerance shows that the frame's x axis is not
// even recomputed to a nearly equal value. The loop ends with 202, hence mode 0 after it.
TEST_F(FrameOps, ObjectOffAndStandardOnlyStoreTheMode)
{
    selectedCube();
    turnFrame(Point3D(0, 0, 1), 30.0f);
    const Point3D x = frame.xAxis();
    for (int command : {199, 201, 202}) {
        tools.clearNeedsRedraw();
        run(command);
        expectNear(frame.xAxis(), x, 0.0f, "stays");
    }
    EXPECT_EQ(tools.autoOrientMode(), 0);
    run(199);
    EXPECT_EQ(tools.autoOrientMode(), 2);
    run(201);
    EXPECT_EQ(tools.autoOrientMode(), 4);
}

TEST_F(FrameOps, TheOrientCommandsOrientNowAndKeepTheMode)
{
    selectedCube();
    // Mode 4 keeps the axes when the selection changes, yet the explicit command still turns the
    // frame and leaves the stored mode as it was.
    tools.setAutoOrientMode(4);
    turnFrame(Point3D(0, 0, 1), 30.0f);
    // Cleared first, so that the flag found set below must come from the command.
    scene.application.numericalWindowNeedsUpdate = false;
    run(77);
    expectNear(frame.xAxis(), Point3D(1, 0, 0), 1e-6f, "world");
    EXPECT_EQ(tools.autoOrientMode(), 4);
    EXPECT_TRUE(tools.needsRedraw());
    EXPECT_TRUE(scene.application.numericalWindowNeedsUpdate);
    // An unknown kind orients nothing.
    turnFrame(Point3D(0, 0, 1), 30.0f);
    const Point3D x = frame.xAxis();
    tools.orientManipulator(9);
    tools.orientManipulator(-1);
    expectNear(frame.xAxis(), x, 0.0f, "unknown");
}

// ---- The objects' own axes

TEST_F(FrameOps, TheAxisCommandsSayWhyWithoutAShape)
{
    // The scene is fresh and nothing is selected, so both commands have no shape to work on and
    // must report that in the status line.
    run(65);
    EXPECT_EQ(lastStatusLine(scene.window), "You must select at least one shape to set axis");
    run(232);
    EXPECT_EQ(lastStatusLine(scene.window), "You must select at least one shape to reset axis");
}

// The frame is both turned and moved away first, so the object's pivot and axes have to come from
// the frame and cannot match it by chance.
TEST_F(FrameOps, SetObjectAxisGivesTheObjectsTheFrame)
{
    Shape* cube = selectedCube();
    turnFrame(Point3D(0, 0, 1), 90.0f);
    frame.setOrigin(Point3D(3, 4, 5));
    run(65);
    expectNear(cube->pivot(), Point3D(3, 4, 5), 0.0f, "pivot");
    // Y along the frame's Y, X = Y x Z, Z = X x Y.
    expectNear(cube->axisY(), frame.yAxis(), 1e-6f, "y");
    // The cube's x is compared with a cross product instead of the frame's x, and its z with one
    // of the cube's own new axes. The result is therefore a right-handed set of axes.
    expectNear(cube->axisX(), Point3D::cross(frame.yAxis(), frame.zAxis()), 1e-6f, "x");
    expectNear(cube->axisZ(), Point3D::cross(cube->axisX(), cube->axisY()), 1e-6f, "z");
}

TEST_F(FrameOps, RecenteringPutsThePivotInTheBoxMiddleAndTheFrameFollows)
{
    Shape* cube = selectedCube();
    // The pivot is put off the middle and the x axis onto world y, so the command has to restore
    // both the position and the directions.
    cube->pivot().set(Point3D(5, 5, 5));
    cube->axisX().set(Point3D(0, 1, 0));
    // The box starts inside out, with the low end above the high end, so the first vertex replaces
    // both. The middle is halfway between the extremes, not the average of the vertices.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (Vertex* v : cube->vertices) {
        const float c[3] = {v->x, v->y, v->z};
        for (int k = 0; k < 3; k++) {
            lo[k] = std::fmin(lo[k], c[k]);
            hi[k] = std::fmax(hi[k], c[k]);
        }
    }
    const Point3D middle((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
    run(232);
    expectNear(cube->pivot(), middle, 1e-6f, "pivot");
    expectNear(cube->axisX(), Point3D(1, 0, 0), 1e-6f, "x");
    expectNear(cube->axisY(), Point3D(0, 1, 0), 1e-6f, "y");
    // No new selection is made, so the command itself has to bring the frame along.
    expectNear(frame.origin(), middle, 1e-6f, "frame");
}

// ---- The numerical window

TEST_F(FrameOps, PushMovePointsUndoRecordsOneGroupAndCapturesTheStart)
{
    Shape* cube = selectedCube();
    tools.pushMovePointsUndo(true, true);
    ASSERT_EQ(historySize(), 1);
    auto* group = dynamic_cast<URcombinedCommands*>(scene.commands.editHistory->undoStack[0]);
    ASSERT_NE(group, nullptr);
    // Both entries are of the same class and are told apart by position: first the frame's
    // direction vertices, then the moving points. Code that reads the group by index depends on
    // this order.
    ASSERT_EQ(group->commands.count, 2);
    auto* axes = dynamic_cast<URmovePoints*>(group->commands[0]);
    auto* points = dynamic_cast<URmovePoints*>(group->commands[1]);
    ASSERT_NE(axes, nullptr);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(axes->points.count, frame.directionVertices.count);
    EXPECT_EQ(points->points.count, frame.movingPoints.count);
    // Nothing selected has displacement: no snapshot, even when asked for.
    EXPECT_EQ(points->displacementSnapshots.count, 0);
    EXPECT_EQ(frame.startOrigin().x, frame.origin().x);

    // Sculpting level 1 gives the cube displacement, the second condition for a snapshot besides
    // the flag.
    cube->setDisplayLevel(1);
    sculpt(*cube, 1, 0);
    ASSERT_TRUE(cube->hasDisplacement());
    scene.selectObject(cube);
    // With one displaced shape, false records no snapshot and true records one. Together with the
    // empty case above, this shows that the flag and the displacement are both needed.
    for (bool keep : {false, true}) {
        tools.pushMovePointsUndo(false, keep);
        // The newest step lies at the end of the stack, and the loop adds one each time, so the
        // index is taken from the current count.
        auto* g = dynamic_cast<URcombinedCommands*>(
            scene.commands.editHistory->undoStack[scene.commands.editHistory->undoStack.count - 1]);
        ASSERT_NE(g, nullptr);
        auto* p = dynamic_cast<URmovePoints*>(g->commands[1]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->displacementSnapshots.count, keep ? 1 : 0);
    }
}

// Every operation is run twice from the same state, once through the manager and once on the frame
// itself, and the outcomes must agree exactly. A setter may add a redraw request, but no
// arithmetic of its own.
TEST_F(FrameOps, EachSetterDoesWhatTheFramesOwnOperationDoes)
{
    struct Case {
        const char* name;
        // Each callable takes its target as an argument. The captured centre and axis are held by
        // reference, so they must outlive the table, as they do in this test.
        std::function<void(SceneToolManager&)> setter;
        std::function<void(ShapeAdjuster&)> own;
    };
    const Point3D centre(0.1f, 0.2f, 0.3f), axis(0.0f, 1.0f, 0.0f);
    const Case cases[] = {
        {"size", [&](SceneToolManager& t) { t.setSelectionSize(centre, axis, 3.0f); },
         [&](ShapeAdjuster& a) { a.setSelectionSize(centre, axis, 3.0f); }},
        {"scale", [&](SceneToolManager& t) { t.scaleSelection(centre, axis, 1.5f); },
         [&](ShapeAdjuster& a) { a.scale(centre, axis, false, 1.5f); }},
        {"rotate", [&](SceneToolManager& t) { t.rotateSelection(Point3D(1, 1, 0), 35.0f); },
         [&](ShapeAdjuster& a) { a.rotateAboutOrigin(Point3D(1, 1, 0), 35.0f); }},
        {"move", [&](SceneToolManager& t) { t.moveSelectionTo(Point3D(2, 0, 1), false); },
         [&](ShapeAdjuster& a) { a.moveOriginTo(Point3D(2, 0, 1)); }},
        {"move local", [&](SceneToolManager& t) { t.moveSelectionTo(Point3D(2, 0, 1), true); },
         [&](ShapeAdjuster& a) { a.moveOriginToLocal(Point3D(2, 0, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        Shape* cube = selectedCube();
        turnFrame(Point3D(0, 0, 1), 30.0f);
        // The operations compute from the captured start, so it is taken after the frame has been
        // turned and before the operation, in both runs alike.
        frame.captureStart();
        const std::vector<P3> before = positions(cube);
        tools.clearNeedsRedraw();
        c.setter(tools);
        EXPECT_TRUE(tools.needsRedraw());
        const std::vector<P3> bySetter = positions(cube);
        // A copy, since the scene is reset before the two origins are compared.
        const Point3D originBySetter = frame.origin();

        scene.reset();
        cube = selectedCube();
        turnFrame(Point3D(0, 0, 1), 30.0f);
        frame.captureStart();
        // Confirms that the second run starts exactly where the first did. Without that, equal
        // results below would prove little.
        expectSame(positions(cube), before);
        c.own(frame);
        expectSame(positions(cube), bySetter);
        expectNear(frame.origin(), originBySetter, 0.0f, "origin");
        EXPECT_EQ(checkMeshInvariants(*cube), "");
    }
    EXPECT_FLOAT_EQ(tools.selectionSize(Point3D(1, 0, 0)), frame.selectionSize(Point3D(1, 0, 0)));
    EXPECT_EQ(tools.selectionAngle(), frame.selectionAngle());
    EXPECT_EQ(tools.selectionDistance(), frame.selectionDistance());
}

// The return value is the size actually reached. For a request of 4 it is 4 up to rounding.
TEST_F(FrameOps, SetSizeAnswersTheSizeReached)
{
    selectedCube();
    EXPECT_NEAR(tools.setSelectionSize(Point3D(0, 0, 0), Point3D(1, 0, 0), 4.0f), 4.0f, 1e-5f);
}

TEST_F(FrameOps, NumbersThatAreNoNumbersChangeNothingAndRecordNothing)
{
    Shape* cube = selectedCube();
    const std::vector<P3> before = positions(cube);
    const Point3D origin = frame.origin();
    const Point3D ok(0, 1, 0);
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        // The bad number sits in y alone, between two valid zeros, so a check that looked at just
        // the x of a centre, axis or target would miss it.
        const Point3D badPoint(0, bad, 0);
        tools.setSelectionSize(ok, ok, bad);
        tools.setSelectionSize(badPoint, ok, 2.0f);
        tools.setSelectionSize(ok, badPoint, 2.0f);
        tools.scaleSelection(ok, ok, bad);
        tools.scaleSelection(badPoint, ok, 2.0f);
        tools.scaleSelection(ok, badPoint, 2.0f);
        tools.rotateSelection(ok, bad);
        tools.rotateSelection(badPoint, 10.0f);
        tools.moveSelectionTo(badPoint, false);
        tools.moveSelectionTo(badPoint, true);
        tools.setSelectionAngle(bad);
        tools.setSelectionDistance(bad);
        // A NaN that reached a vertex would fail here too, because a difference with NaN is never
        // within a tolerance. The check follows the whole group of calls, so the trace names the
        // bad number but not the setter.
        expectSame(positions(cube), before);
        expectNear(frame.origin(), origin, 0.0f, "origin");
    }
    EXPECT_EQ(historySize(), 0);
}

} // namespace
