// The main window's layout bytes: what saveState writes comes back through
// restoreLayoutState; bytes from a damaged or hostile file change nothing.
#include "QtWindows/LayoutStateCheck.h"
#include "QtWindows/qtTarnApplicationWindow.h"

#include <QApplication>
#include <QDataStream>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The fixture holds a real main window with a named toolbar and two named docks, and drives
// qtTarnApplicationWindow over it. A test takes bytes with saved(), moves the widgets with
// rearrange(), hands bytes to restore(), and compares the strings that layout() gives before and
// after. The window comes before services in the member list because services is built on its
// address and has to be destroyed first. The toolbar and docks are children of the window, which
// deletes them.
class LayoutState : public ::testing::Test {
protected:
    LayoutState() : services(&window)
    {
        toolBar = new QToolBar(&window);
        // Qt matches saved toolbars and docks by object name. The eleven characters of this one
        // also enter the section size computed in DamagedBytesChangeNothing, so a new name needs a
        // new count there.
        toolBar->setObjectName("mainToolBar");
        toolBar->addWidget(new QLabel("File"));
        window.addToolBar(Qt::TopToolBarArea, toolBar);
        window.setCentralWidget(new QLabel("viewport"));
        left = addDock("Tool Properties", Qt::LeftDockWidgetArea);
        right = addDock("Scene Info", Qt::RightDockWidgetArea);
        window.resize(800, 600);
        window.show();
        // Runs the pending show and layout events, so that the first saved() or layout() sees a
        // settled window.
        QApplication::processEvents();
    }

    QDockWidget* addDock(const char* name, Qt::DockWidgetArea area)
    {
        QDockWidget* dock = new QDockWidget(name, &window);
        // Without an object name restoreState could not find the dock again. The title serves as
        // the name, so each dock needs its own title.
        dock->setObjectName(name);
        dock->setWidget(new QLabel(name));
        window.addDockWidget(area, dock);
        return dock;
    }

    QByteArray saved()
    {
        // saveLayoutState hands over an array that the caller frees with delete[], so the bytes
        // are copied into a QByteArray first. If the pointer stays null, the copy is an empty
        // array.
        char* bytes = nullptr;
        int length = -1;
        services.saveLayoutState(&bytes, &length);
        QByteArray copy(bytes, length);
        delete[] bytes;
        return copy;
    }

    void restore(const QByteArray& bytes)
    {
        services.restoreLayoutState(bytes.constData(), bytes.size());
        QApplication::processEvents();
    }

    // Where everything is, in words a failure message can show.
    std::string layout() const
    {
        // Areas print as Qt's enum numbers. The constructor's arrangement reads "toolbar 4, left
        // dock 1, right dock 2", and after rearrange() it is "toolbar 8, left dock 2, right dock
        // 8". Sizes and tab order do not appear.
        auto area = [&](QDockWidget* dock) {
            return dock->isFloating() ? std::string("floating") : std::to_string(int(window.dockWidgetArea(dock)));
        };
        return "toolbar " + std::to_string(int(window.toolBarArea(toolBar))) + (toolBar->isHidden() ? " hidden" : "") +
               ", left dock " + area(left) + ", right dock " + area(right);
    }

    // Moves everything away from where the constructor put it.
    void rearrange()
    {
        window.addToolBar(Qt::BottomToolBarArea, toolBar);
        window.addDockWidget(Qt::RightDockWidgetArea, left);
        window.addDockWidget(Qt::BottomDockWidgetArea, right);
        QApplication::processEvents();
    }

    QMainWindow window;
    qtTarnApplicationWindow services;
    QToolBar* toolBar;
    QDockWidget* left;
    QDockWidget* right;
};

// Overwrites four bytes at the given offset in a copy and leaves the length alone. QDataStream
// writes big-endian by default, as saveState does, so the value 1 becomes 00 00 00 01.
QByteArray withInt(QByteArray bytes, int at, qint32 value)
{
    QByteArray encoded;
    QDataStream(&encoded, QIODevice::WriteOnly) << value;
    bytes.replace(at, 4, encoded);
    return bytes;
}

} // namespace

TEST_F(LayoutState, ToolbarAndDocksComeBackWhereTheyWere)
{
    const std::string original = layout();
    const QByteArray state = saved();
    ASSERT_TRUE(isReadableLayoutState(state, 0));

    // The restore proves something only if the layout really differs first, which the next
    // assertion makes sure of.
    rearrange();
    ASSERT_NE(layout(), original);
    restore(state);
    EXPECT_EQ(layout(), original);

    // And the other way: a floating dock and a tabbed pair are kept too.
    window.tabifyDockWidget(left, right);
    // Tabbing has moved the right dock into the left dock's area, so with the left one floating
    // the string becomes "toolbar 4, left dock floating, right dock 1".
    left->setFloating(true);
    QApplication::processEvents();
    const std::string changed = layout();
    const QByteArray changedState = saved();
    EXPECT_TRUE(isReadableLayoutState(changedState, 0));
    restore(state);
    EXPECT_EQ(layout(), original);
    restore(changedState);
    EXPECT_EQ(layout(), changed);
}

