// The camera's matrices computed on the CPU equal those GL and GLU build from the same
// arguments, and the viewport's conversions agree with gluProject / gluUnProject over the
// matrices GL holds after Viewport::apply.
#include "Managers/Camera.h"
#include "Managers/Viewport.h"

#include <GL/glu.h>
#include <QGLWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds the matrices of a table of cameras twice, once with GL and GLU calls and once with the
// camera's own code, and compares them element by element. The fixture shows a small QGLWidget and
// makes its context current before a test body runs. GL's matrix stacks are the shared state: the
// calls multiply onto whatever they hold, so a test loads identities first and then reads the
// result back with glGetDoublev. The conversion test hands those read-back matrices to GLU, and
// the last test compares pickMatrix with gluPickMatrix.
struct CameraCase {
    const char* name;
    Point3D eye, target, up;
    int projection;
    double fov, scale;
};

// The ten cameras of the display, in their starting positions.
const CameraCase cameras[] = {
    {"Perspective", {9, 9, 9}, {0, 0, 0}, {0, 1, 0}, 1, 20, 10},
    {"UV 3D", {2, -2, 2}, {0.5f, 0.5f, 0}, {0, 0, 1}, 1, 20, 10},
    {"UV 2D", {0.5f, 0.5f, 200}, {0.5f, 0.5f, 0}, {0, 1, 0}, 0, 1, 1},
    {"Top", {0, 200, 0}, {0, 0, 0}, {0, 0, -1}, 0, 20, 20},
    {"Free Ortho", {100, 100, 100}, {0, 0, 0}, {0, 1, 0}, 0, 20, 20},
    {"Bottom", {0, -200, 0}, {0, 0, 0}, {0, 0, -1}, 0, 20, 20},
    {"Right", {200, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 20, 20},
    {"Left", {-200, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 20, 20},
    {"Front", {0, 0, 200}, {0, 0, 0}, {0, 1, 0}, 0, 20, 20},
    {"Back", {0, 0, -200}, {0, 0, 0}, {0, 1, 0}, 0, 20, 20},
    {"Default", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1, 14, 10},
};
const int sizes[][2] = {{400, 200}, {300, 300}, {640, 480}};

// The fixed-view flag follows from the projection, so every orthographic row, "Free Ortho"
// included, becomes a fixed camera and the perspective rows do not.
std::unique_ptr<Camera> makeCamera(const CameraCase& c)
{
    return std::unique_ptr<Camera>(new Camera(Vertex(c.eye), Vertex(c.target), Vertex(c.up), c.projection,
                                              c.projection == 0, c.fov, c.scale, nullptr, GrowString(c.name), 6));
}

// The tolerance is relative above 1 and absolute below it: an expected 200 allows 8e-5, an
// expected 0.05 allows 4e-7. Elements are matched by flat index, so got.m has to use the
// column-major order in which glGetDoublev writes.
void expectMatrixNear(const Matrix4D& got, const double* expected, const char* what)
{
    for (int k = 0; k < 16; k++) {
        double tolerance = 4e-7 * std::max(1.0, std::fabs(expected[k]));
        EXPECT_NEAR(got.m[k], expected[k], tolerance) << what << " element " << k;
    }
}

class GLFixture : public ::testing::Test {
protected:
    QGLWidget widget;
    void SetUp() override
    {
        widget.resize(64, 64);
        widget.show();
        widget.makeCurrent();
        // A fatal failure in SetUp makes gtest skip the test body, so no test issues GL calls
        // without a valid context.
        ASSERT_TRUE(widget.context()->isValid());
    }
    // Leaves GL_MODELVIEW as the current mode, so a caller that wants to build a projection has to
    // switch modes afterwards.
    static void loadIdentities()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

} // namespace

TEST_F(GLFixture, CameraMatricesEqualGLs)
{
    for (const CameraCase& c : cameras)
        for (const auto& size : sizes) {
            auto camera = makeCamera(c);
            const int w = size[0], h = size[1];
            const double aspect = double(w) / double(h);
            double projection[16], modelview[16];
            loadIdentities();
            glMatrixMode(GL_PROJECTION);
            if (c.projection == 1) {
                // The factor 2 and the 360 cancel to fov * pi / 180, so fov is the half angle in
                // degrees. With fov 20 and a near plane of 0.1, top is 0.1 * tan(20) = 0.0364, and
                // at 400 x 200 the right edge is 0.0728.
                double top = camera->nearClip * std::tan(2.0 * c.fov * M_PI / 360.0);
                glFrustum(-top * aspect, top * aspect, -top, top, camera->nearClip, camera->farClip);
            } else {
                // The scale is half the visible height: 20 at 400 x 200 spans -40 to 40 across and
                // -20 to 20 up.
                glOrtho(-c.scale * aspect, c.scale * aspect, -c.scale, c.scale, camera->nearClip, camera->farClip);
            }
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glMatrixMode(GL_MODELVIEW);
            gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.up.x, c.up.y, c.up.z);
            glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
            // GL ignores a glFrustum or glOrtho call with invalid arguments and only records an
            // error, so without this check the camera could be compared with a plain identity.
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

            ViewMatrices view = camera->viewMatrices(w, h);
            expectMatrixNear(view.projection, projection, c.name);
            expectMatrixNear(view.modelview, modelview, c.name);

            // applyView multiplies exactly these onto GL.
            loadIdentities();
            camera->applyView(w, h);
            double applied[16];
            glGetDoublev(GL_PROJECTION_MATRIX, applied);
            expectMatrixNear(view.projection, applied, c.name);
            glGetDoublev(GL_MODELVIEW_MATRIX, applied);
            expectMatrixNear(view.modelview, applied, c.name);
        }
}

TEST_F(GLFixture, ApplyViewOfZeroHeightLeavesGLAlone)
{
    Camera camera;
    loadIdentities();
    glMatrixMode(GL_PROJECTION);
    // Both stacks get a matrix other than identity, so a call that merely reset them would show up
    // as well. The later comparison is exact because nothing may have touched them.
    glTranslated(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glRotated(30, 0, 1, 0);
    double before[2][16], after[2][16];
    glGetDoublev(GL_PROJECTION_MATRIX, before[0]);
    glGetDoublev(GL_MODELVIEW_MATRIX, before[1]);
    camera.applyView(300, 0);
    camera.applyView(0, 300);
    glGetDoublev(GL_PROJECTION_MATRIX, after[0]);
    glGetDoublev(GL_MODELVIEW_MATRIX, after[1]);
    for (int k = 0; k < 16; k++) {
        EXPECT_EQ(before[0][k], after[0][k]);
        EXPECT_EQ(before[1][k], after[1][k]);
    }
}

TEST_F(GLFixture, ConversionsAgreeWithGLU)
{
    const Point3D points[] = {Point3D(0, 0, 0), Point3D(1, 2, -3), Point3D(-4, 0.5f, 2.5f), Point3D(0.3f, 0.7f, 0)};
    for (const CameraCase& c : cameras) {
        auto camera = makeCamera(c);
        Viewport vp(camera.get(), 10, 90, 5, 95);
        vp.resize(640, 480);
        loadIdentities();
        vp.apply();
        double modelview[16], projection[16];
        int viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], vp.x);
        EXPECT_EQ(viewport[2], vp.width);

        for (const Point3D& p : points) {
            double wx, wy, wz;
            Point3D s = vp.worldToScreen(p);
            // gluProject fails when the clip-space w is 0. The "Default" camera sits at the origin
            // looking along -z, so the points with z = 0, such as (0.3, 0.7, 0), take this branch.
            if (!gluProject(p.x, p.y, p.z, modelview, projection, viewport, &wx, &wy, &wz)) {
                // A point in the eye's plane has no window position: the origin, not NaN.
                EXPECT_EQ(s.x, 0.0f);
                EXPECT_EQ(s.z, 0.0f);
                continue;
            }
            EXPECT_NEAR(s.x, wx, 1e-4 * std::max(1.0, std::fabs(wx))) << c.name;
            EXPECT_NEAR(s.y, wy, 1e-4 * std::max(1.0, std::fabs(wy))) << c.name;
            EXPECT_NEAR(s.z, wz, 1e-4) << c.name;
        }
        const int pixels[][2] = {{vp.x, vp.y}, {vp.x + 100, vp.y + 300}, {vp.x + vp.width, vp.y + vp.height}};
        for (const auto& px : pixels)
            for (float depth : {0.0f, 0.25f, 0.9f}) {
                // Perspective depth is far from linear: with clip planes at 0.1 and 400, depth 0.9
                // lies only about 40 / 40.09 = 0.998 from the eye.
                double ox, oy, oz;
                ASSERT_TRUE(gluUnProject(px[0], px[1], depth, modelview, projection, viewport, &ox, &oy, &oz));
                Point3D u = vp.unproject(px[0], px[1], depth);
                EXPECT_NEAR(u.x, ox, 1e-4 * std::max(1.0, std::fabs(ox))) << c.name << " depth " << depth;
                EXPECT_NEAR(u.y, oy, 1e-4 * std::max(1.0, std::fabs(oy))) << c.name << " depth " << depth;
                EXPECT_NEAR(u.z, oz, 1e-4 * std::max(1.0, std::fabs(oz))) << c.name << " depth " << depth;
            }
    }
}

