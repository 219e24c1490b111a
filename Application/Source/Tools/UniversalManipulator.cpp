/*
 * Combines moving, turning and scaling under one set of handle numbers and passes each drag to the
 * member manipulator that owns the handle. A press converts the combined number to the member's
 * own and keeps the combined one in activeHandle, which routes the drag events, snapping and
 * release until the release resets it to -1. The three members work on the same frame, so they all
 * act on one origin and set of axes. A passive marker with a frame of its own sits at the end.
 */
#include "Tools/UniversalManipulator.h"

#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"

UniversalManipulator::UniversalManipulator(ShapeAdjuster* frame)
    : Manipulator(frame), translate(new TranslateManipulator(frame, false)), rotate(new RotateManipulator(frame)),
      scale(new ScaleManipulator(frame))
{
}

// Deletes the three members but not the frame they were given.
UniversalManipulator::~UniversalManipulator()
{
    delete translate;
    delete rotate;
    delete scale;
}

bool UniversalManipulator::mousePress(int, int, int, int, int, Viewport*)
{
    const int h = currentHandleNumber;
    activeHandle = h;
    dragging = true;
    // Handles 0 to 3 keep their numbers, while the turn and scale groups are shifted to start at
    // 0: handle 8 becomes handle 1 of the scale member, its Y axis. The centre cube 10 and the
    // ring 11 map to special numbers of their members.
    if (h >= 0 && h <= 3)
        translate->setDragHandle(h);
    else if (h >= 4 && h <= 6)
        rotate->setDragHandle(h - 4);
    else if (h >= 7 && h <= 9)
        scale->setDragHandle(h - 7);
    else if (h == 10)
        scale->setDragHandle(3);
    else if (h == 11)
        rotate->setDragHandle(7);
    else {
        dragging = false;
        return false;
    }
    return true;
}

bool UniversalManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    Manipulator* member = nullptr;
    if (activeHandle >= 0 && activeHandle <= 3)
        member = translate;
    else if ((activeHandle >= 4 && activeHandle <= 6) || activeHandle == 11)
        member = rotate;
    else if (activeHandle >= 7 && activeHandle <= 10)
        member = scale;
    if (!member)
        return false;
    const bool answer = member->mouseDrag(x, y, viewport);
    // The member raises the redraw flag on itself, so it is copied here for callers that see only
    // this object.
    needsRedraw = member->needsRedraw;
    return answer;
}

bool UniversalManipulator::mouseRelease(int x, int y, Viewport* viewport)
{
    dragging = false;
    bool answer = false;
    if (activeHandle >= 0 && activeHandle <= 3) {
        // This release already refits the bounds, so a second call here would refit them twice.
        answer = translate->mouseRelease(x, y, viewport);
    } else {
        // The members' own releases would refit too: the bounds are refitted once, here,
        // and the member's drag simply ends.
        rotate->dragging = false;
        scale->dragging = false;
        refitObjectBounds();
    }
    activeHandle = -1;
    return answer;
}

// Accepts only the move handles; any other number leaves the present state untouched.
void UniversalManipulator::setDragHandle(int handle)
{
    if (handle < 0 || handle > 3)
        return;
    translate->setDragHandle(handle);
    activeHandle = handle;
    dragging = true;
}

void UniversalManipulator::grabFreeHandle()
{
    activeHandle = 3;
    translate->setDragHandle(3);
    dragging = true;
}

bool UniversalManipulator::isDragging() { return dragging; }
bool UniversalManipulator::isPersistent() { return true; }
int UniversalManipulator::manipulatorKind() { return 3; }
bool UniversalManipulator::snapsWhileDragging() { return activeHandle >= 0 && activeHandle <= 3; }

Point3D UniversalManipulator::snapPosition()
{
    if (activeHandle >= 0 && activeHandle <= 2)
        return frameAxis(activeHandle);
    return Point3D(0.0f, 0.0f, 0.0f);
}

void UniversalManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool forPicking)
{
    // Without a selection the handles are still drawn, but none can be picked.
    if (forPicking && !hasSelection())
        return;
    const float d = effectiveHandleOffset(), p = planarHandleOffset;
    const int current = currentHandleNumber;
    // The centre and the ring show edit mode; the axis pieces only the cursor.
    pieces.push_back(handlePiece(HandlePiece::Cube, forPicking ? 0.08f : 0.1f, 10, colourOf(current == 10, color_manipC)));
    if (usePlanarHandles) {
        HandlePiece ring = handlePiece(HandlePiece::Ring, 0.35f, 11, colourOf(current == 11, color_manipC));
        ring.unlit = true;
        pieces.push_back(ring);
    }
    for (int axis = 0; axis < 3; axis++) {
        const float* idle = axisColour(axis);
        // The line carries -1 because it is no handle here, and it is left out of picking
        // altogether.
        if (!forPicking)
            pieces.push_back(axisLine(axis, d + p - 0.02f, -1, idle));
        // The planar offset p spreads the pieces along the axis so they can be picked apart: if d
        // were 1 and p 0.2, the cone would sit at 0.72 and the scale cube at 1.18.
        HandlePiece cone = handlePiece(HandlePiece::Cone, 0.06f, axis, colourOf(current == axis, idle, false),
                                       productInDouble(ontoAxis(axis), pieceTranslation(0.0f, 0.0f, d - p - 0.08f)));
        cone.height = 0.2f;
        pieces.push_back(cone);
        pieces.push_back(rotationBar(axis, d, colourOf(current == 4 + axis, idle, false), 4 + axis));
        pieces.push_back(handlePiece(HandlePiece::Cube, 0.1f, 7 + axis, colourOf(current == 7 + axis, idle, false),
                                     productInDouble(ontoAxis(axis), pieceTranslation(0.0f, 0.0f, d + p - 0.02f))));
    }
}

// ---- Reference marker

ReferenceManipulator::ReferenceManipulator()
{
    // World axes at the world origin. This frame belongs to the marker, and its destructor deletes
    // it.
    shapeAdjuster = new ShapeAdjuster(Point3D(1.0f, 0.0f, 0.0f), Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f),
                                      Point3D(0.0f, 0.0f, 0.0f));
}

ReferenceManipulator::~ReferenceManipulator()
{
    delete shapeAdjuster;
}

void ReferenceManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool forPicking)
{
    if (forPicking)
        return;
    // Piece number -1 ties the ball to no handle.
    pieces.push_back(handlePiece(HandlePiece::CoarseSphere, 0.08f, -1, color_manipC));
}
