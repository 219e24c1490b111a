#include "Managers/OnScreenButtons.h"

#include <algorithm>

ButtonHitMap::ButtonHitMap() : cells(new PageButton*[size_t(cellCount)]())
{
}

ButtonHitMap::~ButtonHitMap()
{
    delete[] cells;
}

void ButtonHitMap::clear()
{
    std::fill(cells, cells + cellCount, nullptr);
}

void ButtonHitMap::rebuild(ButtonPage* page, int newWidth, int newHeight, bool clearFirst)
{
    if (clearFirst)
        clear();
    if (newWidth <= 0 || newHeight <= 0) {
        // No widget to click in: nothing may be found under any pointer.
        clear();
        widgetWidth = widgetHeight = 0;
        scaleX = scaleY = 0;
        return;
    }
    widgetWidth = newWidth;
    widgetHeight = newHeight;
    scaleX = float(gridWidth) / float(newWidth);
    scaleY = float(gridHeight) / float(newHeight);
    if (!page)
        return;
    for (PageButton* b : page->buttons)
        markButton(b);
}

int ButtonHitMap::cellIndex(int64_t px, int64_t py) const
{
    // Column and row are checked on their own: a pixel right of the widget would
    // otherwise wrap into the next row of cells.
    if (px < 0 || py < 0 || px >= widgetWidth || py >= widgetHeight)
        return -1;
    int column = int(float(px) * scaleX);
    int row = int(float(py) * scaleY);
    if (column < 0 || row < 0 || column >= gridWidth || row >= gridHeight)
        return -1;
    return column + row * gridWidth;
}

void ButtonHitMap::markButton(PageButton* button)
{
    if (!button || widgetWidth <= 0 || widgetHeight <= 0)
        return;
    // Only the button's pixels that lie inside the widget: a button far off screen costs
    // nothing.
    int64_t firstColumn = std::max<int64_t>(0, -int64_t(button->x));
    int64_t endColumn = std::min<int64_t>(button->width, int64_t(widgetWidth) - button->x);
    int64_t firstRow = std::max<int64_t>(0, -int64_t(button->y));
    int64_t endRow = std::min<int64_t>(button->height, int64_t(widgetHeight) - button->y);
    for (int64_t l = firstRow; l < endRow; l++) {
        for (int64_t j = firstColumn; j < endColumn; j++) {
            int index = cellIndex(button->x + j, button->y + l);
            if (index >= 0 && button->alphaAt(int(j), int(l)) != 0)
                cells[index] = button;
        }
    }
}

PageButton* ButtonHitMap::buttonAt(int px, int py) const
{
    int index = cellIndex(px, py);
    return index >= 0 ? cells[index] : nullptr;
}
