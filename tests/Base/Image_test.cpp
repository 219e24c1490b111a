// Image's pixel operations: construction, channels, sampling and resizing, fitting, edge
// growing, lines and triangles (including the clipping that keeps wild corners cheap).
#include "Base/Image.h"
#include "Base/ImageLoader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Rgba = std::vector<int>;

Rgba pixel(const Image& image, int x, int y)
{
    const unsigned char* p = image.pixels() + (size_t(y) * image.width + x) * image.bytesPerPixel;
    Rgba out;
    for (int i = 0; i < image.bytesPerPixel; i++)
        out.push_back(p[i]);
    return out;
}

void setPixel(Image& image, int x, int y, Rgba value)
{
    unsigned char* p = image.data + (size_t(y) * image.width + x) * image.bytesPerPixel;
    for (int i = 0; i < image.bytesPerPixel; i++)
        p[i] = (unsigned char)value[i];
}

bool coloured(const Image& image, int x, int y)
{
    Rgba p = pixel(image, x, y);
    return p[0] || p[1] || p[2];
}

// The columns of row y whose pixel is coloured, as "first-last" or "" when none;
// a row with a gap is reported as "gap".
std::string span(const Image& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width; x++) {
        if (!coloured(image, x, y))
            continue;
        if (first < 0)
            first = x;
        else if (last != x - 1)
            return "gap";
        last = x;
    }
    return first < 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
}

int colouredCount(const Image& image)
{
    int n = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            n += coloured(image, x, y);
    return n;
}

} // namespace

TEST(Image, ConstructionSizesAndFormats)
{
    Image empty;
    EXPECT_FALSE(empty.hasData());
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_STREQ(empty.name.cStr(), "");

    Image negative(-3, 5, 1);
    EXPECT_EQ(negative.width, 10);
    EXPECT_EQ(negative.height, 5);
    ASSERT_EQ(negative.size, 200u);
    for (unsigned i = 0; i < negative.size; i++)
        ASSERT_EQ(negative.data[i], 0);

    EXPECT_EQ(Image::formatBytesPerPixel(0), 3);
    EXPECT_EQ(Image::formatBytesPerPixel(1), 4);
    EXPECT_EQ(Image::formatBytesPerPixel(2), 1);
    EXPECT_EQ(Image(4, 4, 0).size, 48u);
    EXPECT_EQ(Image(4, 4, 7).size, 16u);

    // A size beyond the pixel cap gives no pixels rather than a huge allocation.
    Image tooLarge(100000, 100000, 1);
    EXPECT_FALSE(tooLarge.hasData());
    EXPECT_EQ(tooLarge.width, 0);
}

TEST(Image, CopiesAreDeepAndClearKeepsTheFormat)
{
    Image a(2, 2, 1);
    a.fill(1, 2, 3, 4);
    a.name = "a.png";
    Image b(a);
    Image c;
    c = a;
    setPixel(a, 0, 0, {9, 9, 9, 9});
    for (const Image* copy : {&b, &c}) {
        EXPECT_NE(copy->data, a.data);
        EXPECT_EQ(pixel(*copy, 0, 0), (Rgba{1, 2, 3, 4}));
        EXPECT_STREQ(copy->name.cStr(), "a.png");
    }
    c = c;
    EXPECT_EQ(pixel(c, 1, 1), (Rgba{1, 2, 3, 4}));

    Image rgb(2, 2, 0);
    rgb.name = "x";
    rgb.clear();
    EXPECT_FALSE(rgb.hasData());
    EXPECT_EQ(rgb.format, 0);
    EXPECT_EQ(rgb.width, 0);
    EXPECT_STREQ(rgb.name.cStr(), "");
}

TEST(Image, FillInvertAndSwapChannels)
{
    Image image(2, 1, 1);
    image.fill(10, 20, 30, 40);
    EXPECT_EQ(pixel(image, 1, 0), (Rgba{10, 20, 30, 40}));
    Image rgb(1, 1, 0);
    rgb.fill(10, 20, 30, 40);
    EXPECT_EQ(pixel(rgb, 0, 0), (Rgba{10, 20, 30}));

    setPixel(image, 0, 0, {0, 0, 0, 0});
    image.invertChannel(1, false); // black pixels stay black
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(image, 1, 0), (Rgba{10, 235, 30, 40}));
    image.invertChannel(0, true);
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{255, 0, 0, 0}));
    image.invertChannel(7, true); // no such channel
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{255, 0, 0, 0}));

    image.swapChannels(0, 2);
    EXPECT_EQ(pixel(image, 1, 0), (Rgba{30, 235, 245, 40}));
    Rgba before = pixel(image, 1, 0);
    image.swapChannels(0, 4);
    image.swapChannels(-1, 0);
    EXPECT_EQ(pixel(image, 1, 0), before);
}

