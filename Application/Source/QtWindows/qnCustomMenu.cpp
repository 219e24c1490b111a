#include "QtWindows/qnCustomMenu.h"

#include "Base/CommandNames.h"
#include "Base/TarnColors.h"
#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qnMenuAction.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

qnMenuAction* commandOf(QAction* action)
{
    return qobject_cast<qnMenuAction*>(action);
}

bool runsCommand(QAction* action, int comID)
{
    qnMenuAction* command = commandOf(action);
    return command && command->commandId == comID;
}

const int menuItemTypeOfKind[5] = {
    QStyleOptionMenuItem::Normal,    // label of an action line
    QStyleOptionMenuItem::EmptyArea, // option cell
    QStyleOptionMenuItem::Separator,
    QStyleOptionMenuItem::SubMenu,
    QStyleOptionMenuItem::Normal, // empty option cell
};

} // namespace

qnCustomMenu::qnCustomMenu(int menuId, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), title(commandMenuLabel(menuId)), menuId(menuId)
{
    setMouseTracking(true);
}

qnCustomMenu::~qnCustomMenu() = default;

void qnCustomMenu::addAction(QAction* action, QAction* optionAction)
{
    MenuEntry entry;
    entry.action = action;
    entry.optionAction = optionAction;
    entry.kind = MenuEntry::Action;
    entries.append(entry);
    actions.append(action);
    if (optionAction)
        actions.append(optionAction);
    relayout();
}

void qnCustomMenu::addSubmenu(qnCustomMenu* submenu, QAction* optionAction)
{
    MenuEntry entry;
    entry.optionAction = optionAction;
    entry.submenu = submenu;
    entry.kind = MenuEntry::Submenu;
    entries.append(entry);
    if (optionAction)
        actions.append(optionAction);
    relayout();
}

void qnCustomMenu::addSeparator()
{
    MenuEntry entry;
    entry.kind = MenuEntry::Separator;
    entries.append(entry);
    relayout();
}

void qnCustomMenu::dropUnshownActions()
{
    // Lines added and taken out on every showing (recent files, listed files) must not
    // make the list grow for as long as the program runs.
    actions.compact([&](QAction* action) {
        for (const MenuEntry& entry : entries)
            if (entry.action == action || entry.optionAction == action)
                return true;
        return false;
    });
}

void qnCustomMenu::removeItemsWithId(int comID)
{
    entries.compact([&](const MenuEntry& entry) {
        return !runsCommand(entry.action, comID) && !runsCommand(entry.optionAction, comID);
    });
    dropUnshownActions();
    relayout();
}

void qnCustomMenu::clear()
{
    entries.clear();
    dropUnshownActions();
    relayout();
}

void qnCustomMenu::popupAt(QPoint globalPosition)
{
    move(globalPosition);
    setVisible(true);
}

int qnCustomMenu::textWidth(const QString& text) const
{
    QRect r = style()->itemTextRect(fontMetrics(), QRect(QPoint(0, 0), QPoint(9999, 9999)), Qt::AlignLeft, true, text);
    return r.right() - r.left() + 1;
}

void qnCustomMenu::relayout()
{
    cells.clear();
    int labelWidth = MinimumLabelWidth;
    int widestShortcut = 0;
    bool optionColumn = false;
    for (const MenuEntry& entry : entries) {
        // A sub-menu's title is measured as an entry's text is: left out, a title longer
        // than every entry was cut in the middle ("Orient M...ipulator").
        if (entry.kind == MenuEntry::Submenu && entry.submenu)
            labelWidth = std::max(labelWidth, textWidth(entry.submenu->title.toQString()) + LabelMargin);
        if (!entry.action)
            continue;
        labelWidth = std::max(labelWidth, textWidth(entry.action->text()) + LabelMargin);
        if (qnMenuAction* command = commandOf(entry.action))
            if (!command->shortcutText.isEmpty())
                widestShortcut = std::max(widestShortcut, textWidth(command->shortcutText.toQString()));
        if (entry.optionAction)
            optionColumn = true;
    }
    shortcutWidth = widestShortcut;
    const int W = labelWidth + widestShortcut;

    int y = 0;
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Separator) {
            MenuCell line;
            line.rect = QRect(QPoint(0, y), QPoint(W + OptionWidth - 1, y));
            line.kind = MenuCell::Separator;
            cells.append(line);
            y += 1;
            continue;
        }
        if (entry.action || entry.kind == MenuEntry::Submenu) {
            MenuCell label;
            label.action = entry.action;
            label.rect = QRect(QPoint(0, y), QPoint(W - 1, y + RowHeight - 1));
            if (entry.kind == MenuEntry::Submenu) {
                label.kind = MenuCell::SubmenuLabel;
                label.submenu = entry.submenu;
            }
            cells.append(label);
        }
        // Every line has an option cell, empty ones too; they lie outside the menu while
        // no line has an option.
        MenuCell option;
        option.action = entry.optionAction;
        option.rect = QRect(QPoint(W, y), QPoint(W + OptionWidth - 1, y + RowHeight - 1));
        option.kind = entry.optionAction ? MenuCell::Option : MenuCell::EmptyOption;
        cells.append(option);
        y += RowHeight;
    }
    // A highlight must name a cell of this layout.
    if (hoveredIndex >= cells.count)
        hoveredIndex = -1;
    setFixedSize(optionColumn ? W + OptionWidth : W, y);
}

