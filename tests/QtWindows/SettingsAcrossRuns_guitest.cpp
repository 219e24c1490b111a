// The main window remembers: a shortcut assigned over a menu entry, and the window's place
// and size, are written at close and come back in the next window; the settings presets
// and the viewport image go through the file dialogs, answered here by the test seam.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/OptionsValue.h"
#include "Base/UnitConverter.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/Viewport.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

#ifdef TARN_PROGRAM
// Only the folder of the TARN_PROGRAM path is kept; makeWindow hands it to each window as the
// place of the program's data.
const QString builtProgramFolder = QFileInfo(TARN_PROGRAM).absolutePath();
#else
// Stays empty without TARN_PROGRAM. SetUp then skips the test, and TearDown leaves HOME alone
// because it was never saved.
const QString builtProgramFolder;
#endif

// The argument strings are writable char arrays, as an argv needs. The list ends with a null that
// the count of 1 given to makeWindow leaves out.
char programName[] = "tarn";
char* programArgv[] = {programName, nullptr};

// Every window of a test shares one fresh home, seeded from the built program's data.
class SettingsAcrossRuns : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so no test sees another's files. The folder
    // is deleted with the fixture, after TearDown has run.
    QTemporaryDir home;
    QByteArray savedHome;

    // HOME has to point at the temporary folder before makeWindow runs, since the preferences are
    // looked up below it. TearDown also runs after a skip, which is why it tests the same
    // condition before it puts HOME back.
    void SetUp() override
    {
        if (builtProgramFolder.isEmpty())
            GTEST_SKIP() << "the program's data are not part of this build";
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override
    {
        // The answer is static while the tests' lambdas hold references to their own locals.
        // Clearing it keeps a later test from calling into a finished one.
        qtTarnApplicationWindow::fileDialogAnswer = nullptr;
        if (!builtProgramFolder.isEmpty())
            qputenv("HOME", savedHome);
    }

    // The caller owns the window and ends a "run" by letting it go. The events queued by show are
    // handled here, so the window is up before a test asks for its place or menus.
    static std::unique_ptr<qtApplicationWindow> makeWindow()
    {
        auto window = std::make_unique<qtApplicationWindow>(1, programArgv, builtProgramFolder);
        window->show();
        QApplication::processEvents();
        return window;
    }
    static SceneApplicationManager& application(qtApplicationWindow& window)
    {
        return *window.sceneController->getManagers()->applicationManager;
    }

    // Runs a command as its menu entry does.
    static void choose(qtApplicationWindow& window, int commandId)
    {
        // The signal is emitted on the menu that holds the entry, so the command takes the route
        // of a real choice instead of a direct doCommand. The first menu with the id wins; an id
        // found in no menu is recorded as a failure and the test goes on.
        for (qnCustomMenu* menu : window.allMenus)
            if (qnMenuAction* entry = menuActionWithId(menu, commandId)) {
                emit menu->triggered(entry);
                return;
            }
        ADD_FAILURE() << "no entry for " << commandId;
    }

    // True when a modal box came up while action ran; it is closed.
    static bool anyModal(const std::function<void()>& action)
    {
        bool asked = false;
        // A modal box blocks action() inside its own event loop, so nothing after the call could
        // close it. The timer fires from within that loop every 20 ms and closes the box, which
        // lets action() return. When no loop runs, the timer stays silent and the answer is false.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = true;
                modal->close();
            }
        });
        poll.start(20);
        action();
        poll.stop();
        return asked;
    }
};

// Shows the menu and puts the pointer over the command's entry.
qnMenuAction* hoverEntry(qnCustomMenu* menu, int commandId)
{
    menu->popupAt(QPoint(40, 40));
    qnMenuAction* entry = menuActionWithId(menu, commandId);
    // A missing entry skips the loop and comes back as null, which the callers assert on. The cell
    // is matched by its action pointer, and the centre of its rectangle is sure to lie inside the
    // cell.
    for (int i = 0; entry && i < menu->cells.count; i++)
        if (menu->cells[i].action == entry)
            menu->hoverAt(menu->cells[i].rect.center());
    return entry;
}

} // namespace

