// Proves the GL path under Xvfb: a QGLWidget context that clears and reads back a colour.
#include "support/GLOffscreen.h"

#include <QGLWidget>
#include <gtest/gtest.h>

TEST(GLContext, ClearsAndReadsBackColour)
{
    QGLWidget widget;
    GLOffscreen offscreen(widget, 64, 64);
    ASSERT_TRUE(offscreen.isValid());
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 51);
    EXPECT_EQ(pixel[1], 102);
    EXPECT_EQ(pixel[2], 153);
}
