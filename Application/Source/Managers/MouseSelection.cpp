// Selecting with the mouse: the hover highlight, the pick under the pointer, the four
// operations on a pick list, the bound selection commands and Tweak, the drag that
// continues them in the area, paint or lasso style, and the rectangle or lasso drawn
// while an area or lasso drag runs. The release hands the region to selectInDragRegion.

#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SelectionBuffer.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

namespace {

enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };
enum Style { AreaStyle = 0, PaintStyle = 1, LassoStyle = 2 };
enum Operation { NoOperation = 0, NewOperation = 1, AddOperation = 2, SubtractOperation = 3, ComplementOperation = 4 };

// The drag that undoes the click of an area or lasso drag: this far in pixels
// (|dx| + |dy|), or more lasso ints than this (more than 20 points).
const int clickUndoDistance = 31;
const int clickUndoLassoInts = 40;
// A visible click that hits nothing still takes an element this close.
const int missRadius = 5;
const int multiModeBox = 5;

bool isKind(const Geometry* g, int kind) { return g && g->geometryType() == kind; }

Shape* asShape(InnerShape* shape)
{
    return shape && shape->shapeKind() >= 1 ? static_cast<Shape*>(shape) : nullptr;
}

// The hover highlight came from the picking picture; once that picture is marked stale or
// stands for another view (a wheel zoom, orbit or pan since the pointer last moved), the
// highlight names what was under the pointer then, not now.
bool highlightMayBeOld(const SceneManagers* managers)
{
    const SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    const SelectionBuffer* picture = display ? display->pickBuffer : nullptr;
    return picture && (picture->stale || !picture->showsView(display->currentViewport()));
}

// A pointer off the picture counts at its nearest edge: the press, drag and release points
// that rectangles, lassos and distances are made from stay within the view.
void clampToPicture(SelectionPicker* picker, int& x, int& y)
{
    int left, bottom, right, top;
    if (picker && picker->pixelBounds(&left, &bottom, &right, &top)) {
        x = std::max(left, std::min(x, right));
        y = std::max(bottom, std::min(y, top));
    }
}

} // namespace

// ---- Events

bool SceneSelectionManager::mousePress(int x, int y, int, int, int, bool alreadyHandled)
{
    if (alreadyHandled)
        return true;
    if (highlightAllowance() == 1) {
        clampToPicture(activePicker(), x, y);
        pressX = dragX = x;
        pressY = dragY = y;
    }
    return false;
}

bool SceneSelectionManager::mouseDrag(int x, int y)
{
    if (highlightAllowance() != 1)
        return false;
    clampToPicture(activePicker(), x, y);

    // Undo the click of an area or lasso drag once the drag has gone far enough.
    if ((dragSelectionStyle == AreaStyle || dragSelectionStyle == LassoStyle) && pressPicked.count > 0 &&
        pressPickedElement) {
        const bool farEnough = lassoPoints.count > clickUndoLassoInts ||
                               (dragSelectionStyle == AreaStyle &&
                                std::abs(pressX - x) + std::abs(pressY - y) >= clickUndoDistance);
        if (farEnough) {
            if (pressPicked.contains(pressPickedElement))
                pressPickedElement->setSelected(false);
            const int mode = selectionMode;
            notifySelectionChanged(true);
            selectionMode = mode;
        }
    }

    switch (dragSelectionStyle) {
    case PaintStyle:
        if (dragOperation == AddOperation)
            pickAddSelection(dragX, dragY, x, y, selectThrough);
        else if (dragOperation == NewOperation)
            pickNewSelection(dragX, dragY, x, y, selectThrough);
        else if (dragOperation == SubtractOperation)
            pickSubtractSelection(dragX, dragY, x, y, selectThrough);
        else
            return false;
        dragX = x;
        dragY = y;
        return true;
    case AreaStyle:
        dragX = x;
        dragY = y;
        redrawRequested = true;
        return true;
    case LassoStyle:
        if (lassoPoints.count == 0) {
            lassoPoints.append(pressX);
            lassoPoints.append(pressY);
        }
        lassoPoints.append(x);
        lassoPoints.append(y);
        // Smooth the stroke: the point before the newest moves to its neighbours' midpoint.
        if (lassoPoints.count > 6) {
            const int n = lassoPoints.count;
            lassoPoints[n - 4] = lassoPoints[n - 6] / 2 + lassoPoints[n - 2] / 2;
            lassoPoints[n - 3] = lassoPoints[n - 5] / 2 + lassoPoints[n - 1] / 2;
        }
        redrawRequested = true;
        return true;
    default:
        return false;
    }
}

