// Tarn's TGA decoder and encoder on fixtures built in code: every depth raw and run-length,
// both origins, the refusals, and hostile headers that must fail before allocating.
#include "Base/Image.h"
#include "Base/TgaCodec.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes header(int type, int width, int height, int depth, int descriptor = 0, int idLength = 0,
             int colourMapType = 0, int colourMapLength = 0, int colourMapBits = 0)
{
    Bytes h(18, 0);
    h[0] = uint8_t(idLength);
    h[1] = uint8_t(colourMapType);
    h[2] = uint8_t(type);
    h[5] = uint8_t(colourMapLength & 0xFF);
    h[6] = uint8_t(colourMapLength >> 8);
    h[7] = uint8_t(colourMapBits);
    h[12] = uint8_t(width & 0xFF);
    h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height & 0xFF);
    h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(depth);
    h[17] = uint8_t(descriptor);
    return h;
}

void add(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back(uint8_t(v));
}

struct Decoded {
    bool ok = false;
    std::vector<uint8_t> pixels;
    int width = -1, height = -1, format = -1;
    unsigned size = 0;
    std::string message;
    // RGBA of pixel (x, y), y counted from the buffer's first row
    std::vector<int> at(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Decoded decode(const Bytes& bytes)
{
    Decoded d;
    unsigned char* pixels = reinterpret_cast<unsigned char*>(&d); // must stay untouched on failure
    GrowString message;
    d.ok = decodeTGA(bytes.data(), bytes.size(), pixels, d.width, d.height, d.format, d.size, message);
    d.message = message.cStr();
    if (d.ok) {
        d.pixels.assign(pixels, pixels + d.size);
        delete[] pixels;
    } else {
        EXPECT_EQ(pixels, reinterpret_cast<unsigned char*>(&d));
        EXPECT_EQ(d.width, -1);
        EXPECT_FALSE(d.message.empty());
    }
    return d;
}

using Rgba = std::vector<int>;

// One pixel value of each depth in file bytes, and what it decodes to.
struct DepthCase {
    int depth;
    int descriptor;
    Bytes a, b; // two pixel values as stored
    Rgba expectA, expectB;
};

const DepthCase depthCases[] = {
    // 16 bits, no attribute bit declared: opaque whatever the top bit says.
    {16, 0, {0x00, 0x7C}, {0xE0, 0x03}, {248, 0, 0, 255}, {0, 248, 0, 255}},
    // 16 bits with one attribute bit: the top bit is the alpha.
    {16, 1, {0x1F, 0x80}, {0x1F, 0x00}, {0, 0, 248, 255}, {0, 0, 248, 0}},
    // 24 bits: B, G, R, and opaque.
    {24, 0, {10, 20, 30}, {40, 50, 60}, {30, 20, 10, 255}, {60, 50, 40, 255}},
    // 32 bits: B, G, R, A; the alpha is kept.
    {32, 8, {10, 20, 30, 40}, {50, 60, 70, 80}, {30, 20, 10, 40}, {70, 60, 50, 80}},
};

} // namespace

TEST(TgaCodec, RawPixelsOfEveryDepthDecodeBottomRowFirst)
{
    for (const DepthCase& c : depthCases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " descriptor " + std::to_string(c.descriptor));
        // 2 x 2, bottom-left origin: the file's first row is the picture's bottom row.
        Bytes file = header(2, 2, 2, c.depth, c.descriptor);
        for (const Bytes* p : {&c.a, &c.b, &c.b, &c.a})
            file.insert(file.end(), p->begin(), p->end());
        Decoded d = decode(file);
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.width, 2);
        EXPECT_EQ(d.height, 2);
        EXPECT_EQ(d.format, 1);
        EXPECT_EQ(d.size, 16u);
        EXPECT_EQ(d.at(0, 0), c.expectA);
        EXPECT_EQ(d.at(1, 0), c.expectB);
        EXPECT_EQ(d.at(0, 1), c.expectB);
        EXPECT_EQ(d.at(1, 1), c.expectA);
    }
}

TEST(TgaCodec, RunLengthPacketsOfEveryDepthIncludingA128PixelRun)
{
    for (const DepthCase& c : depthCases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        // 131 x 1: a run of 128 (header 0xFF), then a raw packet of 3 pixels.
        Bytes file = header(10, 131, 1, c.depth, c.descriptor);
        file.push_back(0xFF);
        file.insert(file.end(), c.a.begin(), c.a.end());
        file.push_back(0x02);
        for (const Bytes* p : {&c.b, &c.a, &c.b})
            file.insert(file.end(), p->begin(), p->end());
        Decoded d = decode(file);
        ASSERT_TRUE(d.ok) << d.message;
        for (int x = 0; x < 128; x++)
            ASSERT_EQ(d.at(x, 0), c.expectA) << "x " << x;
        EXPECT_EQ(d.at(128, 0), c.expectB);
        EXPECT_EQ(d.at(129, 0), c.expectA);
        EXPECT_EQ(d.at(130, 0), c.expectB);
    }
}

