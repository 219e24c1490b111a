// Menu entries bound to core variables, and the plain menu with its neighbour of options.
#include "QtWindows/qnMenu.h"

#include "QtWindows/qnMenuAction.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <vector>

// Drives menu actions and menus through Qt events and signals, then checks what they show and
// report. An action can be tied to a variable's address and takes its check mark from it when
// updateChecked is called. A menu made with a neighbour keeps a second menu of option entries
// beside it, and the two must agree in rows, visibility and closing. The menu tests share a small
// fixture that records the emitted signals in vectors and counters.
TEST(qnMenuAction, ChecksFollowTheirBindings)
{
    int snapping = 2;
    bool showGrid = true;
    qnMenuAction two(1, nullptr, &snapping, 2);
    qnMenuAction three(1, nullptr, &snapping, 3);
    qnMenuAction grid(1, nullptr, &showGrid);
    qnMenuAction plain(1, "Explicit", nullptr);
    plain.setCheckable(true);
    plain.setChecked(true);
    EXPECT_TRUE(two.isCheckable());
    EXPECT_TRUE(grid.isCheckable());
    EXPECT_EQ(plain.text(), QStringLiteral("Explicit"));
    EXPECT_EQ(plain.bindingKind, int(qnMenuAction::NoBinding));

    struct Step {
        int snapping;
        bool showGrid;
        bool two, three, grid;
    };
    const Step steps[] = {{2, true, true, false, true}, {3, false, false, true, false}, {0, true, false, false, true}};
    for (const Step& s : steps) {
        snapping = s.snapping;
        showGrid = s.showGrid;
        for (qnMenuAction* a : {&two, &three, &grid, &plain})
            a->updateChecked();
        EXPECT_EQ(two.isChecked(), s.two) << s.snapping;
        EXPECT_EQ(three.isChecked(), s.three) << s.snapping;
        EXPECT_EQ(grid.isChecked(), s.grid) << s.showGrid;
        EXPECT_TRUE(plain.isChecked()); // no binding: left alone
    }
}

// A command id alone gives the label from the command table; a text that is passed in replaces it.
TEST(qnMenuAction, LabelsComeFromTheCommandsOrAreUtf8)
{
    qnMenuAction named(164, nullptr);
    EXPECT_EQ(named.text(), QString::fromUtf8(commandMenuLabel(164)));
    EXPECT_EQ(named.commandId, 164);
    EXPECT_TRUE(named.shortcutText.isEmpty());
    qnMenuAction path(100010, "/home/ünï/model.tnb", nullptr);
    EXPECT_EQ(path.text(), QString::fromUtf8("/home/ünï/model.tnb"));
}

namespace {

// One assignShortcut signal as received; key and mod are both -1 when the shortcut is to be
// cleared.
struct Shortcut {
    int comID, key, mod;
};

// Declared so that the actions and the submenu are destroyed before the menu that shows them.
struct MenuWithOptions {
    qnMenu menu{"Create", nullptr, true};
    qnMenuAction cube{102, &menu};
    qnMenuAction cubeOptions{164, &menu};
    qnMenuAction sphere{103, &menu};
    qnMenu submenu{"More", nullptr, false};
    std::vector<Shortcut> shortcuts;
    int closedMain = 0, closedNeighbor = 0;
    std::vector<QAction*> triggered;

    // The order of these calls fixes the rows: cube with options, submenu, sphere. Later tests
    // index them by position.
    MenuWithOptions()
    {
        menu.addActionWithOption(&cube, &cubeOptions);
        menu.addSubMenu(&submenu);
        menu.addMenuAction(&sphere);
        QObject::connect(&menu, &qnMenu::assignShortcut,
                         [this](qnMenu*, int comID, int key, int mod) { shortcuts.push_back({comID, key, mod}); });
        QObject::connect(&menu, &qnMenu::closed, [this] { closedMain++; });
        QObject::connect(menu.neighborMenu(), &qnMenu::closed, [this] { closedNeighbor++; });
        QObject::connect(&menu, &QMenu::triggered, [this](QAction* a) { triggered.push_back(a); });
    }
    // sendEvent delivers at once, so the recorded shortcuts can be checked as soon as this
    // returns.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&menu, &event);
    }
};

} // namespace

// Every row of the menu needs a partner in the neighbour, or the option entries would slide up
// beside the wrong command.
TEST(qnMenu, NeighbourRowsStayLevel)
{
    MenuWithOptions m;
    qnMenu* neighbor = m.menu.neighborMenu();
    ASSERT_NE(neighbor, nullptr);
    QList<QAction*> rows = neighbor->actions();
    // One option entry, then an empty row each for the submenu and the sphere.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], &m.cubeOptions);
    // In the neighbour the entry loses its command label and shows a short fixed text.
    EXPECT_EQ(m.cubeOptions.text(), QStringLiteral("opt"));
    EXPECT_FALSE(m.cubeOptions.isCheckable());
    EXPECT_TRUE(rows[1]->text().isEmpty());
    EXPECT_TRUE(rows[2]->text().isEmpty());

    m.menu.addSeparatorToAll();
    EXPECT_TRUE(m.menu.actions().last()->isSeparator());
    EXPECT_TRUE(neighbor->actions().last()->isSeparator());
}

