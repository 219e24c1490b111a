#pragma once
// A plain Qt menu that can show a neighbour menu beside it, one "opt" entry level with
// each row that has options; that hands a key pressed over an entry to its owner as a
// shortcut assignment; and that reports when it closes. qnMenuBar reports when any of
// its qnMenus closes. The main window's menus are the custom menus; this pair serves the
// tool windows' own small menus.

#include "Base/GrowArray.h"

#include <QMenu>
#include <QMenuBar>

class qnMenu : public QMenu {
    Q_OBJECT
public:
    qnMenu(const char* title, QWidget* parent, bool withNeighbor);
    ~qnMenu() override;

    void addSubMenu(QMenu* menu);
    void addMenuAction(QAction* action);
    void addSubMenuWithOption(QMenu* menu, QAction* option);
    void addActionWithOption(QAction* action, QAction* option);
    // A separator in this menu and in every neighbour along the chain.
    void addSeparatorToAll();
    // Takes out every entry running the command, with its row of the neighbour.
    void removeCommand(int commandId);

    qnMenu* neighborMenu() const { return neighbor; }
    const GrowArray<QAction*>& entryList() const { return entries; }

    void setVisible(bool visible) override;

signals:
    void closed();
    void aboutToShowSelf(qnMenu* which);
    void assignShortcut(qnMenu* menu, int comID, int key, int mod);
    void actionHovered(QAction* action);

public slots:
    void mainHovered(QAction* action);
    void neighborHovered(QAction* action);
    void neighborTriggered(QAction* action);
    void subMenuTriggered(QAction* action);
    void onAboutToShow();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    qnMenu* neighbor = nullptr; // a child of this menu
    GrowArray<QAction*> entries; // not owned
};

class qnMenuBar : public QMenuBar {
    Q_OBJECT
public:
    qnMenuBar();
    explicit qnMenuBar(QWidget* parent);

    using QMenuBar::addMenu;
    QAction* addMenu(qnMenu* menu);

signals:
    void menuClosed();

public slots:
    void onMenuClose();
};