TEST(TgaCodec, RunLengthPixelsBeyondTheImageAreDropped)
{
    struct Case {
        const char* name;
        Bytes packets;
        Rgba expect0, expect1;
    } cases[] = {
        {"a run of 5 into an image of 2", {0x84, 1, 2, 3}, {3, 2, 1, 255}, {3, 2, 1, 255}},
        {"a raw packet of 5 with all its pixels", {0x04, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {3, 2, 1, 255}, {6, 5, 4, 255}},
        // The file ends right after the image's last pixel: nothing the image needs is missing.
        {"a raw packet of 5 cut after the image's 2", {0x04, 1, 2, 3, 4, 5, 6}, {3, 2, 1, 255}, {6, 5, 4, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = header(10, 2, 1, 24);
        file.insert(file.end(), c.packets.begin(), c.packets.end());
        Decoded d = decode(file);
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.size, 8u);
        EXPECT_EQ(d.at(0, 0), c.expect0);
        EXPECT_EQ(d.at(1, 0), c.expect1);
    }
    // One byte short of the image's own pixels is still a truncated file.
    Bytes cut = header(10, 2, 1, 24);
    add(cut, {0x04, 1, 2, 3, 4, 5});
    EXPECT_FALSE(decode(cut).ok);
}

TEST(TgaCodec, OriginBitsAreHonoured)
{
    // 2 x 2 pixels in file order: A B / C D.
    auto file = [](int descriptor) {
        Bytes f = header(2, 2, 2, 24, descriptor);
        add(f, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}); // blue channel 1, 2, 3, 4
        return f;
    };
    auto blueRows = [](const Decoded& d) {
        return std::vector<int>{d.at(0, 0)[2], d.at(1, 0)[2], d.at(0, 1)[2], d.at(1, 1)[2]};
    };
    struct Case {
        int descriptor;
        std::vector<int> expect; // blue of buffer pixels (0,0) (1,0) (0,1) (1,1)
    } cases[] = {
        {0x00, {1, 2, 3, 4}}, // bottom-left: the file's first row is the bottom row
        {0x20, {3, 4, 1, 2}}, // top-left: the file's first row is the top row
        {0x10, {2, 1, 4, 3}}, // bottom-right: each row runs right to left
        {0x30, {4, 3, 2, 1}}, // top-right
    };
    for (const Case& c : cases) {
        Decoded d = decode(file(c.descriptor));
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(blueRows(d), c.expect) << "descriptor " << c.descriptor;
    }
}

TEST(TgaCodec, ImageIdAndColourMapAreSkipped)
{
    Bytes file = header(2, 1, 1, 24, 0, 3, 1, 2, 24);
    add(file, {'i', 'd', '!'});
    add(file, {9, 9, 9, 8, 8, 8}); // two colour-map entries of 3 bytes
    add(file, {100, 150, 200});
    Decoded d = decode(file);
    ASSERT_TRUE(d.ok) << d.message;
    EXPECT_EQ(d.at(0, 0), (Rgba{200, 150, 100, 255}));
}

TEST(TgaCodec, RefusesWhatItCannotReadWithAReason)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    Bytes colourMapped = header(1, 1, 1, 8, 0, 0, 1, 1, 24);
    add(colourMapped, {1, 2, 3, 0});
    Bytes truncatedRaw = header(2, 2, 2, 24);
    add(truncatedRaw, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}); // one byte short
    Bytes truncatedRun = header(10, 4, 1, 24);
    add(truncatedRun, {0x81, 1, 2, 3, 0x01, 4, 5, 6}); // 2 + 2 pixels, the last one missing
    Bytes runHeaderOnly = header(10, 4, 1, 24);
    add(runHeaderOnly, {0x83, 1, 2, 3, 0x80}); // all 4 filled... plus nothing: valid
    Bytes runEndsInHeader = header(10, 8, 1, 24);
    add(runEndsInHeader, {0x83, 1, 2, 3, 0x83}); // second run has no value
    Bytes colourMapPastEnd = header(2, 1, 1, 24, 0, 0, 1, 1000, 32);
    add(colourMapPastEnd, {1, 2, 3});
    Case cases[] = {
        {"empty", {}, "too short"},
        {"short header", Bytes(17, 0), "too short"},
        {"colour-mapped image", colourMapped, "Can only handle image type 2 and 10"},
        {"greyscale image", header(3, 1, 1, 8), "Can only handle image type 2 and 10"},
        {"8-bit true colour", header(2, 1, 1, 8), "Can only handle pixel depths of 16, 24, and 32"},
        {"colour-map type 2", header(2, 1, 1, 24, 0, 0, 2), "Can only handle colour map types of 0 and 1"},
        {"zero width", header(2, 0, 5, 24), "no pixels"},
        {"truncated raw data", truncatedRaw, "ends before"},
        {"truncated run-length data", truncatedRun, "ends before"},
        {"run without its value", runEndsInHeader, "ends before"},
        {"colour map past the end", colourMapPastEnd, "ends before"},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.file);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_NE(d.message.find(c.message), std::string::npos) << c.what << ": " << d.message;
    }
    EXPECT_TRUE(decode(runHeaderOnly).ok);
}

