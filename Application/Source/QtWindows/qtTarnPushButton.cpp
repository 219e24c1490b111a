/*
 * Left clicks arrive through Qt's own clicked signal, other buttons' clicks straight from the
 * release handler; both meet in onClicked, which reports the button remembered at the press.
 */
#include "QtWindows/qtTarnPushButton.h"

#include "QtWindows/MouseButtonClicks.h"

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
    // Qt's clicked signal carries no button, so onClicked depends on this value being stored
    // before the release.
    pressedButton = event->button();
    QPushButton::mousePressEvent(event);
}

void qtTarnPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (releaseEndsOtherClick(event, pressedButton)) {
        event->accept();
        // QPushButton emits clicked for the left mouse button only, so other clicks are passed on
        // directly.
        onClicked(false);
    }
    QPushButton::mouseReleaseEvent(event);
}

void qtTarnPushButton::onClicked(bool checked)
{
    reportMouseClick(this, pressedButton, checked);
}
