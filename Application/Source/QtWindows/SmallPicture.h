#pragma once
// Small pictures read from the user's files: tool cursors and the images on buttons. Such
// a picture comes only from a regular file of bounded size holding a picture of bounded
// size; anything else gives no picture and its reason, at once (the cursor then shows the
// arrow, the button no image), as a missing or broken file does. The picture's size is read
// before its pixels (for a GIF, its logical screen), so a few bytes that claim a huge
// picture cost nothing.

#include <QImage>
#include <QtGlobal>

class QByteArray;
class QString;

extern const qint64 maxCursorFileBytes; // 1 MB
extern const int maxCursorSide;         // 256
extern const qint64 maxButtonPictureBytes;
extern const int maxButtonPictureSide;

// A null image with the reason when the file gives no picture.
QImage readSmallPicture(const QByteArray& nativePath, qint64 maxFileBytes, int maxSide, QString* reason);