bool SceneSelectionManager::mouseMove(int x, int y)
{
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    if (highlightAllowance() == 0)
        return false;
    if (tools && tools->isOverHandle())
        clearHighlight();
    else
        updateHighlight(x, y);
    return false;
}

bool SceneSelectionManager::mouseRelease(int x, int y)
{
    clampToPicture(activePicker(), x, y);
    releaseX = x;
    releaseY = y;
    // (A Tweak state then lasts until a later release.)
    if (highlightAllowance() != 1)
        return false;
    if (tweaking) {
        deselectAll();
        if (managers && managers->toolManager)
            managers->toolManager->hideManipulators = false;
        tweaking = false;
    }
    if (dragOperation != NoOperation && (dragSelectionStyle == AreaStyle || dragSelectionStyle == LassoStyle)) {
        selectInDragRegion(dragOperation, dragSelectionStyle == LassoStyle);
        redrawRequested = true;
    }
    lassoPoints.clear();
    // The refresh cycle re-renders the picking buffer, which a region pick may have left
    // holding vertices.
    sceneWasChanged = true;
    dragOperation = NoOperation;
    dragX = x;
    dragY = y;
    return false;
}

void SceneSelectionManager::drawScreenOverlay()
{
    if (dragOperation == NoOperation || dragSelectionStyle == PaintStyle)
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
    const float* c = color_selection_box;
    if (dragSelectionStyle == AreaStyle) {
        // The smaller of each pair one pixel lower, so the outline covers the pixels the
        // rectangle's edges name (on a tie the drag value moves).
        int px = pressX, dx = dragX, py = pressY, dy = dragY;
        (px < dx ? px : dx) -= 1;
        (py < dy ? py : dy) -= 1;
        glColor4f(c[0], c[1], c[2], 0.5f);
        glBegin(GL_LINE_LOOP);
        glVertex2i(px, py);
        glVertex2i(px, dy);
        glVertex2i(dx, dy);
        glVertex2i(dx, py);
        glEnd();
        glColor4f(c[0], c[1], c[2], 0.1f);
        glBegin(GL_QUADS);
        glVertex2i(pressX, pressY);
        glVertex2i(pressX, dragY);
        glVertex2i(dragX, dragY);
        glVertex2i(dragX, pressY);
        glEnd();
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        return;
    }
    glColor4f(c[0], c[1], c[2], 0.5f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i + 1 < lassoPoints.count; i += 2)
        glVertex2i(lassoPoints[i], lassoPoints[i + 1]);
    glEnd();
    glDisable(GL_BLEND);
}

// ---- Picks

void SceneSelectionManager::updateHighlight(int x, int y)
{
    if (selectionMode == ObjectMode)
        return;
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    activePicker()->pickNear(x, y, highlightRadius, &element, &shape, selectionMode == MultiMode ? multiModeBox : -1);
    if (!element) {
        clearHighlight();
    } else {
        const bool multi = selectionMode == MultiMode;
        const bool vertex = isKind(element, GeometryVertex) && (selectionMode == VertexMode || multi);
        const bool edge = isKind(element, GeometryEdge) && (selectionMode == EdgeMode || multi);
        const bool face = isKind(element, GeometryFace) && (selectionMode == FaceMode || multi);
        if (vertex || edge || face)
            setHighlight(asShape(shape), element);
    }
    if (element != lastHoveredElement)
        redrawRequested = true;
    lastHoveredElement = element;
}

