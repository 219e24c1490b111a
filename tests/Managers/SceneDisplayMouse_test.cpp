// The display manager's mouse events: divider drags (a line of edges moved as one, kept
// inside the window with every viewport at least ten pixels each way), the current
// viewport chosen by a press, view-manipulation mode, and the release that ends a drag.
#include "Managers/SceneDisplayManager.h"

#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DisplayMouse : ::testing::Test {
    RecordingApplicationWindow window;
    SceneApplicationManager application{&window, GrowString("")};
    SceneDisplayManager display;
    SceneManagers record;

    void SetUp() override
    {
        SceneDisplayManager::showButtons = true;
        SceneDisplayManager::allowButtonDragging = false;
        SceneDisplayManager::walkthroughMode = false;
        record.applicationManager = &application;
        record.displayManager = &display;
        display.setManagers(&record);
        display.resize(800, 600);
    }

    void showLayout(int id) { display.setViewLayout(id, true); }

    Viewport* viewport(int i) { return display.currentLayout->viewports[i]; }

    // Every viewport of the layout keeps at least ten pixels each way.
    void expectUsableViewports()
    {
        for (Viewport* vp : display.currentLayout->viewports) {
            EXPECT_GE(vp->width, SceneDisplayManager::minViewportPixels) << vp->camera->name.cStr();
            EXPECT_GE(vp->height, SceneDisplayManager::minViewportPixels) << vp->camera->name.cStr();
            EXPECT_GE(vp->x, 0);
            EXPECT_GE(vp->y, 0);
            EXPECT_LE(vp->x + vp->width, display.windowWidth);
            EXPECT_LE(vp->y + vp->height, display.windowHeight);
        }
    }
};

TEST_F(DisplayMouse, FourViewCentreLineMovesFourEdgesAsOne)
{
    showLayout(1);
    // On the vertical centre line in the upper half: Perspective's right, Right's left.
    EXPECT_TRUE(display.mousePress(400, 450, 0, 0, 150, false));
    EXPECT_EQ(display.navigationMode, 3);
    EXPECT_EQ(display.horizontalDividers.count, 0);
    EXPECT_EQ(window.log.size(), 0u);

    EXPECT_TRUE(display.mouseDrag(480, 440));
    // Perspective (top left), Left (bottom left), Top (bottom right), Right (top right).
    EXPECT_FLOAT_EQ(viewport(0)->right, 60.0f);
    EXPECT_FLOAT_EQ(viewport(1)->right, 60.0f);
    EXPECT_FLOAT_EQ(viewport(2)->left, 60.0f);
    EXPECT_FLOAT_EQ(viewport(3)->left, 60.0f);
    EXPECT_FLOAT_EQ(viewport(0)->bottom, 50.0f) << "the other line stays";
    EXPECT_EQ(viewport(0)->width, 480);
    EXPECT_EQ(viewport(1)->width, 480);
    EXPECT_EQ(viewport(2)->x, 480);
    EXPECT_EQ(viewport(3)->x, 480);
    EXPECT_TRUE(display.redrawRequested);

    EXPECT_FALSE(display.mouseRelease(480, 440));
    EXPECT_EQ(display.navigationMode, 5);
    EXPECT_TRUE(display.sceneWasChanged);
    EXPECT_FALSE(display.mouseDrag(300, 300)) << "idle drags are not the display's";
    EXPECT_FLOAT_EQ(viewport(0)->right, 60.0f);
}

TEST_F(DisplayMouse, CentreCrossGrabsBothLines)
{
    showLayout(1);
    EXPECT_TRUE(display.mousePress(402, 298, 0, 0, 150, false));
    display.mouseDrag(200, 450);
    for (int i = 0; i < 4; i++) {
        Viewport* vp = viewport(i);
        EXPECT_TRUE(vp->left == 25.0f || vp->right == 25.0f) << i;
        EXPECT_TRUE(vp->bottom == 75.0f || vp->top == 75.0f) << i;
    }
    expectUsableViewports();
}

