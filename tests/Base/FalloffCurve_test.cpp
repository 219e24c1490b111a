// The falloff curve: table sampling from the control points (read from the curve's right
// end), reading with clamping and interpolation, and curves the sampling must survive.
#include "Base/FalloffCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<float> tableOf(const FalloffCurve& c) { return std::vector<float>(c.table, c.table + FalloffCurve::tableSize); }

void setPoints(FalloffCurve& c, std::initializer_list<std::pair<float, float>> xy)
{
    c.controlPoints().clear();
    for (auto p : xy)
        c.controlPoints().append(Point3D(p.first, p.second, 0));
    c.rebuildTable();
}

void expectFinite(const FalloffCurve& c)
{
    for (int k = 0; k < FalloffCurve::tableSize; k++)
        ASSERT_TRUE(std::isfinite(c.table[k])) << "entry " << k;
}

} // namespace

TEST(FalloffCurve, DefaultPointsRiseFromTheCentre)
{
    FalloffCurve c;
    ASSERT_EQ(c.controlPoints().count, 4);
    const float expected[4][2] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(c.controlPoints()[i].x, expected[i][0]);
        EXPECT_EQ(c.controlPoints()[i].y, expected[i][1]);
        EXPECT_EQ(c.controlPoints()[i].z, 0.0f);
    }
    // Weights at distances from the centre.
    struct Case {
        float d, weight, tol;
    };
    const Case cases[] = {{0.0f, 0.99998f, 2e-5f}, {0.25f, 0.8917f, 2e-4f}, {0.5f, 0.4967f, 2e-4f},
                          {1.0f, 0.0f, 0.0f},      {1.5f, 0.0f, 0.0f}};
    for (const Case& k : cases)
        EXPECT_NEAR(c.value(k.d), k.weight, k.tol) << "d = " << k.d;
    // The weight falls all the way out.
    for (int k = 1; k < FalloffCurve::tableSize; k++)
        EXPECT_LE(c.table[k], c.table[k - 1] + 1e-6f) << k;
}

TEST(FalloffCurve, ReadingClampsOutsideTheUnitRangeAndInterpolatesInside)
{
    FalloffCurve c;
    // Make neighbouring entries differ clearly to see the interpolation.
    for (int k = 0; k < FalloffCurve::tableSize; k++)
        c.table[k] = float(k % 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float d, expected;
    };
    const Case cases[] = {
        {-0.3f, c.table[0]}, {-inf, c.table[0]}, {7.0f, c.table[299]}, {inf, c.table[299]},
        {nan, c.table[299]}, {1.5f / 299.0f, 0.5f}, {0.9999999f, c.table[299]},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(c.value(k.d), k.expected, 1e-4f) << "d = " << k.d;

    FalloffCurve plain;
    EXPECT_EQ(plain.value(-0.3f), plain.value(0.0f));
    EXPECT_EQ(plain.value(7.0f), plain.table[299]);
    EXPECT_EQ(plain.value(nan), plain.table[299]);
}

TEST(FalloffCurve, SetControlPointMovesAPointAndRebuilds)
{
    FalloffCurve c;
    const std::vector<float> before = tableOf(c);

    // An index outside the list changes no point, but the table is still rebuilt.
    for (int index : {9, 4, -1}) {
        c.table[0] = -5;
        c.setControlPoint(index, 0.2f, 0.2f);
        EXPECT_EQ(tableOf(c), before) << index;
        EXPECT_EQ(c.controlPoints()[0].x, 0.0f);
        EXPECT_EQ(c.controlPoints()[3].y, 1.0f);
    }

    // P1 to (0, 1), P2 to (1, 0): distance 1 still reads the curve at x = 0, which P0 fixes.
    c.setControlPoint(1, 0, 1);
    c.setControlPoint(2, 1, 0);
    EXPECT_EQ(c.controlPoints()[1].y, 1.0f);
    EXPECT_EQ(c.controlPoints()[2].x, 1.0f);
    EXPECT_NE(tableOf(c), before);
    EXPECT_EQ(c.value(1.0f), 0.0f);
    expectFinite(c);
}

TEST(FalloffCurve, EditedPointsTakeEffectOnRebuild)
{
    FalloffCurve c;
    // A straight line y = x: weight 1 - d, within the table's one-sample offset.
    setPoints(c, {{0, 0}, {1.0f / 3, 1.0f / 3}, {2.0f / 3, 2.0f / 3}, {1, 1}});
    for (float d : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(c.value(d), (1.0f - d) * 299.0f / 300.0f, 2e-3f) << d;
}

TEST(FalloffCurve, UnusablePointListsFallBackToTheDefaultCurve)
{
    const std::vector<float> fallback = tableOf(FalloffCurve());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    FalloffCurve few;
    setPoints(few, {{0, 1}, {1, 0}});
    EXPECT_EQ(tableOf(few), fallback);
    EXPECT_EQ(few.controlPoints().count, 2) << "the points themselves stay";

    FalloffCurve none;
    setPoints(none, {});
    EXPECT_EQ(tableOf(none), fallback);

    FalloffCurve notANumber;
    notANumber.setControlPoint(2, nan, 0.5f);
    EXPECT_EQ(tableOf(notANumber), fallback);

    FalloffCurve infinite;
    infinite.setControlPoint(3, 1, inf);
    EXPECT_EQ(tableOf(infinite), fallback);

    // A fifth point is not read.
    FalloffCurve five;
    five.controlPoints().append(Point3D(nan, nan, 0));
    five.rebuildTable();
    EXPECT_EQ(tableOf(five), fallback);
}

TEST(FalloffCurve, VerticalAndFoldingCurvesGiveFiniteTables)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<float, float>> points;
    };
    const Case cases[] = {
        {"vertical at x = 0", {{0, 0}, {0, 0.3f}, {0, 0.6f}, {0, 1}}},
        {"vertical at x = 0.5", {{0.5f, 0}, {0.5f, 0.3f}, {0.5f, 0.6f}, {0.5f, 1}}},
        {"a single point", {{0.4f, 0.7f}, {0.4f, 0.7f}, {0.4f, 0.7f}, {0.4f, 0.7f}}},
        {"folding back", {{0, 0}, {1.5f, 0.2f}, {-0.5f, 0.8f}, {1, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FalloffCurve c;
        setPoints(c, k.points);
        expectFinite(c);
        for (float d : {0.0f, 0.3f, 0.999f, 1.0f})
            EXPECT_TRUE(std::isfinite(c.value(d))) << d;
    }

    // Every sample sits at x = 0, so the search for x = 0 ends on the last pair, both at
    // distance 0: the entry takes the lower one's height, y at t = 0.998 on this straight
    // rise from 0.25 to 1.
    FalloffCurve c;
    setPoints(c, {{0, 0.25f}, {0, 0.5f}, {0, 0.75f}, {0, 1}});
    EXPECT_NEAR(c.table[299], 0.25f + 0.75f * 0.998f, 1e-5f);
}

TEST(FalloffCurve, PrintValuesShowsNothingAndLeavesTheCurve)
{
    FalloffCurve c;
    const std::vector<float> before = tableOf(c);
    c.printValues();
    EXPECT_EQ(tableOf(c), before);
}
