/*
 * Scales the selection about the frame origin along one axis, in a plane or evenly. A press or
 * setDragHandle arms the drag, and both need a selection. setUpDrag then finds the drag plane,
 * captures the start and turns the handle number into one of seven flags; applyDrag looks at the
 * flags, not the handle. Each factor is computed from the whole movement since the set-up, not
 * from the previous event.
 */
#include "Tools/ScaleManipulator.h"

#include "Managers/Viewport.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"

#include <cmath>
#include <cstdlib>

ScaleManipulator::ScaleManipulator(ShapeAdjuster* frame) : Manipulator(frame) {}
ScaleManipulator::~ScaleManipulator() = default;

void ScaleManipulator::clearFlags()
{
    alongX = alongY = alongZ = uniform = planeXY = planeXZ = planeYZ = false;
}

bool ScaleManipulator::mousePress(int, int, int, int, int, Viewport*)
{
    if (!SceneToolManager::showingManips || !hasSelection())
        return false;
    dragHandle = currentHandleNumber;
    if (dragHandle == -1)
        return false;
    dragging = startPending = true;
    return true;
}

bool ScaleManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    return dragEvent(
        dragging, startPending, x, y, true,
        [&] {
            // Taken at the set-up rather than at the press, so even scaling counts its pixels from
            // the same event that captures the start.
            startX = x;
            return setUpDrag(x, y, viewport);
        },
        [&] { applyDrag(x, y, viewport); });
}

bool ScaleManipulator::mouseRelease(int, int, Viewport*)
{
    dragging = false;
    clearFlags();
    refitObjectBounds();
    return false;
}

void ScaleManipulator::setDragHandle(int handle)
{
    // The flags go even when there is no selection, but dragHandle then keeps its old value.
    clearFlags();
    if (!hasSelection())
        return;
    dragHandle = handle;
    if (handle != -1)
        dragging = startPending = true;
}

bool ScaleManipulator::isDragging() { return dragging; }
bool ScaleManipulator::isPersistent() { return true; }
int ScaleManipulator::manipulatorKind() { return 1; }

bool ScaleManipulator::setUpDrag(int x, int y, Viewport* viewport)
{
    if (!shapeAdjuster || !setUpDragPlane(*shapeAdjuster, dragHandle, x, y, viewport, planePoint0, planePoint1,
                                          planePoint2, pressPoint))
        return false;
    shapeAdjuster->captureStart();
    clearFlags();
    // Indexed by handle number: 4 is XY, 5 is YZ and 6 is XZ, which is not the order used in
    // clearFlags. A number outside 0 to 6 leaves every flag off, and applyDrag then scales
    // nothing.
    bool* flags[7] = {&alongX, &alongY, &alongZ, &uniform, &planeXY, &planeYZ, &planeXZ};
    if (dragHandle >= 0 && dragHandle <= 6)
        *flags[dragHandle] = true;
    centre = shapeAdjuster->origin();
    return true;
}

void ScaleManipulator::applyDrag(int x, int y, Viewport* viewport)
{
    if (!shapeAdjuster)
        return;
    const Point3D o = shapeAdjuster->origin();
    if (uniform) {
        const int n = std::abs(x - startX) + 1;
        float f = 1.0f + 0.01f * float(n);
        // Leftward drags take the reciprocal, so the factor stays above zero and mirrors the
        // rightward one: 99 pixels right give 2, 99 left give 0.5.
        if (x < startX)
            f = 1.0f / f;
        shapeAdjuster->scale(centre, Point3D(0.0f, 0.0f, 0.0f), false, f);
        requestNumericalRefresh();
        return;
    }
    Point3D hit;
    if (!dragPlaneHit(viewport, x, y, planePoint0, planePoint1, planePoint2, hit))
        return;
    const Point3D d = hit - pressPoint;
    float length = (pressPoint - o).length();
    // A drag started at the origin itself (a constrain command at the cursor) would divide
    // by nothing: below a pixel's length the handle's own distance stands in.
    if (!(length >= viewport->pixelsToWorldLength(1, o)))
        length = effectiveHandleOffset() * screenScale;
    const Point3D x0 = shapeAdjuster->xAxis(), y0 = shapeAdjuster->yAxis(), z0 = shapeAdjuster->zAxis();
    // At most one flag is set, so at most one of these three blocks runs. An axis handle passes
    // its own axis; a plane handle passes the plane's normal with the plane flag true, and takes
    // its factor from movement along a single axis: X for XY, Y for YZ, Z for XZ.
    if (alongX || planeXY) {
        // A press 2 units out on the axis and dragged 1 further gives 1.5; back at the origin it
        // gives 0, and beyond that it turns negative.
        const float f = 1.0f + Point3D::dot(d, x0) / length;
        shapeAdjuster->scale(centre, alongX ? x0 : z0, planeXY, f);
    }
    if (alongY || planeYZ) {
        const float f = 1.0f + Point3D::dot(d, y0) / length;
        shapeAdjuster->scale(centre, alongY ? y0 : x0, planeYZ, f);
    }
    if (alongZ || planeXZ) {
        const float f = 1.0f + Point3D::dot(d, z0) / length;
        shapeAdjuster->scale(centre, alongZ ? z0 : y0, planeXZ, f);
    }
    requestNumericalRefresh();
}

void ScaleManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool forPicking)
{
    const float d = effectiveHandleOffset();
    const int current = currentHandleNumber;
    pieces.push_back(handlePiece(HandlePiece::Cube, 0.1f, 3, colourOf(current == 3, color_manipC)));
    for (int axis = 0; axis < 3; axis++) {
        const float* colour = colourOf(current == axis, axisColour(axis));
        if (!forPicking)
            pieces.push_back(axisLine(axis, d, axis, colour));
        pieces.push_back(handlePiece(HandlePiece::Cube, 0.1f, axis, colour,
                                     productInDouble(ontoAxis(axis), pieceTranslation(0.0f, 0.0f, d))));
        if (!forPicking && usePlanarHandles)
            pieces.push_back(planeTab(axis, colourOf(current == 4 + axis, axisColour(axis))));
    }
    // For picking, the tabs follow all the cubes instead of alternating with them as in drawing.
    if (forPicking && usePlanarHandles)
        for (int axis = 0; axis < 3; axis++)
            pieces.push_back(planeTab(axis, nullptr));
}
