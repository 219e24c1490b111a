/*
 * Draws a row of menu titles and shows at most one of their menus at a time. The items do not
 * handle the mouse themselves, so presses and moves over a title travel up to the bar, which finds
 * the title by position. pressAt, hoverAt, closeAll and the loss of focus all end in
 * setActiveItem, the one place that changes the active title and the open state. It sets the flags
 * of the items, and updateMenu then brings each menu's visibility in line with them.
 */
#include "QtWindows/qnCustomMenuBar.h"

#include "QtWindows/qnCustomMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// ---------------------------------------------------------------- qnCustomMenuBarItem

qnCustomMenuBarItem::qnCustomMenuBarItem(qnCustomMenu* menu, qnCustomMenuBar*)
    : QWidget(nullptr), menu(menu)
{
    // The parameter hides the member of the same name, hence this->menu here and below. The
    // fallback menu is a child of the item and is deleted with it.
    if (!this->menu)
        this->menu = new qnCustomMenu(100144, this);
    QHBoxLayout* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->addSpacing(3);
    label = new QLabel(this->menu->title.toQString());
    row->addWidget(label);
    row->addSpacing(3);
    // Moves over a title reach the bar through the label and the item.
    setMouseTracking(true);
    label->setMouseTracking(true);
    this->menu->setVisible(false);
}

qnCustomMenuBarItem::~qnCustomMenuBarItem() = default;

void qnCustomMenuBarItem::updateMenu()
{
    if (menuShown && !menu->isVisible()) {
        // Moved before it is shown, so it never appears at its old place. A title 25 pixels high
        // at global (100, 50) puts its menu at (100, 75).
        menu->move(mapToGlobal(QPoint(0, 0)) + QPoint(0, height()));
        menu->setVisible(true);
    } else if (!menuShown && menu->isVisible()) {
        menu->setVisible(false);
    }
}

void qnCustomMenuBarItem::paintEvent(QPaintEvent*)
{
    if (!menuShown && !highlighted)
        return;
    QPainter painter(this);
    if (menuShown)
        painter.fillRect(rect(), palette().brush(QPalette::Light));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline reaches one pixel past the given size: at width 60 this covers columns 0
    // to 59, and the inner frame below covers 1 to 58.
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    if (highlighted) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(QRect(1, 1, width() - 3, height() - 3));
    }
}

// ---------------------------------------------------------------- qnCustomMenuBar

qnCustomMenuBar::qnCustomMenuBar(QWidget* parent)
    : QWidget(parent)
{
    titleLayout = new QHBoxLayout(this);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    titleLayout->setSpacing(5);
    titleLayout->addSpacing(2);
    // Without tracking, Qt reports moves only while a button is held down.
    setMouseTracking(true);
}

qnCustomMenuBar::~qnCustomMenuBar() = default;

void qnCustomMenuBar::addMenu(qnCustomMenu* menu)
{
    if (!menu)
        return;
    qnCustomMenuBarItem* item = new qnCustomMenuBarItem(menu, this);
    // The item was made without a parent; adding it to the layout makes it a child of the bar.
    titleLayout->addWidget(item, 0);
    items.append(item);
}

void qnCustomMenuBar::setActiveItem(qnCustomMenuBarItem* item, bool open)
{
    // Hovering repeats the same state with each move; going on would hide and reopen the menu
    // every time.
    if (item == activeItem && open == menusOpen)
        return;
    for (qnCustomMenuBarItem* title : items) {
        title->menuShown = false;
        title->highlighted = false;
        // A submenu left showing would outlive the bar's open state.
        title->menu->hideSubmenus(item != nullptr);
    }
    // All flags are false by now, so the old menu goes before the new one appears.
    for (qnCustomMenuBarItem* title : items)
        title->updateMenu();
    if (item) {
        item->menu->menuBar = this;
        // A top menu also shown as a popup's submenu must not keep that popup as its parent.
        item->menu->parentMenu = nullptr;
        if (open)
            item->menuShown = true;
        else
            item->highlighted = true;
        item->updateMenu();
    }
    activeItem = item;
    menusOpen = open;
    for (qnCustomMenuBarItem* title : items)
        title->update();
    update();
}

void qnCustomMenuBar::closeAll()
{
    setActiveItem(nullptr, false);
}

qnCustomMenuBarItem* qnCustomMenuBar::titleAt(QPoint point) const
{
    qnCustomMenuBarItem* found = nullptr;
    for (qnCustomMenuBarItem* title : items)
        if (title->geometry().contains(point))
            found = title;
    return found;
}

void qnCustomMenuBar::pressAt(QPoint point)
{
    // As a desktop menu bar: a press on the open menu's title closes it, a press on any
    // other title opens that title's menu, a press beside the titles closes everything.
    qnCustomMenuBarItem* title = titleAt(point);
    if (!title)
        setActiveItem(nullptr, false);
    else if (title == activeItem && menusOpen && title->menu->isVisible())
        setActiveItem(title, false);
    else
        setActiveItem(title, true);
}

void qnCustomMenuBar::hoverAt(QPoint point)
{
    // Between titles the menu closes but menusOpen stays as it was, so the next title reached
    // opens at once. A point outside the bar changes nothing, which keeps a menu open while the
    // pointer is inside it.
    if (qnCustomMenuBarItem* title = titleAt(point))
        setActiveItem(title, menusOpen);
    else if (rect().contains(point))
        setActiveItem(nullptr, menusOpen);
}

void qnCustomMenuBar::mousePressEvent(QMouseEvent* event)
{
    pressAt(event->localPos().toPoint());
    event->accept();
}

void qnCustomMenuBar::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->localPos().toPoint());
    event->accept();
}

void qnCustomMenuBar::focusOutEvent(QFocusEvent* event)
{
    setActiveItem(nullptr, false);
    QWidget::focusOutEvent(event);
}