TEST_F(LayoutState, DamagedBytesChangeNothing)
{
    // Taken before rearrange(), so if a damaged variant were accepted, even in part, widgets would
    // move back and the comparison would show it.
    const QByteArray good = saved();
    rearrange();
    const std::string before = layout();
    // The raw bytes are compared as well, since they also record sizes and positions that layout()
    // leaves out.
    const QByteArray beforeState = saved();

    // A fixed formula gives the same bytes in every run. They begin 11, 48, 85, 122, which does
    // not match the 0xff integer that opens a layout.
    QByteArray garbage;
    for (int i = 0; i < 300; i++)
        garbage.append(char((i * 37 + 11) & 0xff));
    // Offset 4 is the second header integer, the version. The saved layout has 0 there, and
    // everything after it stays valid.
    QByteArray wrongVersion = withInt(good, 4, 1);
    QByteArray trailing = good + QByteArray("\x01\x02\x03", 3);
    // The toolbar section ends the layout: marker, one line (area, count) holding
    // "mainToolBar" (name, shown, position, size, geometry).
    const int toolBarSection = 1 + 4 + 8 + (4 + 2 * 11) + 1 + 4 + 4 + 8;
    // The parts add up to 1 + 4 + 8 + 26 + 1 + 4 + 4 + 8 = 56 bytes. Finding the marker exactly
    // there confirms the sum before the cut, so the shortened layout ends cleanly between
    // sections.
    ASSERT_EQ(quint8(good.at(good.size() - toolBarSection)), 0xfc);
    QByteArray withoutToolBars = good.left(good.size() - toolBarSection);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"garbage", garbage},
        {"empty", QByteArray()},
        {"header only", good.left(8)},
        {"cut in the middle", good.left(good.size() / 2)},
        {"last byte missing", good.left(good.size() - 1)},
        {"another version", wrongVersion},
        {"unknown bytes after the layout", trailing},
        {"toolbar section missing", withoutToolBars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(isReadableLayoutState(c.bytes, 0));
        restore(c.bytes);
        EXPECT_EQ(layout(), before);
        EXPECT_EQ(saved(), beforeState);
    }
    // Null data with a positive length, then good data with a zero and a negative length: the
    // pointer and the length each have to be checked.
    services.restoreLayoutState(nullptr, 10);
    services.restoreLayoutState(good.constData(), 0);
    services.restoreLayoutState(good.constData(), -5);
    EXPECT_EQ(layout(), before);
}

// Inputs that Qt's own restore does not survive: each is refused before Qt sees it.
TEST_F(LayoutState, CountsAndAreaNumbersQtWouldTrustAreRefused)
{
    rearrange();
    const std::string before = layout();
    // Gives each case a valid marker and version, so that the refusal must come from the section
    // appended after these eight bytes.
    auto header = [] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(0xff) << qint32(0);
        return bytes;
    };

    // A toolbar section claiming two thousand million lines after its data has ended.
    QByteArray manyLines = header();
    {
        QDataStream out(&manyLines, QIODevice::Append);
        out << quint8(0xfc) << qint32(0x7fffffff);
    }
    // A dock section naming area 7 of four.
    QByteArray badArea = header();
    {
        QDataStream out(&badArea, QIODevice::Append);
        out << quint8(0xfd) << qint32(1) << qint32(7) << qint32(100) << qint32(100) << quint8(0xfc) << quint8(2)
            << qint32(0);
    }
    // Dock sequences nested thousands deep.
    QByteArray deep = header();
    {
        // Each round adds 23 bytes and opens a sequence whose single item is the next sequence.
        // The 5000 rounds come to about 115 kilobytes, well under the size limit, so the depth has
        // to be what is refused.
        QDataStream out(&deep, QIODevice::Append);
        out << quint8(0xfd) << qint32(1) << qint32(0) << qint32(100) << qint32(100);
        for (int i = 0; i < 5000; i++)
            out << quint8(0xfc) << quint8(2) << qint32(1) << quint8(0xfc) << qint32(0) << qint32(10) << qint32(0)
                << qint32(0);
    }
    // A dock name longer than the data.
    QByteArray longName = header();
    {
        // The name announces 2147483632 bytes and the data stops right after that number.
        QDataStream out(&longName, QIODevice::Append);
        out << quint8(0xfd) << qint32(1) << qint32(0) << qint32(100) << qint32(100) << quint8(0xfc) << quint8(2)
            << qint32(1) << quint8(0xfb) << quint32(0x7ffffff0);
    }
    for (const QByteArray& bytes : {manyLines, badArea, deep, longName}) {
        EXPECT_FALSE(isReadableLayoutState(bytes, 0));
        restore(bytes);
        EXPECT_EQ(layout(), before);
    }
}

TEST_F(LayoutState, MoreThanAMebibyteIsRefusedEvenWhenWellFormed)
{
    // A dock window whose name alone takes more than a mebibyte in the saved layout.
    QDockWidget* named = addDock("x", Qt::LeftDockWidgetArea);
    // 600 * 1024 characters at two bytes each are 1228800 bytes, above the 1048576 of a mebibyte.
    named->setObjectName(QString(600 * 1024, QChar('x')));
    QApplication::processEvents();
    const QByteArray large = saved();
    ASSERT_GT(large.size(), qtTarnApplicationWindow::maxLayoutStateBytes);
    // The bytes are well formed, so only the size limit in restoreLayoutState can refuse them
    // below.
    ASSERT_TRUE(isReadableLayoutState(large, 0));
    named->setObjectName("short");
    const QByteArray small = saved();
    ASSERT_LT(small.size(), qtTarnApplicationWindow::maxLayoutStateBytes);

    rearrange();
    // The dock gets its long name back so that it matches the large layout. Otherwise an unmoved
    // dock could be down to an unknown name instead of the refusal.
    named->setObjectName(QString(600 * 1024, QChar('x')));
    const std::string before = layout();
    restore(large);
    EXPECT_EQ(layout(), before);

    named->setObjectName("short");
    // The counterpart: a layout under the limit, saved from the same arrangement, does move things
    // back.
    restore(small);
    EXPECT_NE(layout(), before);
}
