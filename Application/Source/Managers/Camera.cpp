// Camera: construction, its projection and view as matrices (shared by drawing and the
// window conversions), orbiting with the roll snap of the fixed views, and the depth-range
// fit.
#include "Managers/Camera.h"

#include "Base/Matrix4D.h"
#include "Managers/WorkGrid.h"

#include <GL/gl.h>

#include <cmath>

float Camera::near_clip_ratio = 0.001f;
const float Camera::minNearClipRatio = 0.000001f;
const float Camera::maxNearClipRatio = 0.5f;
const double Camera::maxHalfAngle = 89.9;
Camera* Camera::defaultCamera = new Camera();

namespace {

bool isFinitePoint(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Clamps the ratio on each use, because the static can be written from outside this class. NaN
// needs its own test: both comparisons below are false for it, so it would pass straight through.
float usableNearRatio()
{
    float r = Camera::near_clip_ratio;
    if (std::isnan(r))
        return 0.001f;
    return r < Camera::minNearClipRatio ? Camera::minNearClipRatio
                                        : r > Camera::maxNearClipRatio ? Camera::maxNearClipRatio : r;
}

} // namespace

// The turn axis starts as a copy of the given up vector; the depth range, space and roll state
// keep the defaults from the class declaration.
Camera::Camera(const Vertex& eyeIn, const Vertex& targetIn, const Vertex& upIn, int projectionIn, bool fixed,
               double fov, double scale, WorkGrid* gridIn, const GrowString& nameIn, int kind)
    : projection(projectionIn), fieldOfView(fov), orthoScale(scale), up(upIn), eye(eyeIn), target(targetIn),
      grid(gridIn), viewKind(kind), turnAxis(upIn.x, upIn.y, upIn.z), name(nameIn), fixedView(fixed)
{
}

float Camera::distanceTo(const Point3D& point) const
{
    // Subtracting and squaring in double keeps large coordinates from overflowing float before the
    // root is taken.
    double dx = double(point.x) - eye.x, dy = double(point.y) - eye.y, dz = double(point.z) - eye.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void Camera::moveBy(const Point3D& offset)
{
    eye.set(eye + offset);
    target.set(target + offset);
}

ViewMatrices Camera::viewMatrices(int width, int height) const
{
    ViewMatrices view;
    if (width <= 0 || height <= 0) {
        // Returning here avoids a division by zero in the aspect. A size of 800 x 0 still reports
        // a viewport 800 wide and 0 high, and negative sizes become 0.
        view.viewport[2] = width > 0 ? width : 0;
        view.viewport[3] = height > 0 ? height : 0;
        return view;
    }
    view.viewport[2] = width;
    view.viewport[3] = height;
    const double aspect = double(width) / double(height);
    if (projection == 1) {
        // The options offer half-angles up to 179 degrees; from 90 on the tangent turns
        // negative and the picture over.
        double halfAngle = fieldOfView <= maxHalfAngle ? fieldOfView : maxHalfAngle;
        // Half the height of the near plane; the factor 2 and the 360 together turn degrees into
        // radians. With a half-angle of 14 and a near plane at 0.1, h is about 0.025.
        double h = double(nearClip) * std::tan(2.0 * halfAngle * M_PI / 360.0);
        view.projection = frustumMatrix(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    } else if (projection == 0) {
        double s = orthoScale;
        view.projection = orthoMatrix(-s * aspect, s * aspect, -s, s, nearClip, farClip);
    }
    view.modelview = lookAtMatrix(eye, target, up);
    return view;
}

void Camera::applyView(int width, int height) const
{
    // Negative sizes pass this test, but viewMatrices answers them with identities, so multiplying
    // changes nothing.
    if (width == 0 || height == 0)
        return;
    ViewMatrices view = viewMatrices(width, height);
    glMatrixMode(GL_PROJECTION);
    if (projection == 0 || projection == 1)
        glMultMatrixd(view.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixd(view.modelview.m);
}

void Camera::rotateAround(const Point3D& centre, const Point3D& axis, float degrees)
{
    const Point3D forward = (target - eye).normalized();
    // The sum is signed, so rolling back and forth while snapped cancels out instead of adding up
    // to a release.
    if (rollSnapped)
        rollAccumulator += degrees;

    if (!fixedView) {
        if (rollSnapped)
            return;
    } else {
        if (!rollSnapped) {
            bool snapped = true;
            // Two components near zero mean that up lies almost along the third axis: (0.03, 0.02,
            // 0.999) sums to 0.05 and becomes (0, 0, 1). The sign of the remaining component is
            // kept.
            if (std::fabs(up.x) + std::fabs(up.y) < 0.07f) {
                up.x = up.y = 0.0f;
            } else if (std::fabs(up.y) + std::fabs(up.z) < 0.07f) {
                up.y = up.z = 0.0f;
            } else if (std::fabs(up.z) + std::fabs(up.x) < 0.07f) {
                up.z = up.x = 0.0f;
            } else {
                snapped = false;
            }
            if (snapped) {
                up.set(up.normalized());
                rollSnapped = true;
                // The step that snaps is used up by the snap: its degrees are neither turned nor
                // gathered.
                rollAccumulator = 0.0f;
                return;
            }
        }
        if (rollSnapped && std::fabs(rollAccumulator) > 15.0f) {
            rollSnapped = false;
            degrees += rollAccumulator;
            rollAccumulator = 0.0f;
        }
        if (rollSnapped)
            return;
    }

    const Point3D turnAbout = fixedView ? forward : axis;
    const float angle = fixedView ? -degrees : degrees;
    // A zero axis (eye on target, a failed conversion) would make the rotation matrix a
    // scaling by cos(angle): turn nothing instead.
    if (!isFinitePoint(turnAbout) || !std::isfinite(angle) || turnAbout.normalized().length() == 0.0f)
        return;

    // Measured before anything moves, as the last line needs the original radius.
    const float d = (eye - centre).length();
    // Eye and target are positions, so they are shifted to put the centre at the origin and back
    // again; up is a direction and is only rotated.
    GrowArray<Vertex*> moved;
    moved.append(&eye);
    moved.append(&target);
    GrowArray<Vertex*> turned;
    turned.append(&eye);
    turned.append(&target);
    turned.append(&up);
    translatePoints(moved, -centre);
    rotatePoints(turned, turnAbout, angle);
    translatePoints(moved, centre);
    up.set(up.normalized());
    // Rounding in the rotation would let the orbit drift in or out: restore the distance.
    eye.set(centre + (eye - centre).normalized() * d);
}

void Camera::fitClippingPlanes(const GrowArray<Point3D>& points)
{
    if (projection == 0) {
        const Point3D dir = (eye - target).normalized();
        double deepest = 0.0;
        for (const Point3D& p : points) {
            if (!isFinitePoint(p))
                continue;
            // Depth is counted in whole units on either side of the target: depths of 3.7 and -5.2
            // give a deepest of 5, which puts the eye 10 from the target. If all points lie within
            // one unit, the eye stays put.
            double depth = std::trunc(double(Point3D::dot(p - target, dir)));
            if (std::isfinite(depth) && std::fabs(depth) > deepest)
                deepest = std::fabs(depth);
        }
        if (2.0 * deepest > 0.0)
            eye.set(target + dir * float(2.0 * deepest));
    }

    const float gridWidth = space == 1 ? WorkGrid::textureWidth : WorkGrid::universalWidth;
    // Uses the eye as just moved, so this must follow the orthographic step. Distance to the
    // origin plus the grid width leaves room for the grid even without points.
    double reach = double(eyePoint().length()) + (std::isfinite(gridWidth) ? gridWidth : 0.0f);
    // Written as a negation so that NaN also ends up as 0.
    if (!(reach > 0.0))
        reach = 0.0;
    for (const Point3D& p : points) {
        if (!isFinitePoint(p))
            continue;
        double r = eye.distanceTo(p);
        if (r > reach)
            reach = r;
    }
    // Twice the farthest reach: a reach of 50 with a ratio of 0.001 gives far 100 and near 0.1.
    const float farValue = float(2.0 * reach);
    const float nearValue = usableNearRatio() * farValue;
    // An eye at the origin without grid or points, or one beyond float range, gives no
    // usable range: keep the one there is.
    if (!std::isfinite(farValue) || !(nearValue > 0.0f) || !(nearValue < farValue))
        return;
    farClip = farValue;
    nearClip = nearValue;
}
