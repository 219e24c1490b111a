#include "Base/QtImageLoader.h"

#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/TgaCodec.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>
#include <QBuffer>
#include <QSaveFile>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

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

// Writes bytes to path through a temporary file that replaces the target only when complete.
bool writeFileAtomically(const GrowString& path, const QByteArray& bytes, GrowString& message)
{
    QSaveFile file(path.toQString());
    if (!file.open(QIODevice::WriteOnly)) {
        message = GrowString::fromQString(file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        message = GrowString::fromQString(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        message = GrowString::fromQString(file.errorString());
        return false;
    }
    return true;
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

// Decodes through Qt into a new bottom-up RGBA buffer. The picture is turned into RGBA a
// strip of rows at a time, straight into Tarn's buffer, so that a large picture is held
// twice at most (as Qt decoded it and as Tarn keeps it), never in a third, converted copy.
bool readThroughQt(QImageReader& reader, unsigned char*& pixels, int& width, int& height,
                   int& format, unsigned& size, GrowString& message)
{
    reader.setAutoTransform(true); // as picture viewers show a rotated photograph
    const QSize announced = reader.size();
    if (announced.isValid() && int64_t(announced.width()) * announced.height() > Image::maxPixelCount) {
        message = "The image is too large";
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        message = GrowString::fromQString(reader.errorString());
        if (message.isEmpty())
            message = "The image cannot be read";
        return false;
    }
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || int64_t(w) * h > Image::maxPixelCount) {
        message = "The image is too large";
        return false;
    }
    const size_t rowBytes = size_t(w) * 4;
    const size_t bytes = rowBytes * size_t(h);
    unsigned char* buffer = new (std::nothrow) unsigned char[bytes];
    if (!buffer) {
        message = "Not enough memory to read the image";
        return false;
    }
    // About a megabyte of rows a strip, at least one row.
    const int stripRows = int(std::max<size_t>(1, std::min<size_t>(size_t(h), (size_t(1) << 20) / rowBytes)));
    for (int top = 0; top < h; top += stripRows) {
        const int rows = std::min(stripRows, h - top);
        QImage strip = image.format() == QImage::Format_RGBA8888
                           ? image
                           : image.copy(0, top, w, rows).convertToFormat(QImage::Format_RGBA8888);
        if (strip.isNull()) {
            delete[] buffer;
            message = "Not enough memory to read the image";
            return false;
        }
        const int first = image.format() == QImage::Format_RGBA8888 ? top : 0;
        // The file's top row becomes the buffer's last row.
        for (int r = 0; r < rows; r++)
            std::memcpy(buffer + size_t(h - 1 - (top + r)) * rowBytes, strip.constScanLine(first + r), rowBytes);
    }
    pixels = buffer;
    width = w;
    height = h;
    format = 1;
    size = unsigned(bytes);
    return true;
}

} // namespace

bool qtImageLoader::load(const GrowString& path, unsigned char*& pixels, int& width, int& height,
                         int& format, unsigned& size)
{
    GrowString reason;
    bool ok = path.extensionPart().equalsIgnoreCase("tga")
                  ? readTGA(path, pixels, width, height, format, size, reason)
                  : readWithQt(path, pixels, width, height, format, size, reason);
    errorMessage = ok ? GrowString("") : GrowString("Cannot read ") + path + ": " + reason;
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
    QFile file(path.toQString());
    if (!file.open(QIODevice::ReadOnly)) {
        message = GrowString::fromQString(file.errorString());
        return false;
    }
    // Read no more than the header says the decoder can use, in pieces, so that neither a
    // huge file nor a device without end is taken in whole.
    QByteArray bytes = file.read(18);
    size_t need = tgaBytesNeeded(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 size_t(bytes.size()));
    if (!file.isSequential())
        need = std::min<size_t>(need, size_t(std::max<qint64>(file.size(), 0)));
    if (need > size_t(INT32_MAX) - 64) {
        message = "The TGA image is too large";
        return false;
    }
    // From a pipe or a socket the header's claim is all there is to go by, and a few bytes
    // can claim a gigabyte: grow with what actually arrives instead.
    if (!file.isSequential())
        bytes.reserve(int(need));
    while (size_t(bytes.size()) < need) {
        const int chunk = int(std::min<size_t>(need - size_t(bytes.size()), 1 << 20));
        const int old = bytes.size();
        bytes.resize(old + chunk);
        qint64 got = file.read(bytes.data() + old, chunk);
        bytes.resize(old + int(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    return decodeTGA(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                     pixels, width, height, format, size, message);
}

bool qtImageLoader::readWithQt(const GrowString& path, unsigned char*& pixels, int& width,
                               int& height, int& format, unsigned& size, GrowString& message)
{
    QImageReader reader(path.toQString());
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