// Drags past a neighbouring edge or out of the window stop where the nearest viewport
// keeps ten pixels.
TEST_F(DisplayMouse, DraggedLineStopsAtTheClamp)
{
    struct Case {
        int layout;
        int pressX, pressY, dragX, dragY;
        int viewportIndex;
        int expectX, expectY, expectWidth, expectHeight;
    };
    const Case cases[] = {
        {1, 400, 450, 900, 450, 0, 0, 300, 790, 300},   // right, out of the window
        {1, 400, 450, -50, 450, 0, 0, 300, 10, 300},    // left, out of the window
        {1, 200, 300, 200, 2000, 1, 0, 0, 400, 590},    // up, out of the window
        {1, 200, 300, 200, -7, 1, 0, 0, 400, 10},       // down, out of the window
        {4, 480, 200, 795, 200, 0, 0, 0, 790, 600},     // three views: past the right views
        {5, 100, 300, 100, 599, 1, 0, 0, 320, 590},     // three views: the UV pair's line
        {2, 400, 300, 3, 300, 0, 0, 0, 10, 600},        // vertical split
        {3, 300, 300, 300, 601, 0, 0, 0, 800, 590},     // horizontal split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " drag to " << c.dragX << "," << c.dragY);
        SceneDisplayManager fresh;
        fresh.resize(800, 600);
        fresh.setViewLayout(c.layout, true);
        ASSERT_TRUE(fresh.mousePress(c.pressX, c.pressY, 0, 0, 150, false));
        fresh.mouseDrag(c.dragX, c.dragY);
        Viewport* vp = fresh.currentLayout->viewports[c.viewportIndex];
        EXPECT_EQ(vp->x, c.expectX);
        EXPECT_EQ(vp->y, c.expectY);
        EXPECT_EQ(vp->width, c.expectWidth);
        EXPECT_EQ(vp->height, c.expectHeight);
        for (Viewport* other : fresh.currentLayout->viewports) {
            EXPECT_GE(other->width, 10);
            EXPECT_GE(other->height, 10);
        }
        // Back the other way in one step: still clamped, never past the far side.
        fresh.mouseDrag(800 - c.dragX, 600 - c.dragY);
        for (Viewport* other : fresh.currentLayout->viewports) {
            EXPECT_GE(other->width, 10);
            EXPECT_GE(other->height, 10);
        }
    }
}

TEST_F(DisplayMouse, PressNearTheWindowBorderGrabsNothing)
{
    showLayout(1);
    // On the centre lines, but within five pixels of the window's edge.
    const int presses[][2] = {{3, 300}, {5, 300}, {795, 300}, {799, 300}, {400, 0}, {400, 5}, {400, 595}, {400, 598}};
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        display.mouseRelease(p[0], p[1]);
        display.mousePress(p[0], p[1], 0, 0, 150, false);
        EXPECT_EQ(display.verticalDividers.count + display.horizontalDividers.count, 0);
        EXPECT_NE(display.navigationMode, 3);
    }
    // One pixel further in the line is grabbed.
    display.mouseRelease(6, 300);
    EXPECT_TRUE(display.mousePress(6, 300, 0, 0, 150, false));
    EXPECT_GT(display.horizontalDividers.count, 0);
    // Five pixels away from the line is outside its band.
    display.mouseRelease(405, 200);
    display.mousePress(405, 200, 0, 0, 150, false);
    EXPECT_EQ(display.verticalDividers.count, 0);
    display.mouseRelease(404, 200);
    EXPECT_TRUE(display.mousePress(404, 200, 0, 0, 150, false));
    EXPECT_GT(display.verticalDividers.count, 0);
}

TEST_F(DisplayMouse, WindowTooSmallDragsNothing)
{
    showLayout(1);
    ASSERT_TRUE(display.mousePress(402, 298, 0, 0, 150, false)) << "both centre lines";
    // Under twenty pixels no place leaves ten on both sides.
    const int sizes[][2] = {{0, 0}, {15, 12}, {19, 19}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
        display.resize(s[0], s[1]);
        display.mouseDrag(7, 5);
        EXPECT_FLOAT_EQ(viewport(0)->right, 50.0f);
        EXPECT_FLOAT_EQ(viewport(0)->bottom, 50.0f);
    }
    // No window at all: a press grabs nothing either.
    display.resize(0, 0);
    display.mouseRelease(0, 0);
    display.mousePress(0, 0, 0, 0, 150, false);
    EXPECT_EQ(display.verticalDividers.count + display.horizontalDividers.count, 0);
}

