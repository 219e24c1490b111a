/*
 * Lays items out at their hinted sizes, line after line, inside a widget whose minimum height it
 * sets itself. Qt calls setGeometry, which runs arrangeItems and then the arranged callback, so
 * the callback sees the new positions. The list owns its items until takeAt or replaceItemAt hands
 * one back.
 */
#include "QtWindows/qnFlexLayout.h"

#include <QScrollArea>
#include <QWidget>

#include <algorithm>

qnFlexLayout::qnFlexLayout(QWidget* parent, int margin, int spacing)
    : QLayout(parent), gap(spacing)
{
    setContentsMargins(margin, margin, margin, margin);
    setSpacing(spacing);
}

qnFlexLayout::~qnFlexLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void qnFlexLayout::addItem(QLayoutItem* item)
{
    itemList.append(item);
}

Qt::Orientations qnFlexLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

void qnFlexLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect);
    if (arranged)
        arranged();
}

QLayoutItem* qnFlexLayout::replaceItemAt(int index, QLayoutItem* item)
{
    if (index < 0 || index >= itemList.size() || !item)
        return nullptr;
    QLayoutItem* old = itemList[index];
    itemList[index] = item;
    // Only the new item is placed; its own size hint counts from the next arrangement.
    item->setGeometry(old->geometry());
    return old;
}

QLayoutItem* qnFlexLayout::itemAt(int index) const
{
    // Qt walks a layout by counting up until it gets null, so an index past the end must give
    // null.
    return itemList.value(index, nullptr);
}

QLayoutItem* qnFlexLayout::takeAt(int index)
{
    if (index < 0 || index >= itemList.size())
        return nullptr;
    return itemList.takeAt(index);
}

int qnFlexLayout::count() const
{
    return itemList.size();
}

bool qnFlexLayout::hasHeightForWidth() const
{
    return false;
}

int qnFlexLayout::heightForWidth(int) const
{
    return 10000;
}

QSize qnFlexLayout::sizeHint() const
{
    return QSize(10000, 10000);
}

int qnFlexLayout::arrangeItems(const QRect& rect)
{
    int x = rect.left();
    int y = rect.top();
    int lineHeight = 0;
    // With a rectangle from 0 to 99, a gap of 1 and items 48 by 60, the first two start at x 0 and
    // 49; the third would reach 146, so it goes to x 0, y 61.
    for (QLayoutItem* item : itemList) {
        QSize hint = item->sizeHint();
        int nextX = x + hint.width() + gap;
        // An item wider than the whole line stays on a line of its own rather than
        // wrapping for ever.
        if (x + hint.width() > rect.right() && lineHeight > 0) {
            x = rect.left();
            y += lineHeight + gap;
            nextX = x + hint.width() + gap;
            lineHeight = 0;
        }
        item->setGeometry(QRect(QPoint(x, y), hint));
        lineHeight = std::max(lineHeight, hint.height());
        x = nextX;
    }
    // Two such lines use 61 + 60 = 121 pixels: no gap follows the last line.
    int used = y + lineHeight - rect.top();
    if (QWidget* parent = parentWidget())
        parent->setMinimumHeight(used);
    return used;
}

QScrollArea* createTileScrollArea(QWidget* parent, qnFlexLayout** grid)
{
    QScrollArea* scroll = new QScrollArea(parent);
    QWidget* inner = new QWidget;
    *grid = new qnFlexLayout(inner, 0, 1);
    // setWidget needs the layout to be on the inner widget already, and makes the scroll area its
    // owner.
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(60);
    return scroll;
}
