// Custom menus: layout from the style's text widths, highlight, submenus, clicks, keys,
// the screen clamp, and the bar of titles.
#include "QtWindows/qnCustomMenu.h"

#include "Base/TarnColors.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qnMenuAction.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the menu items it is asked to draw.
class RecordingStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the fusion style. Naming one style keeps the platform's own
    // choice out of the drawing.
    RecordingStyle() : QProxyStyle(QStyleFactory::create("fusion")) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The option is valid only during this call, so a copy is stored. The cast gives null for
        // an option of another type, which is then drawn but not recorded.
        if (element == CE_MenuItem)
            if (const QStyleOptionMenuItem* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                items.push_back(*item);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const in the style interface.
    mutable std::vector<QStyleOptionMenuItem> items;
};

// The numbers carried by one assignShortcut signal. A key and mod of -1 stand for a shortcut being
// cleared, as the Delete key does.
struct Shortcut {
    int comID, key, mod;
};

// A menu with three short lines, recording what it emits.
struct MenuFixture {
    qnCustomMenu menu{100124, nullptr};
    // The actions are children of the menu but also members declared after it. They are destroyed
    // first and leave its child list, so the menu does not try to delete them.
    qnMenuAction newScene{0, "New", &menu};
    qnMenuAction open{1, "Open", &menu};
    qnMenuAction save{2, "Save", &menu};
    std::vector<QAction*> triggered, hovered;
    std::vector<Shortcut> shortcuts;

    MenuFixture()
    {
        menu.addAction(&newScene, nullptr);
        menu.addAction(&open, nullptr);
        menu.addAction(&save, nullptr);
        // The lambdas keep the address of this fixture, so it must not be copied or moved once
        // built.
        QObject::connect(&menu, &qnCustomMenu::triggered, [this](QAction* a) { triggered.push_back(a); });
        QObject::connect(&menu, &qnCustomMenu::hovered, [this](QAction* a) { hovered.push_back(a); });
        QObject::connect(&menu, &qnCustomMenu::assignShortcut,
                         [this](qnCustomMenu*, int c, int k, int m) { shortcuts.push_back({c, k, m}); });
    }
    // Sends the key straight to the menu, so the result does not depend on which window has the
    // keyboard focus.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&menu, &event);
    }
};

QPoint lineCentre(int line)
{
    return QPoint(20, line * 23 + 11);
}

} // namespace

TEST(qnCustomMenu, SizeFollowsTheLines)
{
    MenuFixture f;
    // Three short lines give the minimum width of 100 and a height of 3 x 23 = 69.
    EXPECT_EQ(f.menu.size(), QSize(100, 69));
    EXPECT_EQ(f.menu.title, GrowString(commandMenuLabel(100124)));

    const QString longText = QStringLiteral("Subdivide the whole selection smoothly");
    qnMenuAction longLine(3, longText.toUtf8().constData(), &f.menu);
    f.menu.addAction(&longLine, nullptr);
    const int t = f.menu.textWidth(longText);
    // Makes sure the text is wide enough to exceed the minimum of 100; otherwise the next check
    // would not show that the width follows the text.
    ASSERT_GT(t + 50, 100);
    EXPECT_EQ(f.menu.size(), QSize(t + 50, 92));

    // One option makes the option column; every line then has an option cell.
    qnMenuAction options(4, "Options", &f.menu);
    f.menu.removeItemsWithId(3);
    EXPECT_EQ(f.menu.size(), QSize(100, 69));
    f.menu.removeItemsWithId(1);
    f.menu.addAction(&f.open, &options); // lines now: New, Save, Open with its option
    // The option column adds 50 pixels to the right of the 100-pixel labels, so x = 120 falls
    // inside it.
    EXPECT_EQ(f.menu.size(), QSize(150, 69));
    int optionCells = 0, emptyCells = 0;
    // Each comparison adds 0 or 1, so the sums count the cells of each kind.
    for (const MenuCell& cell : f.menu.cells) {
        optionCells += cell.kind == MenuCell::Option;
        emptyCells += cell.kind == MenuCell::EmptyOption;
    }
    EXPECT_EQ(optionCells, 1);
    EXPECT_EQ(emptyCells, 2);

    // Empty option cells are never highlighted; the option cell is.
    f.menu.hoverAt(QPoint(120, 11));
    EXPECT_EQ(f.menu.hoveredIndex, -1);
    f.menu.hoverAt(QPoint(120, 2 * 23 + 11));
    ASSERT_GE(f.menu.hoveredIndex, 0);
    EXPECT_EQ(f.menu.cells[f.menu.hoveredIndex].action, &options);
    // A count of one also shows that hovering the empty cell emitted nothing.
    ASSERT_EQ(f.hovered.size(), 1u);
    EXPECT_EQ(f.hovered[0], &options);
}

