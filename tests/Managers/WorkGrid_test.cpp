// Work grid line lists: which segments each kind of grid draws, at which widths and in
// which colours, and that settings from the preferences never hang or crash the frame.
#include "Managers/WorkGrid.h"

#include "Tools/ManipulatorSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Holds a copy of the static settings, taken by the member initialisers when it is constructed,
// and writes them back in its destructor. A failed ASSERT returns from the test early, and the
// settings are still restored then. Construct it before the first change, or the changed value is
// what gets restored.
struct GridSettings {
    float universalWidth = WorkGrid::universalWidth;
    float universalSpacing = WorkGrid::universalSpacing;
    int heavyStep = WorkGrid::heavyStep;
    float textureWidth = WorkGrid::textureWidth;
    float textureSpacing = WorkGrid::textureSpacing;
    ~GridSettings()
    {
        WorkGrid::universalWidth = universalWidth;
        WorkGrid::universalSpacing = universalSpacing;
        WorkGrid::heavyStep = heavyStep;
        WorkGrid::textureWidth = textureWidth;
        WorkGrid::textureSpacing = textureSpacing;
    }
};

// Alpha is left out here. The match is exact, so it holds only for a colour that was copied
// unchanged.
bool sameColour(const GridLine& line, const float* rgb)
{
    return line.rgba[0] == rgb[0] && line.rgba[1] == rgb[1] && line.rgba[2] == rgb[2];
}

// Direction counts: a segment drawn from its other end fails, although it would look the same on
// screen.
void expectSegment(const GridLine& line, float ax, float ay, float az, float bx, float by, float bz)
{
    EXPECT_NEAR(line.from[0], ax, 1e-5);
    EXPECT_NEAR(line.from[1], ay, 1e-5);
    EXPECT_NEAR(line.from[2], az, 1e-5);
    EXPECT_NEAR(line.to[0], bx, 1e-5);
    EXPECT_NEAR(line.to[1], by, 1e-5);
    EXPECT_NEAR(line.to[2], bz, 1e-5);
}

} // namespace

TEST(WorkGrid, AxisColoursFollowTheAxes)
{
    struct Case {
        Point3D u, v;
        const float* uColour;
        const float* vColour;
    } cases[] = {
        {Point3D(1, 0, 0), Point3D(0, 0, 1), ManipulatorSettings::color_manipX, ManipulatorSettings::color_manipZ},
        {Point3D(0, 0, 1), Point3D(0, 1, 0), ManipulatorSettings::color_manipZ, ManipulatorSettings::color_manipY},
        {Point3D(1, 0, 0), Point3D(0, 1, 0), ManipulatorSettings::color_manipX, ManipulatorSettings::color_manipY},
        {Point3D(0, 1, 0), Point3D(1, 0, 0), ManipulatorSettings::color_manipY, ManipulatorSettings::color_manipX},
        // Not one of the unit axes: X for U, Z for V.
        {Point3D(0.6f, 0.8f, 0), Point3D(0, 0.8f, 0.6f), ManipulatorSettings::color_manipX,
         ManipulatorSettings::color_manipZ},
    };
    for (const Case& c : cases) {
        WorkGrid grid(c.u, c.v, false);
        // These are pointers, so the test asks for the very array in ManipulatorSettings, not
        // merely for equal colour values.
        EXPECT_EQ(grid.axisUColor, c.uColour);
        EXPECT_EQ(grid.axisVColor, c.vColour);
    }
    WorkGrid texture(Point3D(1, 0, 0), Point3D(0, 1, 0), true);
    EXPECT_EQ(texture.origin.x, 0.5f);
    EXPECT_EQ(texture.origin.y, 0.5f);
}