void SceneSelectionManager::pickForSelection(int x0, int y0, int x1, int y1, bool through,
                                             GrowArray<Geometry*>& list)
{
    if (highlightAllowance() != 1)
        return;
    SelectionPicker* pick = activePicker();
    Geometry* element = nullptr;
    Shape* elementShape = nullptr;
    const bool point = x0 == x1 && y0 == y1;
    if (point) {
        // Without it the pick below finds what is under the press point now.
        if (highlightMayBeOld(managers))
            clearHighlight();
        highlightedComponentAndShape(&element, &elementShape);
    }
    InnerShape* foundShape = elementShape;
    // The element the click found, when it is already in the list.
    Geometry* listed = nullptr;
    if (through) {
        pick->pickElements(x0, y0, x1, y1, list, true, false);
    } else if (!element) {
        pick->pickElements(x0, y0, x1, y1, list, false, false);
        if (list.count == 0)
            pick->pickNear(x0, y0, missRadius, &element, &foundShape, missRadius);
        else if (point)
            listed = list[0];
    }
    if (element) {
        list.append(element);
        if (foundShape)
            list.append(foundShape);
    } else {
        element = listed;
    }
    pressPickedElement = element && !element->isSelected() ? element : nullptr;
    pressPicked.assign(list);
    clearHighlight();
}

void SceneSelectionManager::applyNewSelection(const GrowArray<Geometry*>& list)
{
    if (highlightAllowance() != 1)
        return;
    GrowArray<Shape*> objects;
    switch (selectionMode) {
    case VertexMode:
        for (Shape* object : selectedObjects)
            object->deselectVertices();
        break;
    case EdgeMode:
        for (Shape* object : selectedObjects)
            object->deselectEdges();
        break;
    case FaceMode:
        for (Shape* object : selectedObjects)
            object->deselectFaces();
        break;
    case ObjectMode:
        if (managers && managers->objectManager)
            objects = managers->objectManager->collectAllShapes(false, false);
        for (Shape* object : objects)
            object->setSelected(false);
        break;
    case MultiMode: {
        // The kind comes from what was picked: vertices, else edges, else a face first.
        bool anyVertex = false, anyEdge = false;
        for (Geometry* g : list) {
            anyVertex |= isKind(g, GeometryVertex);
            anyEdge |= isKind(g, GeometryEdge);
        }
        if (anyVertex) {
            selectionMode = VertexMode;
            for (Shape* object : selectedObjects)
                object->deselectVertices();
        } else if (anyEdge) {
            selectionMode = EdgeMode;
            for (Shape* object : selectedObjects)
                object->deselectEdges();
        } else if (list.count > 0 && isKind(list[0], GeometryFace)) {
            selectionMode = FaceMode;
            for (Shape* object : selectedObjects)
                object->deselectFaces();
        }
        break;
    }
    default:
        break;
    }
    for (Geometry* g : list)
        selectIfFree(g);
    notifySelectionChanged(true);
}

void SceneSelectionManager::applyAddSelection(const GrowArray<Geometry*>& list)
{
    if (highlightAllowance() != 1 || list.count == 0)
        return;
    for (Geometry* g : list)
        selectIfFree(g);
    notifySelectionChanged(true);
}

namespace {

// Taking components away never deactivates their object: the active objects get their
// bit back (outside object mode).
void keepActiveObjects(const GrowArray<Shape*>& before, int mode)
{
    if (mode == ObjectMode)
        return;
    for (Shape* object : before)
        SceneSelectionManager::selectIfFree(object);
}

} // namespace