TEST(qnCustomMenu, SeparatorIsOnePixelAndNeverHighlighted)
{
    MenuFixture f;
    f.menu.hoverAt(lineCentre(0));
    int before = f.menu.hoveredIndex;
    f.menu.addSeparator();
    qnMenuAction exit(5, "Exit", &f.menu);
    f.menu.addAction(&exit, nullptr);
    // The three lines cover rows 0 to 68, the separator is row 69 alone, and Exit starts at row
    // 70.
    EXPECT_EQ(f.menu.height(), 4 * 23 + 1);
    f.menu.hoverAt(QPoint(20, 69)); // the separator row
    EXPECT_EQ(f.menu.hoveredIndex, before);
    // A key while resting on the separator acts on the line highlighted before.
    f.press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(f.shortcuts.size(), 1u);
    // Id 0 belongs to New, the line hovered before the separator.
    EXPECT_EQ(f.shortcuts[0].comID, 0);
    f.menu.hoverAt(QPoint(20, 70 + 11));
    EXPECT_EQ(f.menu.cells[f.menu.hoveredIndex].action, &exit);
}

TEST(qnCustomMenu, ShortcutTextWidensTheLabelsAndSetsTheTabWidth)
{
    // A widget does not own the style set on it. This one is declared before the fixture so that
    // it outlives the menu, and it is detached again at the end.
    RecordingStyle style;
    MenuFixture f;
    f.menu.setStyle(&style);
    f.save.shortcutText = "[ Ctrl+S ]";
    // The text was written directly into the action's field, so the layout has to be asked for
    // explicitly before the widths are read.
    f.menu.relayout();
    const int sw = f.menu.textWidth(QStringLiteral("[ Ctrl+S ]"));
    EXPECT_EQ(f.menu.shortcutWidth, sw);
    EXPECT_EQ(f.menu.width(), 100 + sw);

    QImage image(f.menu.size(), QImage::Format_ARGB32);
    // Rendering paints at once, which fills style.items without the menu being shown.
    f.menu.render(&image);
    std::vector<QStyleOptionMenuItem> labels;
    // Label cells start at x = 0 and option cells lie to their right, so this keeps one item per
    // line.
    for (const QStyleOptionMenuItem& item : style.items)
        if (item.rect.x() == 0)
            labels.push_back(item);
    ASSERT_EQ(labels.size(), 3u);
    for (const QStyleOptionMenuItem& item : labels) {
        // One shortcut widens the whole label column: lines without a shortcut get the same tab
        // width and size as Save.
        EXPECT_EQ(item.tabWidth, sw);
        EXPECT_EQ(item.maxIconWidth, 0);
        EXPECT_EQ(item.menuItemType, QStyleOptionMenuItem::Normal);
        EXPECT_EQ(item.rect.size(), QSize(100 + sw, 23));
    }
    EXPECT_EQ(labels[2].text, QStringLiteral("Save\t[ Ctrl+S ]"));
    // A line without a shortcut still carries the tab, with nothing after it.
    EXPECT_EQ(labels[0].text, QStringLiteral("New\t"));
    f.menu.setStyle(nullptr);
}

