#pragma once
// The main window's menus: custom-painted popups of command lines, each with an optional
// "option" cell in a second column, submenu lines and separators. Each cell is drawn by
// the application style as a Qt menu item. Clicking a line emits `triggered` with its
// qnMenuAction; hovering emits `hovered`; a key pressed over a line asks for that key to
// become the line's shortcut. While a menu is open all pointer moves come to it, and it
// passes those outside itself on to its parent menu and to the bar that opened it.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <QRect>
#include <QWidget>

class QAction;
class qnCustomMenu;
class qnCustomMenuBar;

// One line as added.
struct MenuEntry {
    enum { Action = 0, Separator = 2, Submenu = 3 };
    QAction* action = nullptr;       // the line's qnMenuAction; null for separators and submenu lines
    QAction* optionAction = nullptr; // shown in the option column, or null
    qnCustomMenu* submenu = nullptr;
    int kind = Action;
};

// One drawn cell, laid out from the entries.
struct MenuCell {
    enum { Label = 0, Option = 1, Separator = 2, SubmenuLabel = 3, EmptyOption = 4 };
    QAction* action = nullptr;
    QRect rect;
    qnCustomMenu* submenu = nullptr;
    int kind = Label;
};

class qnCustomMenu : public QWidget {
    Q_OBJECT
public:
    enum { RowHeight = 23, OptionWidth = 50, MinimumLabelWidth = 100, LabelMargin = 50 };

    qnCustomMenu(int menuId, QWidget* parent);
    ~qnCustomMenu() override;

    void addAction(QAction* action, QAction* optionAction);
    void addSubmenu(qnCustomMenu* submenu, QAction* optionAction);
    void addSeparator();
    // Takes out the lines whose action or option action runs the command.
    void removeItemsWithId(int comID);
    // Takes out every line.
    void clear();
    // The actions of the menu's lines, option actions included, in the order added.
    const GrowArray<QAction*>& actionList() const { return actions; }
    void popupAt(QPoint globalPosition);
    void relayout();
    void hideSubmenus(bool hideSelf);
    // Closes the parent menus, the bar's open state and, with hideSelf, this menu.
    void closeChain(bool hideSelf);

    void hoverAt(QPoint point);
    void setHoveredIndex(int index, bool closeSubmenus);
    void clickAt(QPoint point);
    // A text's width as the style lays it out in this menu's font.
    int textWidth(const QString& text) const;

    void setVisible(bool visible) override;

    GrowArray<MenuEntry> entries;
    GrowArray<MenuCell> cells;
    int hoveredIndex = -1;
    int shortcutWidth = 0;
    GrowArray<QAction*> actions; // not owned
    qnCustomMenu* parentMenu = nullptr;
    qnCustomMenuBar* menuBar = nullptr;
    GrowString title;
    int menuId;

signals:
    void triggered(QAction* act);
    void hovered(QAction* act);
    void aboutToShowSelf(qnCustomMenu* men);
    void assignShortcut(qnCustomMenu* menuFrom, int comID, int key, int mod);
    void menuClosed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps in `actions` only what a remaining line shows.
    void dropUnshownActions();
};
