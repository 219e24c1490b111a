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