void qnCustomMenu::hideSubmenus(bool hideSelf)
{
    for (const MenuCell& cell : cells)
        if (cell.submenu)
            cell.submenu->hideSubmenus(true);
    if (hideSelf && isVisible())
        setVisible(false);
}

void qnCustomMenu::closeChain(bool hideSelf)
{
    if (parentMenu)
        parentMenu->closeChain(true);
    if (menuBar)
        menuBar->closeAll();
    if (hideSelf)
        setVisible(false);
}

void qnCustomMenu::setVisible(bool visible)
{
    if (visible) {
        emit aboutToShowSelf(this);
        hoveredIndex = -1;
        relayout();
    } else {
        emit menuClosed();
    }
    // Keep the menu on its screen.
    if (QScreen* where = screen()) {
        QRect R = where->geometry();
        if (x() + width() > R.right())
            move(R.right() - width(), y());
        if (y() + height() > R.bottom())
            move(x(), R.bottom() - height());
        // A menu larger than its screen shows its start rather than its end.
        if (x() < R.left() || y() < R.top())
            move(std::max(x(), R.left()), std::max(y(), R.top()));
    }
    QWidget::setVisible(visible);
}

void qnCustomMenu::hoverAt(QPoint point)
{
    int index = -1;
    for (int i = 0; i < cells.count; i++) {
        const MenuCell& cell = cells[i];
        if (cell.kind != MenuCell::Separator && cell.kind != MenuCell::EmptyOption && cell.rect.contains(point)) {
            index = i;
            break;
        }
    }
    if (!rect().contains(point)) {
        QPoint global = mapToGlobal(point);
        if (parentMenu)
            parentMenu->hoverAt(parentMenu->mapFromGlobal(global));
        if (menuBar)
            menuBar->hoverAt(menuBar->mapFromGlobal(global));
    }
    setHoveredIndex(index, true);
}

void qnCustomMenu::setHoveredIndex(int index, bool closeSubmenus)
{
    // Leaving the cells keeps the last highlight.
    if (index < 0 || index >= cells.count || index == hoveredIndex)
        return;
    if (closeSubmenus)
        for (const MenuCell& cell : cells)
            if (cell.submenu && cell.submenu->isVisible())
                cell.submenu->setVisible(false);
    hoveredIndex = index;
    const MenuCell& cell = cells[index];
    if (cell.submenu) {
        cell.submenu->move(mapToGlobal(QPoint(cell.rect.right(), cell.rect.top() - 1)));
        cell.submenu->parentMenu = this;
        cell.submenu->menuBar = nullptr;
        cell.submenu->setVisible(true);
    } else if (cell.action) {
        emit hovered(cell.action);
    }
    update();
}

