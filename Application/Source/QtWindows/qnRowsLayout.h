#pragma once
// Rows of widgets, top to bottom. In form mode the rows of two widgets (a label and a
// field) share two alignment columns: every label ends on one vertical line and every
// field starts pairGap pixels right of it; rows of one or of three or more widgets are
// centred. In grid mode the rectangle is cut into equal rows and each row into equal
// cells; the tool windows use it as the outer layout round a scroll area.

#include "Base/GrowArray.h"

#include <QLayout>

// One row, or one alignment column. Sizes are those of the last measurement.
struct RowRecord {
    GrowArray<QLayoutItem*> items; // not owned
    GrowArray<int> hintHeights;
    GrowArray<int> hintWidths;
    int minimumWidth = 0;  // row: sum; column: largest
    int hintWidth = 0;     // row: sum; column: largest
    int minimumHeight = 0; // row: largest; column: sum
    int hintHeight = 0;    // row: largest; column: sum
};

class qnRowsLayout : public QLayout {
public:
    enum { FormMode = 1, GridMode = 2 };

    qnRowsLayout(QWidget* parent, int mode);
    ~qnRowsLayout() override;

    void setMode(int newMode) { mode = newMode; }
    int layoutMode() const { return mode; }

    // Adds the widget to row `row`, making empty rows up to it as needed.
    void addWidgetToRow(QWidget* widget, int row);
    // Adds the widget as the only item of a new last row.
    void addRow(QWidget* widget);
    // Takes every item out; the widgets stay children of the parent widget.
    void clearRows();
    void setRowSpacing(int newSpacing);
    // Shows every item's widget (hidden widgets measure as empty), then measures again.
    void showAllAndUpdate();
    void updateSizes();

    int rowCount() const { return rows.count; }
    int columnCount() const { return columns.count; }
    const RowRecord& rowAt(int i) const { return rows[i]; }
    const RowRecord& columnAt(int i) const { return columns[i]; }

    void addItem(QLayoutItem* item) override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;

private:
    void placeFormRows(int width);
    void placeGridRows(int width, int height);

    int mode;
    int pairGap = 4;
    GrowArray<QLayoutItem*> items; // owned
    GrowArray<RowRecord> rows;
    GrowArray<RowRecord> columns; // none, or the two alignment columns of form mode
    int minWidth = 0;
    int minHeight = 0;
    int hintWidth = 0;
    int hintHeight = 0;
    int spacingBetween = 1;
};
