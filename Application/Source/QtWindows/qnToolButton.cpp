#include "QtWindows/qnToolButton.h"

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
    if (event->button() == pressedButton && pressedButton != Qt::LeftButton) {
        event->accept();
        onClicked(false);
    }
    QToolButton::mouseReleaseEvent(event);
}

void qnToolButton::onClicked(bool checked)
{
    emit mouseClicked(pressedButton, checked);
    if (pressedButton == Qt::LeftButton)
        emit leftClicked(checked);
    else if (pressedButton == Qt::RightButton)
        emit rightClicked(checked);
    else if (pressedButton == Qt::MiddleButton)
        emit middleClicked(checked);
}