TEST(WorkGrid, DefaultUniversalGridIsTenByTenWithHeavyEdges)
{
    GridSettings keep;
    WorkGrid grid(Point3D(1, 0, 0), Point3D(0, 0, 1), false);
    GrowArray<GridLine> lines;
    // With an extent of 0 the width comes from WorkGrid::universalWidth.
    grid.universalLines(0.0f, lines);
    // Two halves per axis and five lines on each side of each axis.
    ASSERT_EQ(lines.count, 2 + 10 + 2 + 10);
    // Negative half in the grid colour, positive half in the axis colour, both heavy.
    expectSegment(lines[0], 0, 0, 0, -5, 0, 0);
    EXPECT_TRUE(sameColour(lines[0], WorkGrid::lineColor));
    expectSegment(lines[1], 5, 0, 0, 0, 0, 0);
    EXPECT_TRUE(sameColour(lines[1], ManipulatorSettings::color_manipX));
    EXPECT_EQ(lines[0].width, 2.0f);
    // Lines parallel to U at z = 1 .. 5, then -1 .. -5; the ones at ±5 heavy.
    for (int k = 1; k <= 5; k++) {
        expectSegment(lines[1 + k], 5, 0, float(k), -5, 0, float(k));
        expectSegment(lines[6 + k], 5, 0, float(-k), -5, 0, float(-k));
        EXPECT_EQ(lines[1 + k].width, k == 5 ? 2.0f : 1.0f);
    }
    // For V the halves come in the opposite order to U: the coloured positive half first, then the
    // negative one.
    expectSegment(lines[12], 0, 0, 5, 0, 0, 0);
    EXPECT_TRUE(sameColour(lines[12], ManipulatorSettings::color_manipZ));
    expectSegment(lines[13], 0, 0, 0, 0, 0, -5);
    expectSegment(lines[14], 1, 0, 5, 1, 0, -5);
    for (const GridLine& line : lines)
        EXPECT_FLOAT_EQ(line.rgba[3], WorkGrid::universalAlpha);
}

TEST(WorkGrid, ExtentIsNotEnlargedToAWholeStep)
{
    GridSettings keep;
    WorkGrid::universalWidth = 10.0f;
    // Half the width is 5, so k = 1 lands at 3 and k = 2 would land at 6, outside. That leaves one
    // line on each side of each axis: 2 + 2 + 2 + 2 = 8. The lines still run the full 5 units, not
    // just to the last whole step.
    WorkGrid::universalSpacing = 3.0f;
    WorkGrid grid(Point3D(1, 0, 0), Point3D(0, 1, 0), false);
    GrowArray<GridLine> lines;
    grid.universalLines(0.0f, lines);
    ASSERT_EQ(lines.count, 8);
    expectSegment(lines[2], 5, 3, 0, -5, 3, 0);
    expectSegment(lines[3], 5, -3, 0, -5, -3, 0);
    expectSegment(lines[6], 3, 5, 0, 3, -5, 0);
    expectSegment(lines[7], -3, 5, 0, -3, -5, 0);
}

TEST(WorkGrid, DefaultTextureGridOutlinesTheUnitSquare)
{
    GridSettings keep;
    WorkGrid grid(Point3D(1, 0, 0), Point3D(0, 1, 0), true);
    GrowArray<GridLine> lines;
    grid.textureLines(0.0f, lines);
    // k = 0 and k = 1 in each direction, then the two axes.
    ASSERT_EQ(lines.count, 6);
    expectSegment(lines[0], 0, 0, 0, 0, 0, 0); // k = 0: the axis stands in for it
    expectSegment(lines[1], 1, 1, 0, 0, 1, 0);
    // Index 2 is the k = 0 place of the second direction, so its line at 1 is index 3.
    expectSegment(lines[3], 1, 1, 0, 1, 0, 0);
    expectSegment(lines[4], 0, 0, 0, 0, 1, 0);
    EXPECT_TRUE(sameColour(lines[4], ManipulatorSettings::color_manipY));
    EXPECT_EQ(lines[4].width, 3.0f);
    expectSegment(lines[5], 0, 0, 0, 1, 0, 0);
    EXPECT_TRUE(sameColour(lines[5], ManipulatorSettings::color_manipX));
}