TEST(TgaCodec, HugeHeadersFailBeforeAllocating)
{
    // 65535 x 65535 is beyond the pixel cap; 16384 x 16384 is within it, but a few bytes
    // of data cannot fill it, raw or run-length.
    Bytes huge = header(2, 65535, 65535, 32);
    add(huge, {1, 2, 3, 4});
    Decoded d = decode(huge);
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.message.find("too large"), std::string::npos) << d.message;

    for (int type : {2, 10}) {
        Bytes capped = header(type, 16384, 16384, 24);
        for (int i = 0; i < 1000; i++)
            add(capped, {0xFF, 1, 2, 3});
        Decoded c = decode(capped);
        EXPECT_FALSE(c.ok) << "type " << type;
        EXPECT_NE(c.message.find("ends before"), std::string::npos) << c.message;
    }
    EXPECT_EQ(tgaBytesNeeded(huge.data(), huge.size()), 18u);
}

TEST(TgaCodec, BytesNeededBoundsWhatAReaderTakes)
{
    Bytes raw = header(2, 3, 2, 24, 0, 5);
    EXPECT_EQ(tgaBytesNeeded(raw.data(), raw.size()), 18u + 5 + 3 * 2 * 3);
    Bytes rle = header(10, 3, 2, 32);
    EXPECT_EQ(tgaBytesNeeded(rle.data(), rle.size()), 18u + 3 * 2 * 5);
    EXPECT_EQ(tgaBytesNeeded(raw.data(), 10), 10u);
}

TEST(TgaCodec, EncodedImagesDecodeToTheSamePixels)
{
    // 3 x 2 RGBA with every byte different; row 0 (the bottom) first.
    std::vector<uint8_t> rgba(3 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = uint8_t(7 + i * 11);
    QByteArray out;
    GrowString message;
    ASSERT_TRUE(encodeTGA(rgba.data(), 3, 2, 1, unsigned(rgba.size()), out, message));
    const uint8_t* h = reinterpret_cast<const uint8_t*>(out.constData());
    EXPECT_EQ(h[2], 2);     // uncompressed true colour
    EXPECT_EQ(h[16], 32);   // bits a pixel
    EXPECT_EQ(h[17], 0x08); // 8 alpha bits, bottom-left origin
    EXPECT_EQ(out.size(), 18 + 24 + 26);
    EXPECT_TRUE(out.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)));

    Decoded d = decode(Bytes(h, h + out.size()));
    ASSERT_TRUE(d.ok) << d.message;
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.pixels, rgba);

    // RGB pixels come back opaque.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(encodeTGA(rgb, 2, 1, 0, 6, out, message));
    d = decode(Bytes(out.constData(), out.constData() + out.size()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(TgaCodec, EncoderRefusesWhatTgaCannotHold)
{
    uint8_t pixel[4] = {0, 0, 0, 0};
    QByteArray out;
    GrowString message;
    EXPECT_FALSE(encodeTGA(pixel, 1, 1, 2, 4, out, message));
    EXPECT_FALSE(encodeTGA(pixel, 70000, 1, 1, 4, out, message));
    EXPECT_FALSE(encodeTGA(pixel, 2, 2, 1, 4, out, message)); // buffer shorter than 2 x 2
    EXPECT_FALSE(encodeTGA(nullptr, 1, 1, 1, 4, out, message));
    EXPECT_GT(message.length(), 0);
}
