// Row layout placement: form rows with their two alignment columns, and the equal grid.
#include "QtWindows/qnRowsLayout.h"

#include "LayoutTestWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct RowsFixture {
    QWidget parent;
    qnRowsLayout* layout;
    std::vector<SizedWidget*> widgets;

    explicit RowsFixture(int mode) : layout(new qnRowsLayout(&parent, mode)) {}

    SizedWidget* make(int w, int h)
    {
        widgets.push_back(new SizedWidget(w, h, &parent));
        return widgets.back();
    }
    // Two label/field rows and a button row.
    void formRows()
    {
        layout->addWidgetToRow(make(50, 20), 0);
        layout->addWidgetToRow(make(80, 20), 0);
        layout->addWidgetToRow(make(30, 20), 1);
        layout->addWidgetToRow(make(60, 20), 1);
        layout->addRow(make(70, 22));
    }
};

struct RowsCase {
    const char* name;
    int mode;
    std::function<void(RowsFixture&)> build;
    QSize area;
    std::vector<QRect> expected; // one per widget, in order of creation
};

} // namespace

TEST(qnRowsLayout, PlacesRowsAsTheTableSays)
{
    const RowsCase cases[] = {
        // Labels end at the split (52 - 1), fields start 4 right of it, the button is centred;
        // the first field ends one spacing inside the right edge.
        {"form rows at their preferred width", qnRowsLayout::FormMode, [](RowsFixture& f) { f.formRows(); },
         QSize(134, 100),
         {QRect(2, 1, 50, 20), QRect(56, 1, 77, 20), QRect(22, 22, 30, 20), QRect(56, 22, 60, 20),
          QRect(32, 43, 70, 22)}},
        // Spare width 100: the split moves right by half of it.
        {"form rows in a wider window", qnRowsLayout::FormMode, [](RowsFixture& f) { f.formRows(); },
         QSize(234, 100),
         {QRect(52, 1, 50, 20), QRect(106, 1, 80, 20), QRect(72, 22, 30, 20), QRect(106, 22, 60, 20),
          QRect(82, 43, 70, 22)}},
        // Narrower than both columns: the field is cut to end `spacing` inside the edge.
        {"form rows in a narrow window", qnRowsLayout::FormMode, [](RowsFixture& f) { f.formRows(); },
         QSize(100, 100),
         {QRect(0, 1, 50, 20), QRect(54, 1, 45, 20), QRect(20, 22, 30, 20), QRect(54, 22, 45, 20),
          QRect(15, 43, 70, 22)}},
        // Rows 0 to 4 stay empty; each still adds one spacing above the widget.
        {"a widget put in row 5", qnRowsLayout::FormMode,
         [](RowsFixture& f) { f.layout->addWidgetToRow(f.make(40, 20), 5); }, QSize(100, 100),
         {QRect(30, 6, 40, 20)}},
        // A third item turns the row into a centred run: (120 - 90) / 2 - 2 spacings.
        {"three items in one row", qnRowsLayout::FormMode,
         [](RowsFixture& f) {
             for (int i = 0; i < 3; i++)
                 f.layout->addWidgetToRow(f.make(30, 20), 0);
         },
         QSize(120, 100), {QRect(13, 1, 30, 20), QRect(44, 1, 30, 20), QRect(75, 1, 30, 20)}},
        {"grid of two one-item rows", qnRowsLayout::GridMode,
         [](RowsFixture& f) {
             f.layout->addRow(f.make(40, 20));
             f.layout->addRow(f.make(40, 20));
         },
         QSize(300, 200), {QRect(0, 0, 300, 100), QRect(0, 100, 300, 100)}},
        // Cells share the width less one spacing between neighbours.
        {"grid row of two cells", qnRowsLayout::GridMode,
         [](RowsFixture& f) {
             f.layout->addWidgetToRow(f.make(40, 20), 0);
             f.layout->addWidgetToRow(f.make(40, 20), 0);
         },
         QSize(301, 50), {QRect(0, 0, 150, 50), QRect(151, 0, 150, 50)}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowsFixture f(c.mode);
        c.build(f);
        f.layout->showAllAndUpdate();
        f.layout->setGeometry(QRect(QPoint(0, 0), c.area));
        ASSERT_EQ(f.widgets.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_EQ(f.widgets[i]->geometry(), c.expected[i]) << "widget " << i;
    }
}

TEST(qnRowsLayout, FormSizesCountOnlyTheTwoColumns)
{
    RowsFixture f(qnRowsLayout::FormMode);
    f.formRows();
    f.layout->addRow(f.make(500, 10)); // a one-item row never widens the form
    f.layout->showAllAndUpdate();
    EXPECT_EQ(f.layout->sizeHint(), QSize(50 + 80 + 4, 4 * 1 + 20 + 20 + 22 + 10));
    EXPECT_EQ(f.layout->minimumSize().width(), 50 + 80 + 4);
    ASSERT_EQ(f.layout->columnCount(), 2);
    EXPECT_EQ(f.layout->columnAt(0).items.count, 2);
    EXPECT_EQ(f.layout->columnAt(1).hintWidth, 80);
}

TEST(qnRowsLayout, EmptyRowsAddSpacingOnly)
{
    RowsFixture f(qnRowsLayout::FormMode);
    f.layout->addWidgetToRow(f.make(40, 20), 5);
    f.layout->showAllAndUpdate();
    EXPECT_EQ(f.layout->rowCount(), 6);
    EXPECT_EQ(f.layout->sizeHint().height(), 6 + 20);
}

TEST(qnRowsLayout, ThirdItemLeavesTheColumnsAsTheyWere)
{
    RowsFixture f(qnRowsLayout::FormMode);
    for (int i = 0; i < 3; i++)
        f.layout->addWidgetToRow(f.make(30, 20), 0);
    ASSERT_EQ(f.layout->columnCount(), 2);
    EXPECT_EQ(f.layout->columnAt(0).items.count, 1);
    EXPECT_EQ(f.layout->columnAt(1).items.count, 1);
    EXPECT_EQ(f.layout->columnAt(0).items[0], f.layout->itemAt(0));
    EXPECT_EQ(f.layout->columnAt(1).items[0], f.layout->itemAt(1));
}

TEST(qnRowsLayout, TakeAtLeavesRowAndColumnInPlace)
{
    RowsFixture f(qnRowsLayout::FormMode);
    f.layout->addWidgetToRow(f.make(50, 20), 0);
    f.layout->addWidgetToRow(f.make(80, 20), 0);
    f.layout->addRow(f.make(70, 22));
    EXPECT_EQ(f.layout->takeAt(3), nullptr);
    EXPECT_EQ(f.layout->takeAt(-1), nullptr);
    std::unique_ptr<QLayoutItem> first(f.layout->takeAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widget(), f.widgets[0]);
    EXPECT_EQ(f.layout->count(), 2);
    EXPECT_EQ(f.layout->rowCount(), 2);
    EXPECT_EQ(f.layout->rowAt(0).items.count, 1);
    EXPECT_EQ(f.layout->columnAt(0).items.count, 0);
    EXPECT_EQ(f.layout->columnAt(1).items.count, 1);
    std::unique_ptr<QLayoutItem> second(f.layout->takeAt(0));
    EXPECT_EQ(f.layout->rowCount(), 2); // the emptied row keeps its place
    EXPECT_EQ(f.layout->rowAt(0).items.count, 0);
}

TEST(qnRowsLayout, ClearRowsKeepsTheWidgets)
{
    RowsFixture f(qnRowsLayout::FormMode);
    f.formRows();
    f.layout->clearRows();
    EXPECT_EQ(f.layout->count(), 0);
    EXPECT_EQ(f.layout->rowCount(), 0);
    EXPECT_EQ(f.layout->columnCount(), 0);
    EXPECT_EQ(f.layout->sizeHint(), QSize(0, 0));
    for (SizedWidget* w : f.widgets)
        EXPECT_EQ(w->parentWidget(), &f.parent);
    // Built again, the rows place as before.
    f.layout->addWidgetToRow(f.widgets[0], 0);
    f.layout->addWidgetToRow(f.widgets[1], 0);
    f.layout->showAllAndUpdate();
    f.layout->setGeometry(QRect(0, 0, 134, 30));
    EXPECT_EQ(f.widgets[1]->geometry(), QRect(56, 1, 77, 20));
}

TEST(qnRowsLayout, GridMinimumIsFixed)
{
    RowsFixture f(qnRowsLayout::GridMode);
    EXPECT_EQ(f.layout->minimumSize(), QSize(100, 100));
    f.layout->addRow(f.make(400, 300));
    f.layout->showAllAndUpdate();
    EXPECT_EQ(f.layout->minimumSize(), QSize(100, 100));
    EXPECT_EQ(f.layout->sizeHint(), QSize(400, 301));
}

TEST(qnRowsLayout, DeletedWidgetLeavesTheLayout)
{
    RowsFixture f(qnRowsLayout::FormMode);
    f.formRows();
    delete f.widgets[1];
    EXPECT_EQ(f.layout->count(), 4);
    EXPECT_EQ(f.layout->rowAt(0).items.count, 1);
    f.layout->showAllAndUpdate();
    f.layout->setGeometry(QRect(0, 0, 134, 100)); // places what is left without touching the deleted one
}
