/*
 * Arranges widgets in rows, either as a form with an aligned split or as a grid of equal cells.
 * Adding, taking or showing items runs updateSizes, which measures rows and columns and combines
 * them into the minimum and hint sizes. setGeometry measures again and calls the placing function
 * of the mode. The same QLayoutItem sits in items, in its row and perhaps in a column; items alone
 * owns it, so a removal has to clear all three, as takeAt does.
 */
#include "QtWindows/qnRowsLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

// Widths add up along a row while the tallest item sets the height. The hint lists keep the order
// of row.items, because placeFormRows reads them by the same index. Gaps are left to updateSizes.
void measureRow(RowRecord& row)
{
    row.hintHeights.clear();
    row.hintWidths.clear();
    row.minimumWidth = row.hintWidth = row.minimumHeight = row.hintHeight = 0;
    for (QLayoutItem* item : row.items) {
        QSize hint = item->sizeHint();
        QSize minimum = item->minimumSize();
        row.hintHeights.append(hint.height());
        row.hintWidths.append(hint.width());
        row.minimumWidth += minimum.width();
        row.hintWidth += hint.width();
        row.minimumHeight = std::max(row.minimumHeight, minimum.height());
        row.hintHeight = std::max(row.hintHeight, hint.height());
    }
}

void measureColumn(RowRecord& column)
{
    column.hintHeights.clear();
    column.hintWidths.clear();
    column.minimumWidth = column.hintWidth = column.minimumHeight = column.hintHeight = 0;
    for (QLayoutItem* item : column.items) {
        QSize hint = item->sizeHint();
        QSize minimum = item->minimumSize();
        column.hintHeights.append(hint.height());
        column.hintWidths.append(hint.width());
        column.minimumWidth = std::max(column.minimumWidth, minimum.width());
        column.hintWidth = std::max(column.hintWidth, hint.width());
        column.minimumHeight += minimum.height();
        column.hintHeight += hint.height();
    }
}

} // namespace

qnRowsLayout::qnRowsLayout(QWidget* parent, int mode)
    : QLayout(parent), mode(mode)
{
    setContentsMargins(0, 0, 0, 0);
    updateSizes();
}

qnRowsLayout::~qnRowsLayout()
{
    for (QLayoutItem* item : items)
        delete item;
}

void qnRowsLayout::addWidgetToRow(QWidget* widget, int row)
{
    if (row < 0)
        return;
    // QLayout::addWidget comes back through addItem, which appends to items, so an unchanged count
    // means that no item was added.
    int before = items.count;
    QLayout::addWidget(widget);
    if (items.count == before)
        return;
    QLayoutItem* item = items.last();
    while (rows.count <= row)
        rows.append(RowRecord());
    RowRecord& target = rows[row];
    target.items.append(item);
    // A row joins the alignment columns when its second item arrives: item 0 goes to the left
    // column, item 1 to the right.
    if (target.items.count == 2) {
        while (columns.count < 2)
            columns.append(RowRecord());
        for (int c = 0; c < 2; c++)
            if (!columns[c].items.contains(target.items[c]))
                columns[c].items.append(target.items[c]);
    }
    updateSizes();
}

void qnRowsLayout::addRow(QWidget* widget)
{
    int before = items.count;
    QLayout::addWidget(widget);
    if (items.count == before)
        return;
    rows.append(RowRecord());
    rows.last().items.append(items.last());
    updateSizes();
}

void qnRowsLayout::clearRows()
{
    while (items.count > 0) {
        // removeItem calls takeAt for the item it finds, which shortens items, so the loop comes
        // to an end.
        QLayoutItem* item = items.last();
        QLayout::removeItem(item);
        // removeItem hands the item back to the caller: the widget stays, the item goes.
        delete item;
    }
    items.clear();
    rows.clear();
    columns.clear();
    updateSizes();
}

void qnRowsLayout::setRowSpacing(int newSpacing)
{
    spacingBetween = newSpacing;
}

void qnRowsLayout::showAllAndUpdate()
{
    for (QLayoutItem* item : items)
        if (QWidget* widget = item->widget())
            widget->setVisible(true);
    updateSizes();
}