TEST(Image, SampleIsBilinearAndFadesAtTheEdges)
{
    Image image(2, 2, 1);
    setPixel(image, 0, 0, {100, 0, 0, 255});
    setPixel(image, 1, 0, {200, 0, 0, 255});
    setPixel(image, 0, 1, {100, 100, 0, 255});
    setPixel(image, 1, 1, {200, 100, 0, 255});
    int r, g, b;
    image.sample(r, g, b, false, 0.5f, 0.5f);
    EXPECT_EQ(r, 150);
    EXPECT_EQ(g, 50);
    image.sample(r, g, b, false, 1.5f, 0.0f); // half outside: towards black
    EXPECT_EQ(r, 100);
    image.sample(r, g, b, false, 1e30f, std::nanf("")); // far outside: black, no crash
    EXPECT_EQ(r, 0);
}

TEST(Image, SampleSkippingBlackTakesTheRowThatHasColour)
{
    // 2 x 2 pictures sampled between their rows: with skipBlack a black row (an empty stretch
    // of a baked map) gives way to the other row instead of darkening it.
    struct Case {
        const char* name;
        Rgba p00, p10, p01, p11;
        float x, y;
        std::array<int, 3> plain, skipping;
    };
    const Rgba black{0, 0, 0, 255};
    const Case cases[] = {
        {"colour below, black above", {200, 0, 0, 255}, {200, 0, 0, 255}, black, black, 0.5f, 0.5f,
         {100, 0, 0}, {200, 0, 0}},
        {"black below, colour above", black, black, {0, 0, 120, 255}, {0, 0, 120, 255}, 0.5f, 0.5f,
         {0, 0, 60}, {0, 0, 120}},
        // Each row keeps its one coloured pixel, then the two rows blend a quarter of the way.
        {"one colour in each row", {200, 0, 0, 255}, black, black, {0, 100, 0, 255}, 0.5f, 0.25f,
         {75, 12, 0}, {150, 25, 0}},
    };
    for (const Case& c : cases) {
        Image image(2, 2, 1);
        setPixel(image, 0, 0, c.p00);
        setPixel(image, 1, 0, c.p10);
        setPixel(image, 0, 1, c.p01);
        setPixel(image, 1, 1, c.p11);
        int r, g, b;
        image.sample(r, g, b, false, c.x, c.y);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), c.plain) << c.name;
        image.sample(r, g, b, true, c.x, c.y);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), c.skipping) << c.name;
    }
}

