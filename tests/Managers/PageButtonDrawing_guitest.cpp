// A button's picture is blended over what is already on screen: its alpha weighs its own
// colour against the colour beneath, pixel for pixel.
#include "Managers/OnScreenButtons.h"

#include "support/GLOffscreen.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr int viewSize = 64;

std::array<int, 3> pixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

} // namespace

TEST(PageButtonDrawing, AHalfTransparentButtonBlendsWithTheColourBeneath)
{
    QGLWidget widget;
    GLOffscreen offscreen(widget, viewSize, viewSize);
    ASSERT_TRUE(offscreen.isValid());
    glViewport(0, 0, viewSize, viewSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewSize, 0, viewSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DITHER);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::array<int, 3> beneath = pixel(40, 40);

    // Without an image file the button is white at alpha 128.
    PageButton button(77, GrowString(""), 0, 0, 0, 0);
    button.setOffset(8, 8);
    button.updatePosition(viewSize, viewSize);
    ASSERT_GT(button.width, 0);
    button.draw();
    glFinish();
    const int cx = button.x + button.width / 2, cy = button.y + button.height / 2;
    ASSERT_LT(cx, viewSize);
    ASSERT_LT(cy, viewSize);
    const double a = 128.0 / 255.0;
    const std::array<int, 3> blended = pixel(cx, cy);
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(blended[c], a * 255.0 + (1.0 - a) * beneath[c], 2.0) << "channel " << c;
    // Outside the button the colour beneath is untouched, and blending is off again.
    ASSERT_GE(button.x, 2);
    EXPECT_EQ(pixel(button.x - 2, cy), beneath);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
