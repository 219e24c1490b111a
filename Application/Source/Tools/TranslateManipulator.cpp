/*
 * Turns a grabbed handle and the cursor positions that follow into a translation of the selection,
 * and builds the pieces used to draw and pick the handles. A press or setDragHandle only arms the
 * drag. The first drag event fixes a plane and a press point through setUpDragPlane, and applyDrag
 * then meets each later cursor ray with that same plane. The offset is measured from the press
 * point every time, not summed from event to event, so rounding does not build up. The free
 * functions at the end hold the geometry, snapping and refresh steps that other manipulators can
 * share.
 */
#include "Tools/TranslateManipulator.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/Viewport.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <cmath>

TranslateManipulator::TranslateManipulator(ShapeAdjuster* frame, bool hiddenInstance)
    : Manipulator(frame), hidden(hiddenInstance)
{
}

TranslateManipulator::~TranslateManipulator() = default;

bool TranslateManipulator::mousePress(int, int, int, int, int, Viewport*)
{
    if (!SceneToolManager::showingManips)
        return false;
    // Cleared before the checks, so a press without a selection or a handle under it also ends a
    // drag left over from before.
    dragging = false;
    if (!hasSelection())
        return false;
    dragHandle = currentHandleNumber;
    if (dragHandle == -1)
        return false;
    // The press ignores its coordinates and viewport; startPending leaves the plane and press
    // point to the first drag event.
    dragging = startPending = true;
    return true;
}

bool TranslateManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    return dragWithStep(x, y, viewport, 0.0f);
}

bool TranslateManipulator::mouseRelease(int, int, Viewport*)
{
    dragging = false;
    // Runs whether or not a drag was under way, so every release refits the bounds once.
    refitObjectBounds();
    return false;
}

// Arms a drag without a press. Without a selection dragHandle keeps its old number but nothing is
// dragging; -1 is stored and leaves the manipulator idle.
void TranslateManipulator::setDragHandle(int handle)
{
    dragging = false;
    if (!hasSelection())
        return;
    dragHandle = handle;
    if (handle != -1)
        dragging = startPending = true;
}

void TranslateManipulator::grabFreeHandle()
{
    setActiveHandle(3);
}

bool TranslateManipulator::isDragging() { return dragging; }
bool TranslateManipulator::isPersistent() { return true; }
int TranslateManipulator::manipulatorKind() { return 0; }
bool TranslateManipulator::snapsWhileDragging() { return true; }

// Gives the axis direction for a single-axis drag. The zero vector means there is no single axis,
// as with the centre and plane handles.
Point3D TranslateManipulator::snapPosition()
{
    if (dragHandle >= 0 && dragHandle <= 2)
        return frameAxis(dragHandle);
    return Point3D(0.0f, 0.0f, 0.0f);
}

bool TranslateManipulator::dragWithStep(int x, int y, Viewport* viewport, float step)
{
    // Both lambdas capture this call's arguments by reference, so they are valid only until it
    // returns.
    return dragEvent(
        dragging, startPending, x, y, false, [&] { return setUpDrag(x, y, viewport); },
        [&] { applyDrag(x, y, viewport, step); });
}

bool TranslateManipulator::setUpDrag(int x, int y, Viewport* viewport)
{
    if (!shapeAdjuster || !setUpDragPlane(*shapeAdjuster, dragHandle, x, y, viewport, planePoint0, planePoint1,
                                          planePoint2, pressPoint))
        return false;
    // Captured only once the ray has met the plane, so a failed set-up leaves the frame's start
    // state alone.
    shapeAdjuster->captureStart();
    return true;
}

void TranslateManipulator::applyDrag(int x, int y, Viewport* viewport, float step)
{
    Point3D hit;
    if (!shapeAdjuster || !dragPlaneHit(viewport, x, y, planePoint0, planePoint1, planePoint2, hit))
        return;
    Point3D d = hit - pressPoint;
    if (dragHandle >= 0 && dragHandle <= 2) {
        const Point3D a = frameAxis(dragHandle);
        // Keeps only the part of the offset along the axis, which relies on a having unit length:
        // d = (3, 2, 0) with a = (1, 0, 0) gives (3, 0, 0).
        d = a * Point3D::dot(d, a);
    }
    const float length = d.length();
    // Guards the division below. A zero offset still reaches translateFromStart, which puts the
    // shapes back where they began.
    if (length > 0.0f) {
        // The tolerance is set in pixels, so it is converted at the frame origin to give the same
        // feel at any zoom.
        const float tolerance = viewport->pixelsToWorldLength(Tool::snap_screen_tolerance, shapeAdjuster->origin());
        const float locked = snappedLength(length, step, tolerance);
        // Scales the whole vector so that the direction is kept: a length of 0.98 locked to 1
        // multiplies d by 1 / 0.98.
        if (locked != length)
            d = d * (locked / length);
    }
    shapeAdjuster->translateFromStart(d);
    requestNumericalRefresh();
}

// ---- Pieces

void TranslateManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool forPicking)
{
    if (hidden)
        return;
    const float d = effectiveHandleOffset();
    const int current = currentHandleNumber;
    if (forPicking)
        pieces.push_back(handlePiece(HandlePiece::Cube, 0.08f, 3, nullptr));
    else
        pieces.push_back(handlePiece(HandlePiece::CoarseSphere, 0.08f, 3, colourOf(current == 3, color_manipC)));
    for (int axis = 0; axis < 3; axis++) {
        const float* colour = colourOf(current == axis, axisColour(axis));
        HandlePiece line = axisLine(axis, d, axis, colour);
        if (forPicking) {
            // Keeps the pick line away from the origin, where it would compete with centre handle
            // 3.
            line.from.set(0.0f, 0.0f, 0.3f * d);
            line.to.set(0.0f, 0.0f, 0.8f);
        } else {
            pieces.push_back(line);
        }
        // The cone is slid along local z first and then turned onto its axis, so one offset serves
        // all three axes.
        HandlePiece arrow = handlePiece(HandlePiece::Cone, 0.06f, axis, colour,
                                        productInDouble(ontoAxis(axis), pieceTranslation(0.0f, 0.0f, d - 0.05f)));
        arrow.height = 0.2f;
        pieces.push_back(arrow);
        if (usePlanarHandles)
            pieces.push_back(planeTab(axis, colourOf(current == 4 + axis, axisColour(axis))));
        if (forPicking)
            pieces.push_back(line);
    }
}

// ---- Shared with the scale manipulator

bool setUpDragPlane(const ShapeAdjuster& frame, int handle, int x, int y, const Viewport* viewport,
                    Point3D& planePoint0, Point3D& planePoint1, Point3D& planePoint2, Point3D& pressPoint)
{
    const Point3D o = frame.origin();
    const Point3D axes[3] = {frame.xAxis(), frame.yAxis(), frame.zAxis()};
    planePoint0 = o;
    if (handle >= 0 && handle <= 2) {
        // The plane holds the axis and whichever other axis looks longer on screen.
        const Point3D& u = axes[(handle + 1) % 3];
        const Point3D& w = axes[(handle + 2) % 3];
        planePoint1 = o + axes[handle];
        planePoint2 = o + u;
        if (viewport) {
            Point3D so = viewport->worldToScreen(o), su = viewport->worldToScreen(o + u),
                    sw = viewport->worldToScreen(o + w);
            // Depth is dropped so that only lengths seen on screen are compared. For handle 0, if
            // Y spans 5 pixels and Z spans 80, the plane becomes XZ, which faces the viewer better
            // and gives a steadier hit.
            so.z = su.z = sw.z = 0.0f;
            if ((sw - so).length() > (su - so).length())
                planePoint2 = o + w;
        }
    } else if (handle == 3) {
        if (!viewport)
            return false;
        const Point3D s = viewport->worldToScreen(o);
        const int sx = int(s.x), sy = int(s.y);
        // Two points five pixels away, one down or up and one sideways, span with the origin a
        // plane parallel to the screen.
        planePoint1 = viewport->screenToWorld(o, sx, sy + 5);
        planePoint2 = viewport->screenToWorld(o, sx + 5, sy);
    } else if (handle >= 4 && handle <= 6) {
        // 4 XY, 5 YZ, 6 XZ.
        const int first[3] = {0, 1, 0}, second[3] = {1, 2, 2};
        planePoint1 = o + axes[first[handle - 4]];
        planePoint2 = o + axes[second[handle - 4]];
    } else {
        return false;
    }
    return dragPlaneHit(viewport, x, y, planePoint0, planePoint1, planePoint2, pressPoint);
}

// Compares the whole steps below both ends of the tolerance band; if they differ, a multiple lies
// between. With step 0.5 and tolerance 0.05, length 0.97 gives 1.84 and 2.04, so it locks to 1.0,
// while 0.8 gives 1.5 and 1.7 and stays.
float snappedLength(float length, float step, float tolerance)
{
    // Written as negated comparisons so that NaN is turned away too.
    if (!(step > 0.0f) || !std::isfinite(step) || !(length > 0.0f))
        return length;
    const float lo = length - tolerance, hi = length + tolerance;
    // Truncation gives 0 on both sides of zero, so a band around zero needs its own test: length
    // 0.03 with tolerance 0.05 locks to 0.
    if (std::trunc(lo / step) != std::trunc(hi / step) || (lo < 0.0f && 0.0f < hi))
        return std::trunc(hi / step) * step;
    return length;
}

void requestNumericalRefresh()
{
    if (Manipulator::managers && Manipulator::managers->applicationManager)
        Manipulator::managers->applicationManager->requestNumericalWindowUpdate();
}

unsigned objectBoundsRefitCount = 0;

void refitObjectBounds()
{
    // Counted before the manager check, so calls made without an object manager count as well.
    objectBoundsRefitCount++;
    if (Manipulator::managers && Manipulator::managers->objectManager)
        Manipulator::managers->objectManager->updateBounds();
}

const float* axisColour(int axis)
{
    return axis == 0 ? ManipulatorSettings::color_manipX
                     : axis == 1 ? ManipulatorSettings::color_manipY : ManipulatorSettings::color_manipZ;
}

HandlePiece planeTab(int axis, const float* colour)
{
    // A 0.13 cube squeezed to 0.15 of itself across its plane, centred on its axis short of
    // the arrow; X's tab lies in XY, Y's in YZ, Z's in XZ.
    const float at = ManipulatorSettings::effectiveHandleOffset() - Manipulator::planarHandleOffset;
    // The number must match the plane in setUpDragPlane: axis 1 gives handle 5, a tab thin in X
    // that drags in YZ.
    HandlePiece tab = handlePiece(HandlePiece::Cube, 0.13f, 4 + axis, colour);
    if (axis == 0)
        tab.transform = productInDouble(pieceTranslation(at, 0.0f, 0.0f), pieceScale(1.0f, 1.0f, 0.15f));
    else if (axis == 1)
        tab.transform = productInDouble(pieceTranslation(0.0f, at, 0.0f), pieceScale(0.15f, 1.0f, 1.0f));
    else
        tab.transform = productInDouble(pieceTranslation(0.0f, 0.0f, at), pieceScale(1.0f, 0.15f, 1.0f));
    return tab;
}