TEST(Image, ResizeCases)
{
    Image empty;
    empty.name = "gone";
    empty.resize(4, 4, false);
    ASSERT_EQ(empty.width, 4);
    ASSERT_EQ(empty.height, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            ASSERT_EQ(pixel(empty, x, y), (Rgba{0, 0, 0, 255}));
    EXPECT_STREQ(empty.name.cStr(), "");

    // Red and black, 2 x 1, sampled at x = 0, 0.5, 1 and 1.5.
    for (bool skipBlack : {false, true}) {
        Image image(2, 1, 1);
        image.name = "named.png";
        setPixel(image, 0, 0, {200, 0, 0, 7});
        image.resize(4, 1, skipBlack);
        ASSERT_EQ(image.width, 4);
        std::vector<int> reds, alphas;
        for (int x = 0; x < 4; x++) {
            reds.push_back(pixel(image, x, 0)[0]);
            alphas.push_back(pixel(image, x, 0)[3]);
        }
        EXPECT_EQ(reds, skipBlack ? (std::vector<int>{200, 200, 0, 0}) : (std::vector<int>{200, 100, 0, 0}));
        EXPECT_EQ(alphas, (std::vector<int>{255, 255, 255, 255}));
        EXPECT_STREQ(image.name.cStr(), "");
    }

    // Enlarging keeps a uniform colour up to the last row and column: no seam fades in
    // from beyond the edge.
    Image uniform(3, 2, 1);
    uniform.fill(90, 120, 150, 255);
    uniform.resize(7, 5, false);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            ASSERT_EQ(pixel(uniform, x, y), (Rgba{90, 120, 150, 255})) << x << "," << y;

    Image rgb(3, 3, 0);
    rgb.resize(-1, 2, false); // a negative size becomes 10; the format stays
    EXPECT_EQ(rgb.width, 10);
    EXPECT_EQ(rgb.height, 2);
    EXPECT_EQ(rgb.bytesPerPixel, 3);
}

TEST(Image, FitFromLetterboxesAndCentres)
{
    Image wide(200, 100, 1);
    wide.fill(255, 255, 255, 255);
    Image target(100, 100, 1);
    target.fitFrom(wide);
    for (int y = 0; y < 100; y++) {
        bool inside = y >= 25 && y <= 74;
        ASSERT_EQ(pixel(target, 50, y), inside ? (Rgba{255, 255, 255, 255}) : (Rgba{0, 0, 0, 255})) << y;
    }

    // A tall source: columns centred, nearest-pixel sampling keeps its left and right halves.
    Image tall(2, 4, 1);
    for (int y = 0; y < 4; y++) {
        setPixel(tall, 0, y, {255, 0, 0, 255});
        setPixel(tall, 1, y, {0, 255, 0, 255});
    }
    Image square(8, 8, 1);
    square.fitFrom(tall);
    EXPECT_EQ(span(square, 3), "2-5");
    EXPECT_EQ(pixel(square, 2, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(square, 5, 7), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(square, 1, 4), (Rgba{0, 0, 0, 255}));
}

TEST(Image, PadEdgesGrowsColourOnePixelAPass)
{
    auto seed = [] {
        Image image(9, 9, 1);
        image.fill(0, 0, 0, 0);
        setPixel(image, 4, 4, {100, 40, 8, 255});
        return image;
    };
    Image none = seed();
    none.padEdges(0);
    EXPECT_EQ(colouredCount(none), 1);

    Image one = seed();
    one.padEdges(1);
    EXPECT_EQ(colouredCount(one), 5);
    for (auto xy : {std::pair<int, int>{3, 4}, {5, 4}, {4, 3}, {4, 5}})
        EXPECT_EQ(pixel(one, xy.first, xy.second), (Rgba{100, 40, 8, 255}));
    EXPECT_FALSE(coloured(one, 3, 3));
    EXPECT_FALSE(coloured(one, 5, 5));

    Image two = seed();
    two.padEdges(2);
    EXPECT_EQ(colouredCount(two), 13); // a diamond of radius 2
    EXPECT_TRUE(coloured(two, 3, 3));
    EXPECT_TRUE(coloured(two, 4, 2));
    EXPECT_FALSE(coloured(two, 2, 3));
    // Where two coloured neighbours meet, their colours average.
    Image mix(3, 1, 1);
    setPixel(mix, 0, 0, {100, 0, 0, 255});
    setPixel(mix, 2, 0, {0, 0, 50, 255});
    mix.padEdges(1);
    EXPECT_EQ(pixel(mix, 1, 0), (Rgba{50, 0, 25, 255}));
}

TEST(Image, DrawLineCases)
{
    struct Case {
        int x0, y0, x1, y1;
        int pixels;
    } cases[] = {
        {5, 5, 5, 5, 0},  // both ends the same: nothing
        {0, 0, 3, 0, 4},  // horizontal: the x pass alone
        {0, 0, 0, 3, 4},  // vertical: the y pass alone
        {3, 0, 0, 0, 4},  // drawn from either end
        {0, 0, 3, 3, 4},  // diagonal: both passes on the same pixels
        {0, 0, 7, 2, 9},  // shallow: a pixel a column, and the y pass's (3, 1)
        {0, 0, 2, 7, 9},  // steep: a pixel a row, and the x pass's (1, 3)
        {-5, 2, 20, 2, 8}, // clipped to the image
    };
    for (const Case& c : cases) {
        Image image(8, 8, 1);
        image.drawLine(c.x0, c.y0, c.x1, c.y1, 255, 128, 0);
        EXPECT_EQ(colouredCount(image), c.pixels)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
    Image image(8, 8, 1);
    image.drawLine(1, 1, 1, 2, 255, 128, 0);
    EXPECT_EQ(pixel(image, 1, 2), (Rgba{255, 128, 0, 255}));

    // Far-away end points cost only the columns and rows inside the image.
    const int big = std::numeric_limits<int>::max();
    Image wild(8, 8, 1);
    wild.drawLine(-big, 3, big, 3, 1, 1, 1);
    wild.drawLine(2, -big, 2, big, 1, 1, 1);
    wild.drawLine(-big, -big, big, big, 1, 1, 1);
    EXPECT_EQ(span(wild, 3), "0-7");
    EXPECT_TRUE(coloured(wild, 2, 6));
}

TEST(Image, FillTriangleSpans)
{
    Image image(8, 8, 1);
    const int corners[6] = {0, 0, 4, 0, 0, 4};
    const unsigned char colours[9] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    image.fillTriangle(corners, colours);
    const char* expect[8] = {"0-4", "0-3", "0-2", "0-1", "0-0", "", "", ""};
    for (int y = 0; y < 8; y++)
        EXPECT_EQ(span(image, y), expect[y]) << "row " << y;
    EXPECT_EQ(pixel(image, 2, 1), (Rgba{255, 255, 255, 255}));

    Image above(8, 8, 1);
    const int negative[6] = {0, -1, 4, -5, 2, -2};
    above.fillTriangle(negative, colours);
    EXPECT_EQ(colouredCount(above), 0);

    Image left(8, 8, 1);
    const int reachingLeft[6] = {-4, 0, 3, 0, -4, 7};
    left.fillTriangle(reachingLeft, colours);
    EXPECT_EQ(span(left, 0), "0-3");
    EXPECT_EQ(span(left, 7), "");
    EXPECT_EQ(span(left, 6), "");
}

TEST(Image, FillTriangleInterpolatesCornerColours)
{
    Image image(5, 5, 1);
    const int corners[6] = {0, 0, 4, 0, 0, 4};
    const unsigned char colours[9] = {0, 0, 0, 200, 0, 0, 0, 100, 0};
    image.fillTriangle(corners, colours);
    EXPECT_EQ(pixel(image, 4, 0), (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 0, 4), (Rgba{0, 100, 0, 255}));
    EXPECT_EQ(pixel(image, 2, 0), (Rgba{100, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 1, 1), (Rgba{50, 25, 0, 255}));

    // fillTriangleFromCorners takes the colours from the image itself.
    Image own(5, 5, 1);
    setPixel(own, 0, 0, {0, 0, 0, 255});
    setPixel(own, 4, 0, {200, 0, 0, 255});
    setPixel(own, 0, 4, {0, 100, 0, 255});
    own.fillTriangleFromCorners(corners);
    EXPECT_EQ(pixel(own, 1, 1), (Rgba{50, 25, 0, 255}));
}

TEST(Image, FillTriangleWithWildCornersStaysInsideAndBounded)
{
    const unsigned char colours[9] = {10, 20, 30, 10, 20, 30, 10, 20, 30};
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    // Covers the whole image many times over: every pixel filled, nothing written outside.
    Image image(16, 16, 1);
    const int huge[6] = {small, small, big, small, 0, big};
    image.fillTriangle(huge, colours);
    EXPECT_EQ(colouredCount(image), 16 * 16);

    // Float corners: non-finite or far beyond any image are refused and draw nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float refused[][6] = {
        {nan, 0, 4, 0, 0, 4}, {0, 0, inf, 0, 0, 4}, {0, 0, 4, 0, 0, -inf}, {0, 0, 4, 0, 1e30f, 4}};
    for (const auto& corners : refused) {
        Image untouched(8, 8, 1);
        EXPECT_FALSE(untouched.fillTriangle(corners, colours));
        EXPECT_EQ(colouredCount(untouched), 0);
    }
    // Finite float corners are truncated like the int form.
    Image fromFloats(8, 8, 1);
    const float floats[6] = {0.9f, 0.2f, 4.7f, 0.0f, 0.0f, 4.99f};
    EXPECT_TRUE(fromFloats.fillTriangle(floats, colours));
    const char* expect[5] = {"0-4", "0-3", "0-2", "0-1", "0-0"};
    for (int y = 0; y < 5; y++)
        EXPECT_EQ(span(fromFloats, y), expect[y]);
}

TEST(Image, LoadAndSaveWithoutALoaderFailAndChangeNothing)
{
    ImageLoader* installed = Image::staticImageLoader;
    Image::setImageLoader(nullptr);
    Image image(2, 2, 1);
    image.fill(5, 6, 7, 8);
    image.name = "kept";
    EXPECT_FALSE(image.load("any.png"));
    EXPECT_TRUE(image.hasData());
    EXPECT_STREQ(image.name.cStr(), "kept");
    EXPECT_FALSE(image.save("any.png"));
    EXPECT_GT(Image::lastFileError().length(), 0);
    Image fromPath(GrowString("any.png"));
    EXPECT_FALSE(fromPath.hasData());
    Image::setImageLoader(installed);
}

TEST(Image, CubicBSplineWeight)
{
    EXPECT_FLOAT_EQ(cubicBSplineWeight(0), 4.0f / 6.0f);
    EXPECT_FLOAT_EQ(cubicBSplineWeight(1), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(cubicBSplineWeight(-1.5f), 0.125f / 6.0f);
    EXPECT_FLOAT_EQ(cubicBSplineWeight(0.5f), (0.25f * (1.5f - 6.0f) + 4.0f) / 6.0f);
    EXPECT_FLOAT_EQ(cubicBSplineWeight(2), 0.0f);
    EXPECT_FLOAT_EQ(cubicBSplineWeight(-3), 0.0f);
}
