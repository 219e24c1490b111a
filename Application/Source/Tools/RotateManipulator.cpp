/*
 * Turns the selection about the frame origin in answer to mouse drags. A press on a handle, or
 * setDragHandle, arms the drag; dragWithStep then passes setUpDrag and applyDrag to dragEvent. The
 * set-up stores the reference position and axes and has the adjuster capture its start, and
 * applyDrag works out one axis and one angle against that reference. Handle numbers tie drawing,
 * picking and dragging together: 0 to 2 are the levers, 3 the centre sphere and 7 the ring.
 */
#include "Tools/RotateManipulator.h"

#include "Managers/Viewport.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"

#include <algorithm>
#include <cmath>

RotateManipulator::RotateManipulator(ShapeAdjuster* frame) : Manipulator(frame) {}
RotateManipulator::~RotateManipulator() = default;

bool RotateManipulator::mousePress(int, int, int, int, int, Viewport*)
{
    if (!SceneToolManager::showingManips)
        return false;
    // The drag works from this copy, so a later change of currentHandleNumber does not switch
    // handles midway.
    dragHandle = currentHandleNumber;
    if (dragHandle == -1)
        return false;
    startPending = dragging = true;
    return true;
}

bool RotateManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    return dragWithStep(x, y, viewport, 0.0f);
}

bool RotateManipulator::mouseRelease(int, int, Viewport*)
{
    dragging = false;
    refitObjectBounds();
    return false;
}

void RotateManipulator::setDragHandle(int handle)
{
    dragHandle = handle;
    if (handle != -1)
        startPending = dragging = true;
}

void RotateManipulator::grabFreeHandle()
{
    setDragHandle(7);
    // dragHandle steers the drag, while currentHandleNumber decides which piece handlePieces
    // highlights, so both are set.
    currentHandleNumber = 7;
}

bool RotateManipulator::isDragging() { return dragging; }
bool RotateManipulator::isPersistent() { return true; }
int RotateManipulator::manipulatorKind() { return 2; }
bool RotateManipulator::snapsWhileDragging() { return false; }

bool RotateManipulator::dragWithStep(int x, int y, Viewport* viewport, float step)
{
    return dragEvent(
        dragging, startPending, x, y, true, [&] { return setUpDrag(x, y, viewport); },
        [&] { applyDrag(x, y, viewport, step); });
}

bool RotateManipulator::setUpDrag(int x, int y, Viewport* viewport)
{
    if (!shapeAdjuster)
        return false;
    const Point3D o = shapeAdjuster->origin();
    const Point3D X = shapeAdjuster->xAxis(), Y = shapeAdjuster->yAxis(), Z = shapeAdjuster->zAxis();
    const bool lever = dragHandle >= 0 && dragHandle <= 2;
    if (lever) {
        // Lever 0 moves in the XY plane, 1 in YZ and 2 in ZX. The turn is about the axis left out,
        // so the X lever turns about Z; the axes table in applyDrag must keep this order.
        const Point3D first[3] = {X, Y, Z}, second[3] = {Y, Z, X};
        planePoint1 = o + first[dragHandle];
        planePoint2 = o + second[dragHandle];
        planePoint0 = o;
        if (!dragPlaneHit(viewport, x, y, planePoint1, planePoint2, planePoint0, pressPoint))
            return false;
    } else {
        planePoint1.set(float(x), float(y), 0.0f);
    }
    // applyDrag takes a lever's turn axis from these, not from the frame's current axes, so it
    // stays the same for the whole drag.
    startX = X;
    startY = Y;
    startZ = Z;
    shapeAdjuster->captureStart();
    return true;
}

namespace {

double degrees(double radians) { return radians * 180.0 / M_PI; }

} // namespace

