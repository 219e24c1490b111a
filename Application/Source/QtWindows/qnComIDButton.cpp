#include "QtWindows/qnComIDButton.h"

#include "QtWindows/SmallPicture.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

qnComIDButton::qnComIDButton(const char* label, QWidget* parent, int commandId, bool labelIsImage)
    : QPushButton(QString::fromUtf8(label ? label : ""), parent), commandId(commandId)
{
    setFixedSize(60, 20);
    // The pointer-to-member form would pick the new clicked(int) overload; name the base's.
    connect(this, static_cast<void (QAbstractButton::*)(bool)>(&QAbstractButton::clicked), this,
            &qnComIDButton::onClicked);
    if (labelIsImage) {
        setText(QString());
        setImageLabel(label);
    }
}

void qnComIDButton::setImageLabel(const char* fileName)
{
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
