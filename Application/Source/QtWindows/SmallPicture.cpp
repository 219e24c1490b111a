/*
 * Applies its limits from cheapest to dearest: file size on opening, picture size before decoding,
 * then the decoded image itself. Each failure returns a null image.
 */
#include "QtWindows/SmallPicture.h"

#include "Base/OutsideFile.h"
#include "Base/PictureCanvas.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QString>

const qint64 maxCursorFileBytes = qint64(1) << 20;
const int maxCursorSide = 256;
// Shown at 128 x 128; a larger picture is scaled down, within reason.
const qint64 maxButtonPictureBytes = qint64(4) << 20;
// At four bytes a pixel, a picture of this size in both directions takes 16 MB once decoded.
const int maxButtonPictureSide = 2048;

QImage readSmallPicture(const QByteArray& nativePath, qint64 maxFileBytes, int maxSide, QString* reason)
{
    QFile file;
    if (!openOutsideFile(nativePath, maxFileBytes, file, reason))
        return QImage();
    // Reads through the file already opened, so the bytes decoded come from the same file that
    // passed the size limit.
    QImageReader reader(&file);
    // What the decoder fills: for a GIF its whole logical screen, not the first frame.
    const QSize size = decodedCanvasSize(reader);
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) {
        // The caller may pass null when it does not need the text.
        if (reason)
            *reason = size.isValid() ? QString("%1 is %2 x %3 pixels, larger than %4 x %4")
                                           .arg(QFile::decodeName(nativePath))
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(maxSide)
                                     : QString("%1 holds no picture").arg(QFile::decodeName(nativePath));
        return QImage();
    }
    QImage image;
    // The size is tested again because the decoded image, not the announced size, is what callers
    // receive.
    if (!reader.read(&image) || image.isNull() || image.width() > maxSide || image.height() > maxSide) {
        if (reason)
            *reason = QString("%1: %2").arg(QFile::decodeName(nativePath), reader.errorString());
        return QImage();
    }
    return image;
}
