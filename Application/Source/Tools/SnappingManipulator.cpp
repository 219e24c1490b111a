/*
 * Runs one handle at a time: the press copies the current handle number into activeHandle and
 * primes the owned manipulator behind it, drag events branch on that number, and the release sets
 * it back to -1. Where a handle snaps, the owned manipulator moves or turns the shared frame first
 * and the tool manager then corrects the result. Presses on snapping handles also set snapVertices
 * or snapEdges and mark the scene as changed, because the tool manager chooses its pick picture by
 * them. handlePieces gives out the same numbers that the press, drag and label test, so they
 * change together.
 */
#include "Tools/SnappingManipulator.h"

#include "Base/GrowString.h"
#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/UnitConverter.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"
#include "Tools/UniversalManipulator.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

SnappingManipulator::SnappingManipulator(ShapeAdjuster* frame)
    : Manipulator(frame), translate(new TranslateManipulator(frame, false)), rotate(new RotateManipulator(frame)),
      scale(new ScaleManipulator(frame))
{
}

SnappingManipulator::~SnappingManipulator()
{
    delete translate;
    delete rotate;
    delete scale;
}

bool SnappingManipulator::mousePress(int, int, int, int, int, Viewport*)
{
    const int h = currentHandleNumber;
    activeHandle = h;
    if (h == -1) {
        dragging = false;
        return false;
    }
    // Both are cleared on a press that hits a handle, so an earlier snapping drag cannot choose
    // the picture for a plain one.
    snapVertices = snapEdges = false;
    dragging = true;
    if (h >= 0 && h <= 2) {
        translate->setDragHandle(h);
    } else if (h == 3) {
        snapVertices = true;
        sceneChanged = true;
        translate->setDragHandle(3);
    } else if (h >= 4 && h <= 6) {
        rotate->setDragHandle(h - 4);
    } else if (h >= 100 && h <= 102) {
        // The owned manipulators count their axes from 0 to 2, so 101 becomes 1; 104 to 106 lose
        // 104 likewise.
        translate->setDragHandle(h - 100);
        snapEdges = true;
        sceneChanged = true;
    } else if (h >= 104 && h <= 106) {
        rotate->setDragHandle(h - 104);
        snapEdges = true;
        sceneChanged = true;
    } else {
        dragging = false;
        return false;
    }
    return true;
}

bool SnappingManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    const int h = activeHandle;
    if (h >= 0 && h <= 2) {
        const Point3D start = shapeAdjuster->startOrigin();
        const bool answer = translate->dragWithStep(x, y, viewport, distanceSnapDeg);
        const Point3D now = shapeAdjuster->origin();
        // The grid snap needs the direction travelled: from (1, 0, 0) to (1, 0, 3) it is (0, 0,
        // 1), which keeps the origin on the drag line. Without travel the call is left out, since
        // a zero direction would mean a free snap on all axes.
        if (tools && (now - start).length() > 0.0f)
            tools->snapToGrid((now - start).normalized());
        needsRedraw = translate->needsRedraw;
        return answer;
    }
    if (h == 3) {
        const bool answer = translate->mouseDrag(x, y, viewport);
        // Comes after the free move and overrides it on a hit; with no face under the cursor the
        // free move stands.
        if (tools)
            tools->snapToSurfaceUnderCursor(x, y);
        needsRedraw = translate->needsRedraw;
        return answer;
    }
    if ((h >= 4 && h <= 6) || h == 11) {
        const bool answer = rotate->dragWithStep(x, y, viewport, rotationSnapDeg);
        needsRedraw = rotate->needsRedraw;
        return answer;
    }
    if (h >= 7 && h <= 10) {
        const bool answer = scale->mouseDrag(x, y, viewport);
        needsRedraw = scale->needsRedraw;
        return answer;
    }
    if (h >= 100 && h <= 102) {
        const bool answer = translate->mouseDrag(x, y, viewport);
        if (tools)
            tools->snapToComponent(x, y, frameAxis(h - 100));
        needsRedraw = translate->needsRedraw;
        return answer;
    }
    if (h >= 104 && h <= 106) {
        rotate->mouseDrag(x, y, viewport);
        needsRedraw = rotate->needsRedraw;
        if (tools)
            tools->snapRotationToEdge(x, y, h - 104);
        // Set over the turn's own answer, because the snap may have turned the frame after it.
        needsRedraw = true;
        return true;
    }
    return false;
}

bool SnappingManipulator::mouseRelease(int x, int y, Viewport* viewport)
{
    dragging = false;
    bool answer = false;
    // Component snaps and turns take the other branch, where the owned manipulators get no
    // release: their flags are cleared here and the bounds refitted directly.
    if (activeHandle >= 0 && activeHandle <= 3) {
        answer = translate->mouseRelease(x, y, viewport);
    } else {
        translate->dragging = false;
        rotate->dragging = false;
        refitObjectBounds();
    }
    activeHandle = -1;
    return answer;
}

