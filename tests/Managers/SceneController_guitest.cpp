// The controller's frame in a GL context: drawScene draws every viewport with the
// selection, tool and application passes, and afterSwap reaches the tools.
#include "Managers/SceneController.h"

#include "Base/TarnWindow.h"
#include "Managers/SceneApplicationManager.h"
#include "Tools/SceneToolManager.h"
#include "support/GLOffscreen.h"
#include "support/GLReadBack.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingTool.h"

#include <QGLWidget>
#include <gtest/gtest.h>

namespace {

// A tool window that is open and counts its refreshes.
class CountingWindow : public TarnWindow {
public:
    int refreshes = 0;
    bool isOpen() const override { return true; }
    void refresh() override { refreshes++; }
};

TEST(ControllerFrame, DrawSceneRunsTheOverlayPassesOfSelectionToolsAndApplication)
{
    QGLWidget widget;
    GLOffscreen offscreen(widget, 320, 240);
    ASSERT_TRUE(offscreen.isValid());

    RecordingApplicationWindow window;
    SceneController controller(&window, nullptr);
    controller.start();
    controller.resize(320, 240);
    std::vector<std::string> log;
    RecordingTool tool("T", &log); // not persistent: drawn in the scene pass
    controller.toolManager->toolStack.append(&tool);
    CountingWindow info;
    controller.applicationManager->selectionWindows.append(&info);
    controller.applicationManager->requestSelectionWindowsUpdate();

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    controller.drawScene();
    std::vector<unsigned char> pixels = readRgbaPixels(320, 240);
    const unsigned char* inside = &pixels[(120 * 320 + 60) * 4];
    EXPECT_FALSE(inside[0] == 255 && inside[1] == 0 && inside[2] == 0); // the frame replaced the red

    EXPECT_EQ(RecordingTool::entriesOf(log, "draw").size(), 1u);
    EXPECT_EQ(RecordingTool::entriesOf(log, "drawScreenOverlay").size(), 1u);
    EXPECT_EQ(info.refreshes, 1); // the application's pass refreshed the asking window
    EXPECT_TRUE(RecordingTool::entriesOf(log, "drawAfterSwap").empty());
    controller.afterSwap();
    EXPECT_EQ(RecordingTool::entriesOf(log, "drawAfterSwap").size(), 1u);
    controller.toolManager->toolStack.clear();
}

} // namespace