TEST(qnCustomMenu, PaintsChecksAndDisabledLines)
{
    RecordingStyle style;
    // The action keeps the address of this variable and reads it while painting, so it is declared
    // before the menu and outlives both.
    bool grid = true;
    MenuFixture f;
    f.menu.setStyle(&style);
    qnMenuAction gridLine(60, &f.menu, &grid);
    f.menu.addAction(&gridLine, nullptr);
    f.open.setEnabled(false);
    // An unusual colour, so that finding it in a palette can only come from lightUI.
    TarnColors::lightUI[0] = 11;
    TarnColors::lightUI[1] = 22;
    TarnColors::lightUI[2] = 33;
    QImage image(f.menu.size(), QImage::Format_ARGB32);
    f.menu.render(&image);
    std::vector<QStyleOptionMenuItem> labels;
    for (const QStyleOptionMenuItem& item : style.items)
        if (item.rect.x() == 0)
            labels.push_back(item);
    ASSERT_EQ(labels.size(), 4u);
    // Open is disabled and takes lightUI for both plain and highlighted text, so hovering does not
    // make it look enabled. The enabled New does not use that colour.
    EXPECT_EQ(labels[1].palette.color(QPalette::Active, QPalette::Text), QColor(11, 22, 33));
    EXPECT_EQ(labels[1].palette.color(QPalette::Disabled, QPalette::HighlightedText), QColor(11, 22, 33));
    EXPECT_NE(labels[0].palette.color(QPalette::Active, QPalette::Text), QColor(11, 22, 33));
    EXPECT_EQ(labels[3].checkType, QStyleOptionMenuItem::NonExclusive);
    EXPECT_TRUE(labels[3].checked);
    EXPECT_EQ(labels[0].checkType, QStyleOptionMenuItem::NotCheckable);

    // The mark is read from the variable at every painting.
    grid = false;
    // Drops the items of the first painting, so that the count and index below refer to the second
    // alone.
    style.items.clear();
    f.menu.render(&image);
    // Four lines with a label and an option cell each make 8 items. Labels sit at even indexes, so
    // the fourth line's label is item 2 x 3 = 6.
    ASSERT_EQ(style.items.size(), 8u);
    EXPECT_FALSE(style.items[6].checked);
    f.menu.setStyle(nullptr);
    // The interface colours are shared by every test in the process, so the test colour must not
    // stay behind.
    for (int c = 0; c < 3; c++)
        TarnColors::lightUI[c] = 255;
}

TEST(qnCustomMenu, DisabledLineDoesNotRun)
{
    MenuFixture f;
    f.open.setEnabled(false);
    f.menu.popupAt(QPoint(300, 200));
    // A click acts on the highlighted cell, so each click here is preceded by a hover over the
    // same line.
    f.menu.hoverAt(lineCentre(1));
    f.menu.clickAt(lineCentre(1));
    EXPECT_TRUE(f.triggered.empty());
    // A click on a disabled line is swallowed: it neither runs the line nor closes the menu, so
    // Save can still be chosen.
    EXPECT_TRUE(f.menu.isVisible());
    f.menu.hoverAt(lineCentre(2));
    f.menu.clickAt(lineCentre(2));
    ASSERT_EQ(f.triggered.size(), 1u);
    EXPECT_EQ(f.triggered[0], &f.save);
}

TEST(qnCustomMenu, SubmenuOpensAtTheLastLabelColumn)
{
    MenuFixture f;
    qnCustomMenu sub(100125, nullptr);
    qnMenuAction inner(7, "Inner", &sub);
    sub.addAction(&inner, nullptr);
    f.menu.addSubmenu(&sub, nullptr);
    f.menu.popupAt(QPoint(300, 200));
    f.menu.hoverAt(lineCentre(3));
    ASSERT_TRUE(sub.isVisible());
    // The parent is 100 wide, so column 99 is its last one and the submenu overlaps it by a pixel.
    // It also starts one row above the line's top, at 3 x 23 - 1 = 68.
    EXPECT_EQ(sub.pos(), f.menu.mapToGlobal(QPoint(99, 3 * 23 - 1)));
    EXPECT_EQ(sub.parentMenu, &f.menu);
    // The parent was opened by popupAt and not from a bar, so there is no bar to pass on.
    EXPECT_EQ(sub.menuBar, nullptr);
    EXPECT_TRUE(f.hovered.empty()); // a submenu line has no action to describe

    // Moving to another line of the parent closes the submenu that was open.
    f.menu.hoverAt(lineCentre(0));
    EXPECT_FALSE(sub.isVisible());
    f.menu.hide();
}

