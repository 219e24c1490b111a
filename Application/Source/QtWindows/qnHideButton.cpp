/*
 * Draws a small box with a title and, on each click, flips the visibility of the listed widgets. A
 * click goes through onButtonPressed to setOpen, which sets the widgets and the flag together;
 * painting reads the flag, while contentsVisible and the stored state read the first widget.
 */
#include "QtWindows/qnHideButton.h"

#include <QPaintEvent>
#include <QPainter>

qnHideButton::qnHideButton(QWidget* parent, const char* titleText)
    : QToolButton(parent), title(QString::fromUtf8(titleText ? titleText : ""))
{
    setMinimumWidth(2 * boxSize + 7);
    setFixedHeight(2 * boxSize + 7);
    connect(this, &QToolButton::clicked, this, &qnHideButton::onButtonPressed);
}

QSize qnHideButton::sizeHint() const
{
    return QSize(1000, 2 * boxSize + 7);
}

QSize qnHideButton::minimumSizeHint() const
{
    return QSize(2 * boxSize + 7, 2 * boxSize + 7);
}

void qnHideButton::addWidget(QWidget* widget)
{
    for (QWidget* listed : widgets)
        if (listed == widget)
            return;
    // The widget keeps its present visibility until the next setOpen, whatever the box shows now.
    widgets.append(widget);
}

void qnHideButton::setOpen(bool on)
{
    for (QWidget* widget : widgets)
        widget->setVisible(on);
    open = on;
    update();
}

void qnHideButton::onButtonPressed(bool)
{
    setOpen(!open);
}

bool qnHideButton::contentsVisible() const
{
    if (widgets.count == 0)
        return true;
    // Its own state: a window that is closed right now still keeps its sections' states.
    return !widgets[0]->isHidden();
}

void qnHideButton::paintEvent(QPaintEvent* event)
{
    const int s = boxSize;
    const int h = height();
    QPainter painter(this);
    // With boxSize 2 the height is 11, so the outline runs from 1 to 8 both ways, the minus lies
    // at y 5 from x 3 to 7, and the plus adds a stroke at x 5.
    painter.setPen(palette().color(QPalette::Shadow));
    // The outline runs through both corner pixels.
    painter.drawRect(s - 1, s - 1, (2 * s + 4) - (s - 1), (h - 3) - (s - 1));
    painter.setPen(palette().color(QPalette::Light));
    const int m = (h - 1) / 2;
    painter.drawLine(s + 1, m, s + 5, m);
    if (!open)
        painter.drawLine(s + 3, s + 1, s + 3, h - s - 2);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(s + 10, h - 2), title);
    event->accept();
}