void qnCustomMenu::clickAt(QPoint point)
{
    if (hoveredIndex >= 0 && cells[hoveredIndex].rect.contains(point) && cells[hoveredIndex].action) {
        QAction* action = cells[hoveredIndex].action;
        // A disabled line neither runs nor closes the menu.
        if (!action->isEnabled())
            return;
        closeChain(true);
        emit triggered(action);
    } else if (parentMenu) {
        // The parent menus get their chance at a line under the pointer, then the whole
        // chain closes.
        parentMenu->clickAt(parentMenu->mapFromGlobal(mapToGlobal(point)));
        closeChain(true);
    } else if (menuBar) {
        // A press on the bar is the bar's: it closes this menu or opens another. Handed
        // over here and not replayed by the window system after this popup closes, or the
        // bar would take it twice and the next click would open nothing.
        QPoint onBar = menuBar->mapFromGlobal(mapToGlobal(point));
        if (menuBar->rect().contains(onBar)) {
            qnCustomMenuBar* bar = menuBar;
            setAttribute(Qt::WA_NoMouseReplay, true);
            bar->pressAt(onBar);
            setAttribute(Qt::WA_NoMouseReplay, false);
        } else {
            closeChain(true);
        }
    } else {
        closeChain(true);
    }
}

void qnCustomMenu::mousePressEvent(QMouseEvent* event)
{
    clickAt(event->localPos().toPoint());
    event->accept();
}

void qnCustomMenu::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->localPos().toPoint());
    event->accept();
}

void qnCustomMenu::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the menu, as on every desktop: a submenu goes back to its parent, a
    // menu of the bar or a popup closes whole. Other keys only assign shortcuts: they never
    // move the highlight, run or close anything.
    event->accept();
    if (event->key() == Qt::Key_Escape) {
        if (parentMenu)
            setVisible(false);
        else
            closeChain(true);
        return;
    }
    if (hoveredIndex < 0)
        return;
    qnMenuAction* command = commandOf(cells[hoveredIndex].action);
    if (!command)
        return;
    if (isAssignableShortcutKey(event->key()))
        emit assignShortcut(this, command->commandId, event->key(), int(event->modifiers()));
    else if (event->key() == Qt::Key_Delete)
        emit assignShortcut(this, command->commandId, -1, -1);
}

void qnCustomMenu::paintEvent(QPaintEvent* event)
{
    event->accept();
    QPainter painter(this);
    const QColor disabledText(TarnColors::lightUI[0], TarnColors::lightUI[1], TarnColors::lightUI[2]);
    for (int i = 0; i < cells.count; i++) {
        const MenuCell& cell = cells[i];
        QStyleOptionMenuItem option;
        option.initFrom(this);
        option.font = font();
        option.rect = cell.rect;
        option.state = cell.kind == MenuCell::Separator ? QStyle::State_None : QStyle::State_Enabled;
        if (i == hoveredIndex)
            option.state |= QStyle::State_Selected;
        option.palette = palette();
        bool disabled = (cell.action && !cell.action->isEnabled()) || (cell.submenu && !cell.submenu->isEnabled());
        if (disabled) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                option.palette.setColor(group, QPalette::Text, disabledText);
                option.palette.setColor(group, QPalette::HighlightedText, disabledText);
            }
        }
        option.menuItemType = QStyleOptionMenuItem::MenuItemType(menuItemTypeOfKind[cell.kind]);
        option.checkType = (cell.action && cell.action->isCheckable()) ? QStyleOptionMenuItem::NonExclusive
                                                                       : QStyleOptionMenuItem::NotCheckable;
        option.checked = false;
        if (cell.kind == MenuCell::Label && cell.action) {
            if (qnMenuAction* command = commandOf(cell.action))
                command->updateChecked();
            option.checked = cell.action->isChecked();
        }
        option.menuHasCheckableItems = cell.kind == MenuCell::Label || cell.kind == MenuCell::SubmenuLabel;
        if (cell.kind == MenuCell::Label && cell.action) {
            qnMenuAction* command = commandOf(cell.action);
            option.text = cell.action->text() + QLatin1Char('\t') +
                          (command ? command->shortcutText.toQString() : QString());
        } else if (cell.kind == MenuCell::Option) {
            option.text = QStringLiteral("opt");
        } else if (cell.kind == MenuCell::SubmenuLabel && cell.submenu) {
            option.text = cell.submenu->title.toQString();
        }
        option.maxIconWidth = 0;
        option.tabWidth = shortcutWidth;
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void qnCustomMenu::closeEvent(QCloseEvent* event)
{
    // Qt closes popups itself (the application lost focus): the chain follows.
    closeChain(false);
    event->accept();
}
