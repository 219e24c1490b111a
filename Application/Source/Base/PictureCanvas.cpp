#include "Base/PictureCanvas.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>

#include <algorithm>

namespace {

// The most bytes looked at for the first frame: past comments and application blocks this
// long, the screen alone is taken.
constexpr qint64 gifScanBytes = qint64(256) << 10;

int word(const QByteArray& b, qint64 at) { return int(uchar(b[int(at)])) | int(uchar(b[int(at + 1)])) << 8; }

} // namespace

QSize gifCanvasSize(QIODevice& device)
{
    const QByteArray bytes = device.peek(gifScanBytes);
    if (bytes.size() < 13)
        return QSize();
    int width = word(bytes, 6), height = word(bytes, 8);
    const int flags = uchar(bytes[10]);
    qint64 at = 13;
    if (flags & 0x80)
        at += 3 * (qint64(2) << (flags & 7)); // the global colour table
    // Extensions until the first image descriptor.
    const qint64 size = bytes.size();
    while (at < size) {
        const int introducer = uchar(bytes[int(at)]);
        if (introducer == 0x2C) {
            if (at + 9 > size)
                break;
            width = std::max(width, word(bytes, at + 1) + word(bytes, at + 5));
            height = std::max(height, word(bytes, at + 3) + word(bytes, at + 7));
            break;
        }
        if (introducer != 0x21 || at + 2 > size)
            break;
        at += 2; // introducer and label, then sub-blocks until an empty one
        while (at < size && uchar(bytes[int(at)]) != 0)
            at += 1 + uchar(bytes[int(at)]);
        at++;
    }
    return QSize(width, height);
}

QSize decodedCanvasSize(QImageReader& reader)
{
    const QSize announced = reader.size();
    if (!announced.isValid())
        return announced;
    QIODevice* device = reader.device();
    if (!device)
        return announced;
    // Qt's GIF decoder takes whatever a ".gif" name holds, signature or not.
    const bool gif = reader.format().toLower() == "gif" || device->peek(3) == "GIF";
    const QSize canvas = gif ? gifCanvasSize(*device) : QSize();
    if (!canvas.isValid())
        return announced;
    return QSize(std::max(announced.width(), canvas.width()), std::max(announced.height(), canvas.height()));
}
