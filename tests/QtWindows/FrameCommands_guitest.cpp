// The frame commands in the running main window: a cube moved as the numerical window moves
// it, then "Recenter Object Axis" puts its pivot and the frame in its box's middle, and one
// Undo brings it back; the snapping menu's radio entries show the style a command chose.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "support/FreshHomeWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Runs menu commands through the main window's own handler and checks what they leave in the cube,
// the tool manager's frame and the menu's check marks. A command is looked up by menu and id,
// checked to be enabled, then passed to menuTriggered. The snapping style is static and so
// outlives the window, which is why the fixture saves it once the base set-up has succeeded and
// writes it back on tear-down.
class FrameCommandsWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        savedStyle = SceneToolManager::snappingStyle;
        ASSERT_TRUE(showExposed(900, 700));
    }
    void TearDown() override
    {
        SceneToolManager::snappingStyle = savedStyle;
        FreshHomeWindowTest::TearDown();
    }

    // A missing or disabled entry is a non-fatal failure, so the test carries on. Null comes back
    // only for a missing entry; a disabled one is still returned.
    qnMenuAction* action(int menuRef, int commandId)
    {
        qnMenuAction* a = menuActionWithId(window->allMenus[menuRef], commandId);
        EXPECT_NE(a, nullptr) << commandId;
        if (a) {
            EXPECT_TRUE(a->isEnabled()) << commandId;
        }
        return a;
    }
    // Skips a missing entry, since action() has already recorded the failure.
    void trigger(int menuRef, int commandId)
    {
        if (qnMenuAction* a = action(menuRef, commandId))
            window->menuTriggered(a);
    }

    int savedStyle = 0;
};

struct P3 {
    float x, y, z;
};

// Copies the coordinates by value, so the result keeps the old positions while the shape's
// vertices move on.
std::vector<P3> positions(const Shape* s)
{
    std::vector<P3> out;
    for (Vertex* v : s->vertices)
        out.push_back({v->x, v->y, v->z});
    return out;
}

} // namespace

TEST_F(FrameCommandsWindow, RecenteringAMovedCubePutsPivotAndFrameInItsMiddleAndUndoTakesTheMoveBack)
{
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    const std::vector<P3> before = positions(cube);
    SceneToolManager* tools = managers->toolManager;

    // As the numerical window moves the selection.
    tools->pushMovePointsUndo(false, false);
    // Follows the undo push, so the move falls inside the step that the Undo below takes back.
    tools->moveSelectionTo(Point3D(2.0f, 0.0f, 0.0f), false);
    managers->applicationManager->refreshManagers();

    trigger(SelectionMenu, 232);
    // Both bounds start far outside the cube, so the first vertex replaces them. The middle height
    // is measured from the moved vertices: a box from 0 to 1 would give 0.5.
    float lo = 1e9f, hi = -1e9f;
    for (Vertex* v : cube->vertices) {
        lo = std::fmin(lo, v->y);
        hi = std::fmax(hi, v->y);
    }
    EXPECT_NEAR(cube->pivot().x, 2.0f, 1e-5f);
    EXPECT_NEAR(cube->pivot().y, (lo + hi) / 2, 1e-5f);
    EXPECT_NEAR(cube->pivot().z, 0.0f, 1e-5f);
    EXPECT_NEAR(tools->frameOrigin().x, cube->pivot().x, 1e-5f);
    EXPECT_NEAR(tools->frameOrigin().y, cube->pivot().y, 1e-5f);
    EXPECT_NEAR(tools->frameOrigin().z, cube->pivot().z, 1e-5f);

    trigger(EditMenu, 68);
    const std::vector<P3> after = positions(cube);
    // The loop indexes both lists by the same i, so a differing vertex count has to stop the test
    // here.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_FLOAT_EQ(after[i].x, before[i].x) << i;
        EXPECT_FLOAT_EQ(after[i].y, before[i].y) << i;
        EXPECT_FLOAT_EQ(after[i].z, before[i].z) << i;
    }
}

TEST_F(FrameCommandsWindow, TheSnappingMenuShowsTheChosenStyle)
{
    // Starting from 0 makes the 1 below the command's doing and not a leftover value.
    SceneToolManager::snappingStyle = 0;
    trigger(SnappingMenu, 247);
    EXPECT_EQ(SceneToolManager::snappingStyle, 1);
    for (int id : {184, 148, 247, 38}) {
        qnMenuAction* a = action(SnappingMenu, id);
        ASSERT_NE(a, nullptr);
        // Brings the entry's check mark up to date with the current style before it is read; only
        // 247 may then be checked.
        a->updateChecked();
        EXPECT_EQ(a->isChecked(), id == 247) << id;
    }
}

TEST_F(FrameCommandsWindow, TheOrientAndConstrainEntriesAct)
{
    trigger(CreateMenu, 108);
    SceneToolManager* tools = managers->toolManager;
    trigger(AutoOrientMenu, 198);
    EXPECT_EQ(tools->autoOrientMode(), 1);
    trigger(AutoOrientMenu, 200);
    EXPECT_EQ(tools->autoOrientMode(), 3);
    trigger(OrientMenu, 77);
    // An x component of 1 in a unit axis means the frame's x axis lies along world x.
    EXPECT_FLOAT_EQ(tools->frameXAxis().x, 1.0f);
    trigger(SelectionMenu, 65);
    Shape* cube = managers->objectManager->objects[0];
    EXPECT_FLOAT_EQ(cube->pivot().x, tools->frameOrigin().x);
}