TEST(qnMenu, NeighbourShowsBesideTheMenu)
{
    MenuWithOptions m;
    m.menu.popup(QPoint(200, 100));
    qnMenu* neighbor = m.menu.neighborMenu();
    EXPECT_TRUE(neighbor->isVisible());
    // The neighbour overlaps the menu's right edge by 2 pixels and shares its top.
    EXPECT_EQ(neighbor->pos(), QPoint(m.menu.x() + m.menu.width() - 2, m.menu.y()));
    EXPECT_EQ(neighbor->height(), m.menu.height());
    m.menu.hide();
    EXPECT_FALSE(neighbor->isVisible());
    // Hiding the menu takes the neighbour with it, and each reports its closing once, not twice.
    EXPECT_EQ(m.closedMain, 1);
    EXPECT_EQ(m.closedNeighbor, 1);
}

TEST(qnMenu, KeysOverAnEntryAssignShortcuts)
{
    MenuWithOptions m;
    m.press(Qt::Key_F5, Qt::ControlModifier); // nothing hovered
    EXPECT_TRUE(m.shortcuts.empty());

    m.menu.popup(QPoint(200, 100));
    // setActiveAction stands in for the mouse resting on the entry; the key handling looks at the
    // active action.
    m.menu.setActiveAction(&m.cube);
    m.press(Qt::Key_F5, Qt::ControlModifier);
    // A modifier key alone is reported as -1 and -1.
    m.press(Qt::Key_Shift, Qt::ShiftModifier);
    // Return would normally trigger the entry; here it is assigned like another key, and the menu
    // stays open.
    m.press(Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(m.shortcuts.size(), 3u);
    EXPECT_EQ(m.shortcuts[0].comID, 102);
    EXPECT_EQ(m.shortcuts[0].key, int(Qt::Key_F5));
    EXPECT_EQ(m.shortcuts[0].mod, int(Qt::ControlModifier));
    EXPECT_EQ(m.shortcuts[1].key, -1);
    EXPECT_EQ(m.shortcuts[1].mod, -1);
    EXPECT_EQ(m.shortcuts[2].key, int(Qt::Key_Return));
    EXPECT_TRUE(m.menu.isVisible());
    // Escape closes the menu and leaves the hovered entry's shortcut alone.
    m.press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(m.menu.isVisible());
    EXPECT_EQ(m.shortcuts.size(), 3u);
    m.menu.popup(QPoint(200, 100));

    // A submenu row is a plain action: no command, no shortcut.
    m.menu.setActiveAction(m.submenu.menuAction());
    m.press(Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(m.shortcuts.size(), 3u);
    m.menu.hide();
}

TEST(qnMenu, OptionEntryTriggersInTheMenuAndClosesBoth)
{
    MenuWithOptions m;
    m.menu.popup(QPoint(200, 100));
    // Emitted directly in place of a click on the option. The menu passes it on as its own signal,
    // so listeners need to connect to the main menu only.
    emit m.menu.neighborMenu()->triggered(&m.cubeOptions);
    ASSERT_EQ(m.triggered.size(), 1u);
    EXPECT_EQ(m.triggered[0], &m.cubeOptions);
    EXPECT_FALSE(m.menu.isVisible());
    EXPECT_FALSE(m.menu.neighborMenu()->isVisible());
    EXPECT_EQ(m.closedMain, 1);
    EXPECT_EQ(m.closedNeighbor, 1);
}

// Removing the cube must also remove its option row, or the rows below would no longer be level.
TEST(qnMenu, RemoveCommandTakesItsNeighbourRow)
{
    MenuWithOptions m;
    m.menu.removeCommand(102);
    QList<QAction*> rows = m.menu.actions();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], m.submenu.menuAction());
    EXPECT_EQ(rows[1], &m.sphere);
    EXPECT_EQ(m.menu.neighborMenu()->actions().size(), 2);
    EXPECT_FALSE(m.menu.neighborMenu()->actions().contains(&m.cubeOptions));
    // Two rows are left but only one counts as an entry, because the submenu row is a plain
    // action.
    EXPECT_EQ(m.menu.entryList().count, 1);
    m.menu.removeCommand(999); // nothing runs it
    EXPECT_EQ(m.menu.actions().size(), 2);
}

// The same command id sits in two menus, and removal must not reach past the menu it was called
// on.
TEST(qnMenu, RemoveCommandWithoutNeighbourEditsThisMenuOnly)
{
    qnMenu menu("Edit", nullptr, false);
    qnMenu other("Other", nullptr, false);
    qnMenuAction undo(68, &menu), redo(69, &menu), otherUndo(68, &other);
    menu.addMenuAction(&undo);
    menu.addMenuAction(&redo);
    other.addMenuAction(&otherUndo);
    menu.removeCommand(68);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0], &redo);
    EXPECT_EQ(other.actions().size(), 1);
}

// The bar passes on the closing of a menu added to it, so a listener needs no connection per menu.
TEST(qnMenuBar, ReportsClosedMenus)
{
    qnMenuBar bar;
    qnMenu* menu = new qnMenu("File", &bar, false);
    bar.addMenu(menu);
    int closed = 0;
    QObject::connect(&bar, &qnMenuBar::menuClosed, [&] { closed++; });
    menu->popup(QPoint(10, 10));
    menu->hide();
    EXPECT_EQ(closed, 1);
}
