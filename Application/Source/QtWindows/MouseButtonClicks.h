#pragma once
// The click rule of the buttons that tell which mouse button clicked them (qnToolButton,
// qtTarnPushButton): a left click as Qt counts it; a right or middle click as the release
// of the button that was pressed last; each reported with the button as argument, then
// through the button's own signal.

#include <QMouseEvent>

// The release completes a right or middle click.
inline bool releaseEndsOtherClick(const QMouseEvent* event, Qt::MouseButton pressedButton)
{
    return event->button() == pressedButton && pressedButton != Qt::LeftButton;
}

template <class Button>
void reportMouseClick(Button* button, Qt::MouseButton pressedButton, bool checked)
{
    emit button->mouseClicked(pressedButton, checked);
    if (pressedButton == Qt::LeftButton)
        emit button->leftClicked(checked);
    else if (pressedButton == Qt::RightButton)
        emit button->rightClicked(checked);
    else if (pressedButton == Qt::MiddleButton)
        emit button->middleClicked(checked);
}
