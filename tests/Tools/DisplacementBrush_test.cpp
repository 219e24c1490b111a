// The sculpt brush: defaults, radius conversion and bounds, weights from the curve and
// from a stamp, stamp files good and bad, the preview and the copy.
#include "Tools/DisplacementBrush.h"

#include "Base/QtImageLoader.h"
#include "Managers/Viewport.h"
#include "support/DispatchScene.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>

namespace {

// Checks one brush at a time: its defaults, setter bounds, radius conversion, weights, stamp
// files, preview and copying. Passing a null viewport reads a radius as stored, while a viewport
// and a point convert from whichever radius leads. falloffWeight has two sources: without a stamp
// the distance goes through the falloff curve, and with one the point picks a pixel and the
// distance is ignored. Both results are scaled by the strength, which is 0.5 on a new brush, so
// most expected weights are fractions of 0.5. The StampFiles fixture swaps the global image
// loader, which has to be put back afterwards.
TEST(DisplacementBrush, NewBrushReadsTheDefaults)
{
    DisplacementBrush b;
    EXPECT_STREQ("New Brush", b.name.cStr());
    EXPECT_FLOAT_EQ(0.5f, b.strength());
    EXPECT_FLOAT_EQ(1.0f, b.worldRadius(nullptr, nullptr));
    EXPECT_FLOAT_EQ(50.0f, b.screenRadius(nullptr, nullptr));
    EXPECT_EQ(0.0f, b.focus());
    EXPECT_EQ(0, b.operation());
    EXPECT_EQ(1, b.radiusType());
    EXPECT_FALSE(b.hasStamp || b.strengthPressure || b.radiusPressure || b.focusPressure || b.active);
    EXPECT_EQ(0, b.shortcutKey);
    // The first argument is a screen radius, and the screen radius leads, as the type 1 below
    // shows.
    DisplacementBrush fallback(100.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(100.0f, fallback.screenRadius(nullptr, nullptr));
    EXPECT_EQ(1, fallback.radiusType());
}

TEST(DisplacementBrush, CurveWeights)
{
    struct Case {
        float focus, radius, distance, weight;
    };
    // The focus is a fraction of the radius: focus 0.5 with radius 2 puts the inner rim at
    // distance 1, so 0.99 still weighs the full 0.5.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.5f},   // the centre weighs the strength
        {0.0f, 1.0f, 1.0f, 0.0f},   // the rim 0
        {0.0f, 1.0f, 3.0f, 0.0f},   // beyond the rim 0
        {0.5f, 2.0f, 0.0f, 0.5f},   // inside the focus rim: full strength
        {0.5f, 2.0f, 0.99f, 0.5f},
        {1.0f, 2.0f, 1.9f, 0.5f},   // focus 1: full strength inside r
        {1.0f, 2.0f, 2.5f, 0.0f},   // and nothing beyond
    };
    for (const Case& c : cases) {
        DisplacementBrush b;
        b.setFocus(c.focus);
        b.setWorldRadius(c.radius);
        const float w = b.falloffWeight(Point3D(0, 0, 0), c.distance);
        // At focus 1 the band between inner rim and brush rim has no width (2 - 1 * 2 = 0), so
        // scaling a distance by that width would divide by zero.
        EXPECT_TRUE(std::isfinite(w));
        EXPECT_NEAR(c.weight, w, 1e-4f) << c.focus << " " << c.radius << " " << c.distance;
    }
}

TEST(DisplacementBrush, SettersKeepToTheirBounds)
{
    DisplacementBrush b;
    // The distance is measured against the radius, so a radius of 0 must be raised to something
    // positive for the weight at the centre to stay finite.
    b.setWorldRadius(0.0f);
    EXPECT_GT(b.worldRadius(nullptr, nullptr), 0.0f);
    EXPECT_TRUE(std::isfinite(b.falloffWeight(Point3D(0, 0, 0), 0.0f)));
    b.setWorldRadius(2.0f);
    // Infinity and NaN are ignored rather than clamped: the 2.0 set just before has to survive
    // both calls.
    b.setWorldRadius(std::numeric_limits<float>::infinity());
    b.setWorldRadius(std::nanf(""));
    EXPECT_FLOAT_EQ(2.0f, b.worldRadius(nullptr, nullptr));
    b.setScreenRadius(0.0f);
    EXPECT_FLOAT_EQ(1.0f, b.screenRadius(nullptr, nullptr));
    b.setScreenRadius(900.0f);
    EXPECT_FLOAT_EQ(499.0f, b.screenRadius(nullptr, nullptr));
    b.setFocus(3.0f);
    EXPECT_FLOAT_EQ(1.0f, b.focus());
    b.setFocus(-1.0f);
    EXPECT_FLOAT_EQ(0.0f, b.focus());
    b.setStrength(-2.0f);
    EXPECT_FLOAT_EQ(0.0f, b.strength());
}

TEST(DisplacementBrush, RadiusConversionFollowsTheLeadingRadius)
{
    DispatchScene scene;
    Viewport* view = scene.display->currentViewport();
    const Point3D at(0, 0, 0);
    DisplacementBrush b;
    b.setWorldRadius(1.0f);
    // This read must come before the one with a viewport, which overwrites the stored 50.
    EXPECT_FLOAT_EQ(50.0f, b.screenRadius(nullptr, nullptr)) << "no viewport: stored";
    EXPECT_FLOAT_EQ(1.0f, b.worldRadius(view, &at)) << "world leads: unchanged";
    // The world radius leads here, so the screen radius is derived from it, in whole pixels, and
    // kept as the new stored value.
    const float pixels = b.screenRadius(view, &at);
    EXPECT_EQ(float(view->worldLengthToPixels(at, 1.0f)), pixels);
    EXPECT_EQ(pixels, std::trunc(pixels));
    EXPECT_EQ(pixels, b.screenRadius(nullptr, nullptr)) << "stored";
    // Setting the screen radius makes it the leading one. The conversion drops the fraction, so
    // 60.5 is converted as 60 pixels.
    b.setScreenRadius(60.5f);
    EXPECT_FLOAT_EQ(view->pixelsToWorldLength(60, at), b.worldRadius(view, &at));
}

TEST(DisplacementBrush, StampWeightsReadThePixelUnderTheVertex)
{
    Image stamp(200, 100, 0);
    stamp.fill(0, 0, 0, 255);
    // Row 50, column 100 of an image 200 wide at three bytes a pixel: byte (50 * 200 + 100) * 3 =
    // 30300.
    unsigned char* centre = stamp.data + (50 * 200 + 100) * 3;
    centre[0] = 255;
    centre[1] = 255;
    centre[2] = 0;
    DisplacementBrush b;
    b.setWorldRadius(1.5f);
    b.setStampImage(stamp);
    EXPECT_TRUE(b.hasStamp);
    // Half the longer side, 200 / 2, while the centre is the middle of each side. One unit in
    // brush space therefore spans 100 pixels in both directions.
    EXPECT_FLOAT_EQ(100.0f, b.stampHalfSize);
    EXPECT_FLOAT_EQ(100.0f, b.stampCentre.x);
    EXPECT_FLOAT_EQ(50.0f, b.stampCentre.y);
    // (0, 0) reads pixel (100, 50): two of three bytes at 255.
    EXPECT_NEAR(0.5f * 2.0f / 3.0f, b.falloffWeight(Point3D(0, 0, 0), 99.0f), 1e-5f);
    // x = 1.5 (one world radius) reads column 250: outside.
    EXPECT_EQ(0.0f, b.falloffWeight(Point3D(1.5f, 0, 0), 0.0f));
    // NaN has to be caught before it is turned into a pixel index, since converting it to an
    // integer is undefined.
    EXPECT_EQ(0.0f, b.falloffWeight(Point3D(std::nanf(""), 0, 0), 0.0f));
    // One byte a pixel reads as grey; the far edge stays inside the buffer.
    Image grey(3, 5, 2);
    grey.fill(255, 255, 255, 255);
    b.setStampImage(grey);
    EXPECT_NEAR(0.5f, b.falloffWeight(Point3D(0, 0, 0), 0.0f), 1e-5f);
    // Either a pixel's weight or 0 is acceptable here; what matters is that the lookup does not
    // run past this tiny 3 by 5 image.
    EXPECT_GE(b.falloffWeight(Point3D(0.999f, 0.999f, 0), 0.0f), 0.0f);
    b.clearImage();
    EXPECT_FALSE(b.hasStamp);
    EXPECT_STREQ("", b.imageFileName().cStr());
}

// Installs a Qt image loader and a temporary folder for tests that read real files. The loader is
// a static pointer shared by all images and points at a member here, so TearDown must restore the
// earlier one before the fixture goes away.
class StampFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = Image::staticImageLoader;
        Image::setImageLoader(&loader);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { Image::setImageLoader(previous); }
    GrowString path(const char* name) const
    {
        return GrowString::fromQString(folder.filePath(QString::fromUtf8(name)));
    }
    qtImageLoader loader;
    ImageLoader* previous = nullptr;
    QTemporaryDir folder;
};

