#pragma once
// A painted expand box with a title that shows and hides a list of widgets: a minus while
// they show, a plus while they are hidden. The widgets are not owned.

#include "Base/GrowArray.h"

#include <QString>
#include <QToolButton>

class qnHideButton : public QToolButton {
    Q_OBJECT
public:
    qnHideButton(QWidget* parent, const char* title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void addWidget(QWidget* widget);
    void setOpen(bool on);
    // Whether the first listed widget shows; true with none listed.
    bool contentsVisible() const;
    void clearWidgets() { widgets.clear(); }
    // A window's stored state of the box: one byte, 1 while the widgets show. Restored
    // from the first byte, or open when none was stored.
    void appendState(GrowArray<unsigned char>& bytes) const { bytes.append(contentsVisible() ? 1 : 0); }
    void restoreState(const GrowArray<unsigned char>& bytes) { setOpen(bytes.count > 0 ? bytes[0] != 0 : true); }
    bool isOpen() const { return open; }

    bool open = true;
    QString title;
    GrowArray<QWidget*> widgets;
    int boxSize = 2;

public slots:
    void onButtonPressed(bool checked = false);

protected:
    void paintEvent(QPaintEvent* event) override;
};
