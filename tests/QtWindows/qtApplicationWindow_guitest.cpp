/*
 * Builds the real main window on a temporary home folder and checks how it starts, closes and
 * reports a failed setup. The fixture points HOME at the temporary folder before a test calls
 * makeWindow, because the window seeds its settings there while it is constructed. Closing a
 * modified scene blocks in a modal dialog, so withModalAnswer polls with a timer that fires while
 * the dialog runs and answers it from there. The tests share process-wide state, the static window
 * pointer and the StatusReporter's window, and the first test checks that both are null once the
 * window is destroyed.
 */
#include "QtWindows/qtApplicationWindow.h"

#include "Base/StatusReporter.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "Managers/UndoManager.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

#ifdef TARN_PROGRAM
// The built program's folder, beside which its data were built.
const QString builtProgramFolder = QFileInfo(TARN_PROGRAM).absolutePath();
#else
// Stays empty when the program is not built, which makes SetUp skip every test of the fixture.
const QString builtProgramFolder;
#endif

// A writable array, since argv holds pointers to non-const char. The list ends in null as a
// program's own argv does, and the count passed with it is 1.
char programName[] = "tarn";
char* programArgv[] = {programName, nullptr};

// Each window gets a fresh home, so it seeds and reads and writes its settings there.
class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QByteArray savedHome;

    void SetUp() override
    {
        if (builtProgramFolder.isEmpty())
            GTEST_SKIP() << "the program's data are not part of this build";
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        // Has to be set before a window is made, as the constructor already seeds and reads the
        // settings under the home folder.
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    std::unique_ptr<qtApplicationWindow> makeWindow(const QString& programFolder = builtProgramFolder)
    {
        return std::make_unique<qtApplicationWindow>(1, programArgv, programFolder);
    }

    // Runs answer on the first modal dialog that comes up while action runs; tells
    // whether one came up.
    static bool withModalAnswer(const std::function<void(QWidget*)>& answer, const std::function<void()>& action)
    {
        bool asked = false;
        // The action does not return while a dialog is up, so the answer has to come from the
        // dialog's own event loop, where this timer keeps firing.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = true;
                // Stopped before answering, so that the answer is given once even if it runs
                // events itself.
                poll.stop();
                answer(modal);
            }
        });
        poll.start(20);
        action();
        poll.stop();
        return asked;
    }
};

TEST_F(MainWindowTest, StartsWelcomingWithAFixedBarOfTheTenMenus)
{
    auto window = makeWindow();
    EXPECT_EQ(qtApplicationWindow::staticApplicationWindow, window.get());
    ASSERT_NE(window->sceneController, nullptr);
    EXPECT_EQ(window->centralWidget(), window->glWidget);
    EXPECT_NE(window->toolWindows, nullptr);

    EXPECT_EQ(window->statusBar()->currentMessage(), "Welcome to Tarn");
    EXPECT_FALSE(window->statusBar()->isSizeGripEnabled());

    QToolBar* toolBar = window->findChild<QToolBar*>("mainToolBar");
    ASSERT_NE(toolBar, nullptr);
    EXPECT_FALSE(toolBar->isMovable());
    EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);
    qnCustomMenuBar* bar = toolBar->findChild<qnCustomMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (int i = 0; i < bar->items.count; i++)
        titles << bar->items[i]->label->text();
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Create", "Modify", "Subdivision", "Selection",
                                   "UVs/Materials", "Display", "Editors/Options", "Help"}));

    EXPECT_EQ(window->allMenus.count, 41);
    ASSERT_EQ(window->contextMenus.count, 9);
    const qnCustomMenu* popups[] = {window->objectPopup,  window->multiPopup,    window->facePopup,
                                    window->edgePopup,    window->vertexPopup,   window->uvObjectPopup,
                                    window->uvFacePopup,  window->uvEdgePopup,   window->uvVertexPopup};
    // The popups in the order of their ids, 100135 to 100143.
    for (int i = 0; i < 9; i++) {
        // The menu id is read through this pointer just below, so a null must end the test here.
        ASSERT_NE(popups[i], nullptr);
        EXPECT_EQ(window->contextMenus[i], popups[i]);
        EXPECT_EQ(popups[i]->menuId, 100135 + i);
    }
    EXPECT_EQ(window->fileMenu->menuId, 100124);
    EXPECT_NE(window->customPrimitivesMenu, nullptr);

    // The fresh home was seeded before the controller started.
    EXPECT_FALSE(window->seeding.failed()) << window->seeding.failure.toStdString();
    EXPECT_TRUE(QFileInfo(home.path() + "/.tarn/2.3-x64/Preferences/Cursors/cut.png").isFile());

    // Progress and viewport labels reach the window through the reporter; once the window
    // is gone they must not reach its widgets.
    EXPECT_EQ(StatusReporter::applicationWindow, static_cast<TarnApplicationWindow*>(window->platformWindow));
    // Destroys the window early, while the test can still look at the two static pointers it
    // should have cleared.
    window.reset();
    EXPECT_EQ(StatusReporter::applicationWindow, nullptr);
    EXPECT_EQ(qtApplicationWindow::staticApplicationWindow, nullptr);
}

TEST_F(MainWindowTest, UnmodifiedSceneClosesWithoutAQuestion)
{
    auto window = makeWindow();
    window->show();
    bool closed = false;
    // The answer closes an unexpected dialog, so that a wrongly asked question fails the test
    // instead of blocking it.
    const bool asked = withModalAnswer([](QWidget* modal) { modal->close(); }, [&] { closed = window->close(); });
    EXPECT_FALSE(asked);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ModifiedSceneAsksAndCancelKeepsTheWindow)
{
    auto window = makeWindow();
    window->show();
    UndoManager* edits = window->sceneController->getManagers()->commandManager->editUndoManager();
    // Setting the count is enough to make the scene count as modified, without running an edit.
    edits->modificationCount = 1;

    QString question;
    // Starts as true, so the false expected below must come from close().
    bool closed = true;
    const bool asked = withModalAnswer(
        [&](QWidget* modal) {
            // The texts of all labels are joined, so the comparison also fails if the dialog shows
            // any further text.
            for (QLabel* label : modal->findChildren<QLabel*>())
                question += label->text();
            for (qnComIDButton* button : modal->findChildren<qnComIDButton*>())
                if (button->text() == "Cancel")
                    button->click();
        },
        [&] { closed = window->close(); });
    EXPECT_TRUE(asked);
    EXPECT_EQ(question, "Save current file before closing?");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(edits->isModified());

    // Without this the second close would ask again, this time with no timer to answer.
    edits->clearModified();
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, MissingSharedDataIsReportedAndTheWindowStartsAllTheSame)
{
    // The prefix holds nothing but an empty bin folder, so the seeding finds no data to copy.
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir().mkpath(prefix.path() + "/bin"));
    auto window = makeWindow(prefix.path() + "/bin");
    EXPECT_TRUE(window->seeding.failed());
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("default settings"))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/.tarn/2.3-x64/Preferences/Cursors"));
    EXPECT_EQ(window->allMenus.count, 41);
}

} // namespace