TEST_F(GLFixture, PickMatrixEqualsGLUs)
{
    const int viewport[4] = {10, 20, 640, 480};
    // Each row is centre x, centre y, width and height in window pixels. For the first, the x
    // scale is 640 / 5 = 128 and the x shift (640 - 2 * (100 - 10)) / 5 = 92, so the viewport's
    // own offset counts too.
    const double regions[][4] = {{100, 200, 5, 5}, {10.5, 20.5, 1, 3}, {649, 499, 40, 2}};
    for (const auto& r : regions) {
        loadIdentities();
        glMatrixMode(GL_PROJECTION);
        // The cast is there because GLU headers may declare this parameter as a non-const pointer,
        // although the function only reads it.
        gluPickMatrix(r[0], r[1], r[2], r[3], const_cast<int*>(viewport));
        double expected[16];
        glGetDoublev(GL_PROJECTION_MATRIX, expected);
        expectMatrixNear(pickMatrix(r[0], r[1], r[2], r[3], viewport), expected, "pick");
    }
    // A region that is not positive changes nothing, as in GLU.
    Matrix4D none = pickMatrix(5, 5, 0, 4, viewport);
    // Indices 0, 5, 10 and 15 are the diagonal of a flat 4 x 4 array. A width of 0 is enough to
    // give the identity, even with a height of 4.
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(none.m[k], k % 5 == 0 ? 1.0 : 0.0);
}
