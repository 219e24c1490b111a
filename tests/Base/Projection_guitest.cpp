// Window projection through the current GL state agrees with the explicit-matrix form.
#include "Base/Projection.h"

#include <GL/glu.h>
#include <QGLWidget>
#include <gtest/gtest.h>

TEST(Projection, ThroughCurrentGLState)
{
    QGLWidget widget;
    widget.resize(160, 120);
    widget.show();
    // GL calls act on the current context, so the widget must be shown and made current before the
    // first of them.
    widget.makeCurrent();
    ASSERT_TRUE(widget.context()->isValid());

    // The offset is not zero and the sides differ, so a dropped offset or a swapped width and
    // height changes the results below.
    glViewport(5, 7, 150, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 1.5, 0.5, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The translation is issued first, so points are rotated first and then moved. The origin is
    // not affected by the rotation, and the matrix, stored by columns, keeps -6 in m[14].
    glTranslated(0.25, -0.5, -6.0);
    glRotated(30.0, 0.0, 1.0, 0.0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ViewMatrices view = ViewMatrices::current();
    EXPECT_EQ(view.viewport[0], 5);
    EXPECT_EQ(view.viewport[3], 100);
    EXPECT_DOUBLE_EQ(view.modelview.m[14], -6.0);

    // The origin sits at the eye-space point (0.25, -0.5, -6): right of and below the centre.
    bool ok = false;
    Point3D origin = projectToWindow(Point3D(0, 0, 0), &ok);
    ASSERT_TRUE(ok);
    // The viewport's centre is (5 + 150 / 2, 7 + 100 / 2) = (80, 57). Window y grows upwards, so a
    // point below the centre has the smaller y.
    EXPECT_GT(origin.x, 5 + 75);
    EXPECT_LT(origin.y, 7 + 50);

    const Point3D points[] = {Point3D(0, 0, 0), Point3D(1, 1, -1), Point3D(-0.5f, 0.2f, 2)};
    for (const Point3D& p : points) {
        Point3D window = projectToWindow(p, &ok);
        ASSERT_TRUE(ok);
        Point3D explicitWindow = projectToWindow(p, view);
        EXPECT_FLOAT_EQ(window.x, explicitWindow.x);
        EXPECT_FLOAT_EQ(window.y, explicitWindow.y);
        EXPECT_FLOAT_EQ(window.z, explicitWindow.z);

        Point3D back = unprojectFromWindow(window.x, window.y, window.z, &ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(back.x, p.x, 5e-3);
        EXPECT_NEAR(back.y, p.y, 5e-3);
        EXPECT_NEAR(back.z, p.z, 5e-3);
    }
}
