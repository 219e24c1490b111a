#pragma once
// Items left to right, wrapping onto further lines like words in a paragraph. The parent
// widget is made tall enough for every line, so a scroll area round it scrolls over all
// of them: the brush and material tile grids.

#include <QLayout>
#include <QList>

#include <functional>

class QScrollArea;

class qnFlexLayout : public QLayout {
public:
    qnFlexLayout(QWidget* parent, int margin, int spacing);
    ~qnFlexLayout() override;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Places the items in the rectangle and returns the height of all lines.
    int arrangeItems(const QRect& rect);
    // Puts item in place of the one at index, which is returned to the caller (null, and
    // item is not taken, for an index outside the list). The new item gets the old one's
    // place at once.
    QLayoutItem* replaceItemAt(int index, QLayoutItem* item);

    // Called after every arrangement: the owner may make what has come into view.
    std::function<void()> arranged;

private:
    QList<QLayoutItem*> itemList; // owned
    int gap;
};

// The scrolling tile grid of the brush and materials windows: a scroll area (parent given)
// that sizes its inner widget, expands both ways, never scrolls sideways and is at least
// 60 pixels high; the inner widget's flex layout (margin 0, spacing 1) goes to *grid.
QScrollArea* createTileScrollArea(QWidget* parent, qnFlexLayout** grid);
