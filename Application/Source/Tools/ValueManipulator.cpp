/*
 * Edits a single number, the frame's value, by horizontal cursor motion and shows it as a label
 * beside the handle. The first drag event of an operation records the undo state; each event then
 * adds or subtracts the world distance covered since the last one and passes the result to
 * setValue. A drag begun by a press stops at its release, while one begun by grabFreeHandle
 * follows the pointer until other input ends it, and pressDrag tells the two apart.
 */
#include "Tools/ValueManipulator.h"

#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/UnitConverter.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>

ValueManipulator::ValueManipulator(ShapeAdjuster* frame) : Manipulator(frame), label("Value") {}

void ValueManipulator::setLabel(const GrowString& text) { label = text; }

// Builds the text as label, colon and amount. With units shown, the unit converter formats the
// amount, or plain digits stand in when there is none. Otherwise 2.5 reads "Value: 2.500000" under
// the default label, and an exact zero is shortened to "0".
std::string ValueManipulator::labelText() const
{
    const float amount = shapeAdjuster ? shapeAdjuster->value : 0.0f;
    std::string text = label.cStr();
    if (showsUnits) {
        GrowString length;
        if (SceneApplicationManager::unitConverter)
            length = SceneApplicationManager::unitConverter->format(double(amount));
        else
            length = GrowString(std::to_string(amount).c_str());
        return text + ": " + length.cStr();
    }
    if (amount != 0.0f) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", double(amount));
        return text + ": " + buffer;
    }
    return text + ": 0";
}

void ValueManipulator::endTools()
{
    if (managers && managers->toolManager)
        managers->toolManager->endActiveTools();
}

// Returns false, with out untouched, when there is no selection manager or no frame.
bool ValueManipulator::gatherTargets(bool withElementVertices, Targets& out) const
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection || !shapeAdjuster)
        return false;
    out.shapes = selection->targetShapes();
    out.faces = selection->targetFaces();
    out.edges = selection->targetEdges();
    out.vertices = selection->targetVertices(withElementVertices);
    return true;
}

void ValueManipulator::refuse(const char* text) const
{
    if (managers && managers->applicationManager)
        managers->applicationManager->showMessage(GrowString(text), 0);
}

void ValueManipulator::relistSelection() const
{
    if (managers && managers->selectionManager)
        managers->selectionManager->refreshSelectionLists();
}

// Makes handle 0 current at once, without waiting for the cursor to find it, and has the next drag
// record an undo step.
bool ValueManipulator::begin()
{
    highlightAllowed = true;
    currentHandleNumber = 0;
    startPending = true;
    return true;
}

void ValueManipulator::followSelection()
{
    if (!shapeAdjuster)
        return;
    shapeAdjuster->repositionOrigin();
    needsRedraw = true;
}

void ValueManipulator::end()
{
    followSelection();
    highlightAllowed = true;
    dragging = pressDrag = false;
    resetDragPoint = true;
    // Armed again so that the next drag records an undo step of its own.
    startPending = true;
    sceneChanged = true;
}

bool ValueManipulator::mousePress(int, int, int buttonCode, int, int, Viewport*)
{
    if (buttonCode == 2) {
        endTools();
        return true;
    }
    if (currentHandleNumber == -1)
        return false;
    // resetDragPoint makes the first drag event the new reference, so the amount does not jump by
    // the distance from an older drag.
    dragging = resetDragPoint = pressDrag = true;
    return true;
}

bool ValueManipulator::mouseDrag(int x, int, Viewport* viewport)
{
    if (!shapeAdjuster || !dragging || !viewport)
        return false;
    if (startPending) {
        // The move undo without recapturing the frame's start: the amount already applied
        // (a default) is measured from that start and would count twice.
        if (managers && managers->commandManager)
            managers->commandManager->addMovePointsUndo(shapeAdjuster->pointsToRecord(),
                                                        shapeAdjuster->editedObjects(), true, false);
        // Cleared after the first event, so one operation adds one undo step however many events
        // follow.
        startPending = false;
    }
    const float v = shapeAdjuster->value;
    // The window y stays at 1: only horizontal motion changes the amount.
    const Point3D w = viewport->screenToWorld(shapeAdjuster->origin(), x, 1);
    // On this first event the distance below comes out as zero and the amount stays as it was.
    if (resetDragPoint) {
        lastDragPoint = w;
        lastDragX = float(x);
        resetDragPoint = false;
    }
    // The distance has no sign, so the window x supplies it. From a value of 2, moving left over
    // 0.5 world units gives 1.5 and moving right gives 2.5.
    const float d = (w - lastDragPoint).length();
    const float amount = float(x) < lastDragX ? v - d : v + d;
    // An infinite or NaN amount is dropped and the old value kept, while the drag point still
    // moves on, so the next event measures from here.
    if (std::isfinite(amount))
        shapeAdjuster->setValue(amount);
    lastDragX = float(x);
    lastDragPoint = w;
    needsRedraw = true;
    return true;
}

bool ValueManipulator::mouseMove(int x, int y, Viewport* viewport)
{
    if (dragging) {
        // Motion without a button drives the amount while the operation runs.
        if (managers && managers->toolManager)
            return managers->toolManager->mouseDrag(x, y);
        return mouseDrag(x, y, viewport);
    }
    return Manipulator::mouseMove(x, y, viewport);
}

bool ValueManipulator::mouseRelease(int, int, Viewport*)
{
    // A release ends the drag its press began. The drag a start began follows the pointer
    // with no button held: the release a menu command sends after it runs (with no press
    // before it) must not stop the operation that command has just started. The hold key's
    // release, Return or a right press end that one.
    if (pressDrag) {
        dragging = false;
        followSelection();
    }
    pressDrag = false;
    return false;
}

bool ValueManipulator::stepBack()
{
    endTools();
    return true;
}

bool ValueManipulator::enterPressed()
{
    endTools();
    return true;
}

bool ValueManipulator::allowsHighlight() { return highlightAllowed; }

// Starts a drag that needs no button held; clearing pressDrag keeps mouseRelease from ending it.
void ValueManipulator::grabFreeHandle()
{
    dragging = resetDragPoint = true;
    pressDrag = false;
}

// The number is ignored because there is only one handle.
void ValueManipulator::setDragHandle(int) { grabFreeHandle(); }

// begin makes handle 0 current, so the handle must be cleared after it; the new selection then
// waits for a press or a start.
void ValueManipulator::selectionChanged()
{
    begin();
    dragging = false;
    currentHandleNumber = -1;
}

void ValueManipulator::holdKeyReleased()
{
    dragging = false;
    followSelection();
}

void ValueManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool forPicking)
{
    // The pick sphere is wide: the handle answers anywhere near the origin.
    const float* colour = currentHandleNumber == -1 ? color_manipC : color_manipEdit;
    pieces.push_back(handlePiece(HandlePiece::FineSphere, forPicking ? 4.0f : 0.065f, 0, colour));
}

int ValueManipulator::pickHandle(int x, int y, Viewport* viewport)
{
    // Brings the screen scale up to date for the viewport under the cursor before the base class
    // picks.
    if (viewport)
        computeScreenScale(viewport->viewMatrices());
    return Manipulator::pickHandle(x, y, viewport);
}

void ValueManipulator::drawHandles()
{
    // Projected before the base class draws, so the label's place does not depend on any state
    // that drawing leaves behind.
    const Point3D w = projectToWindow(Point3D(0.0f, 0.0f, 0.0f));
    Manipulator::drawHandles();
    drawHandleLabel(managers, int(w.x) + 10, int(w.y) - 5, GrowString(labelText().c_str()));
}
