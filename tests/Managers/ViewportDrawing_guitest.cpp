// Viewport decoration in pixels: the border along the edge with its inner corner points,
// the current-viewport frame one pixel further in, and the background gradient.
#include "Managers/Camera.h"
#include "Managers/Viewport.h"
#include "Managers/WorkGrid.h"
#include "Tools/ManipulatorSettings.h"
#include "support/GLOffscreen.h"

#include <GL/glu.h>
#include <QGLWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The window is wider than it is high, so swapped x and y in an index or a size would show up as a
// wrong pixel.
const int W = 160, H = 120;

// A test draws into the offscreen buffer, calls read() and then looks up pixels. red() and green()
// index the copy made by the last read(), so anything drawn later stays invisible to them until
// read() runs again.
class FramePixels : public ::testing::Test {
protected:
    QGLWidget widget;
    std::unique_ptr<GLOffscreen> offscreen;
    std::vector<unsigned char> pixels;

    void SetUp() override
    {
        offscreen.reset(new GLOffscreen(widget, W, H));
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws without a
        // valid target; TearDown still runs.
        ASSERT_TRUE(offscreen->isValid());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Depth test and lighting are off so that flat colours arrive in the buffer unchanged and
        // can be compared with exact bytes.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left, so drawing coordinates and the
        // indices of red() and green() agree.
        gluOrtho2D(0, W, 0, H);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { offscreen.reset(); }

    void read()
    {
        pixels.assign(W * H * 4, 0);
        // A row is 160 * 4 = 640 bytes, a multiple of 4, so no padding is added and (y * W + x) *
        // 4 finds the pixel.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The red byte of window pixel (x, y).
    int red(int x, int y) const { return pixels[(y * W + x) * 4]; }
    int green(int x, int y) const { return pixels[(y * W + x) * 4 + 1]; }
};

} // namespace

TEST_F(FramePixels, BorderRunsAlongTheEdgeAndFillsTheInnerCorners)
{
    // The rectangle is set by hand instead of through resize(). It covers columns 10 to 109 and
    // rows 20 to 79, which leaves black pixels outside it to check.
    Viewport vp(nullptr, 0, 100, 0, 100);
    vp.x = 10;
    vp.y = 20;
    vp.width = 100;
    vp.height = 60;
    const unsigned char rgb[3] = {255, 0, 0};
    vp.drawBorder(rgb);
    read();
    // Bottom row y, right column x + w - 1, top row y + h - 1, left column x.
    for (int px = 12; px <= 107; px++) {
        EXPECT_EQ(red(px, 20), 255) << px;
        EXPECT_EQ(red(px, 79), 255) << px;
        EXPECT_EQ(red(px, 21), px == 108 || px == 11 ? 255 : 0) << px;
    }
    // Rows 21 and 78 are left out because the corner points light columns 11 and 108 there.
    for (int py = 22; py <= 77; py++) {
        EXPECT_EQ(red(10, py), 255) << py;
        EXPECT_EQ(red(109, py), 255) << py;
        EXPECT_EQ(red(11, py), 0) << py;
        EXPECT_EQ(red(9, py), 0) << py;
        EXPECT_EQ(red(110, py), 0) << py;
    }
    // One pixel in from each edge: 10 + 1 = 11, 10 + 100 - 2 = 108, 20 + 1 = 21 and 20 + 60 - 2 =
    // 78.
    for (auto corner : {std::make_pair(11, 21), std::make_pair(108, 21), std::make_pair(11, 78), std::make_pair(108, 78)})
        EXPECT_EQ(red(corner.first, corner.second), 255) << corner.first << "," << corner.second;
    EXPECT_EQ(red(12, 22), 0);
    EXPECT_EQ(red(60, 50), 0);
}

TEST_F(FramePixels, CurrentFrameLiesOnePixelInside)
{
    Viewport vp(nullptr, 0, 100, 0, 100);
    vp.x = 10;
    vp.y = 20;
    vp.width = 100;
    vp.height = 60;
    const unsigned char rgb[3] = {0, 255, 0};
    vp.drawCurrentFrame(rgb);
    read();
    // The range stays clear of the corner points in columns 12 and 107.
    for (int px = 14; px <= 105; px++) {
        EXPECT_EQ(green(px, 21), 255) << px; // row y + 1
        EXPECT_EQ(green(px, 78), 255) << px; // row y + h - 2
        EXPECT_EQ(green(px, 20), 0) << px;
        EXPECT_EQ(green(px, 79), 0) << px;
        EXPECT_EQ(green(px, 23), 0) << px;
    }
    for (int py = 24; py <= 75; py++) {
        EXPECT_EQ(green(11, py), 255) << py;  // column x + 1
        EXPECT_EQ(green(108, py), 255) << py; // column x + w - 2
        EXPECT_EQ(green(10, py), 0) << py;
        EXPECT_EQ(green(109, py), 0) << py;
        EXPECT_EQ(green(13, py), 0) << py;
    }
    // Two pixels in from each edge: 10 + 2 = 12, 10 + 100 - 3 = 107, 20 + 2 = 22 and 20 + 60 - 3 =
    // 77.
    for (auto corner : {std::make_pair(12, 22), std::make_pair(107, 22), std::make_pair(12, 77), std::make_pair(107, 77)})
        EXPECT_EQ(green(corner.first, corner.second), 255) << corner.first << "," << corner.second;
}

TEST_F(FramePixels, GradientRunsFromTheSecondaryColourUp)
{
    // These settings are static and shared by every Viewport, so they are saved here and put back
    // at the end. The checks between use EXPECT, since a failing ASSERT would return before the
    // restore.
    const bool keepOn = Viewport::draw_bg_gradient;
    float keep1[4], keep2[4];
    std::copy(Viewport::background_color, Viewport::background_color + 4, keep1);
    std::copy(Viewport::background_color_2, Viewport::background_color_2 + 4, keep2);
    Viewport::draw_bg_gradient = true;
    const float top[4] = {0, 0, 1, 255}, bottom[4] = {1, 0, 0, 255};
    std::copy(top, top + 4, Viewport::background_color);
    std::copy(bottom, bottom + 4, Viewport::background_color_2);

    Camera camera;
    Viewport vp(&camera, 0, 100, 0, 100);
    vp.resize(W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vp.apply();
    // Smooth shading blends the vertex colours; flat shading would give each primitive a single
    // colour.
    glShadeModel(GL_SMOOTH);
    vp.drawBackgroundGradient();
    read();
    // Row 1 lies about 1.5 / 120 of the way up, so an even blend gives red near 252 and blue near
    // 3; row H - 2 mirrors that.
    EXPECT_GT(red(W / 2, 1), 240);
    EXPECT_LT(pixels[(1 * W + W / 2) * 4 + 2], 15);
    EXPECT_LT(red(W / 2, H - 2), 15);
    EXPECT_GT(pixels[((H - 2) * W + W / 2) * 4 + 2], 240);

    Viewport::draw_bg_gradient = keepOn;
    std::copy(keep1, keep1 + 4, Viewport::background_color);
    std::copy(keep2, keep2 + 4, Viewport::background_color_2);
}

TEST_F(FramePixels, GridAxesInTheirColoursOverTheBackground)
{
    // Front view of the x-y grid, 12 units high: the positive x axis runs right of centre.
    WorkGrid grid(Point3D(1, 0, 0), Point3D(0, 1, 0), false);
    Camera camera(Vertex(0, 0, 200), Vertex(0, 0, 0), Vertex(0, 1, 0), 0, true, 20, 6, &grid, GrowString("Front"), 2);
    Viewport vp(&camera, 0, 100, 0, 100);
    vp.resize(W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vp.apply();
    vp.drawGrid(true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    read();
    // Blended at the grid's alpha over black: about 0.7 × 0.1 of full red.
    Point3D onX = vp.worldToScreen(Point3D(2.5f, 0, 0));
    // 120 pixels over 12 units is 10 pixels a unit, so x = 2.5 lands about 25 pixels right of the
    // centre, near (105, 60).
    int x = int(onX.x), y = int(onX.y);
    // The axis falls on the boundary between two pixel rows, so the line may light either one; the
    // brightest of three neighbouring rows is taken.
    int r = std::max(red(x, y), std::max(red(x, y - 1), red(x, y + 1)));
    EXPECT_NEAR(r, int(ManipulatorSettings::color_manipX[0] * WorkGrid::universalAlpha * 255), 3);
    EXPECT_EQ(green(x, y), 0);
    // Nothing is drawn when the grid is switched off.
    glClear(GL_COLOR_BUFFER_BIT);
    vp.drawGrid(false);
    read();
    EXPECT_EQ(red(x, y), 0);
}
