#include "QtWindows/qnToolButton.h"

#include "QtWindows/MouseButtonClicks.h"

#include <QMouseEvent>

qnToolButton::qnToolButton(QWidget* parent) : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &qnToolButton::onClicked);
}

void qnToolButton::mousePressEvent(QMouseEvent* event)
{
    pressedButton = event->button();
    QToolButton::mousePressEvent(event);
    // The tool button ignores the right and middle buttons; the release must still come here.
    event->accept();
}

void qnToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (releaseEndsOtherClick(event, pressedButton)) {
        event->accept();
        onClicked(false);
    }
    QToolButton::mouseReleaseEvent(event);
}

void qnToolButton::onClicked(bool checked)
{
    reportMouseClick(this, pressedButton, checked);
}
