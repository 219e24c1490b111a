// Where the running main window's tool windows open, chosen from the menus as a new user
// does: each floating window at least at its size hint, on screen, stepped past the ones
// already open instead of on top of them; a window moved and closed opens again where it
// was. Context Help opens on the help of the command last used, never blank.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/CommandNames.h"
#include "QtWindows/qnHelpWindow.h"
#include "QtWindows/qnWindow.h"
#include "support/FreshHomeWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <vector>

namespace {

class ToolWindowPlaces : public SeededHomeWindowTest {
protected:
    void SetUp() override
    {
        SeededHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
    }

    qnWindow* toolWindow(int commandId) const
    {
        return window->findChild<qnWindow*>(QString::fromUtf8(commandName(commandId)));
    }
};

} // namespace

TEST_F(ToolWindowPlaces, FloatingWindowsOpenCascadedAtTheirSizeOnScreen)
{
    // Keyboard Settings, Context Help, Tutorials, Scene Info, Brush Editor, Button Settings,
    // File Format Settings (in the Tool Properties window): the windows a first session
    // opens one after another.
    const struct {
        int command, window;
    } entries[] = {{116, 116}, {126, 126}, {129, 129}, {118, 118}, {251, 251}, {115, 115}, {197, 253}};
    TarnWindow::open_position_preference = 2; // "Floating Left"
    std::vector<QRect> places;
    for (const auto& entry : entries) {
        SCOPED_TRACE(commandName(entry.command));
        choose(entry.command);
        QApplication::processEvents();
        qnWindow* w = toolWindow(entry.window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isOpen());
        qnDockWidget* dock = w->dockWidget();
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(dock->isFloating());
        const QRect r = dock->geometry();
        EXPECT_GE(r.width(), w->sizeHint().width()) << "at least its size hint";
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(r)) << "on screen";
        for (const QRect& other : places)
            EXPECT_GE((other.topLeft() - r.topLeft()).manhattanLength(), 20) << "not on top of another";
        places.push_back(r);
    }

    // Moved, closed and opened again: where it was left.
    qnWindow* info = toolWindow(118);
    info->dockWidget()->move(333, 222);
    const QRect left = info->dockWidget()->geometry();
    info->close();
    choose(118);
    ASSERT_NE(info->dockWidget(), nullptr);
    EXPECT_EQ(info->dockWidget()->geometry(), left);
    TarnWindow::open_position_preference = 0;
}

// Docked on one side ("Docked Left", the first start's choice), a window takes its room
// without squeezing those docked before it below what they need: what no longer fits opens
// floating on that side.
TEST_F(ToolWindowPlaces, DockedWindowsKeepTheHeightTheyNeed)
{
    const int entries[][2] = {{116, 116}, {126, 126}, {251, 251}, {118, 118}, {115, 115}, {129, 129}};
    ASSERT_EQ(TarnWindow::open_position_preference, 0);
    std::vector<qnWindow*> opened;
    for (const auto& entry : entries) {
        SCOPED_TRACE(commandName(entry[0]));
        choose(entry[0]);
        QApplication::processEvents();
        qnWindow* w = toolWindow(entry[1]);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isOpen());
        opened.push_back(w);
        if (opened.size() == 2) {
            EXPECT_TRUE(w->isDocked()) << "Context Help fits under Keyboard Settings";
        }
        for (qnWindow* each : opened) {
            if (!each->isDocked())
                continue;
            // As a window opens: its dock, title bar included, at least at the size hint.
            EXPECT_GE(each->dockWidget()->height(), each->sizeHint().height()) << each->objectName().toStdString() << " squeezed";
            EXPECT_GE(each->dockWidget()->width(), each->sizeHint().width()) << each->objectName().toStdString() << " squeezed";
        }
    }
}

TEST_F(ToolWindowPlaces, ContextHelpOpensOnTheCommandLastUsed)
{
    choose(126);
    qnHelpWindow* help = window->findChild<qnHelpWindow*>(QStringLiteral("Context Help"));
    ASSERT_NE(help, nullptr);
    // Nothing used yet: its own help, which says what it shows.
    EXPECT_EQ(help->textBrowser()->toPlainText(), QString("Context Help\n") + commandDescription(126));
    help->close();

    choose(108); // Create > Cube
    choose(126);
    EXPECT_EQ(help->textBrowser()->toPlainText(), QString("Cube\n") + commandDescription(108));
}
