/*
 * Moves the selected faces with the cursor and turns them by the change in direction from a fixed
 * ring centre to the frame origin. Starting the tool finds the faces, the ring and its centre, and
 * grabs the handle, so plain mouse movement drags without a press. The first drag event records
 * the undo and captures the start state, and every event then works from that state. Flags carry
 * this between calls: needsUndo, needsSetup, dragging and pressDrag.
 */
#include "Tools/OrientManipulator.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/GrowString.h"
#include "Base/Projection.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

OrientManipulator::OrientManipulator(ShapeAdjuster* frame) : Manipulator(frame) {}

GrowArray<Vertex*> OrientManipulator::surroundingRing(const GrowArray<Face*>& faces, const GrowArray<Shape*>& shapes)
{
    // Marks may hold values from earlier use, so the shapes' faces are cleared first. The shapes
    // should cover the neighbours too, or an old 1 would make one pass for a selected face.
    for (Shape* shape : shapes)
        shape->fillFaceMarks(-1);
    for (Face* face : faces)
        face->mark = 1;
    // A selected face f beside a quad g: the edge of g across from the shared one.
    //
    //     +----r----+     r: collected
    //     |    g    |
    //     +----e----+     e: shared with f
    //     |    f    |
    GrowArray<Edge*> far;
    for (Face* face : faces)
        for (const FaceCorner& corner : face->corners) {
            Edge* e = corner.edge;
            // Edges on a border, or shared by more than two faces, have no single face across
            // them.
            if (!e || e->faces.count != 2)
                continue;
            Face* g = e->faces[0] == face ? e->faces[1] : e->faces[0];
            if (g->mark == 1 || g->corners.count != 4)
                continue;
            const int k = g->edgeIndex(e);
            // Corners run round the quad, so two steps on is the opposite edge: from k = 3, (3 +
            // 2) % 4 gives 1.
            if (k != -1 && g->corners[(k + 2) % 4].edge)
                far.append(g->corners[(k + 2) % 4].edge);
        }
    GrowArray<Vertex*> ends;
    for (Edge* e : far) {
        ends.append(e->end1);
        ends.append(e->end2);
    }
    // Zeroing all the ends before the second pass lets the mark show which were already taken. For
    // one face of a cube, the four side quads give four far edges with eight ends, which reduce to
    // the four vertices of the opposite face.
    for (Vertex* v : ends)
        v->mark = 0;
    GrowArray<Vertex*> out;
    for (Vertex* v : ends)
        if (v->mark == 0) {
            v->mark = 1;
            out.append(v);
        }
    return out;
}

bool OrientManipulator::begin()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection || !shapeAdjuster)
        return false;
    faces = selection->targetFaces();
    const GrowArray<Shape*> shapes = selection->targetShapes();
    const GrowArray<Vertex*> vertices = selection->targetVertices(true);
    if (faces.count == 0) {
        if (managers->applicationManager)
            managers->applicationManager->showMessage(GrowString("You must select at least one face to use the orient tool"),
                                                      0);
        return false;
    }
    shapeAdjuster->reset();
    shapeAdjuster->setFaceSelection(faces, vertices, shapes, true);
    ring = surroundingRing(faces, shapes);
    ringCentre = Point3D(0.0f, 0.0f, 0.0f);
    if (ring.count > 0) {
        Point3D sum(0.0f, 0.0f, 0.0f);
        for (Vertex* v : ring)
            sum = sum + Point3D(v->x, v->y, v->z);
        ringCentre = sum * (1.0f / float(ring.count));
    }
    // Setup waits for the first drag, since the press point needs a cursor position that is not
    // known here.
    needsSetup = needsUndo = true;
    grabFreeHandle();
    return true;
}

void OrientManipulator::end()
{
    // A later drag then records an undo of its own.
    needsUndo = true;
    sceneChanged = true;
}

bool OrientManipulator::mousePress(int, int, int buttonCode, int, int, Viewport*)
{
    if (buttonCode == 2) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
        return true;
    }
    // Each press captures a new start state, but needsUndo is left alone, so all drags between
    // begin and end share one undo record.
    needsSetup = true;
    if (currentHandleNumber == -1) {
        dragging = false;
        return false;
    }
    dragging = pressDrag = true;
    return true;
}