TEST(qnCustomMenu, ClickClosesTheChainBeforeTriggered)
{
    // Host, bar, menu and submenu are declared from the outside in, so each is destroyed before
    // the one it hangs from.
    QWidget host;
    host.move(100, 100);
    qnCustomMenuBar bar(&host);
    bar.resize(400, 40);
    MenuFixture f;
    qnCustomMenu sub(100125, nullptr);
    qnMenuAction inner(7, "Inner", &sub);
    sub.addAction(&inner, nullptr);
    f.menu.addSubmenu(&sub, nullptr);
    bar.addMenu(&f.menu);
    host.show();

    bar.pressAt(bar.items[0]->geometry().center());
    ASSERT_TRUE(f.menu.isVisible());
    f.menu.hoverAt(lineCentre(3));
    ASSERT_TRUE(sub.isVisible());
    // Highlights Inner; without this the click would close the menus and run nothing.
    sub.hoverAt(QPoint(10, 11));

    // All start as true and are overwritten inside the slot, so the checks fail if the slot never
    // runs. They record the state at the moment of the signal: a command must find the menus
    // already closed, for instance when it opens a window of its own.
    bool subVisible = true, menuVisible = true, barOpen = true;
    int runs = 0;
    QObject::connect(&sub, &qnCustomMenu::triggered, [&](QAction* a) {
        EXPECT_EQ(a, &inner);
        subVisible = sub.isVisible();
        menuVisible = f.menu.isVisible();
        // Either an open flag or a remaining active title counts as the bar still being open.
        barOpen = bar.menusOpen || bar.activeItem;
        runs++;
    });
    sub.clickAt(QPoint(10, 11));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(subVisible);
    EXPECT_FALSE(menuVisible);
    EXPECT_FALSE(barOpen);
}

TEST(qnCustomMenu, ClickOutsideASubmenuGivesTheParentItsChance)
{
    MenuFixture f;
    qnCustomMenu sub(100125, nullptr);
    qnMenuAction inner(7, "Inner", &sub);
    sub.addAction(&inner, nullptr);
    f.menu.addSubmenu(&sub, nullptr);
    f.menu.popupAt(QPoint(300, 200));
    f.menu.hoverAt(lineCentre(3));
    ASSERT_TRUE(sub.isVisible());
    // The pointer goes back over the parent's first line: the submenu passes the move on.
    QPoint overFirst = sub.mapFromGlobal(f.menu.mapToGlobal(lineCentre(0)));
    sub.hoverAt(overFirst);
    EXPECT_FALSE(sub.isVisible());
    // The submenu is hidden by now, but it still hands a click outside itself to its parent, where
    // the move has highlighted New.
    sub.clickAt(overFirst);
    ASSERT_EQ(f.triggered.size(), 1u);
    EXPECT_EQ(f.triggered[0], &f.newScene);
    EXPECT_FALSE(f.menu.isVisible());
}

TEST(qnCustomMenu, PressBeforeAnyMoveTriggersNothing)
{
    MenuFixture f;
    f.menu.popupAt(QPoint(300, 200));
    EXPECT_EQ(f.menu.hoveredIndex, -1);
    // With nothing highlighted, a click runs no line, even though it lies on Open, and closes the
    // menu.
    f.menu.clickAt(lineCentre(1));
    EXPECT_TRUE(f.triggered.empty());
    EXPECT_FALSE(f.menu.isVisible());

    // Shown again, the last highlight is gone.
    f.menu.hoverAt(lineCentre(1));
    f.menu.popupAt(QPoint(300, 200));
    // popupAt clears the highlight, so a click right after reopening cannot run the line chosen
    // last time.
    EXPECT_EQ(f.menu.hoveredIndex, -1);
    f.menu.hide();
}

TEST(qnCustomMenu, KeysAssignShortcutsOnly)
{
    MenuFixture f;
    f.menu.popupAt(QPoint(300, 200));
    f.press(Qt::Key_K, Qt::ControlModifier); // nothing highlighted yet
    EXPECT_TRUE(f.shortcuts.empty());
    f.menu.hoverAt(lineCentre(2));

    f.press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    f.press(Qt::Key_Delete, Qt::NoModifier);
    f.press(Qt::Key_Shift, Qt::ShiftModifier);
    f.press(Qt::Key_Down, Qt::NoModifier);
    f.press(Qt::Key_Return, Qt::NoModifier);
    // Five presses give four signals, because Shift on its own is only a modifier and is ignored.
    ASSERT_EQ(f.shortcuts.size(), 4u);
    EXPECT_EQ(f.shortcuts[0].comID, 2);
    EXPECT_EQ(f.shortcuts[0].key, int(Qt::Key_K));
    EXPECT_EQ(f.shortcuts[0].mod, int(Qt::ControlModifier | Qt::ShiftModifier));
    // Delete clears the shortcut, reported as -1 for both key and modifiers.
    EXPECT_EQ(f.shortcuts[1].key, -1);
    EXPECT_EQ(f.shortcuts[1].mod, -1);
    EXPECT_EQ(f.shortcuts[2].key, int(Qt::Key_Down));
    EXPECT_EQ(f.shortcuts[3].key, int(Qt::Key_Return));
    // Keys neither move the highlight, nor run, nor close.
    EXPECT_TRUE(f.menu.isVisible());
    EXPECT_EQ(f.menu.cells[f.menu.hoveredIndex].action, &f.save);
    EXPECT_TRUE(f.triggered.empty());
    // Escape closes the menu and assigns nothing.
    f.press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(f.menu.isVisible());
    EXPECT_EQ(f.shortcuts.size(), 4u);
    f.menu.hide();
}