void RotateManipulator::applyDrag(int x, int y, Viewport* viewport, float step)
{
    if (!shapeAdjuster || !viewport)
        return;
    const Point3D o = shapeAdjuster->origin();
    Point3D axis(0.0f, 0.0f, 0.0f);
    float angle = 0.0f;
    // Meaningful for the centre and ring only; for a lever planePoint1 is a world point and these
    // two go unused.
    const int sx = int(planePoint1.x), sy = int(planePoint1.y);
    if (dragHandle >= 0 && dragHandle <= 2) {
        Point3D hit;
        if (!dragPlaneHit(viewport, x, y, planePoint1, planePoint2, planePoint0, hit))
            return;
        const Point3D s = (pressPoint - o).normalized();
        const Point3D c = (hit - o).normalized();
        angle = float(degrees(std::acos(Point3D::dot(c, s))));
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // that counts as no turn.
        if (std::isnan(angle))
            angle = 0.0f;
        const Point3D axes[3] = {startZ, startX, startY};
        axis = axes[dragHandle];
        // acos gives only 0 to 180, so the side comes from the cross product. With s along X, c
        // along Y and the axis Z, c x s points along -Z and the angle becomes -90.
        if (Point3D::dot(Point3D::cross(c, s), axis) < 0.0f)
            angle = -angle;
    } else if (dragHandle == 3) {
        const Point3D w = viewport->screenToWorld(o, x, y);
        const Point3D n = (w - o).normalized();
        const Point3D r = (viewport->unproject(sx, sy, 1.0f) - viewport->unproject(sx, sy, 0.0f)).normalized();
        axis = Point3D::cross(n, r).normalized();
        // One degree per pixel from the set-up position, whatever the direction: 30 across and 40
        // up give -50. The direction enters through the axis, which is square to both the view ray
        // and the line from the origin to the cursor.
        angle = -float(std::hypot(double(x - sx), double(y - sy)));
    } else if (dragHandle == 7) {
        Point3D s = viewport->worldToScreen(o);
        s.z = 0.0f;
        const Point3D u0 = (Point3D(float(sx), float(sy), 0.0f) - s).normalized();
        const Point3D u1 = (Point3D(float(x), float(y), 0.0f) - s).normalized();
        const Point3D a = viewport->screenToWorld(o, sx, sy) - o;
        const Point3D b = viewport->screenToWorld(o, x, y) - o;
        axis = Point3D::cross(b, a).normalized();
        // This angle is never negative; dragging the other way round the centre flips the axis b x
        // a instead.
        angle = float(degrees(std::acos(Point3D::dot(u0, u1))));
        if (std::isnan(angle) || axis.length() < 0.5f || angle == 0.0f) {
            axis.set(0.0f, 0.0f, 0.0f);
            angle = 0.0f;
        }
    }
    angle = snappedAngle(angle, step);
    // No turn at all still puts the selection back to its start.
    if (axis.length() < 0.5f) {
        axis.set(0.0f, 0.0f, 1.0f);
        // A handle number without a branch above ends here too, because axis starts out as zero.
        angle = 0.0f;
    }
    shapeAdjuster->rotateAboutOrigin(axis, angle);
    requestNumericalRefresh();
}

float snappedAngle(float angle, float step)
{
    if (!(step > 0.0f) || !std::isfinite(step))
        return angle;
    // For a step of 15 the reach is 5. An angle of 41 spans 36 to 46, which crosses 45, and
    // trunc(46 / 15) * 15 gives 45; 38 spans 33 to 43 and stays free.
    const float t = std::min(step / 3.0f, 5.0f);
    const float lo = angle - t, hi = angle + t;
    // trunc gives 0 on both sides of zero, so locking to 0 needs the sign test: 2 spans -3 to 7
    // and becomes 0.
    if (std::trunc(lo / step) != std::trunc(hi / step) || (lo < 0.0f && 0.0f < hi)) {
        const float s = angle < 0.0f ? -1.0f : 1.0f;
        return std::trunc((angle + t * s) / step) * step;
    }
    return angle;
}

HandlePiece rotationBar(int axis, float at, const float* colour, int name)
{
    HandlePiece bar = handlePiece(HandlePiece::Cube, 0.07f, name, colour);
    // Stretches along Y, 0.07 * 5 = 0.35, before any rotation; the rotations below then bring Y
    // onto Z or X.
    const Matrix4D stretch = pieceScale(0.4f, 5.0f, 1.0f);
    if (axis == 0)
        bar.transform = productInDouble(pieceTranslation(at, 0.0f, 0.0f), stretch);
    else if (axis == 1)
        bar.transform = productInDouble(pieceTranslation(0.0f, at, 0.0f),
                                        productInDouble(pieceRotation(90.0f, 1.0f, 0.0f, 0.0f), stretch));
    else
        bar.transform = productInDouble(pieceTranslation(0.0f, 0.0f, at),
                                        productInDouble(pieceRotation(-90.0f, 0.0f, 0.0f, 1.0f), stretch));
    return bar;
}

void RotateManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool forPicking)
{
    const float d = effectiveHandleOffset();
    const int current = currentHandleNumber;
    pieces.push_back(handlePiece(HandlePiece::FineSphere, 0.065f, 3, colourOf(current == 3, color_manipC)));
    if (usePlanarHandles) {
        HandlePiece ring = handlePiece(HandlePiece::Ring, 0.2f, 7, colourOf(current == 7, color_manipC));
        ring.unlit = true;
        pieces.push_back(ring);
    }
    // Drawn Z, X, Y; picked X, Y, Z.
    const int order[3] = {2, 0, 1};
    for (int k = 0; k < 3; k++) {
        const int axis = forPicking ? k : order[k];
        const float* colour = colourOf(current == axis, axisColour(axis));
        // The lines are drawn but not offered for picking, so a lever is grabbed by its bar.
        if (!forPicking)
            pieces.push_back(axisLine(axis, d, axis, colour));
        pieces.push_back(rotationBar(axis, d, colour, axis));
    }
}