TEST(WorkGrid, TextureSpacingOfATenthKeepsTheLineAtOne)
{
    GridSettings keep;
    // Adding 0.1f ten times in float arithmetic ends slightly above 1, so a walk that stopped
    // strictly at 1 would lose the last line.
    WorkGrid::textureSpacing = 0.1f;
    WorkGrid grid(Point3D(1, 0, 0), Point3D(0, 1, 0), true);
    GrowArray<GridLine> lines;
    grid.textureLines(0.0f, lines);
    // k = 0 .. 10 in each direction, nothing below 0, then the two axes.
    ASSERT_EQ(lines.count, 11 + 11 + 2);
    for (int k = 1; k <= 10; k++) {
        const GridLine& alongU = lines[k];
        EXPECT_NEAR(alongU.from[1], 0.1 * k, 1e-5);
        EXPECT_NEAR(alongU.to[1], 0.1 * k, 1e-5);
        EXPECT_NEAR(alongU.from[0], 1.0, 1e-6);
        // With the default heavy step, k = 5 and k = 10 are heavy.
        EXPECT_EQ(alongU.width, k % 5 == 0 ? 2.0f : 1.0f) << k;
        const GridLine& alongV = lines[11 + k];
        EXPECT_NEAR(alongV.from[0], 0.1 * k, 1e-5);
        EXPECT_NEAR(alongV.from[1], 1.0, 1e-6);
    }
}

TEST(WorkGrid, UnusableSettingsReturnAtOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    WorkGrid universal(Point3D(1, 0, 0), Point3D(0, 0, 1), false);
    WorkGrid texture(Point3D(1, 0, 0), Point3D(0, 1, 0), true);
    // An unusable spacing leaves only the axes: four halves in the universal grid, two segments in
    // the texture grid. The rows with a spacing of 1 allow the full default counts, 24 and 6,
    // since only their heavy step is odd.
    struct Case {
        float spacing;
        int heavy;
        int universalMax; // segments at most
        int textureMax;
    } cases[] = {
        {0.0f, 5, 4, 2},
        {-1.0f, 5, 4, 2},
        {nan, 5, 4, 2},
        {inf, 5, 4, 2},
        // Lines capped per direction; the texture walk ends although P barely moves.
        {1e-30f, 5, 4 + 4 * WorkGrid::maxLinesPerDirection, 2 + 4 * (WorkGrid::maxLinesPerDirection + 1)},
        {1.0f, 0, 24, 6},
        {1.0f, -3, 24, 6},
    };
    for (const Case& c : cases) {
        // Restores at the end of each round, so no row sees the settings of the one before.
        GridSettings keep;
        WorkGrid::universalSpacing = c.spacing;
        WorkGrid::textureSpacing = c.spacing;
        WorkGrid::heavyStep = c.heavy;
        GrowArray<GridLine> lines;
        universal.universalLines(0.0f, lines);
        EXPECT_GE(lines.count, 4);
        EXPECT_LE(lines.count, c.universalMax) << c.spacing;
        // Emptied so that the count below is the texture grid's alone.
        lines.clear();
        texture.textureLines(0.0f, lines);
        EXPECT_GE(lines.count, 2);
        EXPECT_LE(lines.count, c.textureMax) << c.spacing;
    }
    // Heavy step below 1 acts as 1: every line heavy.
    GridSettings keep;
    // An integer remainder by 0 is undefined behaviour, so the step has to be raised before it is
    // used to pick heavy lines.
    WorkGrid::heavyStep = 0;
    GrowArray<GridLine> lines;
    universal.universalLines(0.0f, lines);
    for (const GridLine& line : lines)
        EXPECT_EQ(line.width, 2.0f);
}

TEST(WorkGrid, NonFiniteExtentDrawsNothing)
{
    GridSettings keep;
    WorkGrid universal(Point3D(1, 0, 0), Point3D(0, 0, 1), false);
    WorkGrid texture(Point3D(1, 0, 0), Point3D(0, 1, 0), true);
    GrowArray<GridLine> lines;
    // Here the caller passes the infinite extent. Unlike a bad spacing, it suppresses the axes
    // too, since their ends would not be finite.
    universal.universalLines(std::numeric_limits<float>::infinity(), lines);
    texture.textureLines(std::numeric_limits<float>::infinity(), lines);
    EXPECT_EQ(lines.count, 0);
    // Now the settings carry the bad extent, and the arguments 0 and -1 make the grids fall back
    // on them.
    WorkGrid::universalWidth = std::numeric_limits<float>::quiet_NaN();
    WorkGrid::textureWidth = std::numeric_limits<float>::infinity();
    universal.universalLines(0.0f, lines);
    texture.textureLines(-1.0f, lines);
    EXPECT_EQ(lines.count, 0);
}
