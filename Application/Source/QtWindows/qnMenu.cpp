/*
 * A popup menu that can carry a second menu at its right edge, where an entry's option stands on
 * the same row. The methods that add entries fill both menus together, because removeCommand later
 * pairs the rows by position. Showing, hiding, hovering and triggering are coordinated so that the
 * pair acts as one menu, and key presses over an entry are sent out as shortcut assignments. The
 * menu bar passes on the closing of its menus.
 */
#include "QtWindows/qnMenu.h"

#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qnMenuAction.h"

#include <QKeyEvent>

qnMenu::qnMenu(const char* title, QWidget* parent, bool withNeighbor)
    : QMenu(QString::fromUtf8(title ? title : ""), parent)
{
    if (!withNeighbor)
        return;
    // Made without a neighbour of its own, which ends the recursion after one level. As a child of
    // this menu it is deleted with it.
    neighbor = new qnMenu("", this, false);
    connect(this, &QMenu::hovered, this, &qnMenu::mainHovered);
    connect(neighbor, &QMenu::hovered, this, &qnMenu::neighborHovered);
    connect(neighbor, &QMenu::triggered, this, &qnMenu::neighborTriggered);
    connect(this, &QMenu::aboutToShow, this, &qnMenu::onAboutToShow);
}

qnMenu::~qnMenu() = default;

void qnMenu::addSubMenu(QMenu* menu)
{
    QMenu::addMenu(menu);
    // An empty row keeps the neighbour's rows level with this menu's.
    if (neighbor)
        neighbor->addAction(QString());
}

void qnMenu::addMenuAction(QAction* action)
{
    QWidget::addAction(action);
    // entries holds the actions removeCommand searches; submenus and separators are not in it.
    entries.append(action);
    if (neighbor)
        neighbor->addAction(QString())->setCheckable(false);
}

void qnMenu::addSubMenuWithOption(QMenu* menu, QAction* option)
{
    QMenu::addMenu(menu);
    option->setText(QStringLiteral("opt"));
    if (neighbor) {
        // The neighbour has no neighbour itself, so this adds exactly one row, level with the
        // submenu's.
        neighbor->addMenuAction(option);
        option->setCheckable(false);
    }
}

void qnMenu::addActionWithOption(QAction* action, QAction* option)
{
    QWidget::addAction(action);
    entries.append(action);
    if (neighbor) {
        // The option is the neighbour's row for this entry.
        option->setText(QStringLiteral("opt"));
        neighbor->addMenuAction(option);
        option->setCheckable(false);
    }
}

void qnMenu::addSeparatorToAll()
{
    for (qnMenu* menu = this; menu; menu = menu->neighbor)
        menu->addSeparator();
}

void qnMenu::removeCommand(int commandId)
{
    // Matches are collected while entries is compacted, and the menus are changed only afterwards.
    GrowArray<QAction*> taken;
    entries.compact([&](QAction* action) {
        qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
        if (command && command->commandId == commandId) {
            taken.append(action);
            return false;
        }
        return true;
    });
    for (QAction* action : taken) {
        // The row is looked up among all actions, since submenus and separators take rows without
        // being in entries. It must be read before the action is removed: a command on row 2 takes
        // the neighbour's row 2 with it.
        int position = actions().indexOf(action);
        if (position < 0)
            continue;
        removeAction(action);
        if (!neighbor)
            continue;
        QList<QAction*> neighborRows = neighbor->actions();
        if (position < neighborRows.size()) {
            QAction* row = neighborRows[position];
            neighbor->removeAction(row);
            neighbor->entries.remove(row);
        }
    }
}

void qnMenu::setVisible(bool visible)
{
    if (!neighbor || isVisible() == visible) {
        QMenu::setVisible(visible);
    } else if (visible) {
        // The neighbour overlaps this menu's right border by two pixels.
        neighbor->setFixedHeight(height());
        // A menu at x 100 that is 180 wide puts its neighbour at 278.
        neighbor->move(x() + width() - 2, y());
        neighbor->show();
        QMenu::setVisible(true);
        // Raised after this menu is shown, so the neighbour lies on top where the two overlap.
        neighbor->raise();
    } else {
        neighbor->hide();
        QMenu::setVisible(false);
        neighbor->raise();
    }
    if (!visible)
        emit closed();
}

void qnMenu::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the menu as every desktop menu does (it removed the hovered entry's
    // shortcut before). Other keys never navigate or close this menu: they assign shortcuts
    // to the hovered entry.
    if (event->key() == Qt::Key_Escape) {
        QMenu::keyPressEvent(event);
        return;
    }
    qnMenuAction* command = qobject_cast<qnMenuAction*>(activeAction());
    if (!command)
        return;
    // A key that cannot be a shortcut is still reported, with -1 for both key and modifiers.
    if (isAssignableShortcutKey(event->key()))
        emit assignShortcut(this, command->commandId, event->key(), int(event->modifiers()));
    else
        emit assignShortcut(this, command->commandId, -1, -1);
}

void qnMenu::mainHovered(QAction*)
{
    // Only one of the two menus keeps a highlighted entry. Once the neighbour is hovered, this
    // menu has no active action, and keyPressEvent then assigns nothing.
    if (neighbor)
        neighbor->setActiveAction(nullptr);
}

void qnMenu::neighborHovered(QAction*)
{
    setActiveAction(nullptr);
}

void qnMenu::neighborTriggered(QAction* action)
{
    // Sent on as this menu's own signal, so a receiver connected here also gets the options.
    // Hiding this menu then hides the neighbour through setVisible.
    emit triggered(action);
    hide();
}

void qnMenu::subMenuTriggered(QAction*) {}

void qnMenu::onAboutToShow()
{
    // Passes the menu itself, so one slot can serve several menus.
    emit aboutToShowSelf(this);
}

// ---------------------------------------------------------------- qnMenuBar

qnMenuBar::qnMenuBar()
    : QMenuBar(nullptr)
{
}

qnMenuBar::qnMenuBar(QWidget* parent)
    : QMenuBar(parent)
{
}

QAction* qnMenuBar::addMenu(qnMenu* menu)
{
    QAction* action = QMenuBar::addMenu(menu);
    // The connection is made here, so a menu has to be added through this overload for its closing
    // to be reported.
    connect(menu, &qnMenu::closed, this, &qnMenuBar::onMenuClose);
    return action;
}

void qnMenuBar::onMenuClose()
{
    emit menuClosed();
}