void OrientManipulator::captureStartDirection()
{
    Point3D v = shapeAdjuster->origin() - ringCentre;
    // With the origin on the ring centre there is no direction to take, so a face normal stands
    // in; of five faces it is the one at index 2.
    if (v.length() == 0.0f) {
        if (faces.count > 0) {
            const FloatTriple& n = faces[faces.count / 2]->normal;
            v = Point3D(n.x, n.y, n.z);
        } else {
            v = Point3D(0.0f, 1.0f, 0.0f);
        }
    }
    startDirection = v.normalized();
    currentDirection = startDirection;
}

void OrientManipulator::applyDrag(int x, int y, Viewport* viewport)
{
    const Point3D w = viewport->screenToWorld(shapeAdjuster->origin(), x, y);
    const Point3D t = w - pressPoint;
    // The origin as it stood before this event's move.
    currentDirection = (shapeAdjuster->origin() - ringCentre).normalized();
    // The offset and the turn are both totals since the start state, not steps from the last
    // event. The move comes first, so that the turn is about the origin's new place.
    shapeAdjuster->translateFromStart(t);
    shapeAdjuster->rotateBetween(shapeAdjuster->origin(), startDirection, currentDirection);
}

bool OrientManipulator::mouseDrag(int x, int y, Viewport* viewport)
{
    if (!dragging || !shapeAdjuster || !viewport)
        return false;
    // Recorded before the first move, while the points are still where they began.
    if (needsUndo) {
        if (managers && managers->commandManager)
            managers->commandManager->addMovePointsUndo(shapeAdjuster->pointsToRecord(),
                                                        shapeAdjuster->editedObjects(), true, false);
        needsUndo = false;
    }
    if (needsSetup) {
        // The same x and y go to applyDrag below, so the first event starts with no offset and the
        // faces do not jump.
        pressPoint = viewport->screenToWorld(shapeAdjuster->origin(), x, y);
        shapeAdjuster->captureStart();
        captureStartDirection();
        needsSetup = false;
    }
    applyDrag(x, y, viewport);
    needsRedraw = true;
    return true;
}

bool OrientManipulator::mouseMove(int x, int y, Viewport* viewport)
{
    // This keeps the drag going with no button held, as after begin.
    if (dragging)
        return mouseDrag(x, y, viewport);
    return Manipulator::mouseMove(x, y, viewport);
}

bool OrientManipulator::mouseRelease(int, int, Viewport*)
{
    // As for the value manipulators: the release a menu command sends after starting the
    // tool leaves the pointer in charge.
    if (pressDrag)
        dragging = false;
    pressDrag = false;
    return false;
}

bool OrientManipulator::allowsHighlight() { return true; }

void OrientManipulator::holdKeyReleased() { dragging = false; }

void OrientManipulator::selectionChanged()
{
    begin();
    // begin grabs the handle and sets dragging, so this has to come after it, or the new selection
    // would follow the pointer at once.
    dragging = false;
}

void OrientManipulator::grabFreeHandle()
{
    currentHandleNumber = 0;
    setDragHandle(0);
    dragging = true;
    // Marks the drag as not begun by a press, so the next release leaves it running.
    pressDrag = false;
}

void OrientManipulator::handlePieces(std::vector<HandlePiece>& pieces, bool)
{
    // Without moving points there is nothing to drag, so no handle is offered for drawing or
    // picking.
    if (!shapeAdjuster || !shapeAdjuster->hasMovingPoints())
        return;
    const float* colour = currentHandleNumber == -1 ? color_manipC : color_manipEdit;
    pieces.push_back(handlePiece(HandlePiece::FineSphere, 0.065f, 0, colour));
}

void OrientManipulator::drawHandles()
{
    if (!shapeAdjuster || !shapeAdjuster->hasMovingPoints())
        return;
    labelPosition = projectToWindow(Point3D(0.0f, 0.0f, 0.0f));
    Manipulator::drawHandles();
    if (currentHandleNumber == 0)
        drawHandleLabel(managers, int(labelPosition.x) + 10, int(labelPosition.y) - 5, GrowString("Orient"));
}
