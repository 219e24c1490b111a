// What the status line of the running main window tells a new user: a screenshot names
// its file, Undo and Redo name the step they took, a message about what came before goes
// once the user presses in the view again, and the button page commands on a fresh user
// folder (which has no pages) say why nothing shows.
#include "QtWindows/qtApplicationWindow.h"

#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Tools/AppendEdgesTool.h"
#include "Tools/SceneToolManager.h"
#include "Tools/TopologyBrush.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "support/FreshHomeWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

class StatusLineTexts : public ShownFreshHomeWindowTest {
protected:
    void TearDown() override
    {
        if (managers) {
            managers->toolManager->toolStack.clear();
            managers->toolManager->topologyBrush->clearStrokes();
        }
        qtTarnApplicationWindow::fileDialogAnswer = nullptr;
        ShownFreshHomeWindowTest::TearDown();
    }
    std::string status() { return window->statusBar()->currentMessage().toStdString(); }
    // The next file dialogs answer path.
    void answerDialogsWith(const QString& path)
    {
        qtTarnApplicationWindow::fileDialogAnswer = [path](const QString&, const QString&) { return path; };
    }
    // A left press and release at a GL window pixel, as a click of the user's.
    void click(const QPoint& gl)
    {
        send(QEvent::MouseButtonPress, gl, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, gl, Qt::LeftButton, Qt::NoButton);
    }
};

} // namespace

TEST_F(StatusLineTexts, ASavedScreenshotNamesItsFile)
{
    choose(108);
    const QString path = home.path() + "/shot.png";
    answerDialogsWith(path);
    choose(128);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(status(), "Screenshot saved to " + path.toStdString());
}

TEST_F(StatusLineTexts, UndoAndRedoNameTheStepTheyTook)
{
    choose(108);
    choose(105);
    ASSERT_EQ(managers->objectManager->objects.count, 2);
    choose(68);
    EXPECT_EQ(status(), "Undone: Sphere");
    EXPECT_EQ(managers->objectManager->objects.count, 1);
    choose(68);
    EXPECT_EQ(status(), "Undone: Cube");
    choose(68);
    EXPECT_EQ(status(), "Nothing to undo");
    choose(69);
    EXPECT_EQ(status(), "Redone: Cube");
    choose(69);
    choose(69);
    EXPECT_EQ(status(), "Nothing to redo");
    EXPECT_EQ(managers->objectManager->objects.count, 2);
}

// A tool that keeps its own steps takes Undo first; the status line says what went, or why
// nothing did, as the edit history's own steps do.
TEST_F(StatusLineTexts, UndoInsideAToolWithItsOwnStepsSaysWhatItTook)
{
    choose(108);
    const QPoint middle = pixelOf(Point3D(0, 0, 0));
    settledPixel(middle);

    // The Edge Tool: two points clicked beside the cube, then three undos.
    choose(71);
    AddPointsTool* edges = managers->toolManager->appendEdgesTool;
    ASSERT_TRUE(managers->toolManager->toolStack.contains(edges));
    click(QPoint(60, 60));
    click(QPoint(120, 60));
    ASSERT_EQ(edges->points.count, 2);
    choose(68);
    EXPECT_EQ(status(), "Undone: the last point");
    EXPECT_EQ(edges->points.count, 1);
    choose(68);
    EXPECT_EQ(status(), "Undone: the last point");
    EXPECT_EQ(edges->points.count, 0);
    // No point left: the step is the edit history's.
    choose(68);
    EXPECT_EQ(status(), "Undone: Cube");
    EXPECT_EQ(managers->objectManager->objects.count, 0);
    choose(69);
    EXPECT_EQ(status(), "Redone: Cube");
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &escape);
    ASSERT_FALSE(managers->toolManager->toolStack.contains(edges));

    // The Topology Tool: one stroke over the cube; Undo takes it, and then says why it
    // leaves the scene alone.
    choose(239);
    TopologyBrush* brush = managers->toolManager->topologyBrush;
    ASSERT_TRUE(managers->toolManager->toolStack.contains(brush));
    send(QEvent::MouseButtonPress, middle + QPoint(-40, 0), Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i <= 20; i++)
        send(QEvent::MouseMove, middle + QPoint(-40 + 4 * i, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, middle + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(brush->strokes.count, 1);
    choose(68);
    EXPECT_EQ(status(), "Undone: the current stroke");
    EXPECT_EQ(brush->strokes.count, 0);
    choose(68);
    EXPECT_EQ(status(), "No stroke to undo: end the Topology Tool (Escape) to undo changes to the scene");
    EXPECT_EQ(managers->objectManager->objects.count, 1);
}

TEST_F(StatusLineTexts, AnOldMessageGoesAtTheNextPressInTheView)
{
    // Save Selected Objects with nothing selected says why it did nothing.
    choose(101);
    ASSERT_EQ(status(), "At least one object must be selected to save selection.");
    // A click on empty space, far from any object.
    click(QPoint(5, 5));
    EXPECT_EQ(status(), "");
}

TEST_F(StatusLineTexts, ButtonPageCommandsOnAFreshUserFolderSayWhyNothingShows)
{
    ASSERT_EQ(managers->displayManager->buttonPages.count, 0);
    ASSERT_TRUE(SceneDisplayManager::showButtons);
    const std::string why = "There are no button pages yet: add one with Editors/Options > Button Settings";
    for (int command : {134, 133, 151, 155}) {
        SCOPED_TRACE(command);
        window->sceneController->doCommand(command, "", 0, 0, 0);
        EXPECT_EQ(status(), why);
    }
    // Show Buttons switched off and on again says it too when it comes on.
    choose(132);
    choose(132);
    EXPECT_TRUE(SceneDisplayManager::showButtons);
    EXPECT_EQ(status(), why);
}
