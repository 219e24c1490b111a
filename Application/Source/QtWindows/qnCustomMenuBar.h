#pragma once
// The bar of menu titles the main window keeps in its tool bar. Idle: no title active.
// Highlighted: one title looks raised, no menu shows. Open: one title looks pressed and
// its menu shows; moving the pointer over another title then opens that title's menu
// without a click, until a press or a loss of focus ends the open state.

#include "Base/GrowArray.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class qnCustomMenu;
class qnCustomMenuBar;

class qnCustomMenuBarItem : public QWidget {
    Q_OBJECT
public:
    // A null menu gets an empty menu of its own (id 100144).
    qnCustomMenuBarItem(qnCustomMenu* menu, qnCustomMenuBar* bar);
    ~qnCustomMenuBarItem() override;

    // Shows the menu below the title while menuShown, hides it otherwise.
    void updateMenu();

    QLabel* label;
    qnCustomMenu* menu;
    bool menuShown = false;
    bool highlighted = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class qnCustomMenuBar : public QWidget {
    Q_OBJECT
public:
    explicit qnCustomMenuBar(QWidget* parent);
    ~qnCustomMenuBar() override;

    // A title for the menu; a null menu is ignored.
    void addMenu(qnCustomMenu* menu);
    void setActiveItem(qnCustomMenuBarItem* item, bool open);
    void closeAll();
    void pressAt(QPoint point);
    void hoverAt(QPoint point);

    QHBoxLayout* titleLayout;
    GrowArray<qnCustomMenuBarItem*> items; // child widgets of the bar
    qnCustomMenuBarItem* activeItem = nullptr;
    bool menusOpen = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qnCustomMenuBarItem* titleAt(QPoint point) const;
};