// Starts a drag without a press, as if the centre ball were held.
void SnappingManipulator::grabFreeHandle()
{
    activeHandle = 3;
    translate->setDragHandle(3);
    dragging = true;
}

bool SnappingManipulator::isDragging() { return dragging; }
bool SnappingManipulator::isPersistent() { return true; }
int SnappingManipulator::manipulatorKind() { return 4; }
// Keeps applySnapping from adding a second snap to those mouseDrag already makes.
bool SnappingManipulator::snapsWhileDragging() { return false; }
bool SnappingManipulator::snapToVertices() { return snapVertices; }
bool SnappingManipulator::snapToEdges() { return snapEdges; }

Point3D SnappingManipulator::snapPosition()
{
    if (activeHandle >= 0 && activeHandle <= 2)
        return frameAxis(activeHandle);
    return Point3D(0.0f, 0.0f, 0.0f);
}

void SnappingManipulator::draw()
{
    Manipulator::draw();
    if (!dragging || !referenceManip || !referenceManip->shapeAdjuster || !shapeAdjuster)
        return;
    // The reference manipulator's frame is placed anew at each draw: the origin comes from the
    // drag's start, but the axes are those of now.
    referenceManip->setFrameOrigin(shapeAdjuster->startOrigin());
    referenceManip->shapeAdjuster->setAxes(shapeAdjuster->xAxis(), shapeAdjuster->yAxis(), shapeAdjuster->zAxis());
    referenceManip->draw();
}

std::string SnappingManipulator::dragLabel() const
{
    if (!shapeAdjuster)
        return std::string();
    const int h = activeHandle;
    if ((h >= 0 && h <= 2) || (h >= 100 && h <= 102)) {
        const float distance = (shapeAdjuster->origin() - shapeAdjuster->startOrigin()).length();
        GrowString text;
        if (SceneApplicationManager::unitConverter)
            text = SceneApplicationManager::unitConverter->format(double(distance));
        else
            text = GrowString(std::to_string(distance).c_str());
        return std::string("Distance: ") + text.cStr();
    }
    if (h >= 4 && h <= 6) {
        const Point3D start[3] = {shapeAdjuster->startXAxis, shapeAdjuster->startYAxis, shapeAdjuster->startZAxis};
        const Point3D now = frameAxis(h - 4);
        // The dot product of two unit axes gives an angle from 0 to 180, so a turn of 270 degrees
        // reads as 90. Rounding can push the product just over 1, where acos gives NaN; that is
        // shown as 0.
        const double angle = std::fabs(std::acos(double(Point3D::dot(start[h - 4], now))) * 180.0 / M_PI);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Angle: %f", std::isnan(angle) ? 0.0 : angle);
        return buffer;
    }
    return std::string();
}

void SnappingManipulator::drawHandles()
{
    if (!hasSelection())
        return;
    // The label goes where the frame origin shows, so it is placed before the pieces.
    const Point3D w = projectToWindow(Point3D(0.0f, 0.0f, 0.0f));
    Manipulator::drawHandles();
    const std::string label = dragLabel();
    if (!label.empty())
        drawHandleLabel(managers, int(w.x) + 10, int(w.y) - 5, GrowString(label.c_str()));
}

void SnappingManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool)
{
    if (!hasSelection())
        return;
    const float d = effectiveHandleOffset(), p = planarHandleOffset;
    const int current = currentHandleNumber;
    // Only the centre shows edit mode.
    pieces.push_back(handlePiece(HandlePiece::CoarseSphere, 0.08f, 3, colourOf(current == 3, color_manipC)));
    for (int axis = 0; axis < 3; axis++) {
        const float* idle = axisColour(axis);
        // Pieces are built along z and turned onto the axis. With d = 1 and p = 0.2 the cone sits
        // at 0.72, the move ball at 1, the turn bar at 1.24 and the turn ball at 1.36, while the
        // line is given 1.18.
        const Matrix4D onto = ontoAxis(axis);
        // The line carries no name: the pick pass draws it with the name stack popped.
        pieces.push_back(axisLine(axis, d + p - 0.02f, -1, idle));
        pieces.push_back(handlePiece(HandlePiece::CoarseSphere, 0.06f, 100 + axis,
                                     colourOf(current == 100 + axis, idle, false),
                                     productInDouble(onto, pieceTranslation(0.0f, 0.0f, d))));
        pieces.push_back(handlePiece(HandlePiece::CoarseSphere, 0.06f, 104 + axis,
                                     colourOf(current == 104 + axis, idle, false),
                                     productInDouble(onto, pieceTranslation(0.0f, 0.0f, d + p + 0.16f))));
        HandlePiece cone = handlePiece(HandlePiece::Cone, 0.06f, axis, colourOf(current == axis, idle, false),
                                       productInDouble(onto, pieceTranslation(0.0f, 0.0f, d - p - 0.08f)));
        cone.height = 0.2f;
        pieces.push_back(cone);
        pieces.push_back(rotationBar(axis, d + p + 0.04f, colourOf(current == 4 + axis, idle, false), 4 + axis));
    }
}
