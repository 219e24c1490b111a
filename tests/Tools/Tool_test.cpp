// The inert defaults of the tool interface, and the one default that acts: Return ends
// the tools that are not persistent and still counts as not handled.
#include "Tools/Tool.h"

#include "Base/Vertex.h"
#include "ToolScene.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Overrides nothing.
class BareTool : public Tool {};

// One row pairs a call on the interface with the answer expected. The call takes a Tool reference,
// so the same row runs against different tool types; the name is used just to label a failure.
struct DefaultCase {
    const char* operation;
    std::function<bool(Tool&)> call;
    bool expected;
};

TEST(ToolDefaults, AnInertToolHandlesNothingAndAllowsModeChangesAndHighlighting)
{
    const DefaultCase cases[] = {
        {"mousePress", [](Tool& t) { return t.mousePress(1, 2, 0, 0, 9001, nullptr); }, false},
        {"mouseDrag", [](Tool& t) { return t.mouseDrag(1, 2, nullptr); }, false},
        {"mouseMove", [](Tool& t) { return t.mouseMove(1, 2, nullptr); }, false},
        {"mouseRelease", [](Tool& t) { return t.mouseRelease(1, 2, nullptr); }, false},
        {"keyEvent", [](Tool& t) { return t.keyEvent(65, 0, 1, 0); }, false},
        {"stepBack", [](Tool& t) { return t.stepBack(); }, false},
        {"enterPressed", [](Tool& t) { return t.enterPressed(); }, false},
        {"undo", [](Tool& t) { return t.undo(); }, false},
        {"redo", [](Tool& t) { return t.redo(); }, false},
        {"handleCommand", [](Tool& t) { return t.handleCommand(37, 0); }, false},
        {"suspendsPickRefresh", [](Tool& t) { return t.suspendsPickRefresh(); }, false},
        {"takesPressFirst", [](Tool& t) { return t.takesPressFirst(); }, false},
        {"allowsSelectionModeChange", [](Tool& t) { return t.allowsSelectionModeChange(); }, true},
        {"allowsHighlight", [](Tool& t) { return t.allowsHighlight(); }, true},
        {"snapsWhileDragging", [](Tool& t) { return t.snapsWhileDragging(); }, false},
        {"usesSnapTargets", [](Tool& t) { return t.usesSnapTargets(); }, false},
        {"snapToVertices", [](Tool& t) { return t.snapToVertices(); }, false},
        {"snapToEdges", [](Tool& t) { return t.snapToEdges(); }, false},
        {"isOverHandle", [](Tool& t) { return t.isOverHandle(); }, false},
        {"isPersistent", [](Tool& t) { return t.isPersistent(); }, false},
        {"mouseWheel", [](Tool& t) { return t.mouseWheel(3); }, false},
        {"begin", [](Tool& t) { return t.begin(); }, true},
    };
    // Both objects go through the same table, so a row's value has to hold for TestTool as well as
    // for a tool with no overrides.
    BareTool bare;
    TestTool test;
    // The casts give the braced list a single element type. With the two different pointer types,
    // the loop could not deduce one.
    for (Tool* tool : {static_cast<Tool*>(&bare), static_cast<Tool*>(&test)})
        for (const DefaultCase& c : cases)
            EXPECT_EQ(c.call(*tool), c.expected) << c.operation;

    EXPECT_EQ(bare.shapeAdjuster, nullptr);
    EXPECT_FALSE(bare.needsRedraw);
    EXPECT_FALSE(bare.sceneChanged);
    // A free drag: no axis to hold snapping to.
    Point3D p = bare.snapPosition();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    // The list stays as it was.
    Vertex v;
    // The list starts with one entry because an empty one could not show a default that cleared
    // it. The count and the pointer are both checked, so adding, removing or replacing an entry
    // would fail.
    GrowArray<Vertex*> points;
    points.append(&v);
    EXPECT_FALSE(bare.collectSnapPoints(points));
    ASSERT_EQ(points.count, 1);
    EXPECT_EQ(points[0], &v);
    // The two clearers clear what the tool set.
    bare.needsRedraw = bare.sceneChanged = true;
    // Both flags are set but cleared one at a time; sceneChanged must still be true in between,
    // which a clearer that reset both would fail.
    bare.clearNeedsRedraw();
    EXPECT_FALSE(bare.needsRedraw);
    EXPECT_TRUE(bare.sceneChanged);
    bare.clearSceneChanged();
    EXPECT_FALSE(bare.sceneChanged);
}

TEST(ToolDefaults, StaticSettings)
{
    EXPECT_EQ(Tool::snap_screen_tolerance, 5);
    const float points[4] = {0.2f, 0.9f, 0.4f, 1.0f};
    const float line[4] = {0.2f, 0.2f, 0.8f, 1.0f};
    const float poly[4] = {0.2f, 0.5f, 0.2f, 1.0f};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(Tool::color_appended_points[i], points[i]);
        EXPECT_FLOAT_EQ(Tool::color_appended_line[i], line[i]);
        EXPECT_FLOAT_EQ(Tool::color_appended_poly[i], poly[i]);
    }
}

TEST(ToolDefaults, ManagersAreNullUntilTheToolManagerStartsUp)
{
    // The pointer is static and may hold a value from an earlier test, so it is set to null before
    // the first check.
    Tool::setManagers(nullptr);
    SceneFixture scene;
    SceneToolManager tools;
    scene.record.toolManager = &tools;
    // Handing the record to the tool manager must not reach the tools yet; it is startUp that
    // publishes it to Tool::managers.
    tools.setManagers(&scene.record);
    EXPECT_EQ(Tool::managers, nullptr);
    tools.startUp();
    EXPECT_EQ(Tool::managers, &scene.record);
    // The record lives inside the local scene, so the static pointer must be cleared before the
    // scene goes away, or later tests would see a dangling address.
    Tool::setManagers(nullptr);
    tools.shapeAdjuster->reset();
}

TEST(ToolDefaults, ReturnEndsEveryToolThatIsNotPersistentAndIsNotHandled)
{
    ToolScene scene;
    RecordingTool* manipulator = scene.tool("M");
    manipulator->persistent = true;
    BareTool bare;
    RecordingTool* other = scene.tool("B");
    scene.tools.toolStack.append(manipulator);
    scene.tools.toolStack.append(&bare);
    scene.tools.toolStack.append(other);

    // The call is made on the middle tool of three. Tools below and above it are looked at
    // afterwards, which shows that the whole stack is considered and not just the caller.
    EXPECT_FALSE(bare.enterPressed());
    // BareTool keeps no count of its endings, so its removal shows only in the stack, where the
    // persistent tool alone remains.
    ASSERT_EQ(scene.tools.toolStack.count, 1);
    EXPECT_EQ(scene.tools.toolStack[0], manipulator);
    EXPECT_EQ(manipulator->ended, 0);
    EXPECT_EQ(other->ended, 1);
}

} // namespace
