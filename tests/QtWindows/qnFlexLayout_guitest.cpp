// Flow placement: items wrap like words, and the parent grows to hold every line.
#include "QtWindows/qnFlexLayout.h"

#include "LayoutTestWidgets.h"

#include <QSpacerItem>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the flow layout without showing a window and compares item positions and total height with
// worked examples. The table test places bare spacers through arrangeItems, while the parent test
// goes through setGeometry with real widgets. Every layout here has margin 0 and spacing 1, which
// explains the odd pixel in the expected numbers.
struct FlexCase {
    const char* name;
    std::vector<QSize> items;
    int width;
    std::vector<QPoint> expected;
    int height;
};

} // namespace

// In the tallest-item case two items of 40 end at 81 and a third would reach 122, so it wraps. The
// line above is 30 high, which puts it at 30 + 1 = 31 and makes the total 31 + 10 = 41.
TEST(qnFlexLayout, WrapsItemsAsTheTableSays)
{
    const FlexCase cases[] = {
        // The second would need x + 50 = 101 > 99.
        {"two of 50 in 100", {QSize(50, 20), QSize(50, 20)}, 100, {QPoint(0, 0), QPoint(0, 21)}, 41},
        {"three of 30 in 100", {QSize(30, 10), QSize(30, 10), QSize(30, 10)}, 100,
         {QPoint(0, 0), QPoint(31, 0), QPoint(62, 0)}, 10},
        // Too wide for any line: it stays at the start of its line, the next one wraps.
        {"one wider than the line", {QSize(150, 20), QSize(30, 10)}, 100, {QPoint(0, 0), QPoint(0, 21)}, 31},
        {"line height is the tallest item", {QSize(40, 10), QSize(40, 30), QSize(40, 10)}, 100,
         {QPoint(0, 0), QPoint(41, 0), QPoint(0, 31)}, 41},
        {"no items", {}, 100, {}, 0},
    };
    for (const FlexCase& c : cases) {
        SCOPED_TRACE(c.name);
        qnFlexLayout layout(nullptr, 0, 1);
        // The pointers are kept beside the layout so the geometry can be read back per item.
        std::vector<QSpacerItem*> spacers;
        for (QSize s : c.items) {
            spacers.push_back(new QSpacerItem(s.width(), s.height()));
            layout.addItem(spacers.back());
        }
        // The result is the height used, not the 500 offered.
        EXPECT_EQ(layout.arrangeItems(QRect(0, 0, c.width, 500)), c.height);
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_EQ(spacers[i]->geometry().topLeft(), c.expected[i]) << "item " << i;
            EXPECT_EQ(spacers[i]->geometry().size(), c.items[i]) << "item " << i;
        }
    }
}

TEST(qnFlexLayout, ParentGrowsToHoldEveryLine)
{
    QWidget parent;
    qnFlexLayout* layout = new qnFlexLayout(&parent, 0, 1);
    for (int i = 0; i < 5; i++)
        layout->addWidget(new SizedWidget(50, 20, &parent));
    // Offset rectangles count from their own top.
    layout->setGeometry(QRect(10, 5, 110, 300));
    // Two items take 101 of the 110 pixels and a third would need 152, so five items make three
    // lines with two gaps: 62.
    EXPECT_EQ(parent.minimumHeight(), 3 * 20 + 2);
    // x is 10 + 50 + 1 = 61; the next line starts at y 5 + 20 + 1 = 26.
    EXPECT_EQ(layout->itemAt(1)->geometry().topLeft(), QPoint(61, 5));
    EXPECT_EQ(layout->itemAt(2)->geometry().topLeft(), QPoint(10, 26));
}

TEST(qnFlexLayout, FixedAnswers)
{
    qnFlexLayout layout(nullptr, 0, 1);
    EXPECT_EQ(layout.sizeHint(), QSize(10000, 10000));
    EXPECT_FALSE(layout.hasHeightForWidth());
    EXPECT_EQ(layout.heightForWidth(50), 10000);
    EXPECT_EQ(layout.expandingDirections(), Qt::Horizontal | Qt::Vertical);
    // An index without an item answers null, both for looking and for taking.
    EXPECT_EQ(layout.itemAt(0), nullptr);
    EXPECT_EQ(layout.takeAt(0), nullptr);
}
