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