TEST_F(StampFiles, AGoodStampLoadsAndABadOneFallsBackToTheCurve)
{
    Image small(8, 4, 1);
    small.fill(255, 255, 255, 255);
    ASSERT_TRUE(small.save(path("stamp.png")));
    // The file itself is valid and saves without trouble; its width of 5000 is what makes the
    // brush refuse it.
    Image huge(5000, 2, 1);
    ASSERT_TRUE(huge.save(path("huge.png")));
    // Opening a pipe for reading blocks until a writer appears, so a brush that simply opened the
    // path would hang the test instead of failing it.
    ASSERT_EQ(0, mkfifo(path("pipe").cStr(), 0600));
    ASSERT_EQ(0, mkdir(path("folder").cStr(), 0700));

    const char* bad[] = {"pipe", "folder", "huge.png", "missing.png"};
    for (const char* name : bad) {
        DisplacementBrush b;
        // A good stamp is loaded first each time, so that the check after the bad file shows the
        // old stamp being dropped and not just a new one missing.
        b.setImageFile(path("stamp.png"));
        ASSERT_TRUE(b.hasStamp);
        EXPECT_STREQ(path("stamp.png").cStr(), b.imageFileName().cStr());
        b.setImageFile(path(name));
        EXPECT_FALSE(b.hasStamp) << name;
        EXPECT_NE(nullptr, std::strstr(b.stampError.cStr(), name)) << b.stampError.cStr();
        // The curve weighs again.
        EXPECT_NEAR(0.5f, b.falloffWeight(Point3D(0, 0, 0), 0.0f), 1e-4f) << name;
    }
}

