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
    needsRedraw = member->needsRedraw;
    return answer;
}

bool UniversalManipulator::mouseRelease(int x, int y, Viewport* viewport)
{
    dragging = false;
    bool answer = false;
    if (activeHandle >= 0 && activeHandle <= 3) {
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
    if (forPicking && !hasSelection())
        return;
    const float d = effectiveHandleOffset(), p = planarHandleOffset;
    const int current = currentHandleNumber;
    auto colourOf = [&](bool active, const float* idle) { return active ? color_manipEdit : idle; };
    const bool edit = ShapeAdjuster::editMode;
    HandlePiece centre;
    centre.kind = HandlePiece::Cube;
    centre.size = forPicking ? 0.08f : 0.1f;
    centre.name = 10;
    centre.colour = colourOf(current == 10 || edit, color_manipC);
    HandlePiece ring;
    ring.kind = HandlePiece::Ring;
    ring.size = 0.35f;
    ring.name = 11;
    ring.unlit = true;
    ring.colour = colourOf(current == 11 || edit, color_manipC);
    pieces.push_back(centre);
    if (usePlanarHandles)
        pieces.push_back(ring);
    for (int axis = 0; axis < 3; axis++) {
        const float* idle = axisColour(axis);
        if (!forPicking) {
            HandlePiece line;
            line.kind = HandlePiece::Line;
            line.transform = ontoAxis(axis);
            line.to.set(0.0f, 0.0f, d + p - 0.02f);
            line.colour = idle;
            pieces.push_back(line);
        }
        HandlePiece cone;
        cone.kind = HandlePiece::Cone;
        cone.transform = productInDouble(ontoAxis(axis), pieceTranslation(0.0f, 0.0f, d - p - 0.08f));
        cone.size = 0.06f;
        cone.height = 0.2f;
        cone.name = axis;
        cone.colour = colourOf(current == axis, idle);
        pieces.push_back(cone);
        pieces.push_back(rotationBar(axis, d, colourOf(current == 4 + axis, idle), 4 + axis));
        HandlePiece end;
        end.kind = HandlePiece::Cube;
        end.size = 0.1f;
        end.transform = productInDouble(ontoAxis(axis), pieceTranslation(0.0f, 0.0f, d + p - 0.02f));
        end.name = 7 + axis;
        end.colour = colourOf(current == 7 + axis, idle);
        pieces.push_back(end);
    }
}

// ---- Reference marker

ReferenceManipulator::ReferenceManipulator()
{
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
    HandlePiece ball;
    ball.kind = HandlePiece::CoarseSphere;
    ball.size = 0.08f;
    ball.colour = color_manipC;
    pieces.push_back(ball);
}