void qnRowsLayout::updateSizes()
{
    minWidth = minHeight = hintWidth = hintHeight = 0;
    int largestRow = 0;
    for (RowRecord& row : rows) {
        largestRow = std::max(largestRow, row.items.count);
        measureRow(row);
        minHeight += spacingBetween + row.minimumHeight;
        hintHeight += spacingBetween + row.hintHeight;
        if (mode != FormMode) {
            minWidth = std::max(minWidth, row.minimumWidth);
            hintWidth = std::max(hintWidth, row.hintWidth);
        }
    }
    // In form mode only the two columns give the width: rows of one or of three or more
    // items do not widen the layout.
    for (RowRecord& column : columns) {
        measureColumn(column);
        if (mode == FormMode) {
            minWidth += column.minimumWidth;
            hintWidth += column.hintWidth;
        }
    }
    // The row with the most items sets the gap for the whole layout. Two items give pairGap, 4;
    // three at a spacing of 1 give 2; one or none gives 0.
    int gaps = 0;
    if (largestRow == 2)
        gaps = pairGap;
    else if (largestRow >= 3)
        gaps = (largestRow - 1) * spacingBetween;
    minWidth += gaps;
    hintWidth += gaps;
}

void qnRowsLayout::addItem(QLayoutItem* item)
{
    items.append(item);
}

QSize qnRowsLayout::minimumSize() const
{
    if (mode == GridMode)
        return QSize(100, 100);
    return QSize(minWidth, minHeight);
}

QSize qnRowsLayout::sizeHint() const
{
    return QSize(hintWidth, hintHeight);
}

QLayoutItem* qnRowsLayout::itemAt(int index) const
{
    if (index < 0 || index >= items.count)
        return nullptr;
    return items[index];
}

QLayoutItem* qnRowsLayout::takeAt(int index)
{
    if (index < 0 || index >= items.count)
        return nullptr;
    // The caller owns the item from here on and may delete it, so no row or column can keep the
    // pointer.
    QLayoutItem* item = items[index];
    items.removeAt(index);
    // Rows and columns keep their places, even when emptied.
    for (RowRecord& row : rows)
        row.items.remove(item);
    for (RowRecord& column : columns)
        column.items.remove(item);
    updateSizes();
    return item;
}

int qnRowsLayout::count() const
{
    return items.count;
}

void qnRowsLayout::setGeometry(const QRect& rect)
{
    // Placement reads the hint lists, so they are measured afresh in case a widget's hint has
    // changed.
    updateSizes();
    if (items.count == 0 || rows.count == 0)
        return;
    // Positions count from the parent widget's origin: the layout is always the top-level
    // layout of its widget.
    if (mode == FormMode)
        placeFormRows(rect.width());
    else if (mode == GridMode)
        placeGridRows(rect.width(), rect.height());
}

void qnRowsLayout::placeFormRows(int width)
{
    int split = width / 2;
    if (columns.count == 2) {
        // At width 188 with column hints of 80 and 60, spare is (188 - 140) / 2 = 24 and split is
        // 104. A label 50 wide then starts at 54 and its field at 54 + 50 + 4 = 108.
        split = columns[0].hintWidth;
        int spare = (width - columns[0].hintWidth - columns[1].hintWidth) / 2;
        if (spare > 0)
            split += spare;
    }
    int y = spacingBetween;
    for (const RowRecord& row : rows) {
        int n = row.items.count;
        int x;
        if (n == 2)
            x = split - row.hintWidths[0]; // the label ends at split - 1
        else
            x = std::max(0, (width - row.hintWidth) / 2 + (1 - n) * spacingBetween);
        for (int j = 0; j < n; j++) {
            QLayoutItem* item = row.items[j];
            int w = row.hintWidths[j];
            // An item that would pass the right edge is cut to leave one spacing: at x 108 in a
            // width of 188, a field 100 wide gets 79.
            if (x + w + spacingBetween > width)
                w = width - x - spacingBetween;
            // Centred in the row by the height the item is given now, not the height it
            // had before: a first placement would otherwise sit off centre until the next.
            int itemY = y + (row.hintHeight - (row.hintHeights[j] - 1)) / 2;
            item->setGeometry(QRect(x, itemY, w, row.hintHeights[j]));
            x += w + ((n == 2 && j == 0) ? pairGap : spacingBetween);
        }
        y += row.hintHeight + spacingBetween;
    }
}

void qnRowsLayout::placeGridRows(int width, int height)
{
    int m = contentsMargins().left();
    // setGeometry has already returned if there are no rows, so the divisor is not 0. The
    // remainder is dropped: 100 high without margins gives three rows of 33.
    int cellHeight = (height - 2 * m) / rows.count;
    int y = m;
    for (const RowRecord& row : rows) {
        int n = row.items.count;
        if (n > 0) {
            // The n - 1 gaps and both margins come off before the division: width 100, no margin
            // and three items give (100 - 2) / 3 = 32.
            int cellWidth = (width + (1 - n) * spacingBetween - 2 * m) / n;
            int x = m;
            for (QLayoutItem* item : row.items) {
                item->setGeometry(QRect(x, y, cellWidth, cellHeight));
                x += cellWidth + spacingBetween;
            }
        }
        y += cellHeight;
    }
}
