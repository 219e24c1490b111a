// Tool windows open into dock widgets of the main window, docked or floating as the
// "Open Windows" preference says, and survive the closing of their dock.
#include "QtWindows/qnWindow.h"

#include "QtWindows/qnRowsLayout.h"
#include "support/TestToolWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The main window's fixed place and size, x 100, y 50, 1000 by 800, are the source of the expected
// positions in the tests. Each test must call makeWindow, because TearDown uses the window without
// checking the pointer.
class WindowFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preference is static and shared by the whole process, so it is set before each test
        // and put back after it. With 0, windows dock at the left.
        TarnWindow::open_position_preference = 0;
        main.move(100, 50);
        main.resize(1000, 800);
        main.setCentralWidget(new QWidget(&main));
    }
    void TearDown() override
    {
        TarnWindow::open_position_preference = 0;
        // Windows are never deleted in the application; tests tidy up their own.
        window->close();
        // The main window is still alive here, as fixture members are destroyed only after
        // TearDown. Closing first lets the window leave its dock before it is deleted.
        delete window;
        flushDeletes();
    }
    // No event loop runs in these tests, so objects passed to deleteLater would stay until this
    // call delivers their delete events.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void makeWindow(QSize preferred) { window = new TestToolWindow(&main, "Materials", preferred); }

    QMainWindow main;
    TestToolWindow* window = nullptr;
};

} // namespace

TEST_F(WindowFrame, DocksLeftAndReopensInANewDock)
{
    makeWindow(QSize(200, 300));
    EXPECT_FALSE(window->isVisible());
    window->open();
    // A QPointer turns null when its object is destroyed, which lets the test see that the closed
    // dock is really gone.
    QPointer<qnDockWidget> first = window->dockWidget();
    ASSERT_TRUE(first);
    EXPECT_EQ(main.dockWidgetArea(first), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(window->isDocked());
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(first->widget(), window);
    EXPECT_EQ(first->objectName(), QStringLiteral("Materials"));

    first->close(); // what the dock's close button does
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window->dockWidget(), nullptr);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(window->hiddenCalls, 1);
    EXPECT_EQ(window->builds, 1); // the window and its contents live on

    // The second open makes a new dock around the same window. The build count stays at 1 because
    // the contents are reused.
    window->open();
    ASSERT_NE(window->dockWidget(), nullptr);
    EXPECT_EQ(window->dockWidget()->widget(), window);
    EXPECT_TRUE(window->isDocked());
    EXPECT_EQ(window->builds, 1);
    // isVisibleTo asks whether the contents would show once the window does, so it finds a
    // leftover hidden flag whether or not the main window is on screen.
    EXPECT_TRUE(window->contents->isVisibleTo(window));
}

TEST_F(WindowFrame, OpensWhereThePreferenceSays)
{
    struct Case {
        int position;
        bool docked;
        Qt::DockWidgetArea area;
    };
    const Case cases[] = {
        {1, true, Qt::RightDockWidgetArea},
        {2, false, Qt::NoDockWidgetArea}, // floating at (x + 20, y + 60)
        {3, false, Qt::NoDockWidgetArea}, // floating at (x + W - w - 20, y + 60)
    };
    makeWindow(QSize(200, 300));
    // One window goes through all the positions. Deferred deletes are not flushed between rounds,
    // so close itself must make isOpen false and the next open must cope with a dock closed just
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TarnWindow::open_position_preference = c.position;
        window->open();
        qnDockWidget* dock = window->dockWidget();
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(window->isDocked(), c.docked);
        EXPECT_TRUE(window->isOpen());
        // Docked cases are checked by area, floating ones by position: 100 + 20 and 50 + 60 give
        // 120, 110. At the right the dock's actual width is used, as it may differ from the
        // preferred 200.
        if (c.docked)
            EXPECT_EQ(main.dockWidgetArea(dock), c.area);
        else if (c.position == 3)
            EXPECT_EQ(dock->pos(), QPoint(100 + 1000 - dock->width() - 20, 110));
        else
            EXPECT_EQ(dock->pos(), QPoint(120, 110));
        window->close();
        EXPECT_FALSE(window->isOpen());
    }
    EXPECT_EQ(window->builds, 1);
    // One notice for each of the three closes.
    EXPECT_EQ(window->hiddenCalls, 3);
}

