/*
 * Converts points between world and window space with GLU and builds camera matrices in double
 * without touching GL. The short conversion forms take a snapshot of the current GL state and pass
 * it to the forms that work on a ViewMatrices. The matrix builders start from a default Matrix4D,
 * the identity, and return it unchanged when they refuse their arguments. Elements are written
 * through at(column, row) but read through element(row, column).
 */
#include "Base/Projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <initializer_list>

ViewMatrices ViewMatrices::current()
{
    ViewMatrices view;
    glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview.m);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection.m);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    return view;
}

Point3D projectToWindow(const Point3D& point, const ViewMatrices& view, bool* ok)
{
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    bool done = gluProject(point.x, point.y, point.z, view.modelview.m, view.projection.m, view.viewport, &wx,
                           &wy, &wz) == GL_TRUE;
    // The flag is written on success as well, so a caller need not preset it.
    if (ok)
        *ok = done;
    if (!done)
        return Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(float(wx), float(wy), float(wz));
}

Point3D unprojectFromWindow(const Point3D& window, const ViewMatrices& view, bool* ok)
{
    GLdouble ox = 0.0, oy = 0.0, oz = 0.0;
    bool done = gluUnProject(window.x, window.y, window.z, view.modelview.m, view.projection.m, view.viewport,
                             &ox, &oy, &oz) == GL_TRUE;
    if (ok)
        *ok = done;
    if (!done)
        return Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(float(ox), float(oy), float(oz));
}

Point3D projectToWindow(const Point3D& point, bool* ok)
{
    // GL state is read again on each call; a loop over many points can take
    // ViewMatrices::current() once and pass it along.
    return projectToWindow(point, ViewMatrices::current(), ok);
}

Point3D unprojectFromWindow(const Point3D& window, bool* ok)
{
    return unprojectFromWindow(window, ViewMatrices::current(), ok);
}

namespace {

// Needed beside the range tests of the callers, because a NaN makes both <= and == false and would
// pass them.
bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

Matrix4D zeroMatrix()
{
    Matrix4D m;
    for (double& e : m.m)
        e = 0.0;
    return m;
}

} // namespace

Matrix4D frustumMatrix(double l, double r, double b, double t, double n, double f)
{
    Matrix4D m;
    if (!allFinite({l, r, b, t, n, f}) || n <= 0.0 || f <= 0.0 || n == f || l == r || b == t)
        return m;
    // The identity's 1 in the last corner has to go, since w must come from -z alone. With n = 1
    // and f = 3 the depth terms are -2 and -3, so z = -1 lands on depth -1 and z = -3 on 3 / 3 =
    // 1.
    m = zeroMatrix();
    *m.at(0, 0) = 2.0 * n / (r - l);
    *m.at(1, 1) = 2.0 * n / (t - b);
    *m.at(2, 0) = (r + l) / (r - l);
    *m.at(2, 1) = (t + b) / (t - b);
    *m.at(2, 2) = -(f + n) / (f - n);
    *m.at(2, 3) = -1.0;
    *m.at(3, 2) = -(2.0 * f * n) / (f - n);
    return m;
}

Matrix4D orthoMatrix(double l, double r, double b, double t, double n, double f)
{
    Matrix4D m;
    // Unlike the frustum, zero or negative near and far values are accepted. The last corner keeps
    // the identity's 1, so w stays 1.
    if (!allFinite({l, r, b, t, n, f}) || n == f || l == r || b == t)
        return m;
    *m.at(0, 0) = 2.0 / (r - l);
    *m.at(1, 1) = 2.0 / (t - b);
    *m.at(2, 2) = -2.0 / (f - n);
    *m.at(3, 0) = -(r + l) / (r - l);
    *m.at(3, 1) = -(t + b) / (t - b);
    *m.at(3, 2) = -(f + n) / (f - n);
    return m;
}

Matrix4D lookAtMatrix(const Point3D& eye, const Point3D& target, const Point3D& up)
{
    // GLU leaves a zero vector as it is where it would normalise.
    auto normalise = [](double v[3]) {
        double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r == 0.0)
            return;
        v[0] /= r;
        v[1] /= r;
        v[2] /= r;
    };
    auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double forward[3] = {double(target.x) - eye.x, double(target.y) - eye.y, double(target.z) - eye.z};
    double upIn[3] = {up.x, up.y, up.z};
    double side[3], upOut[3];
    normalise(forward);
    cross(forward, upIn, side);
    normalise(side);
    // Needs no normalising: side and forward are perpendicular unit vectors here. If up is
    // parallel to forward, or the eye is on the target, side is zero and so is this.
    cross(side, forward, upOut);

    Matrix4D m;
    for (int c = 0; c < 3; c++) {
        *m.at(c, 0) = side[c];
        *m.at(c, 1) = upOut[c];
        *m.at(c, 2) = -forward[c];
    }
    const double e[3] = {eye.x, eye.y, eye.z};
    // Runs after the rotation is filled in, because each row is dotted with the eye so that the
    // eye maps to the origin. An eye at (0, 0, 5) looking at the origin with y up gives a z
    // translation of -5.
    for (int r = 0; r < 3; r++)
        *m.at(3, r) = -(m.element(r, 0) * e[0] + m.element(r, 1) * e[1] + m.element(r, 2) * e[2]);
    return m;
}

Matrix4D pickMatrix(double x, double y, double w, double h, const int viewport[4])
{
    Matrix4D m;
    // Written as a negated test so that a NaN size is refused too.
    if (!(w > 0.0) || !(h > 0.0))
        return m;
    *m.at(0, 0) = viewport[2] / w;
    *m.at(1, 1) = viewport[3] / h;
    *m.at(3, 0) = (viewport[2] - 2.0 * (x - viewport[0])) / w;
    *m.at(3, 1) = (viewport[3] - 2.0 * (y - viewport[1])) / h;
    // For a 100 x 100 viewport at (0, 0) and a 10 x 10 region at (25, 50), the scale is 10 and the
    // x shift 5: window x 25 is -0.5 before and -0.5 * 10 + 5 = 0 after.
    return m;
}

Matrix4D productInDouble(const Matrix4D& a, const Matrix4D& b)
{
    // A separate result keeps both operands intact while their elements are still being read.
    Matrix4D out;
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
                sum += a.element(r, k) * b.element(k, c);
            *out.at(c, r) = sum;
        }
    return out;
}