TEST(DisplacementBrush, PreviewDrawsTheCurveOneDotAColumn)
{
    DisplacementBrush b;
    const Image& p = b.previewImage();
    ASSERT_EQ(100, p.width);
    ASSERT_EQ(100, p.height);
    for (int i = 0; i < 100; i++) {
        // Counts the lit dots in the column by the first byte of each pixel. A curve value becomes
        // a height counted up from row 100, one below the last row.
        int white = 0;
        for (int row = 0; row < 100; row++)
            white += p.data[(row * 100 + i) * p.bytesPerPixel] == 255;
        // Value 0 falls on row 100 and draws nothing: the rim column.
        EXPECT_LE(white, 1) << i;
    }
    // The centre (right) reads nearly 1: row 100 - 99.
    EXPECT_EQ(255, p.data[(1 * 100 + 99) * p.bytesPerPixel]);
    // The rim (left) reads 0 and draws nothing.
    for (int row = 0; row < 100; row++)
        EXPECT_EQ(0, p.data[(row * 100 + 0) * p.bytesPerPixel]) << row;
}

TEST(DisplacementBrush, CopyTakesSettingsNotKeyOrActive)
{
    DisplacementBrush a;
    a.name = "Clay";
    a.setStrength(0.7f);
    a.setFocus(0.3f);
    // The world radius is set last of the two kinds, so the world leads and the copy must report
    // type 0 instead of the default 1.
    a.setWorldRadius(2.5f);
    a.setOperation(3);
    a.radiusPressure = true;
    a.shortcutKey = 'C';
    a.active = true;
    a.falloffCurve->setControlPoint(1, 0.2f, 0.1f);
    DisplacementBrush b;
    b.copyFrom(a);
    EXPECT_STREQ("Clay", b.name.cStr());
    EXPECT_FLOAT_EQ(0.7f, b.strength());
    EXPECT_FLOAT_EQ(0.3f, b.focus());
    EXPECT_FLOAT_EQ(2.5f, b.worldRadius(nullptr, nullptr));
    EXPECT_EQ(0, b.radiusType());
    EXPECT_EQ(3, b.operation());
    EXPECT_TRUE(b.radiusPressure);
    EXPECT_EQ(0, b.shortcutKey);
    EXPECT_FALSE(b.active);
    EXPECT_FLOAT_EQ(0.2f, b.falloffCurve->controlPoints()[1].x);
    // Compares the curves between their control points as well, exactly, since equal points must
    // give equal values.
    EXPECT_EQ(a.falloffCurve->value(0.4f), b.falloffCurve->value(0.4f));
}

} // namespace