TEST(qnCustomMenu, StaysOnTheScreen)
{
    MenuFixture f;
    QRect screen = f.menu.screen()->geometry();
    f.menu.popupAt(QPoint(screen.right() - 10, 100));
    // QRect::right() is the last column inside the rectangle, so the menu ends one pixel short of
    // the edge. On a screen from 0 to 1919, a menu 100 wide is moved to x = 1819 and its last
    // column is 1918.
    EXPECT_EQ(f.menu.x() + f.menu.width(), screen.right());
    EXPECT_EQ(f.menu.y(), 100);
    f.menu.hide();
    f.menu.popupAt(QPoint(100, screen.bottom() - 5));
    // The same rule applies downwards, with bottom() as the last row.
    EXPECT_EQ(f.menu.y() + f.menu.height(), screen.bottom());
    f.menu.hide();
}

TEST(qnCustomMenu, RemovedLinesLeaveTheActionList)
{
    MenuFixture f;
    qnMenuAction cube(102, "Cube", &f.menu);
    qnMenuAction cubeOptions(164, "Options", &f.menu);
    f.menu.addAction(&cube, &cubeOptions);
    // Three fixture actions, Cube and its option: the list counts actions, so one line can add
    // two.
    EXPECT_EQ(f.menu.actionList().count, 5);
    // Lines added and removed on every showing keep the list bounded.
    for (int round = 0; round < 50; round++) {
        // Finds nothing in the first round; in each later one it removes the action added by the
        // round before.
        f.menu.removeItemsWithId(100010);
        qnMenuAction* recent = new qnMenuAction(100010, "/tmp/ä.tnb", &f.menu);
        f.menu.addAction(recent, nullptr);
    }
    EXPECT_EQ(f.menu.actionList().count, 6);
    f.menu.removeItemsWithId(164);
    // Removing by the option's id takes the whole line with it, Cube included: 6 - 2 = 4.
    EXPECT_EQ(f.menu.actionList().count, 4);
    EXPECT_EQ(f.menu.entries.count, 4);
    f.menu.clear();
    EXPECT_EQ(f.menu.actionList().count, 0);
    // An empty menu keeps the minimum width and has no height.
    EXPECT_EQ(f.menu.size(), QSize(100, 0));
}

// ---------------------------------------------------------------- the bar

namespace {

// The bar and the menus are heap children of host, which deletes them when the fixture ends.
struct BarFixture {
    QWidget host;
    qnCustomMenuBar* bar;
    qnCustomMenu* menus[3];

    BarFixture()
    {
        host.move(100, 100);
        bar = new qnCustomMenuBar(&host);
        for (int i = 0; i < 3; i++) {
            menus[i] = new qnCustomMenu(100124 + i, &host);
            menus[i]->addAction(new qnMenuAction(i, "Line", menus[i]), nullptr);
            bar->addMenu(menus[i]);
        }
        // A null menu adds no title, so the bar still has three items.
        bar->addMenu(nullptr);
        host.resize(600, 40);
        bar->resize(600, 40);
        host.show();
    }
    // Item geometry is relative to the bar, which is what pressAt and hoverAt expect.
    QPoint title(int i) const { return bar->items[i]->geometry().center(); }
    bool shown(int i) const { return menus[i]->isVisible(); }
};

} // namespace

