// Viewport conversions between world points and window pixels, computed from the camera's
// matrices for this viewport's rectangle (the matrices drawing multiplies onto GL).
#include "Managers/Viewport.h"

#include "Base/Edge.h"
#include "Base/SaturatingInt.h"
#include "Managers/Camera.h"

#include <climits>
#include <cmath>

namespace {

bool isFinitePoint(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A conversion that fails (singular matrices, a point the projection cannot place) or
// leaves float range answers the origin, never NaN.
Point3D finiteOrOrigin(const Point3D& p, bool ok)
{
    return ok && isFinitePoint(p) ? p : Point3D(0.0f, 0.0f, 0.0f);
}

} // namespace

ViewMatrices Viewport::viewMatrices() const
{
    ViewMatrices view = camera ? camera->viewMatrices(width, height) : ViewMatrices();
    // The camera is given only the size; the position is filled in here, so conversions answer in
    // pixels of the window, not of the viewport.
    view.viewport[0] = x;
    view.viewport[1] = y;
    view.viewport[2] = width;
    view.viewport[3] = height;
    return view;
}

Point3D Viewport::worldToScreen(const Point3D& point) const
{
    if (!hasArea() || !camera)
        return Point3D(0.0f, 0.0f, 0.0f);
    bool ok = false;
    Point3D window = projectToWindow(point, viewMatrices(), &ok);
    return finiteOrOrigin(window, ok);
}

Point3D Viewport::unproject(int px, int py, float depth) const
{
    if (!hasArea() || !camera)
        return Point3D(0.0f, 0.0f, 0.0f);
    bool ok = false;
    // A whole number names the lower left corner of a pixel, not its centre, which would be at +
    // 0.5.
    Point3D world = unprojectFromWindow(Point3D(float(px), float(py), depth), viewMatrices(), &ok);
    return finiteOrOrigin(world, ok);
}

Point3D Viewport::screenToWorld(const Point3D& reference, int px, int py) const
{
    if (!hasArea() || !camera)
        return Point3D(0.0f, 0.0f, 0.0f);
    // If the reference cannot be projected, worldToScreen answers the origin, so the depth used is
    // 0, the near plane.
    return unproject(px, py, worldToScreen(reference).z);
}

Point3D Viewport::screenToPlane(int px, int py, const Point3D& a, const Point3D& b, const Point3D& c) const
{
    Point3D hit(0.0f, 0.0f, 0.0f);
    if (!hasArea() || !camera)
        return hit;
    // Window depths 0 and 1 are the near and far clip planes, so these two points span the line of
    // sight through the pixel.
    Point3D nearPoint = unproject(px, py, 0.0f);
    Point3D farPoint = unproject(px, py, 1.0f);
    if (!intersectLineWithPlane(nearPoint, farPoint, a, b, c, hit) || !isFinitePoint(hit))
        return Point3D(0.0f, 0.0f, 0.0f);
    return hit;
}

float Viewport::pixelsToWorldLength(int pixels, const Point3D& point) const
{
    // Both points lie at the same depth, where one pixel has the same world length everywhere, so
    // measuring from window pixel 0 instead of from the point itself does no harm. A negative
    // pixel count gives the same positive length.
    Point3D a = screenToWorld(point, 0, 0);
    Point3D b = screenToWorld(point, pixels, 0);
    return (b - a).length();
}

int Viewport::worldLengthToPixels(const Point3D& point, float length) const
{
    if (!hasArea() || !camera)
        return 0;
    Point3D s = worldToScreen(point);
    // Finds the world direction of screen x by stepping one pixel right at the point's own depth:
    // a point seen at (40, 30) is compared with the one under (41, 30). Only the direction is
    // kept, since normalizing drops the length of the step.
    Point3D q = screenToWorld(point, saturatingInt(double(s.x) + 1.0), saturatingInt(s.y));
    Point3D dir = (q - point).normalized();
    Point3D e = worldToScreen(point + dir * length);
    // The step keeps to one window depth, so dz stays near 0 and the result is in effect the pixel
    // distance. The sign of length is lost.
    double dx = double(s.x) - e.x, dy = double(s.y) - e.y, dz = double(s.z) - e.z;
    return saturatingInt(std::sqrt(dx * dx + dy * dy + dz * dz));
}