TEST_F(SettingsAcrossRuns, AShortcutAndTheWindowsPlaceComeBack)
{
    constexpr int singleView = 92, fourViews = 91;
    QPoint place;
    QSize size;
    {
        // The block destroys the first window before the second is made, so the two never exist
        // together and the shortcut, place and size have to survive the first one's end.
        auto window = makeWindow();
        // The seed's bindings are read: the wheel zooms.
        EXPECT_EQ(application(*window).findMouseBinding(5, 0), 228);
        window->resize(820, 610);
        window->move(40, 30);
        QApplication::processEvents();
        // Place and size are read back after the events are handled, because a window manager may
        // not grant exactly 820 x 610 at (40, 30). The second window is compared with what the
        // first really had.
        place = window->pos();
        size = window->size();

        qnCustomMenu* layouts = window->allMenus[ViewportLayoutMenu];
        qnMenuAction* entry = hoverEntry(layouts, singleView);
        ASSERT_NE(entry, nullptr);
        // The key press goes to the menu as a whole, and the hovered entry is the one that
        // receives it, so a hover must be in place before the event is sent.
        ASSERT_GE(layouts->hoveredIndex, 0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(layouts, &press);
        EXPECT_STREQ(entry->shortcutText.cStr(), "[ Ctrl+Alt+K ]");
        layouts->hide();
        bool closed = false;
        // Closing must neither ask anything nor be refused. The two are checked apart, since
        // anyModal would close a question by itself and hide it.
        EXPECT_FALSE(anyModal([&] { closed = window->close(); }));
        EXPECT_TRUE(closed);
    }
    const QString folder = home.path() + "/.tarn/2.3-x64/Preferences/";
    EXPECT_TRUE(QFile::exists(folder + "tarndata.tnp"));
    EXPECT_TRUE(QFile::exists(folder + "windowdata.dat"));

    auto second = makeWindow();
    EXPECT_EQ(second->size(), size);
    EXPECT_EQ(second->pos(), place);
    qnCustomMenu* layouts = second->allMenus[ViewportLayoutMenu];
    qnMenuAction* entry = hoverEntry(layouts, singleView);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->shortcutText.cStr(), "[ Ctrl+Alt+K ]");
    layouts->hide();

    // The key runs its command in the viewport: the single view, as the entry gives it.
    SceneDisplayManager& display = *second->sceneController->getManagers()->displayManager;
    // The layout id of the single view is measured, not written down. Going back to four views and
    // asserting a different id matters: otherwise the last check would pass even if the key did
    // nothing.
    second->sceneController->doCommand(fourViews, "", 0, 0, 0);
    second->sceneController->doCommand(singleView, "", 0, 0, 0);
    const int singleLayout = display.currentLayoutId;
    second->sceneController->doCommand(fourViews, "", 0, 0, 0);
    ASSERT_NE(display.currentLayoutId, singleLayout);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(second->glWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(second->glWidget, &release);
    EXPECT_EQ(display.currentLayoutId, singleLayout);
}

TEST_F(SettingsAcrossRuns, SaveAllAndLoadAllSettingsFromTheMenus)
{
    auto window = makeWindow();
    const QString preset = home.path() + "/all.tnp";
    QString asked;
    // Save and load get the same path, so the title kept in asked is what tells which of the two
    // dialogs was opened.
    qtTarnApplicationWindow::fileDialogAnswer = [&](const QString& title, const QString&) {
        asked = title;
        return preset;
    };
    OptionsValue* scale = application(*window).getOption(113, "Unit Scale");
    ASSERT_NE(scale, nullptr);
    // As the General Settings window does after a change.
    scale->setFloat(2.5f);
    window->sceneController->doCommand(100074, "", 0, 0, 0);
    choose(*window, 237);
    EXPECT_EQ(asked, "Save Preferences");
    ASSERT_TRUE(QFile::exists(preset));

    // The option and the converter are both moved to 4.0 after the save, so 2.5 can come back only
    // from the file. The load must reach the converter too, not just the option. 2.5 is exact in
    // binary, so float and double agree.
    scale->setFloat(4.0f);
    application(*window).applyUnitSettings();
    choose(*window, 238);
    EXPECT_EQ(asked, "Load Preferences");
    EXPECT_FLOAT_EQ(scale->floatValue(), 2.5f);
    EXPECT_DOUBLE_EQ(SceneApplicationManager::unitConverter->scale(), 2.5);
    // The converter is static and outlives this window, so the scale goes back to 1 for the tests
    // that follow in the same process.
    scale->setFloat(1.0f);
    application(*window).applyUnitSettings();
}

TEST_F(SettingsAcrossRuns, AViewportImageOnTheFrontView)
{
    auto window = makeWindow();
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    const QString file = home.path() + "/front.png";
    ASSERT_TRUE(picture.save(file));
    qtTarnApplicationWindow::fileDialogAnswer = [&](const QString& title, const QString&) {
        EXPECT_EQ(title, "Choose Reference Image");
        return file;
    };
    SceneController& controller = *window->sceneController;
    SceneDisplayManager& display = *controller.getManagers()->displayManager;

    // The perspective view says why not.
    controller.doCommand(92, "", 0, 0, 0);
    controller.doCommand(30, "", 0, 0, 0);
    // The dialog answer is ready here as well, so a reference plane that stays null shows the
    // refusal and not a lack of a file.
    choose(*window, 144);
    ASSERT_NE(display.currentViewport(), nullptr);
    EXPECT_EQ(display.currentViewport()->camera->referencePlane, nullptr);

    controller.doCommand(26, "", 0, 0, 0);
    choose(*window, 144);
    Camera* front = display.currentViewport()->camera;
    ASSERT_NE(front->referencePlane, nullptr);

    // Under load the view may be exposed, and its first frame made, a little after the show.
    int red = 0;
    // Each round draws and counts afresh, so red holds the last frame's count when the wait ends.
    // An unexposed view ends the round early, before anything is drawn or grabbed.
    waitUntil([&] {
        QWindow* view = window->glWidget->windowHandle();
        if (!view || !view->isExposed())
            return false;
        window->glWidget->drawNow();
        const QImage shown = window->glWidget->grabFrameBuffer();
        red = 0;
        // Every fourth pixel in both directions is looked at, one in sixteen, so more than 20 hits
        // stand for roughly 330 red pixels or more.
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4) {
                const QColor c = shown.pixelColor(x, y);
                // The limits leave room for blending with the view: (230, 40, 40) counts, while
                // white fails on green and blue.
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return red > 20;
    });
    EXPECT_GT(red, 20) << "no picture in the view";
}