void SceneSelectionManager::applySubtractSelection(const GrowArray<Geometry*>& list)
{
    if (highlightAllowance() != 1 || list.count == 0)
        return;
    GrowArray<Shape*> before(selectedObjects);
    for (Geometry* g : list)
        g->setSelected(false);
    keepActiveObjects(before, selectionMode);
    notifySelectionChanged(true);
}

void SceneSelectionManager::applyComplementSelection(const GrowArray<Geometry*>& list)
{
    if (highlightAllowance() != 1 || list.count == 0)
        return;
    GrowArray<Shape*> before(selectedObjects);
    // The tags make an entry listed twice (a shape next to each of its elements) flip once.
    for (Geometry* g : list)
        g->tag = 0;
    for (Geometry* g : list) {
        if (g->tag != 0)
            continue;
        if (g->isSelected())
            g->setSelected(false);
        else
            selectIfFree(g);
        g->tag = 1;
    }
    keepActiveObjects(before, selectionMode);
    notifySelectionChanged(true);
}

void SceneSelectionManager::pickNewSelection(int x0, int y0, int x1, int y1, bool through)
{
    GrowArray<Geometry*> list;
    pickForSelection(x0, y0, x1, y1, through, list);
    applyNewSelection(list);
    redrawRequested = true;
}

void SceneSelectionManager::pickAddSelection(int x0, int y0, int x1, int y1, bool through)
{
    GrowArray<Geometry*> list;
    pickForSelection(x0, y0, x1, y1, through, list);
    applyAddSelection(list);
    redrawRequested = true;
}

void SceneSelectionManager::pickSubtractSelection(int x0, int y0, int x1, int y1, bool through)
{
    GrowArray<Geometry*> list;
    pickForSelection(x0, y0, x1, y1, through, list);
    applySubtractSelection(list);
    redrawRequested = true;
}

int SceneSelectionManager::pickComplementSelection(int x0, int y0, int x1, int y1, bool through)
{
    GrowArray<Geometry*> list;
    pickForSelection(x0, y0, x1, y1, through, list);
    const int continueWith = list.count > 0 && list[0]->isSelected() ? SubtractOperation : AddOperation;
    if (selectionMode == MultiMode)
        applyNewSelection(list);
    else
        applyComplementSelection(list);
    redrawRequested = true;
    return continueWith;
}

void SceneSelectionManager::selectAtPoint(int x, int y, int operation, bool through)
{
    if (highlightAllowance() != 1)
        return;
    selectThrough = through;
    switch (operation) {
    case NewOperation:
        pickNewSelection(x, y, x, y, through);
        dragOperation = AddOperation;
        break;
    case AddOperation:
        pickAddSelection(x, y, x, y, through);
        dragOperation = AddOperation;
        break;
    case SubtractOperation:
        pickSubtractSelection(x, y, x, y, through);
        dragOperation = SubtractOperation;
        break;
    case ComplementOperation:
        if (dragSelectionStyle == PaintStyle) {
            dragOperation = pickComplementSelection(x, y, x, y, through);
        } else {
            pickComplementSelection(x, y, x, y, through);
            dragOperation = ComplementOperation;
        }
        break;
    default:
        break;
    }
}

void SceneSelectionManager::tweak(int x, int y)
{
    SceneToolManager* tools = managers ? managers->toolManager : nullptr;
    if (selectedVertices.count == 0) {
        // A temporary selection of what is under the pointer; the release takes it away.
        pickNewSelection(x, y, x, y, false);
        tweaking = true;
        if (tools)
            tools->hideManipulators = true;
    }
    if (tools)
        tools->grabFreeHandle();
    dragOperation = NoOperation;
}

int SceneSelectionManager::pickAt(int x, int y, Geometry** element, InnerShape** shape)
{
    return activePicker()->pickAt(x, y, element, shape);
}

Geometry* SceneSelectionManager::shapeAt(int x, int y)
{
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    activePicker()->pickAt(x, y, &element, &shape);
    return element;
}
