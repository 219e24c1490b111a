/*
 * Turns Qt's plain click into a signal carrying the button's id, and sizes the button to its
 * content. Text buttons start at 60 x 20 and are widened by event() when the style or font needs
 * more room; picture buttons take a larger fixed size instead.
 */
#include "QtWindows/qnComIDButton.h"

#include "QtWindows/SmallPicture.h"

#include <QByteArray>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QIcon>
#include <QPixmap>

qnComIDButton::qnComIDButton(const char* label, QWidget* parent, int commandId, bool labelIsImage)
    : QPushButton(QString::fromUtf8(label ? label : ""), parent), commandId(commandId)
{
    setFixedSize(60, 20);
    // The pointer-to-member form would pick the new clicked(int) overload; name the base's.
    connect(this, static_cast<void (QAbstractButton::*)(bool)>(&QAbstractButton::clicked), this,
            &qnComIDButton::onClicked);
    // The base constructor has already taken the file name as its text, so it is cleared before
    // the picture is set.
    if (labelIsImage) {
        setText(QString());
        setImageLabel(label);
    }
}

void qnComIDButton::setImageLabel(const char* fileName)
{
    // This replaces the 60 x 20 limits and leaves 4 pixels on each side of the 128 pixel icon.
    setFixedSize(136, 136);
    setIconSize(QSize(128, 128));
    QPixmap picture;
    if (fileName && *fileName)
        picture = QPixmap::fromImage(readSmallPicture(QByteArray(fileName), maxButtonPictureBytes,
                                                      maxButtonPictureSide, nullptr));
    setIcon(picture.isNull() ? QIcon() : QIcon(picture));
}

void qnComIDButton::onClicked()
{
    emit clicked(commandId);
}

int qnComIDButton::widthForText() const
{
    // A picture button has no text, so it needs 0 and event() never widens it.
    if (text().isEmpty())
        return 0;
    QStyleOptionButton option;
    initStyleOption(&option);
    const int margins = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) +
                        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return fontMetrics().size(Qt::TextShowMnemonic, text()).width() + margins;
}

bool qnComIDButton::event(QEvent* event)
{
    // Polish arrives before the first showing, once the style is settled; a later font change can
    // make the text wider again.
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        const int needed = widthForText();
        if (needed > maximumWidth() || needed > width()) {
            // Equal limits mean a fixed width, so both must move: a fixed 60 with text needing 74
            // becomes a fixed 74. Otherwise only the lower limit rises.
            if (minimumWidth() == maximumWidth())
                setFixedWidth(needed);
            else
                setMinimumWidth(needed);
        }
    }
    return QPushButton::event(event);
}
