// Image files through qtImageLoader: PNG, TIFF, TGA and JPEG written and read back, the
// row order that makes load and save inverse, the choice of reader and writer by extension,
// and the failures (unknown or unwritable formats, missing and malformed files).
#include "Base/Image.h"
#include "Base/QtImageLoader.h"

#include "support/AllocationWatch.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = Image::staticImageLoader;
        Image::setImageLoader(&loader);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { Image::setImageLoader(previous); }

    GrowString path(const char* fileName) const
    {
        return GrowString::fromQString(folder.filePath(QString::fromUtf8(fileName)));
    }
    static QString q(const GrowString& s) { return s.toQString(); }

    QByteArray bytesOf(const GrowString& file) const
    {
        QFile f(q(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const GrowString& file, const QByteArray& bytes) const
    {
        QFile f(q(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Loads file into image while an allocation watch counts the heap use.
    struct WatchedLoad {
        bool loaded;
        int64_t peak;
        size_t largest;
    };
    static WatchedLoad loadWatched(Image& image, const GrowString& file)
    {
        AllocationWatch watch;
        const bool loaded = image.load(file);
        return {loaded, watch.peakGrowth(), watch.largestBlock()};
    }
    int fileCount() const { return int(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size()); }

    qtImageLoader loader;
    ImageLoader* previous = nullptr;
    QTemporaryDir folder;
};

// Every pixel different, alpha opaque unless asked otherwise; row 0 is the bottom row.
Image testImage(int width, int height, bool varyAlpha)
{
    Image image(width, height, 1);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned char* p = image.data + (y * width + x) * 4;
            p[0] = (unsigned char)(x * 40 + 5);
            p[1] = (unsigned char)(y * 50 + 7);
            p[2] = (unsigned char)((x + y) * 13);
            p[3] = varyAlpha ? (unsigned char)(255 - (x * 3 + y) * 17) : 255;
        }
    }
    return image;
}

std::vector<unsigned char> pixelsOf(const Image& image)
{
    return std::vector<unsigned char>(image.pixels(), image.pixels() + image.size);
}

// The bytes R, G, B, A of the file's own top-left pixel as Qt reads it.
std::vector<int> fileTopLeft(const QImage& file)
{
    QRgb c = file.pixel(0, 0);
    return {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
}

std::vector<int> bufferPixel(const Image& image, int x, int y)
{
    const unsigned char* p = image.pixels() + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST_F(ImageFiles, PngRoundTripsAndKeepsTheTopRowOnTop)
{
    Image image = testImage(4, 3, true);
    GrowString file = path("shot.png");
    ASSERT_TRUE(image.save(file)) << Image::lastFileError().cStr();
    EXPECT_STREQ(Image::lastFileError().cStr(), "");

    // The file's top row is the buffer's last row.
    QImage written(q(file));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(fileTopLeft(written), bufferPixel(image, 0, 2));

    Image loaded;
    ASSERT_TRUE(loaded.load(file)) << Image::lastFileError().cStr();
    EXPECT_EQ(loaded.width, 4);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_EQ(loaded.format, 1);
    EXPECT_EQ(loaded.name, file);
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(image));
}

TEST_F(ImageFiles, AFileLoadedAndSavedUnchangedComesOutTheSame)
{
    // A picture made outside Tarn: red top row, blue bottom row.
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(0, 0, 255));
    GrowString original = path("outside.png");
    ASSERT_TRUE(picture.save(q(original)));

    Image image(original);
    ASSERT_TRUE(image.hasData());
    EXPECT_EQ(bufferPixel(image, 0, 0), (std::vector<int>{0, 0, 255, 255})) << "row 0 is the bottom";
    EXPECT_EQ(bufferPixel(image, 0, 1), (std::vector<int>{255, 0, 0, 255}));

    for (const char* name : {"again.png", "again.tga", "again.tif", "again.bmp"}) {
        GrowString copy = path(name);
        ASSERT_TRUE(image.save(copy)) << name << ": " << Image::lastFileError().cStr();
        if (QString(name).endsWith("tga")) {
            Image back(copy);
            EXPECT_EQ(pixelsOf(back), pixelsOf(image)) << name;
            continue;
        }
        QImage reread(q(copy));
        ASSERT_FALSE(reread.isNull()) << name;
        EXPECT_EQ(reread.convertToFormat(QImage::Format_ARGB32), picture) << name;
    }
}

TEST_F(ImageFiles, TiffWrittenThroughLibtiffReadsBackIdenticalThroughQt)
{
    for (bool varyAlpha : {false, true}) {
        Image image = testImage(5, 4, varyAlpha);
        GrowString file = path(varyAlpha ? "alpha.tif" : "opaque.tiff");
        ASSERT_TRUE(image.save(file)) << Image::lastFileError().cStr();
        Image loaded(file);
        ASSERT_TRUE(loaded.hasData()) << Image::lastFileError().cStr();
        EXPECT_EQ(pixelsOf(loaded), pixelsOf(image)) << (varyAlpha ? "with alpha" : "opaque");
    }

    // One strip, Deflate, top row first.
    GrowString file = path("c.TIFF");
    Image image = testImage(3, 2, false);
    ASSERT_TRUE(image.save(file));
    EXPECT_TRUE(bytesOf(file).startsWith("II*") || bytesOf(file).startsWith("MM"));
    TIFF* tif = TIFFOpen(file.cStr(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0, samples = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    EXPECT_EQ(compression, COMPRESSION_DEFLATE);
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
    std::vector<unsigned char> strip(size_t(TIFFStripSize(tif)));
    ASSERT_EQ(TIFFReadEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size())), tmsize_t(24));
    TIFFClose(tif);
    EXPECT_EQ(std::vector<int>(strip.begin(), strip.begin() + 4), bufferPixel(image, 0, 1));
}

TEST_F(ImageFiles, TiffOfRgbAndGreyBuffers)
{
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // 2 x 2
    GrowString rgbFile = path("rgb.tif");
    ASSERT_TRUE(loader.save(rgbFile, rgb, 2, 2, 0, 12)) << loader.lastError().cStr();
    Image fromRgb(rgbFile);
    ASSERT_TRUE(fromRgb.hasData());
    EXPECT_EQ(bufferPixel(fromRgb, 1, 1), (std::vector<int>{10, 11, 12, 255}));

    // Format 2: one byte a pixel, stored as a 32-bit grey sample.
    const unsigned char grey[] = {0, 255, 16}; // 3 x 1
    GrowString greyFile = path("grey.tif");
    ASSERT_TRUE(loader.save(greyFile, grey, 3, 1, 2, 3)) << loader.lastError().cStr();
    TIFF* tif = TIFFOpen(greyFile.cStr(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t bits = 0, photometric = 99;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
    uint32_t samples[3] = {1, 1, 1};
    EXPECT_EQ(TIFFReadEncodedStrip(tif, 0, samples, sizeof samples), tmsize_t(sizeof samples));
    TIFFClose(tif);
    EXPECT_EQ(samples[0], 0u);
    EXPECT_EQ(samples[1], 0xFFFFFFFFu);
    EXPECT_EQ(samples[2], 0x10101010u);

    EXPECT_FALSE(loader.save(path("odd.tif"), grey, 3, 1, 5, 3));
    EXPECT_GT(loader.lastError().length(), 0);
}

TEST_F(ImageFiles, TgaWrittenByTarnReadsBackIdentical)
{
    Image image = testImage(6, 5, true);
    GrowString file = path("d.tga");
    ASSERT_TRUE(image.save(file)) << Image::lastFileError().cStr();
    QByteArray bytes = bytesOf(file);
    ASSERT_GE(bytes.size(), 18 + 6 * 5 * 4);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 32);
    Image loaded(file);
    ASSERT_TRUE(loaded.hasData()) << Image::lastFileError().cStr();
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(image));

    // Another reader (Qt's TGA plug-in) sees the same picture the same way up.
    QImage viaQt(q(file), "TGA");
    ASSERT_FALSE(viaQt.isNull());
    EXPECT_EQ(fileTopLeft(viaQt), bufferPixel(image, 0, 4));
}

TEST_F(ImageFiles, TgaExtensionIsMatchedIgnoringCase)
{
    // A colour-mapped TGA: Tarn's reader refuses it with its own reason, whatever the case
    // of the extension.
    QByteArray colourMapped(18, 0);
    colourMapped[1] = 1;
    colourMapped[2] = 1;
    colourMapped[12] = 1;
    colourMapped[14] = 1;
    colourMapped[16] = 8;
    for (const char* name : {"A.TGA", "b.Tga"}) {
        GrowString file = path(name);
        writeBytes(file, colourMapped + QByteArray(8, 0));
        Image image(file);
        EXPECT_FALSE(image.hasData());
        EXPECT_NE(std::string(Image::lastFileError().cStr()).find("Can only handle image type 2 and 10"),
                  std::string::npos)
            << Image::lastFileError().cStr();
    }
}

TEST_F(ImageFiles, BrokenTgaFilesFailCleanly)
{
    QByteArray truncated(18, 0);
    truncated[2] = 2;
    truncated[12] = 4;
    truncated[14] = 4;
    truncated[16] = 24;
    truncated += QByteArray(20, 7); // 48 bytes of pixels needed
    QByteArray huge(18, 0);
    huge[2] = 10;
    huge[12] = huge[13] = huge[14] = huge[15] = char(0xFF);
    huge[16] = 32;
    huge += QByteArray(64, char(0xFF));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {{"truncated.tga", truncated, "ends before"},
                 {"huge.tga", huge, "too large"},
                 {"empty.tga", QByteArray(), "too short"}};
    for (const Case& c : cases) {
        GrowString file = path(c.name);
        writeBytes(file, c.bytes);
        Image image = testImage(2, 2, false);
        image.name = "before";
        EXPECT_FALSE(image.load(file)) << c.name;
        EXPECT_NE(std::string(Image::lastFileError().cStr()).find(c.reason), std::string::npos)
            << Image::lastFileError().cStr();
        // A failed read leaves the image as it was.
        EXPECT_EQ(pixelsOf(image), pixelsOf(testImage(2, 2, false)));
        EXPECT_STREQ(image.name.cStr(), "before");
    }
}

TEST_F(ImageFiles, UnreadableFilesFailWithAMessage)
{
    GrowString garbage = path("garbage.png");
    writeBytes(garbage, QByteArray("this is not a picture"));
    for (const GrowString& file : {garbage, path("missing.png"), path("missing.tga")}) {
        Image image;
        EXPECT_FALSE(image.load(file)) << file.cStr();
        EXPECT_FALSE(image.hasData());
        EXPECT_EQ(image.width, 0);
        GrowString message = Image::lastFileError();
        EXPECT_TRUE(message.startsWith("Cannot read ")) << message.cStr();
    }
}

TEST_F(ImageFiles, GifAndUnknownFormatsAreRefusedWithAMessage)
{
    Image image = testImage(2, 2, false);
    for (const char* name : {"layout.gif", "layout.GIF", "layout.xyz", "noextension"}) {
        EXPECT_FALSE(image.save(path(name))) << name;
        EXPECT_FALSE(QFile::exists(q(path(name)))) << name;
        EXPECT_TRUE(Image::lastFileError().startsWith("Cannot save ")) << Image::lastFileError().cStr();
    }
    image.save(path("layout.gif"));
    EXPECT_NE(std::string(Image::lastFileError().cStr()).find("GIF"), std::string::npos);
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(ImageFiles, FailedSavesLeaveTheTargetAndNoStrayFiles)
{
    GrowString target = path("keep.png");
    writeBytes(target, QByteArray("old contents"));
    Image empty;
    EXPECT_FALSE(empty.save(target)); // no pixels
    Image grey(2, 2, 2);
    EXPECT_FALSE(grey.save(target)); // one byte a pixel cannot go to PNG
    EXPECT_EQ(bytesOf(target), QByteArray("old contents"));
    EXPECT_EQ(fileCount(), 1);

    Image image = testImage(2, 2, false);
    for (const char* name : {"no/such/folder/x.png", "no/such/folder/x.tif", "no/such/folder/x.tga"}) {
        EXPECT_FALSE(image.save(path(name))) << name;
        EXPECT_GT(Image::lastFileError().length(), 0);
    }
    // A successful save replaces the target whole.
    ASSERT_TRUE(image.save(target));
    EXPECT_TRUE(bytesOf(target).startsWith("\x89PNG"));
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(ImageFiles, JpegSavesAndLoadsThroughQt)
{
    Image image(16, 8, 1);
    image.fill(200, 100, 50, 255);
    GrowString file = path("photo.jpg");
    ASSERT_TRUE(image.save(file)) << Image::lastFileError().cStr();
    Image loaded(file);
    ASSERT_TRUE(loaded.hasData());
    EXPECT_EQ(loaded.width, 16);
    EXPECT_EQ(loaded.height, 8);
    EXPECT_NEAR(bufferPixel(loaded, 3, 3)[0], 200, 4);
}

TEST_F(ImageFiles, TgaClaimingMoreThanTheBudgetIsRefusedUnread)
{
    if (!AllocationWatch::available())
        GTEST_SKIP() << "needs the sanitizer build to watch allocations";
    // 118 bytes that claim a run-length picture of 16384 x 16384 at 32 bits: the header's
    // claim, over a gigabyte, must not be reserved before a byte of it has been read.
    QByteArray claim(18, 0);
    claim[2] = 10;
    claim[13] = claim[15] = char(0x40); // 16384 wide and high
    claim[16] = 32;
    claim += QByteArray(100, char(0x81));
    GrowString file = path("claim.tga");
    writeBytes(file, claim);
    Image image;
    const WatchedLoad watched = loadWatched(image, file);
    const bool loaded = watched.loaded;
    const size_t largest = watched.largest;
    EXPECT_FALSE(loaded);
    EXPECT_NE(std::string(Image::lastFileError().cStr()).find("image budget"), std::string::npos)
        << Image::lastFileError().cStr();
    EXPECT_LT(largest, size_t(8) << 20);
}

namespace {

// A tiny JPEG whose frame header is changed to claim width x height.
QByteArray jpegClaiming(int width, int height)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(qRgb(90, 60, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPG");
    const int frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return QByteArray();
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

// A GIF whose screen and only frame claim 16000 x 16000 pixels, with one code of data.
QByteArray gifClaiming16000()
{
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x3E, 0x80, 0x3E, 0x00, 0x00, 0x00,
                                   ',', 0, 0, 0, 0, 0x80, 0x3E, 0x80, 0x3E, 0x00, 0x02, 0x01, 0x44, 0x00, ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}

// A GIF of a 1 x 1 frame on a logical screen of 16000 x 16000 pixels: the reader
// announces the frame, the decoder fills the screen.
QByteArray gifOnAScreenOf16000()
{
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x3E, 0x80, 0x3E, 0x00, 0x00, 0x00,
                                   ',', 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x01, 0x44, 0x00, ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}

} // namespace

TEST_F(ImageFiles, ImagesClaimingAHugeSizeAreRefusedBeforeDecoding)
{
    if (!AllocationWatch::available())
        GTEST_SKIP() << "needs the sanitizer build to watch allocations";
    // 27 bytes of BMP that decode to 19712 x 12033; a GIF and a JPEG of 16000 x 16000.
    const unsigned char bmp[] = {0x42, 0x4d, 0x4d, 0x10, 0x00, 0x4d, 0x01, 0x01, 0x2f, 0x01, 0x00, 0x18, 0x00, 0x10,
                                 0x00, 0x00, 0x4d, 0x10, 0x00, 0x4d, 0x01, 0x2f, 0x01, 0x00, 0x18, 0x00, 0x10};
    struct Claim {
        const char* name;
        QByteArray bytes;
    };
    const Claim claims[] = {
        {"claim.bmp", QByteArray(reinterpret_cast<const char*>(bmp), int(sizeof bmp))},
        {"claim.gif", gifClaiming16000()},
        {"screen.gif", gifOnAScreenOf16000()},
        // The decoder reads a ".gif" name whatever its signature says.
        {"signature.gif", gifOnAScreenOf16000().replace(3, 1, "/")},
        {"claim.jpg", jpegClaiming(16000, 16000)},
    };
    for (const Claim& claim : claims) {
        ASSERT_FALSE(claim.bytes.isEmpty()) << claim.name;
        GrowString file = path(claim.name);
        writeBytes(file, claim.bytes);
        Image image;
        const WatchedLoad watched = loadWatched(image, file);
        const bool loaded = watched.loaded;
        const int64_t peak = watched.peak;
        EXPECT_FALSE(loaded) << claim.name;
        EXPECT_FALSE(image.hasData());
        const std::string message = Image::lastFileError().cStr();
        EXPECT_NE(message.find("more than the image budget of 256 MB"), std::string::npos) << message;
        if (std::string(claim.name) != "claim.bmp") { // the screen is what the message names
            EXPECT_NE(message.find("16000 x 16000"), std::string::npos) << message;
        }
        EXPECT_LT(peak, int64_t(4) << 20) << claim.name;
    }
}

TEST_F(ImageFiles, TheBudgetIsASetting)
{
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    GrowString file = path("small.png");
    ASSERT_TRUE(picture.save(q(file)));
    const int64_t saved = qtImageLoader::imageBudget;
    qtImageLoader::imageBudget = 64 * 32 * 4 - 1;
    Image refused;
    EXPECT_FALSE(refused.load(file));
    EXPECT_NE(std::string(Image::lastFileError().cStr()).find("64 x 32 pixels"), std::string::npos);
    qtImageLoader::imageBudget = 64 * 32 * 4;
    Image loaded;
    EXPECT_TRUE(loaded.load(file)) << Image::lastFileError().cStr();
    qtImageLoader::imageBudget = saved;
}

TEST_F(ImageFiles, AFileNamedInLatin1Loads)
{
    // The name's bytes are not UTF-8: the file is opened by them, not by decoded text.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QByteArray name = QFile::encodeName(folder.path()) + "/caf\xe9.png";
    FILE* out = std::fopen(name.constData(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out), size_t(bytes.size()));
    std::fclose(out);
    Image image;
    EXPECT_TRUE(image.load(GrowString(name.constData()))) << Image::lastFileError().cStr();
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(bufferPixel(image, 0, 0), (std::vector<int>{200, 100, 50, 255}));
    std::remove(name.constData());
}

TEST_F(ImageFiles, QtPathDecodesStraightIntoTarnsBuffer)
{
    if (!AllocationWatch::available())
        GTEST_SKIP() << "needs the sanitizer build to watch allocations";
    // Varying alpha: Qt decodes it as ARGB32, which is not Tarn's RGBA, so it has to be
    // converted; every row differs, so a row put in the wrong place shows. 4096 x 4096 is
    // well within the image budget and must still load.
    for (const int side : {2048, 4096}) {
        SCOPED_TRACE(side);
        QImage picture(side, side, QImage::Format_ARGB32);
        for (int y = 0; y < side; y++) {
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < side; x++)
                row[x] = qRgba(x & 255, y & 255, (y >> 8) * 16 + (x >> 8), 128 + (x & 127));
        }
        GrowString file = path("large.png");
        ASSERT_TRUE(picture.save(q(file), "PNG", 90));
        picture = QImage();

        Image image;
        const WatchedLoad watched = loadWatched(image, file);
        const bool loaded = watched.loaded;
        const int64_t peak = watched.peak;
        ASSERT_TRUE(loaded) << Image::lastFileError().cStr();
        const int64_t pictureBytes = int64_t(side) * side * 4;
        // Qt decodes into Tarn's buffer, which is converted in place: no second copy.
        EXPECT_LT(peak, pictureBytes + pictureBytes / 4) << "peak " << peak << " bytes";

        ASSERT_EQ(image.width, side);
        ASSERT_EQ(image.height, side);
        int wrong = 0;
        for (int r = 0; r < side; r++) {
            const unsigned char* p = image.pixels() + size_t(r) * side * 4;
            const int y = side - 1 - r; // the buffer's first row is the picture's bottom row
            for (int x = 0; x < side; x++, p += 4)
                if (p[0] != (x & 255) || p[1] != (y & 255) || p[2] != (y >> 8) * 16 + (x >> 8) ||
                    p[3] != 128 + (x & 127))
                    wrong++;
        }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// A PNG of 16 bits a channel, which Qt decodes into a picture of 8 bytes a pixel of its own.
QByteArray png16(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGBA64);
    picture.fill(QColor(40, 80, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt's own picture of a 16-bit PNG lies beside Tarn's buffer while it is copied over: the
// two together stay within the image budget, or the file is refused before decoding.
TEST_F(ImageFiles, SixteenBitPicturesKeepTheirPeakWithinTheBudget)
{
    if (!AllocationWatch::available())
        GTEST_SKIP() << "needs the sanitizer build to watch allocations";
    const int64_t saved = qtImageLoader::imageBudget;
    qtImageLoader::imageBudget = int64_t(4) << 20;
    struct Case {
        int side;
        bool loads; // 4 bytes a pixel of Tarn's and 8 of Qt's: 12 a pixel within 4 MB?
    } cases[] = {{480, true}, {800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const QByteArray bytes = png16(c.side, c.side);
        ASSERT_FALSE(bytes.isEmpty());
        GrowString file = path("deep.png");
        writeBytes(file, bytes);
        Image image;
        const WatchedLoad watched = loadWatched(image, file);
        const bool loaded = watched.loaded;
        const int64_t peak = watched.peak;
        EXPECT_EQ(loaded, c.loads) << Image::lastFileError().cStr();
        EXPECT_LT(peak, qtImageLoader::imageBudget);
        if (loaded) {
            EXPECT_EQ(image.width, c.side);
            EXPECT_EQ(bufferPixel(image, 7, 9), (std::vector<int>{40, 80, 120, 200}));
        } else {
            EXPECT_NE(std::string(Image::lastFileError().cStr()).find("more than the image budget of 4 MB"),
                      std::string::npos)
                << Image::lastFileError().cStr();
        }
    }
    qtImageLoader::imageBudget = saved;
}

// A TGA is decoded as its bytes are read, a chunk at a time: the file's bytes never lie whole
// beside the decoded buffer, so a picture whose buffer fits the budget loads within it, and
// one whose buffer and chunk do not is refused before reading.
TEST_F(ImageFiles, TgaPicturesKeepTheirPeakWithinTheBudget)
{
    if (!AllocationWatch::available())
        GTEST_SKIP() << "needs the sanitizer build to watch allocations";
    const int64_t saved = qtImageLoader::imageBudget;
    qtImageLoader::imageBudget = int64_t(4) << 20;
    struct Case {
        int width, height;
        bool runs; // run-length packets instead of plain pixels
        bool loads;
    } cases[] = {{960, 1000, false, true}, {960, 1000, true, true}, {1024, 1024, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.runs ? " runs" : ""));
        // 24 bits a pixel, stored from the bottom; blue, green and red vary with x and y.
        QByteArray bytes(18, 0);
        bytes[2] = char(c.runs ? 10 : 2);
        bytes[12] = char(c.width & 0xFF);
        bytes[13] = char(c.width >> 8);
        bytes[14] = char(c.height & 0xFF);
        bytes[15] = char(c.height >> 8);
        bytes[16] = 24;
        bytes.reserve(18 + c.width * c.height * 4);
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                if (c.runs && x % 128 == 0)
                    bytes += char(std::min(127, c.width - x - 1)); // a raw packet
                bytes += char(x & 0xFF);
                bytes += char(y & 0xFF);
                bytes += char((x + y) & 0xFF);
            }
        }
        GrowString file = path("wide.tga");
        writeBytes(file, bytes);
        bytes = QByteArray();
        Image image;
        const WatchedLoad watched = loadWatched(image, file);
        EXPECT_EQ(watched.loaded, c.loads) << Image::lastFileError().cStr();
        EXPECT_LT(watched.peak, qtImageLoader::imageBudget);
        if (c.loads) {
            EXPECT_EQ(image.width, c.width);
            EXPECT_EQ(bufferPixel(image, 300, 700), (std::vector<int>{(300 + 700) & 0xFF, 700 & 0xFF, 300 & 0xFF, 255}));
        } else {
            EXPECT_NE(std::string(Image::lastFileError().cStr()).find("more than the image budget of 4 MB"),
                      std::string::npos)
                << Image::lastFileError().cStr();
        }
    }
    qtImageLoader::imageBudget = saved;
}

// A name whose bytes are no valid text (a folder ff fe, a file named in Latin-1) is saved
// under those very bytes by every writer, through a temporary file beside it, and loads back.
TEST_F(ImageFiles, SavesUnderANameInAnyBytes)
{
    const QByteArray odd = QFile::encodeName(folder.path()) + "/\xff\xfe";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    Image image = testImage(3, 2, false);
    for (const char* name : {"/caf\xe9.png", "/caf\xe9.tif", "/caf\xe9.tga"}) {
        SCOPED_TRACE(name);
        const QByteArray target = odd + name;
        ASSERT_TRUE(image.save(GrowString(target.constData()))) << Image::lastFileError().cStr();
        struct stat info;
        EXPECT_EQ(::stat(target.constData(), &info), 0);
        Image loaded;
        ASSERT_TRUE(loaded.load(GrowString(target.constData()))) << Image::lastFileError().cStr();
        EXPECT_EQ(pixelsOf(loaded), pixelsOf(image));
        EXPECT_EQ(::unlink(target.constData()), 0);
    }
    // Nothing else was left in the folder, and nothing was made under a decoded name.
    EXPECT_EQ(::rmdir(odd.constData()), 0);
    EXPECT_EQ(fileCount(), 0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Pictures Qt decodes into a format of its own (palette, grey, 1-bit, 16-bit) are converted
// a strip of rows at a time; every row lands in its place, the bottom row first. 300 rows
// of 1200 bytes take two strips.
TEST_F(ImageFiles, PicturesInQtsOtherFormatsConvertRowByRow)
{
    const int side = 300;
    QImage rows(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            rows.setPixel(x, y, (y / 10 + x / 100) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage::Format formats[] = {QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Mono,
                                      QImage::Format_RGBA64};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        const QImage picture = rows.convertToFormat(format);
        GrowString file = path("rows.png");
        ASSERT_TRUE(picture.save(q(file), "PNG"));
        Image image;
        ASSERT_TRUE(image.load(file)) << Image::lastFileError().cStr();
        ASSERT_EQ(image.width, side);
        ASSERT_EQ(image.height, side);
        int wrong = 0;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                const int expected = (y / 10 + x / 100) % 2 ? 255 : 0;
                if (bufferPixel(image, x, side - 1 - y) != std::vector<int>{expected, expected, expected, 255})
                    wrong++;
            }
        EXPECT_EQ(wrong, 0);
    }
}
