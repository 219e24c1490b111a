#include "Base/QtImageLoader.h"

#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/OutsideFile.h"
#include "Base/PictureCanvas.h"
#include "Base/SafeFileWrite.h"
#include "Base/TgaCodec.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>
#include <QBuffer>
#include <QString>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

int64_t qtImageLoader::imageBudget = int64_t(256) << 20;

namespace {

const char* const writableFormats = "choose PNG, JPEG, BMP, TGA or TIFF";

// A buffer that matches its description, or a reason why not.
bool checkBuffer(const unsigned char* pixels, int width, int height, int format, unsigned size,
                 GrowString& message)
{
    if (!pixels || width <= 0 || height <= 0) {
        message = "The image holds no pixels to save";
        return false;
    }
    int64_t need = int64_t(width) * height * Image::formatBytesPerPixel(format);
    if (int64_t(width) * height > Image::maxPixelCount || int64_t(size) < need) {
        message = "The image's size does not match its pixels";
        return false;
    }
    return true;
}

// Writes bytes to path through the safe-save layer: a temporary file beside the target
// replaces it only when complete. The path stays the system's own bytes throughout, so a
// name that is no valid text is written under that very name.
bool writeFileAtomically(const GrowString& path, const QByteArray& bytes, GrowString& message)
{
    return writeFileSafely(
        path,
        [&](const GrowString& temporary, GrowString* why) {
            FILE* file = std::fopen(temporary.cStr(), "wb");
            bool written = file && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
            if (file)
                written = std::fclose(file) == 0 && written;
            if (!written)
                *why = formatString("Could not write %s: %s", path.cStr(), std::strerror(errno));
            return written;
        },
        &message);
}

// --- libtiff writing into memory, so that the file itself is written atomically.

struct TiffMemory {
    QByteArray bytes;
    qint64 position = 0;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t n)
{
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    qint64 available = std::max<qint64>(0, m->bytes.size() - m->position);
    qint64 count = std::min<qint64>(available, n);
    if (count > 0)
        std::memcpy(buffer, m->bytes.constData() + m->position, size_t(count));
    m->position += count;
    return tmsize_t(count);
}

tmsize_t tiffWrite(thandle_t handle, void* buffer, tmsize_t n)
{
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    qint64 end = m->position + n;
    if (n < 0 || end > qint64(INT32_MAX) - 64)
        return -1; // QByteArray holds at most 2 GB
    if (end > m->bytes.size()) {
        int old = m->bytes.size();
        m->bytes.resize(int(end));
        if (m->position > old)
            std::memset(m->bytes.data() + old, 0, size_t(m->position - old));
    }
    std::memcpy(m->bytes.data() + m->position, buffer, size_t(n));
    m->position = end;
    return n;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    qint64 base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
    qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    m->position = target;
    return toff_t(target);
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return toff_t(static_cast<TiffMemory*>(handle)->bytes.size());
}

int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// libtiff reports through process-wide handlers: while Tarn writes, its last complaint is
// kept for the message instead of going to the console.
char tiffComplaint[256];

void keepTiffComplaint(const char* module, const char* format, va_list args)
{
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    std::snprintf(tiffComplaint, sizeof tiffComplaint, "%s%s%s", module ? module : "",
                  module ? ": " : "", text);
}

void ignoreTiffWarning(const char*, const char*, va_list) {}

// Whether a picture of w x h fits the image budget while it is read: Tarn's own buffer
// (4 bytes a pixel) and, when Qt decodes into a picture of its own first, that picture's
// qtBytes beside it. A reason otherwise.
bool fitsImageBudget(int64_t w, int64_t h, int64_t qtBytes, GrowString& message)
{
    if (w <= 0 || h <= 0) {
        message = "The image has no pixels";
        return false;
    }
    const int64_t bytes = w * h * 4 + qtBytes;
    if (w * h > Image::maxPixelCount || bytes > qtImageLoader::imageBudget) {
        message = GrowString::fromQString(
            QString("The image is too large: %1 x %2 pixels would take %3, more than the image budget of %4")
                .arg(w)
                .arg(h)
                .arg(byteCountText(bytes), byteCountText(qtImageLoader::imageBudget)));
        return false;
    }
    return true;
}

// The bytes of the picture Qt decodes a w x h image into, in the format its reader
// announces (rows padded to 32 bits as Qt keeps them); 32 bits a pixel when the reader
// cannot tell before decoding. A 16-bit PNG, say, decodes to 64 bits a pixel.
int64_t qtPictureBytes(int64_t w, int64_t h, QImage::Format format)
{
    const int64_t bits = format == QImage::Format_Invalid ? 32 : std::max(1, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return (w * bits + 31) / 32 * 4 * h;
}

// Qt's 32-bit formats whose pixels Tarn can turn into its own RGBA in place.
bool convertibleInPlace(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

// Turns a buffer that Qt filled as ARGB32 or RGB32, top row first, into Tarn's RGBA with
// the bottom row first, in place.
void finishInPlace(unsigned char* buffer, int w, int h, QImage::Format format)
{
    const size_t rowBytes = size_t(w) * 4;
    const size_t pixelCount = size_t(w) * size_t(h);
    const bool opaque = format == QImage::Format_RGB32;
    for (size_t i = 0; i < pixelCount; i++) {
        uint32_t argb;
        std::memcpy(&argb, buffer + 4 * i, 4);
        unsigned char* out = buffer + 4 * i;
        out[0] = (argb >> 16) & 0xFF;
        out[1] = (argb >> 8) & 0xFF;
        out[2] = argb & 0xFF;
        out[3] = opaque ? 255 : (argb >> 24) & 0xFF;
    }
    unsigned char row[4096];
    for (int top = 0, bottom = h - 1; top < bottom; top++, bottom--) {
        unsigned char* a = buffer + size_t(top) * rowBytes;
        unsigned char* b = buffer + size_t(bottom) * rowBytes;
        for (size_t done = 0; done < rowBytes; done += sizeof row) {
            const size_t n = std::min(sizeof row, rowBytes - done);
            std::memcpy(row, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, row, n);
        }
    }
}

// The most bytes of Tarn's rows converted at a time when a picture Qt decoded on its own is
// copied over.
const size_t convertedStripBytes = size_t(256) << 10;

// The bytes of one converted strip of a w x h picture: at least a row, at most the picture.
int64_t convertedStrip(int64_t w, int64_t h)
{
    return std::min(w * h * 4, std::max(int64_t(convertedStripBytes), w * 4));
}

// Copies a picture Qt decoded on its own into buffer as bottom-up RGBA, converting a strip
// of rows at a time, each read in place, so no converted copy of the whole picture is made.
bool copyFromQtImage(const QImage& image, unsigned char* buffer)
{
    const int w = image.width(), h = image.height();
    const size_t rowBytes = size_t(w) * 4;
    const bool direct = image.format() == QImage::Format_RGBA8888;
    const int stripRows = int(std::max<size_t>(1, std::min<size_t>(size_t(h), convertedStripBytes / rowBytes)));
    for (int top = 0; top < h; top += stripRows) {
        const int rows = std::min(stripRows, h - top);
        QImage strip;
        if (!direct) {
            // A view of Qt's own rows; only a palette is copied into it.
            QImage view(image.constScanLine(top), w, rows, image.bytesPerLine(), image.format());
            if (!image.colorTable().isEmpty())
                view.setColorTable(image.colorTable());
            strip = view.convertToFormat(QImage::Format_RGBA8888);
            if (strip.isNull())
                return false;
        }
        // The file's top row becomes the buffer's last row.
        for (int r = 0; r < rows; r++)
            std::memcpy(buffer + size_t(h - 1 - (top + r)) * rowBytes,
                        direct ? image.constScanLine(top + r) : strip.constScanLine(r), rowBytes);
    }
    return true;
}

// Decodes through Qt into a new bottom-up RGBA buffer. The size the file announces is
// checked against the image budget before anything is decoded, and a picture of none is
// refused: a few bytes can claim gigabytes. Where Qt decodes 32-bit pixels, it decodes
// straight into Tarn's buffer, which is then converted in place; otherwise Qt's own
// picture (a quarter of the size or less: palette, grey or 1-bit pixels) is copied over.
bool readThroughQt(QImageReader& reader, unsigned char*& pixels, int& width, int& height,
                   int& format, unsigned& size, GrowString& message)
{
    reader.setAutoTransform(true); // as picture viewers show a rotated photograph
    const QSize announced = reader.size();
    if (!announced.isValid()) {
        message = GrowString::fromQString(reader.errorString());
        if (message.isEmpty() || reader.error() == QImageReader::UnknownError)
            message = "The image's size cannot be read";
        return false;
    }
    const QImage::Format qtFormat = reader.imageFormat();
    int w = announced.width(), h = announced.height();
    // A GIF's decoder fills a picture of its logical screen, whatever the first frame's
    // size: that picture, 32 bits a pixel, is Qt's own and counts beside Tarn's buffer.
    const QSize canvas = decodedCanvasSize(reader);
    const bool inPlace = convertibleInPlace(qtFormat) && canvas == announced;
    const int64_t qtBytes = canvas != announced ? qtPictureBytes(canvas.width(), canvas.height(), QImage::Format_ARGB32)
                            : inPlace         ? 0
                                              : qtPictureBytes(w, h, qtFormat);
    // What is not decoded straight into Tarn's buffer lies in memory twice while it is
    // copied over: both count against the budget.
    // The message names the larger picture: the canvas when there is one.
    if (canvas != announced && !fitsImageBudget(canvas.width(), canvas.height(), int64_t(w) * h * 4 + convertedStrip(w, h), message))
        return false;
    if (!fitsImageBudget(w, h, inPlace ? 0 : qtBytes + convertedStrip(w, h), message))
        return false;
    unsigned char* buffer = new (std::nothrow) unsigned char[size_t(w) * size_t(h) * 4];
    if (!buffer) {
        message = "Not enough memory to read the image";
        return false;
    }
    QImage image;
    if (inPlace)
        image = QImage(buffer, w, h, w * 4, qtFormat);
    if (!reader.read(&image) || image.isNull()) {
        delete[] buffer;
        message = GrowString::fromQString(reader.errorString());
        if (message.isEmpty())
            message = "The image cannot be read";
        return false;
    }
    if (image.constBits() == buffer && image.width() == w && image.height() == h) {
        finishInPlace(buffer, w, h, image.format());
    } else {
        // Qt made its own picture (another format, or turned by the file's orientation).
        if (image.width() != w || image.height() != h) {
            delete[] buffer;
            w = image.width();
            h = image.height();
            if (!fitsImageBudget(w, h, int64_t(image.sizeInBytes()) + convertedStrip(w, h), message))
                return false;
            buffer = new (std::nothrow) unsigned char[size_t(w) * size_t(h) * 4];
        }
        if (!buffer || !copyFromQtImage(image, buffer)) {
            delete[] buffer;
            message = "Not enough memory to read the image";
            return false;
        }
    }
    pixels = buffer;
    width = w;
    height = h;
    format = 1;
    size = unsigned(size_t(w) * size_t(h) * 4);
    return true;
}

// The most bytes an image file may have: no decoded picture within the budget needs more.
// A file handed to the TGA decoder piece by piece.
class FileBytes : public TgaByteSource {
public:
    explicit FileBytes(QFile& f) : file(f) {}
    size_t read(unsigned char* out, size_t count) override
    {
        const qint64 got = file.read(reinterpret_cast<char*>(out), qint64(count));
        return got > 0 ? size_t(got) : 0;
    }

private:
    QFile& file;
};

qint64 imageFileLimit()
{
    return qtImageLoader::imageBudget + (qint64(1) << 20);
}

} // namespace

bool qtImageLoader::load(const GrowString& path, unsigned char*& pixels, int& width, int& height,
                         int& format, unsigned& size)
{
    GrowString reason;
    bool ok = path.extensionPart().equalsIgnoreCase("tga")
                  ? readTGA(path, pixels, width, height, format, size, reason)
                  : readWithQt(path, pixels, width, height, format, size, reason);
    if (ok)
        errorMessage = "";
    else if (reason.startsWith(path.cStr()))
        errorMessage = GrowString("Cannot read the image: ") + reason;
    else
        errorMessage = GrowString("Cannot read ") + path + ": " + reason;
    if (!ok)
        debugPrint("%s", errorMessage.cStr());
    return ok;
}

bool qtImageLoader::save(const GrowString& path, const unsigned char* pixels, int width, int height,
                         int format, unsigned size)
{
    GrowString extension = path.extensionPart();
    GrowString reason;
    bool ok;
    if (extension.equalsIgnoreCase("tif") || extension.equalsIgnoreCase("tiff"))
        ok = writeTIFF(path, pixels, width, height, format, size, reason);
    else if (extension.equalsIgnoreCase("tga"))
        ok = writeTGA(path, pixels, width, height, format, size, reason);
    else
        ok = writeWithQt(path, pixels, width, height, format, size, reason);
    errorMessage = ok ? GrowString("") : GrowString("Cannot save ") + path + ": " + reason;
    return ok;
}

bool qtImageLoader::readTGA(const GrowString& path, unsigned char*& pixels, int& width, int& height,
                            int& format, unsigned& size, GrowString& message)
{
    QFile file;
    QString why;
    if (!openOutsideFile(path, imageFileLimit(), file, &why)) {
        message = GrowString::fromQString(why);
        return false;
    }
    // The decoder takes the file a chunk at a time, so the decoded buffer and one chunk are
    // all it holds: the two together must fit the budget before anything is read.
    const QByteArray header = file.peek(18);
    if (header.size() == 18) {
        const unsigned char* h = reinterpret_cast<const unsigned char*>(header.constData());
        if (!fitsImageBudget(h[12] | h[13] << 8, h[14] | h[15] << 8, int64_t(tgaReadChunk), message))
            return false;
    }
    FileBytes source(file);
    const uint64_t length = file.isSequential() ? UINT64_MAX : uint64_t(std::max<qint64>(file.size(), 0));
    return decodeTGAFrom(source, length, pixels, width, height, format, size, message);
}

bool qtImageLoader::readWithQt(const GrowString& path, unsigned char*& pixels, int& width,
                               int& height, int& format, unsigned& size, GrowString& message)
{
    QFile file;
    QString why;
    if (!openOutsideFile(path, imageFileLimit(), file, &why)) {
        message = GrowString::fromQString(why);
        return false;
    }
    // The extension is a hint; the content decides when it does not fit.
    QImageReader reader(&file, path.extensionPart().toQString().toLower().toLatin1());
    return readThroughQt(reader, pixels, width, height, format, size, message);
}

bool qtImageLoader::readWithQt(QIODevice& device, unsigned char*& pixels, int& width, int& height,
                               int& format, unsigned& size, GrowString& message)
{
    QImageReader reader(&device);
    return readThroughQt(reader, pixels, width, height, format, size, message);
}

bool qtImageLoader::writeTGA(const GrowString& path, const unsigned char* pixels, int width,
                             int height, int format, unsigned size, GrowString& message)
{
    if (!checkBuffer(pixels, width, height, format, size, message))
        return false;
    QByteArray bytes;
    if (!encodeTGA(pixels, width, height, format, size, bytes, message))
        return false;
    return writeFileAtomically(path, bytes, message);
}

bool qtImageLoader::writeTIFF(const GrowString& path, const unsigned char* pixels, int width,
                              int height, int format, unsigned size, GrowString& message)
{
    if (format != 0 && format != 1 && format != 2) {
        message = "Only RGB, RGBA and grey images can be saved as TIFF";
        return false;
    }
    if (!checkBuffer(pixels, width, height, format, size, message))
        return false;

    // The strip holds the picture's top row first: the buffer's rows in reverse.
    const int inBytes = Image::formatBytesPerPixel(format);
    const int outBytes = format == 2 ? 4 : inBytes;
    const size_t rowBytes = size_t(width) * size_t(outBytes);
    const size_t stripBytes = rowBytes * size_t(height);
    unsigned char* strip = new (std::nothrow) unsigned char[stripBytes];
    if (!strip) {
        message = "Not enough memory to save the image";
        return false;
    }
    for (int r = 0; r < height; r++) {
        const unsigned char* in = pixels + size_t(height - 1 - r) * size_t(width) * size_t(inBytes);
        unsigned char* out = strip + size_t(r) * rowBytes;
        if (format == 2) {
            for (int x = 0; x < width; x++) {
                uint32_t grey = uint32_t(in[x]) * 0x01010101u;
                std::memcpy(out + size_t(x) * 4, &grey, 4);
            }
        } else {
            std::memcpy(out, in, rowBytes);
        }
    }

    tiffComplaint[0] = 0;
    TIFFErrorHandler oldError = TIFFSetErrorHandler(keepTiffComplaint);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(ignoreTiffWarning);
    TiffMemory memory;
    bool ok = false;
    TIFF* tif = TIFFClientOpen("image", "w", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose,
                               tiffSize, tiffMap, tiffUnmap);
    if (tif) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (format == 1) {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            // The fourth sample is declared without a kind: libtiff readers (Qt's among them)
            // then hand it back untouched, where a declared alpha would come back
            // premultiplied and lose the colour of partly transparent pixels.
            const uint16_t extra[1] = {EXTRASAMPLE_UNSPECIFIED};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        } else if (format == 0) {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        } else {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        }
        ok = TIFFWriteEncodedStrip(tif, 0, strip, tmsize_t(stripBytes)) >= 0;
        ok = TIFFFlush(tif) == 1 && ok;
        TIFFClose(tif);
    }
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    delete[] strip;
    if (!ok) {
        message = tiffComplaint[0] ? tiffComplaint : "The TIFF encoder failed";
        return false;
    }
    return writeFileAtomically(path, memory.bytes, message);
}

bool qtImageLoader::writeWithQt(const GrowString& path, const unsigned char* pixels, int width,
                                int height, int format, unsigned size, GrowString& message)
{
    if (format != 0 && format != 1) {
        message = "Only RGB and RGBA images can be saved in this format";
        return false;
    }
    const QByteArray type = path.extensionPart().toQString().toLower().toLatin1();
    if (type.isEmpty()) {
        message = GrowString("The file name has no extension to tell the image type; ") + writableFormats;
        return false;
    }
    if (!QImageWriter::supportedImageFormats().contains(type)) {
        message = GrowString("Saving ") + GrowString::fromQString(QString::fromLatin1(type).toUpper()) +
                  " images is not supported; " + writableFormats;
        return false;
    }
    if (!checkBuffer(pixels, width, height, format, size, message))
        return false;
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull()) {
        message = "Not enough memory to save the image";
        return false;
    }
    // The buffer's last row is the picture's top row.
    for (int r = 0; r < height; r++) {
        const unsigned char* in = pixels + size_t(height - 1 - r) * size_t(width) * (format == 1 ? 4 : 3);
        unsigned char* out = image.scanLine(r);
        if (format == 1) {
            std::memcpy(out, in, size_t(width) * 4);
        } else {
            for (int x = 0; x < width; x++) {
                out[4 * x] = in[3 * x];
                out[4 * x + 1] = in[3 * x + 1];
                out[4 * x + 2] = in[3 * x + 2];
                out[4 * x + 3] = 255;
            }
        }
    }
    // Encoded in memory first, so the file itself is written in one atomic step.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type);
    if (!writer.write(image)) {
        message = GrowString::fromQString(writer.errorString());
        return false;
    }
    return writeFileAtomically(path, bytes, message);
}
