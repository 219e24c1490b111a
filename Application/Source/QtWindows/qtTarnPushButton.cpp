#include "QtWindows/qtTarnPushButton.h"

#include <QMouseEvent>

qtTarnPushButton::qtTarnPushButton(QWidget* parent) : QPushButton(parent)
{
    connectClick();
}

qtTarnPushButton::qtTarnPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    connectClick();
}

qtTarnPushButton::qtTarnPushButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    connectClick();
}

qtTarnPushButton::~qtTarnPushButton() = default;

void qtTarnPushButton::connectClick()
{
    connect(this, &QPushButton::clicked, this, &qtTarnPushButton::onClicked);
}

void qtTarnPushButton::mousePressEvent(QMouseEvent* event)
{
    pressedButton = event->button();
    QPushButton::mousePressEvent(event);
}

void qtTarnPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == pressedButton && pressedButton != Qt::LeftButton) {
        event->accept();
        onClicked(false);
    }
    QPushButton::mouseReleaseEvent(event);
}

void qtTarnPushButton::onClicked(bool checked)
{
    emit mouseClicked(pressedButton, checked);
    if (pressedButton == Qt::LeftButton)
        emit leftClicked(checked);
    else if (pressedButton == Qt::RightButton)
        emit rightClicked(checked);
    else if (pressedButton == Qt::MiddleButton)
        emit middleClicked(checked);
}
