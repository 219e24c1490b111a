/*
 * Keeps one page's buttons, which it owns, and places them in the widget. Laying out first gives
 * the buttons with an automatic anchor their offsets, stacked in columns or rows, and then has
 * every button work out its position from the widget's size. List order decides both stacking and
 * drawing order, so after a move or removal the automatic places stay as they were until the next
 * layout.
 */
#include "Managers/OnScreenButtons.h"

#include <algorithm>
#include <climits>

namespace {

// The anchor types that layout stacks; a button with another type keeps the offset it has.
enum { AutoLeft = 0, AutoRight = 1, AutoTop = 2, AutoBottom = 3, AutoTopLeft = 14, AutoTopRight = 15 };

// Offsets are summed in 64 bits and brought back into int range here, so huge button sizes cannot
// overflow.
int clampToInt(int64_t v)
{
    return int(std::min<int64_t>(INT_MAX, std::max<int64_t>(INT_MIN, v)));
}

// One stacked column: walking from the last button to the first, each gets (left or
// right edge inset, along) and along grows by its height + 1, so the first ends on top.
void stackColumn(GrowArray<PageButton*>& buttons, int type, int64_t along)
{
    bool right = type == AutoRight || type == AutoTopRight;
    for (int i = buttons.size() - 1; i >= 0; i--) {
        PageButton* b = buttons[i];
        if (b->anchorType != type)
            continue;
        // On the right the inset includes the button's own width: one 100 wide gets -108, leaving
        // 8 pixels to the edge.
        b->setOffset(right ? clampToInt(-8 - int64_t(b->width)) : 8, clampToInt(along));
        along += int64_t(b->height) + 1;
    }
}

// One stacked row centred on the anchor, walking the list in order.
void stackRow(GrowArray<PageButton*>& buttons, int type, int64_t across)
{
    for (PageButton* b : buttons) {
        if (b->anchorType != type)
            continue;
        b->setOffset(clampToInt(across), type == AutoTop ? clampToInt(-21 - int64_t(b->height)) : 8);
        across += int64_t(b->width) + 1;
    }
}

// Adds one pixel of gap per button, the last included: heights 20 and 30 give 52.
int64_t sumOf(const GrowArray<PageButton*>& buttons, int type, bool widths)
{
    int64_t sum = 0;
    for (PageButton* b : buttons)
        if (b->anchorType == type)
            sum += int64_t(widths ? b->width : b->height) + 1;
    return sum;
}

} // namespace

ButtonPage::ButtonPage(GrowString pageName) : name(pageName) {}

ButtonPage::~ButtonPage()
{
    for (PageButton* b : buttons)
        delete b;
}

void ButtonPage::layout(int widgetWidth, int widgetHeight)
{
    // Centres the column: in a widget 400 high, a sum of 52 starts it at (400 - 52) / 2 = 174.
    for (int type : {AutoLeft, AutoRight})
        stackColumn(buttons, type, (int64_t(widgetHeight) - sumOf(buttons, type, false)) / 2);
    for (int type : {AutoTopLeft, AutoTopRight}) {
        int64_t e = int64_t(widgetHeight) - 21 - sumOf(buttons, type, false);
        // Room for one more button is kept only when the page's first button is in this column.
        // With heights 20 (first) and 30 in a widget 400 high, e goes from 327 to 306.
        if (!buttons.isEmpty() && buttons[0]->anchorType == type)
            e -= int64_t(buttons[0]->height) + 1;
        stackColumn(buttons, type, e);
    }
    // Widths 40 and 60 sum to 102, so the row starts at 1 - 51 = -50 and its second button at -9.
    for (int type : {AutoTop, AutoBottom})
        stackRow(buttons, type, 1 - sumOf(buttons, type, true) / 2);
    for (PageButton* b : buttons)
        b->updatePosition(widgetWidth, widgetHeight);
}

void ButtonPage::moveButtonUp(PageButton* button)
{
    int i = buttons.indexOf(button);
    // indexOf gives a negative number for a button not on the page, so this test covers that case
    // as well as the first button.
    if (i > 0)
        buttons.swap(i, i - 1);
}

void ButtonPage::moveButtonDown(PageButton* button)
{
    int i = buttons.indexOf(button);
    if (i >= 0 && i + 1 < buttons.size())
        buttons.swap(i, i + 1);
}

// Deletes the button, so the caller's pointer is dead afterwards. A button that is not on this
// page is left alone.
void ButtonPage::removeButton(PageButton* button)
{
    int i = buttons.indexOf(button);
    if (i < 0)
        return;
    buttons.removeAt(i);
    delete button;
}

void ButtonPage::updateButtonImages()
{
    for (PageButton* b : buttons)
        b->updateCurrentImage();
}

void ButtonPage::draw()
{
    for (PageButton* b : buttons)
        b->draw();
}
