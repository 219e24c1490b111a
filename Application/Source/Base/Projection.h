#pragma once
// Window projection of points: world position to window x, y and depth and back, through
// a model-view matrix, a projection matrix and a viewport. The forms that take a
// ViewMatrices are plain arithmetic; the others read the current GL state and need the
// viewport's context current.

#include "Base/Matrix4D.h"

struct ViewMatrices {
    Matrix4D modelview;
    Matrix4D projection;
    int viewport[4] = {0, 0, 1, 1}; // x, y, width, height

    // The current GL model-view and projection matrices and viewport.
    static ViewMatrices current();
};

// Window x, y (bottom-up pixels) and depth (0 near .. 1 far) of a world point. For a point
// the projection cannot place (w = 0) the result is (0, 0, 0) and *ok, when given, false.
Point3D projectToWindow(const Point3D& point, const ViewMatrices& view, bool* ok = nullptr);
// World position under window x, y and depth. When the matrices cannot be inverted the
// result is (0, 0, 0) and *ok, when given, false.
Point3D unprojectFromWindow(const Point3D& window, const ViewMatrices& view, bool* ok = nullptr);

// The same under the current GL matrices and viewport.
Point3D projectToWindow(const Point3D& point, bool* ok = nullptr);
Point3D unprojectFromWindow(const Point3D& window, bool* ok = nullptr);
inline Point3D unprojectFromWindow(double x, double y, double depth, bool* ok = nullptr)
{
    return unprojectFromWindow(Point3D(float(x), float(y), float(depth)), ok);
}

// ---- Camera matrices by the formulas of glFrustum, glOrtho, gluLookAt and gluPickMatrix,
// computed in double without a GL context, so that drawing (which multiplies them onto GL)
// and the window conversions share one set of matrices.

// glFrustum's matrix; the identity where glFrustum refuses the arguments (near or far not
// positive, near = far, left = right, bottom = top) or they are not finite.
Matrix4D frustumMatrix(double left, double right, double bottom, double top, double nearClip, double farClip);
// glOrtho's matrix; the identity where glOrtho refuses (a zero extent) or for non-finite values.
Matrix4D orthoMatrix(double left, double right, double bottom, double top, double nearClip, double farClip);
// gluLookAt's matrix (rotation onto side, up, -forward, then the translation by -eye).
Matrix4D lookAtMatrix(const Point3D& eye, const Point3D& target, const Point3D& up);
// gluPickMatrix's matrix for a w x h region centred on window (x, y); the identity for a
// region that is not positive.
Matrix4D pickMatrix(double x, double y, double w, double h, const int viewport[4]);
// a × b in double throughout (a point transformed by the result is transformed by b first).
Matrix4D productInDouble(const Matrix4D& a, const Matrix4D& b);
