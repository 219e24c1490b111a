// What the status line of the running main window tells a new user: a screenshot names
// its file, Undo and Redo name the step they took, a message about what came before goes
// once the user presses in the view again, and the button page commands on a fresh user
// folder (which has no pages) say why nothing shows.
#include "QtWindows/qtApplicationWindow.h"

#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "support/FreshHomeWindow.h"

#include <QFileInfo>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

class StatusLineTexts : public ShownFreshHomeWindowTest {
protected:
    void TearDown() override
    {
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