TEST_F(DisplayMouse, PressInAnotherViewportMakesItCurrentAndPassesOn)
{
    showLayout(1);
    ASSERT_EQ(display.currentViewport(), viewport(0));
    EXPECT_FALSE(display.mousePress(600, 100, 0, 0, 150, false));
    EXPECT_EQ(display.currentViewport(), viewport(2));
    EXPECT_EQ(display.pressX, 600);
    EXPECT_EQ(display.lastMouseY, 100);
    EXPECT_FALSE(display.mousePress(610, 110, 2, 0, 150, false)) << "the current one stays current";
    EXPECT_EQ(display.currentViewport(), viewport(2));
}

TEST_F(DisplayMouse, PressInUVViewportSwitchesTheSceneToUVSpace)
{
    SceneObjectManager objects;
    record.objectManager = &objects;
    showLayout(2); // Perspective left, UV 2D right
    ASSERT_EQ(display.currentViewport()->camera, display.perspectiveCamera);
    display.clearNeedsRedraw();
    EXPECT_FALSE(display.mousePress(600, 300, 0, 0, 150, false));
    EXPECT_EQ(display.currentViewport()->camera, display.uv2DCamera);
    EXPECT_EQ(objects.editingSpace, 1);
    EXPECT_TRUE(display.redrawRequested);
    display.mouseRelease(600, 300);
    EXPECT_FALSE(display.mousePress(100, 300, 0, 0, 150, false));
    EXPECT_EQ(objects.editingSpace, 0);
}

TEST_F(DisplayMouse, AlreadyHandledPressIsLeftAlone)
{
    showLayout(1);
    EXPECT_TRUE(display.mousePress(400, 450, 0, 0, 150, true));
    EXPECT_EQ(display.navigationMode, 5);
    EXPECT_EQ(display.pressX, 0);
    EXPECT_EQ(display.currentViewport(), viewport(0));
}

TEST_F(DisplayMouse, ViewManipulationMode)
{
    Camera* camera = display.perspectiveCamera;
    display.viewManipulationMode = true;
    display.pressX = 300;
    display.pressY = 300;
    const Vertex before = camera->eye;
    EXPECT_TRUE(display.mouseMove(320, 300)) << "hovering rotates";
    EXPECT_EQ(display.navigationMode, 0);
    EXPECT_NE(camera->eye.x, before.x);
    EXPECT_EQ(display.lastMouseX, 320);

    EXPECT_TRUE(display.mousePress(50, 60, 1, 0, 150, false));
    EXPECT_TRUE(display.mousePress(70, 80, 2, 0, 150, false));
    const std::vector<std::string> sent = {"command:9012::1:50:60", "command:9011::1:70:80"};
    EXPECT_EQ(window.log, sent);
    EXPECT_TRUE(display.viewManipulationMode);

    EXPECT_TRUE(display.mousePress(90, 90, 0, 0, 150, false)) << "a left press ends the mode";
    EXPECT_FALSE(display.viewManipulationMode);
    EXPECT_EQ(display.navigationMode, 5);
    EXPECT_EQ(window.log.size(), 2u);
    EXPECT_FALSE(display.mouseMove(100, 100));
}

TEST_F(DisplayMouse, ReleaseEndsEveryDrag)
{
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        display.navigationMode = mode;
        display.clearSceneChanged();
        EXPECT_FALSE(display.mouseRelease(10, 20));
        EXPECT_EQ(display.navigationMode, 5);
        EXPECT_EQ(display.sceneWasChanged, mode != 5);
        EXPECT_EQ(display.lastMouseX, 10);
        EXPECT_EQ(display.pressedButton, nullptr);
    }
}

} // namespace