TEST_F(WindowFrame, TooTallForTheRightFloatsAtTheRight)
{
    TarnWindow::open_position_preference = 1;
    // At 900 the window is taller than the main window's 800, so the right-hand preference gives a
    // floating dock.
    makeWindow(QSize(200, 900));
    window->open();
    qnDockWidget* dock = window->dockWidget();
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(window->isDocked());
    EXPECT_TRUE(window->isOpen());
    // At the right, as high as the screen lets the whole of it show.
    EXPECT_EQ(dock->x(), 100 + 1000 - dock->width() - 20);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::bottom() is the last row inside, hence the + 1. On a screen with rows 0 to 1039, a
    // dock 950 high gets min(110, 1040 - 950) = 90.
    EXPECT_EQ(dock->y(), std::min(50 + 60, screen.bottom() + 1 - dock->height()));
    // Holds only on a screen that is at least as tall as the dock and reaches x 1080, where the
    // dock ends.
    EXPECT_TRUE(screen.contains(dock->geometry()));
}

TEST_F(WindowFrame, FloatingPositions)
{
    const QRect mainRect(100, 50, 1000, 800);
    // Centred: 100 + (1000 - 300) / 2 = 450 and 50 + (800 - 400) / 2 = 250. The value 7 gives the
    // same result as 4. For the small window further down, halving the spare room first would give
    // -101 + 4 = -97 and not the expected -96.
    EXPECT_EQ(qnWindow::floatingPosition(4, mainRect, QSize(300, 400)), QPoint(450, 250));
    EXPECT_EQ(qnWindow::floatingPosition(7, mainRect, QSize(300, 400)), QPoint(450, 250));
    EXPECT_EQ(qnWindow::floatingPosition(2, mainRect, QSize(300, 400)), QPoint(120, 110));
    EXPECT_EQ(qnWindow::floatingPosition(3, mainRect, QSize(300, 400)), QPoint(780, 110));
    // Integer division truncates toward zero: centred over a window left of the screen.
    EXPECT_EQ(qnWindow::floatingPosition(4, QRect(-101, -51, 10, 10), QSize(1, 1)), QPoint(-96, -46));

    TarnWindow::open_position_preference = 4;
    makeWindow(QSize(300, 350));
    window->open();
    qnDockWidget* dock = window->dockWidget();
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(window->isDocked());
    // Compared using the dock's own size, which may be larger than the preferred size of its
    // contents.
    EXPECT_EQ(dock->pos(), qnWindow::floatingPosition(4, mainRect, dock->size()));
}