TEST(qnCustomMenuBar, OpenBarFollowsThePointer)
{
    BarFixture b;
    ASSERT_EQ(b.bar->items.count, 3);
    b.bar->pressAt(b.title(0));
    EXPECT_TRUE(b.shown(0));
    EXPECT_TRUE(b.bar->items[0]->menuShown);
    EXPECT_EQ(b.menus[0]->menuBar, b.bar);
    // The menu opens directly below its title, left edges aligned.
    EXPECT_EQ(b.menus[0]->pos(), b.bar->items[0]->mapToGlobal(QPoint(0, b.bar->items[0]->height())));

    b.bar->hoverAt(b.title(2));
    EXPECT_FALSE(b.shown(0));
    EXPECT_TRUE(b.shown(2));
    EXPECT_EQ(b.bar->activeItem, b.bar->items[2]);

    // Between two titles: no title, no menu, but the bar stays open.
    QPoint between(b.bar->items[0]->geometry().right() + 3, b.title(0).y());
    b.bar->hoverAt(between);
    EXPECT_EQ(b.bar->activeItem, nullptr);
    EXPECT_TRUE(b.bar->menusOpen);
    EXPECT_FALSE(b.shown(0) || b.shown(1) || b.shown(2));
    b.bar->hoverAt(b.title(1));
    EXPECT_TRUE(b.shown(1));

    // A press while open closes the menu and leaves the title highlighted.
    b.bar->pressAt(b.title(1));
    EXPECT_FALSE(b.shown(1));
    EXPECT_TRUE(b.bar->items[1]->highlighted);
    EXPECT_FALSE(b.bar->menusOpen);
}

TEST(qnCustomMenuBar, HighlightedBarMovesOnlyTheHighlight)
{
    BarFixture b;
    // No press has come first, so hovering highlights titles and opens nothing.
    b.bar->hoverAt(b.title(0));
    EXPECT_TRUE(b.bar->items[0]->highlighted);
    EXPECT_FALSE(b.shown(0));
    b.bar->hoverAt(b.title(2));
    EXPECT_FALSE(b.bar->items[0]->highlighted);
    EXPECT_TRUE(b.bar->items[2]->highlighted);
    EXPECT_FALSE(b.shown(2));
    b.bar->hoverAt(QPoint(5000, 5000)); // outside the bar: unchanged
    EXPECT_TRUE(b.bar->items[2]->highlighted);
    // Inside the 600 x 40 bar but right of the last title. Unlike a point outside the bar, this
    // clears the highlight.
    b.bar->hoverAt(QPoint(595, 20)); // the bar's empty area
    EXPECT_EQ(b.bar->activeItem, nullptr);
    EXPECT_FALSE(b.bar->items[2]->highlighted);
}

TEST(qnCustomMenuBar, MovesFromAnOpenMenuReachTheBar)
{
    BarFixture b;
    b.bar->pressAt(b.title(0));
    qnCustomMenu* menu = b.menus[0];
    // The open menu receives the move in its own coordinates although the pointer is over the bar,
    // so the title's position is converted through global ones. The menu passes the move on to its
    // bar.
    menu->hoverAt(menu->mapFromGlobal(b.bar->mapToGlobal(b.title(1))));
    EXPECT_FALSE(b.shown(0));
    EXPECT_TRUE(b.shown(1));
    // A click on another title from an open menu: the bar takes the press and opens that
    // title's menu.
    b.menus[1]->clickAt(b.menus[1]->mapFromGlobal(b.bar->mapToGlobal(b.title(2))));
    EXPECT_FALSE(b.shown(1));
    EXPECT_TRUE(b.shown(2));
    EXPECT_TRUE(b.bar->menusOpen);
    // On the open menu's own title: it closes, the title stays highlighted.
    b.menus[2]->clickAt(b.menus[2]->mapFromGlobal(b.bar->mapToGlobal(b.title(2))));
    EXPECT_FALSE(b.shown(2));
    EXPECT_FALSE(b.bar->menusOpen);
    EXPECT_TRUE(b.bar->items[2]->highlighted);
}

TEST(qnCustomMenuBar, FocusLossClosesEverything)
{
    BarFixture b;
    b.bar->pressAt(b.title(1));
    ASSERT_TRUE(b.shown(1));
    // Delivered directly, so the test needs no second window to take the focus away.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(b.bar, &out);
    EXPECT_FALSE(b.shown(1));
    EXPECT_EQ(b.bar->activeItem, nullptr);
    EXPECT_FALSE(b.bar->menusOpen);
}

TEST(qnCustomMenuBarItem, NullMenuGetsAnEmptyOne)
{
    qnCustomMenuBar bar(nullptr);
    // Declared after the bar, its parent, so it is destroyed first and the bar does not delete it.
    qnCustomMenuBarItem item(nullptr, &bar);
    ASSERT_NE(item.menu, nullptr);
    EXPECT_EQ(item.menu->menuId, 100144);
    // The substitute menu is a child of the item, so it is deleted together with it.
    EXPECT_EQ(item.menu->parent(), &item);
    EXPECT_EQ(item.label->text(), item.menu->title.toQString());
    EXPECT_FALSE(item.menu->isVisible());
}