TEST_F(WindowFrame, AdapterStatesFollowTheDock)
{
    makeWindow(QSize(200, 300));
    TarnWindow* adapter = window->getTarnWindow();
    // Repeated calls return the same adapter, so callers may compare or keep the pointer while the
    // window lives.
    EXPECT_EQ(adapter, window->getTarnWindow());

    struct Step {
        const char* what;
        void (*act)(TarnWindow*);
        bool open, docked;
    };
    // The order matters, as each step starts from the state the one before left. Docking or
    // floating a closed window must neither open it nor be reported as docked.
    const Step steps[] = {
        {"closed, asked to dock", [](TarnWindow* w) { w->setDocked(true); }, false, false},
        {"opened", [](TarnWindow* w) { w->open(); }, true, true},
        {"floated", [](TarnWindow* w) { w->setDocked(false); }, true, false},
        {"docked again", [](TarnWindow* w) { w->setDocked(true); }, true, true},
        {"closed", [](TarnWindow* w) { w->close(); }, false, false},
        {"closed, asked to float", [](TarnWindow* w) { w->setDocked(false); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(adapter);
        EXPECT_EQ(adapter->isOpen(), step.open);
        EXPECT_EQ(adapter->isDocked(), step.docked);
    }
    EXPECT_EQ(window->dockWidget(), nullptr); // nothing was made while closed
    EXPECT_EQ(adapter->title(), GrowString("Materials"));
}

TEST_F(WindowFrame, AdapterPassesStateBytes)
{
    makeWindow(QSize(200, 300));
    TarnWindow* adapter = window->getTarnWindow();
    GrowArray<unsigned char> bytes;
    // A byte already in the array shows that storeState appends: 1 byte plus 2 from the window
    // makes 3. The restore then receives all 3, including the first.
    bytes.append(1);
    adapter->storeState(bytes);
    ASSERT_EQ(bytes.count, 3);
    EXPECT_EQ(bytes[2], 9);
    adapter->restoreState(bytes);
    EXPECT_EQ(window->restored.count, 3);
}

TEST_F(WindowFrame, TitleReachesTheDockAtRefresh)
{
    makeWindow(QSize(200, 300));
    window->refresh(); // no dock: nothing to do
    window->open();
    // Only the window's own title changes here. The dock keeps the old text until refresh copies
    // it over, decoded as UTF-8.
    window->setTitle("Renamed Ünits");
    EXPECT_EQ(window->dockWidget()->windowTitle(), QStringLiteral("Materials"));
    window->getTarnWindow()->refresh();
    EXPECT_EQ(window->dockWidget()->windowTitle(), QString::fromUtf8("Renamed Ünits"));
    EXPECT_EQ(window->title(), GrowString("Renamed Ünits"));
}

TEST_F(WindowFrame, DeletedMainWindowLeavesTheWindowAlive)
{
    QMainWindow* other = new QMainWindow;
    // Not used by the checks, but TearDown needs a window to close and delete.
    makeWindow(QSize(200, 300));
    TestToolWindow* held = new TestToolWindow(other, "Held", QSize(100, 100));
    held->open();
    ASSERT_NE(held->dockWidget(), nullptr);
    // Deletes the dock along with its main window. The tool window inside must escape that and
    // drop its dock pointer, so the test still has to delete it below.
    delete other;
    EXPECT_EQ(held->dockWidget(), nullptr);
    EXPECT_FALSE(held->isOpen());
    delete held;
}

// With no window behind it, the adapter must accept each call, report closed and undocked, and
// leave the byte array empty.
TEST(qnWindowTarnWindow, NullWindowAnswersNothing)
{
    qnWindowTarnWindow adapter(nullptr);
    adapter.open();
    adapter.refresh();
    adapter.setDocked(true);
    adapter.close();
    EXPECT_FALSE(adapter.isOpen());
    EXPECT_FALSE(adapter.isDocked());
    EXPECT_TRUE(adapter.title().isEmpty());
    GrowArray<unsigned char> bytes;
    adapter.storeState(bytes);
    adapter.restoreState(bytes);
    EXPECT_EQ(bytes.count, 0);
}

TEST(qnWindow, LayoutsReplaceTheOneBefore)
{
    qnWindow window(nullptr, "Scene Info");
    qnRowsLayout* rows = window.createRowsLayout(true);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->layoutMode(), qnRowsLayout::FormMode);
    qnRowsLayout* outer = dynamic_cast<qnRowsLayout*>(window.layout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->layoutMode(), qnRowsLayout::GridMode);
    // With scrolling, the window's own layout is a grid holding the scroll area, and the returned
    // form layout belongs to the widget inside that area.
    QScrollArea* scroll = qobject_cast<QScrollArea*>(outer->itemAt(0)->widget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(scroll->widget()->layout(), rows);

    window.createRowsLayout(true);
    // The search covers direct children only, so the form layout inside the scroll area is not
    // counted. A result of 1 means the earlier outer layout is gone; rows and outer must not be
    // used after this.
    EXPECT_EQ(window.findChildren<QLayout*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    QGridLayout* grid = window.createGridLayout(false);
    EXPECT_EQ(window.layout(), grid);
    EXPECT_EQ(grid->spacing(), 0);
    EXPECT_EQ(window.findChildren<QLayout*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // Without scrolling, the returned layout is the window's own.
    qnRowsLayout* plain = window.createRowsLayout(false);
    EXPECT_EQ(window.layout(), plain);
}

TEST(qnWindow, GrowStringFromQStringKeepsUtf8UpToNul)
{
    EXPECT_EQ(growStringFromQString(QString::fromUtf8("Grün")), GrowString("Grün"));
    // The length 5 is given so that the QString really contains the NUL and the cut to ab happens
    // in the conversion under test.
    EXPECT_EQ(growStringFromQString(QString::fromUtf8("ab\0cd", 5)), GrowString("ab"));
    EXPECT_TRUE(growStringFromQString(QString()).isEmpty());
}
