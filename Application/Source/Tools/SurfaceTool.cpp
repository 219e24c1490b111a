/*
 * Turns mouse presses, drags and moves into new faces: a chain of clicked points becomes a polygon
 * in vertex mode, while edge and face modes hand over to the strip methods, which grow quads from
 * a base edge. The points array holds the chain in order, previewFace repeats it corner for corner
 * for drawing, and createdPoints lists the vertices the tool allocated and must recycle unless a
 * mesh adopts them. A press adds or picks a point, a drag positions it, and commitDrawing writes
 * the result with an undo record, after which reset empties all of that state. beginWithOptions
 * has to run before the events, and end puts back the snapping style and shading modes it changed.
 */
#include "Tools/SurfaceTool.h"

#include "Base/Edge.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URaddShapes.h"
#include "Managers/URdeleteShapes.h"
#include "Managers/URmovePoints.h"
#include "Managers/Viewport.h"
#include "Shapes/DrawnPrimitives.h"
#include "Shapes/Shape.h"
#include "Tools/PointChain.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// These values are compared with, and copied from, the selection manager's selectionMode, so they
// must keep the same numbering as that class.
const int VertexDraw = 0;
const int EdgeDraw = 1;
const int FaceDraw = 2;
const int MultiDraw = 3;

const float stripColor[3] = {0.9f, 0.2f, 0.2f};

// A GrowArray of Shape pointers does not convert to one of base pointers, even though each element
// does, so the list is rebuilt for the adjuster.
GrowArray<InnerShape*> asMeshes(const GrowArray<Shape*>& shapes)
{
    GrowArray<InnerShape*> out;
    for (Shape* shape : shapes)
        out.append(shape);
    return out;
}

void vertexAt(const Point3D* p) { glVertex3f(p->x, p->y, p->z); }

} // namespace

SurfaceTool::SurfaceTool(ShapeAdjuster* adjuster) { shapeAdjuster = adjuster; }

SurfaceTool::~SurfaceTool()
{
    // Only the pool vertices: the frame and the managers are gone or going at this point.
    // No mesh has adopted what is still listed.
    recycleUnadopted(nullptr, createdPoints);
    points.clear();
    previewFace.corners.clear();
}

// ---- Helpers

Viewport* SurfaceTool::viewport() const
{
    return managers && managers->displayManager ? managers->displayManager->currentViewport() : nullptr;
}

// The raised flag makes allowsSelectionModeChange agree even with points placed. It is cleared at
// the end, not restored, so a caller that raised it itself must raise it again for further
// changes.
void SurfaceTool::setModeAllowed(int mode)
{
    if (!managers || !managers->selectionManager)
        return;
    allowModeChange = true;
    if (managers->selectionManager->selectionMode != mode)
        managers->selectionManager->setSelectionMode(mode);
    allowModeChange = false;
}

// Takes ownership of the record: without a command manager it is deleted at once, so callers must
// not use the pointer afterwards.
void SurfaceTool::addRecord(UndoCommand* record)
{
    if (managers && managers->commandManager)
        managers->commandManager->addUndo(record);
    else
        delete record;
}

// Horizontal plus vertical pixels since the press, not the straight distance: 2 across and 1 down
// gives 3, which passes a threshold of 2. Outside a drag it is 0, whatever the cursor has done.
int SurfaceTool::dragDistance() const
{
    return dragging ? std::abs(mouseX - pressX) + std::abs(mouseY - pressY) : 0;
}

bool SurfaceTool::hasOneSelectedObject() const
{
    return managers && managers->selectionManager && managers->selectionManager->selectedObjects.count == 1;
}

// Null for an empty selection and also for several objects, so commitDrawing then builds a
// separate polygon object instead of extending a mesh.
Shape* SurfaceTool::selectedObject() const
{
    return hasOneSelectedObject() ? managers->selectionManager->selectedObjects[0] : nullptr;
}

// Without a viewport the reference itself comes back, so a grab offset computed from it is zero.
Point3D SurfaceTool::cursorAt(const Point3D& reference, int x, int y) const
{
    Viewport* vp = viewport();
    return vp ? vp->screenToWorld(reference, x, y) : reference;
}

// Unprojects the pixel at depths 0 and 1 to get the line of sight, then meets it with the plane
// through a, b and c. On false, hit must not be used.
bool SurfaceTool::cursorOnPlane(int x, int y, const Point3D& a, const Point3D& b, const Point3D& c,
                                Point3D& hit) const
{
    Viewport* vp = viewport();
    if (!vp)
        return false;
    return intersectLineWithPlane(vp->unproject(x, y, 0.0f), vp->unproject(x, y, 1.0f), a, b, c, hit);
}

// ---- Start and end

bool SurfaceTool::begin() { return beginWithOptions(false, true, true); }

// reuseAny lets a press pick up any point already in the chain, reuseFirst just the first one, and
// finishOnClose commits when the first one is hit. begin asks for the last two, so clicking the
// starting point closes and finishes the polygon.
bool SurfaceTool::beginWithOptions(bool reuseAny, bool reuseFirst, bool finishOnClose)
{
    dragThreshold = 2;
    reuseAnyPoint = reuseAny;
    reuseFirstPoint = reuseFirst;
    closeFinishes = finishOnClose;
    revertToMulti = snappingStarted = ghostingStarted = false;
    // Must be read before initSurfaceSnapping overwrites the shared style, or end would restore
    // the tool's own setting.
    savedSnappingStyle = SceneToolManager::snappingStyle;
    // Cleared ahead of the reset below, which would otherwise see a base face and switch the
    // selection to face mode.
    baseFace = nullptr;
    baseEdge = nullptr;
    ownShape = nullptr;
    if (startupSurfaceSnapping)
        initSurfaceSnapping();
    if (startupUnselectedToGhost)
        startGhosting();
    reset();
    grabVertex = nullptr;
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(2);
    needsRedraw = true;
    if (hasOneSelectedObject()) {
        setModeAllowed(MultiDraw);
    } else {
        // Reached with nothing selected or with several objects. The selection is dropped and the
        // tool starts an empty object of its own, in vertex mode.
        if (managers && managers->selectionManager) {
            allowModeChange = true;
            managers->selectionManager->deselectAll();
            allowModeChange = false;
        }
        createOwnShape();
    }
    if (managers && managers->selectionManager)
        drawMode = managers->selectionManager->selectionMode;
    allowModeChange = false;
    return true;
}

void SurfaceTool::initSurfaceSnapping()
{
    snappingStarted = true;
    sceneChanged = true;
    needsRedraw = true;
    SceneToolManager::snappingStyle = 3;
}

void SurfaceTool::restoreSnappingStyle() { SceneToolManager::snappingStyle = savedSnappingStyle; }

// The shading modes are saved before unselectedToGhost changes them. Clearing the list first keeps
// entries of an earlier run from being applied by revertShadingModes.
void SurfaceTool::startGhosting()
{
    ghostingStarted = true;
    savedShadingModes.clear();
    if (!managers || !managers->objectManager || !managers->selectionManager)
        return;
    for (Shape* shape : managers->objectManager->collectAllShapes(true, true))
        savedShadingModes.append(SavedShading{shape, shape->shadingMode()});
    managers->selectionManager->unselectedToGhost();
}

void SurfaceTool::revertShadingModes()
{
    // An undo while the tool ran may have taken a shape out; its record owns it now.
    const GrowArray<Shape*>* scene = managers && managers->objectManager ? &managers->objectManager->allShapes : nullptr;
    for (const SavedShading& saved : savedShadingModes)
        if (scene && scene->contains(saved.shape))
            saved.shape->setShadingMode(saved.mode);
    savedShadingModes.clear();
}

void SurfaceTool::createOwnShape()
{
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    if (!objects)
        return;
    allowModeChange = true;
    // The record is constructed before the shape enters the scene and filed after it, the same
    // order as for the other add, delete and geometry records here. Keep it when changing this
    // code.
    URaddShapes* added = new URaddShapes(objects, true);
    Shape* shape = new Shape();
    objects->addShape(shape);
    addRecord(added);
    if (Group::isFree(shape))
        shape->setSelected(true);
    if (managers->selectionManager) {
        managers->selectionManager->notifySelectionChanged(true);
        if (managers->selectionManager->selectionMode != VertexDraw)
            managers->selectionManager->setSelectionMode(VertexDraw);
    }
    // Remembered so that end can take the object out again if no face was ever drawn into it.
    ownShape = shape;
    allowModeChange = false;
}

void SurfaceTool::removeOwnShape()
{
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    // An undo may already have taken the object out of the scene, in which case there is nothing
    // to remove.
    if (!objects || !objects->allShapes.contains(ownShape))
        return;
    // Through the history: the record that added the object still lists it, so it must not
    // be recycled while a record may bring it back.
    URdeleteShapes* removed = new URdeleteShapes(objects, true);
    GrowArray<Shape*> list;
    list.append(ownShape);
    objects->removeShapes(list, false);
    addRecord(removed);
}

void SurfaceTool::end()
{
    if (managers && managers->selectionManager)
        managers->selectionManager->notifySelectionChanged(true);
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(0);
    reset();
    // Runs after reset has dropped the unfinished chain. An own object that did receive a face
    // stays in the scene.
    if (ownShape && ownShape->faces.count == 0)
        removeOwnShape();
    ownShape = nullptr;
    // Set when a press in multi mode switched to the mode of the element under the cursor; leaving
    // the tool goes back to multi mode.
    if (revertToMulti) {
        resetSelectionMode();
        revertToMulti = false;
    }
    if (ghostingStarted)
        revertShadingModes();
    if (snappingStarted)
        restoreSnappingStyle();
    ghostingStarted = snappingStarted = false;
    needsRedraw = true;
}

// Drops whatever is in progress without touching the mesh. The base face is tested first because
// its pointer is cleared below: a face strip runs with the selection in edge mode, and face mode
// must be back before drawMode is read from the manager in the last step.
void SurfaceTool::reset()
{
    if (baseFace)
        setModeAllowed(FaceDraw);
    // Everything still listed goes back to the pool, so vertices that a mesh has adopted must be
    // off this list before reset is called.
    for (Vertex* v : createdPoints)
        v->recycle();
    createdPoints.clear();
    points.clear();
    previewFace.corners.clear();
    updateFrameSelection(true);
    placing = false;
    baseEdge = pressedEdge = nullptr;
    baseFace = pressedFace = nullptr;
    weldPrevVertex = weldLastVertex = nullptr;
    weldSideEdge = weldEdge = nullptr;
    newCorner0 = newCorner1 = nullptr;
    halfVector.set(0.0f, 0.0f, 0.0f);
    moveRecorded = false;
    collectBorderEdges();
    if (managers && managers->selectionManager)
        drawMode = managers->selectionManager->selectionMode;
}

// Gathers edges with one face or none from the selected objects. As reset calls it, the list is
// rebuilt after each commit; mouseRelease uses it to decide whether a chain may go on.
void SurfaceTool::collectBorderEdges()
{
    borderEdges.clear();
    if (!managers || !managers->selectionManager)
        return;
    for (Shape* object : managers->selectionManager->selectedObjects)
        for (Edge* e : object->edges)
            if (e->faces.count <= 1)
                borderEdges.append(e);
}

void SurfaceTool::resetSelectionMode()
{
    if (!managers || !managers->selectionManager)
        return;
    allowModeChange = true;
    managers->selectionManager->deselectAll();
    if (managers->selectionManager->selectionMode != MultiDraw)
        managers->selectionManager->setSelectionMode(MultiDraw);
    allowModeChange = false;
}

// ---- The frame

void SurfaceTool::updateFrameSelection(bool clear)
{
    ::updateFrameSelection(managers ? managers->toolManager : nullptr, points, clear);
}

Point3D* SurfaceTool::findPointNear(int x, int y)
{
    Viewport* vp = viewport();
    // The leading colons are required, as the member hides the free function of the same name.
    return vp ? ::findPointNear(points, *vp, x, y) : nullptr;
}

// Makes the listed vertices the adjuster's moving points, with its origin at their mean: ends at x
// = 0 and x = 4 put it at x = 2. captureStart comes last, once points and origin are in place, and
// callers move the origin only after that. An empty list leaves the frame as it was and avoids a
// division by zero.
void SurfaceTool::setFrameOnPoints(const GrowArray<Vertex*>& list)
{
    if (!shapeAdjuster || list.count == 0)
        return;
    shapeAdjuster->reset();
    if (managers && managers->selectionManager)
        shapeAdjuster->addEditedShapes(asMeshes(managers->selectionManager->selectedObjects));
    shapeAdjuster->appendMovingPoints(list);
    Point3D centre;
    for (Vertex* v : list)
        centre = centre + *v;
    shapeAdjuster->setOrigin(centre * (1.0f / float(list.count)));
    shapeAdjuster->captureStart();
}

void SurfaceTool::setFrameOnPoint(Vertex* point)
{
    GrowArray<Vertex*> one;
    one.append(point);
    setFrameOnPoints(one);
}

// Goes through the adjuster, where the selected objects are registered as edited, instead of
// writing the vertex directly. Without an adjuster the point does not move.
void SurfaceTool::moveThroughFrame(Vertex* point, const Point3D& target)
{
    setFrameOnPoint(point);
    if (shapeAdjuster)
        shapeAdjuster->moveOriginTo(target);
}

// ---- Events

bool SurfaceTool::mousePress(int x, int y, int buttonCode, int, int, Viewport*)
{
    // The press position is the zero point for dragDistance, and clearing moveRecorded allows this
    // press one move record of its own.
    mouseX = pressX = x;
    mouseY = pressY = y;
    dragging = false;
    moveRecorded = false;
    // This button acts as Enter: it commits a vertex chain, or ends the tool when there are no
    // points.
    if (buttonCode == 2)
        return enterPressed();
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (drawMode == VertexDraw) {
        pickedExisting = false;
        Point3D* reused = nullptr;
        if (selection && selection->highlightVertex) {
            // A highlighted mesh vertex takes precedence over the tool's own points. It joins the
            // chain but not createdPoints, so reset never recycles a vertex the mesh owns.
            points.append(selection->highlightVertex);
            previewFace.corners.append(FaceCorner{selection->highlightVertex});
            placing = true;
            needsRedraw = true;
            pickedExisting = true;
        } else if ((reused = findPointNear(x, y)) &&
                   (reuseAnyPoint || (reuseFirstPoint && points.count && reused == points[0]))) {
            // The reused point is appended a second time, so a chain A, B, C closed on its start
            // reads A, B, C, A.
            points.append(reused);
            previewFace.corners.append(FaceCorner{static_cast<Vertex*>(reused)});
            // Only a point the tool made may follow the drag from here; a mesh vertex met again in
            // the chain stays where it is.
            placing = createdPoints.contains(static_cast<Vertex*>(reused));
            needsRedraw = true;
            pickedExisting = true;
            // enterPressed empties the chain whether or not it could be committed. Clicking a lone
            // first point again gives two entries, too few for a polygon, so the chain is simply
            // dropped.
            if (closeFinishes && reused == points[0]) {
                enterPressed();
                return true;
            }
        } else {
            // The vertex has to be in both lists before placeVertexPoint runs, which recognises it
            // as the newest created point and so positions it without waiting for a drag.
            Vertex* point = new Vertex();
            createdPoints.append(point);
            points.append(point);
            previewFace.corners.append(FaceCorner{point});
            needsRedraw = true;
            placeVertexPoint(x, y);
        }
        if (shapeAdjuster && points.count) {
            shapeAdjuster->reset();
            shapeAdjuster->appendMovingPoint(static_cast<Vertex*>(points.last()));
        }
    } else if (drawMode == EdgeDraw || drawMode == FaceDraw) {
        stripPress(drawMode == FaceDraw);
    } else if (drawMode == MultiDraw && selection) {
        // In multi mode the highlighted element picks the mode, tried in the order face, edge,
        // vertex. drawMode is set by hand along with the selection mode so that the following drag
        // takes the right branch.
        Viewport* vp = viewport();
        if (Face* face = selection->highlightFace) {
            pressedFace = face;
            Point3D centre;
            setToFaceCenter(centre, face);
            // Keeps the centre from jumping to the cursor when dragged. With the centre at x = 5
            // and the cursor at x = 4 the offset is 1, so a cursor at x = 7 later puts the centre
            // at x = 8.
            faceGrabOffset = centre - (vp ? vp->screenToWorld(centre, x, y) : centre);
            setModeAllowed(FaceDraw);
            drawMode = FaceDraw;
            revertToMulti = true;
        } else if (Edge* edge = selection->highlightEdge) {
            pressedEdge = edge;
            const Point3D middle = (*edge->end1 + *edge->end2) * 0.5f;
            edgeGrabOffset = middle - (vp ? vp->screenToWorld(middle, x, y) : middle);
            setModeAllowed(EdgeDraw);
            drawMode = EdgeDraw;
            revertToMulti = true;
        } else if (Vertex* vertex = selection->highlightVertex) {
            points.append(vertex);
            previewFace.corners.append(FaceCorner{vertex});
            placing = true;
            needsRedraw = true;
            setModeAllowed(VertexDraw);
            drawMode = VertexDraw;
            revertToMulti = true;
        } else {
            // Nothing is under the cursor, so the press is run again as a vertex press. The
            // recursion is one level deep, because drawMode is no longer multi.
            setModeAllowed(VertexDraw);
            drawMode = VertexDraw;
            return mousePress(x, y, buttonCode, 0, -1, nullptr);
        }
    }
    updateFrameSelection(false);
    return true;
}

bool SurfaceTool::mouseDrag(int x, int y, Viewport*)
{
    mouseX = x;
    mouseY = y;
    dragging = true;
    switch (drawMode) {
    case VertexDraw:
        // placing separates the two kinds of drag: while set, the chain's newest point or the
        // strip's new edge follows the cursor; otherwise a pressed edge or face of the mesh is
        // moved.
        if (placing) {
            placeVertexPoint(x, y);
            // Snapping has to follow the placement, which would otherwise overwrite the snapped
            // position.
            if (managers && managers->toolManager)
                managers->toolManager->snapToolPointsToSurface(this);
            return false;
        }
        break;
    case EdgeDraw:
        if (placing) {
            positionLastEdge(x, y);
            return false;
        }
        if (pressedEdge) {
            dragEdge(x, y);
            return true;
        }
        break;
    case FaceDraw:
        if (placing) {
            positionLastFace(x, y);
            return false;
        }
        if (pressedFace) {
            dragFace(x, y);
            return true;
        }
        break;
    default:
        break;
    }
    return true;
}

bool SurfaceTool::mouseMove(int x, int y, Viewport*)
{
    mouseX = x;
    mouseY = y;
    // Besides making dragDistance zero, this enables the edge mode weld test in positionLast,
    // which is skipped during a drag.
    dragging = false;
    if (drawMode == EdgeDraw && points.count) {
        positionLastEdge(x, y);
        if (managers && managers->toolManager)
            managers->toolManager->snapToolPointsToSurface(this);
        return true;
    }
    if (drawMode == FaceDraw && points.count) {
        positionLastFace(x, y);
        return false;
    }
    return false;
}

bool SurfaceTool::mouseRelease(int x, int y, Viewport*)
{
    mouseX = x;
    mouseY = y;
    // Cleared before stripRelease, which may start a new quad and set placing again. With dragging
    // off, positioning that first quad cannot trigger face mode's automatic commit.
    dragging = placing = moveRecorded = false;
    // A corner left over from a quad closed at one side follows the cursor just until the button
    // is let go.
    grabVertex = nullptr;
    if (drawMode == FaceDraw) {
        stripRelease(true);
    } else if (drawMode == EdgeDraw) {
        stripRelease(false);
    } else if (drawMode == VertexDraw && points.count) {
        Point3D* last = points.last();
        // The chain continues if its last point is the newest one the tool made, or an end of a
        // border edge, so that a polygon can be attached to the rim of a mesh.
        bool onBorder = createdPoints.count && last == createdPoints.last();
        for (int i = 0; !onBorder && i < borderEdges.count; i++)
            onBorder = borderEdges[i]->end1 == last || borderEdges[i]->end2 == last;
        // A mesh vertex that was only moved ends the chain.
        if (!onBorder) {
            reset();
            resetSelectionMode();
        }
        updateFrameSelection(false);
    }
    return false;
}

void SurfaceTool::placeVertexPoint(int x, int y)
{
    placing = true;
    const int n = points.count;
    Vertex* last = n ? static_cast<Vertex*>(points.last()) : nullptr;
    // A point just created follows the cursor at once. Any other must be dragged past the
    // threshold, so a plain click on a mesh vertex picks it without shifting it.
    const bool newest = last && createdPoints.count && createdPoints.last() == last;
    const bool moved = dragDistance() > dragThreshold || newest;
    Viewport* vp = viewport();
    Point3D target;
    if (drawMode == VertexDraw && last && moved && vp &&
        lastPointTarget(points, managers && managers->toolManager ? managers->toolManager->frameOrigin() : Point3D(),
                        *vp, x, y, target)) {
        // One move record a press, of mesh vertices only: the tool's own points go back to
        // the pool when the chain is dropped, and undo must not write into them then.
        if (!moveRecorded && !createdPoints.contains(last) && managers && managers->selectionManager) {
            moveRecorded = true;
            GrowArray<Vertex*> one;
            one.append(last);
            addRecord(new URmovePoints(one, managers->selectionManager->selectedObjects, false, false, managers->objectManager));
        }
        // A first or picked point is moved through the frame, as it may belong to a mesh; a later
        // new point belongs to none yet and is written directly.
        if (n == 1 || pickedExisting) {
            moveThroughFrame(last, target);
        } else {
            last->set(target);
            if (n >= 4)
                last->normal.set(0.0f, 0.0f, 0.0f);
        }
    }
    if (last && shapeAdjuster)
        shapeAdjuster->setOrigin(*last);
    updateFrameSelection(false);
    needsRedraw = true;
}

// Drops the whole chain or quad in progress, not just its last point. Quads already committed are
// left to the undo history.
bool SurfaceTool::stepBack()
{
    if (points.count)
        reset();
    return false;
}

bool SurfaceTool::undo() { return stepBack(); }

const char* SurfaceTool::ownUndoStep() { return points.count > 0 ? "the drawing in progress" : nullptr; }

bool SurfaceTool::enterPressed()
{
    if (points.count == 0) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
        return true;
    }
    // In edge and face modes the pending quad is not committed but discarded by the reset below.
    // That reset also clears a vertex chain too short to commit.
    if (drawMode == VertexDraw)
        commitDrawing();
    reset();
    resetSelectionMode();
    return true;
}

bool SurfaceTool::commitDrawing()
{
    if (drawMode != VertexDraw)
        return commitQuad();
    if (points.count == 0) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
        return false;
    }
    // A chain of one or two points is left intact here; the caller decides whether to drop it.
    if (points.count < 3 || !managers)
        return false;
    if (Shape* object = selectedObject()) {
        // Built before appendPolygon alters the mesh and filed after it. No vertex list is given,
        // unlike in commitQuad, which names the vertices around its quad.
        URChangeGeometry* change = new URChangeGeometry(object, true);
        GrowArray<Vertex*> copies;
        const GrowArray<Vertex*> ring = chainForMesh(*object, points, createdPoints, true, copies);
        object->appendPolygon(ring);
        addRecord(change);
        // Both calls must come after appendPolygon, since the object is what tells adopted
        // vertices from leftovers.
        recycleUnadopted(object, copies);
        recycleUnadopted(object, createdPoints);
    } else if (managers->objectManager) {
        int subsegments = managers->applicationManager ? managers->applicationManager->getIntOption(173, "Subsegments") : 1;
        // Guards against a stored option of zero or less.
        subsegments = std::max(1, subsegments);
        // The chain still holds its points here, so without the flag allowsSelectionModeChange
        // would refuse the switch to vertex mode.
        allowModeChange = true;
        URaddShapes* added = new URaddShapes(managers->objectManager, true);
        SPolygon* polygon = new SPolygon(withoutRepeatsInRow(points), subsegments);
        managers->objectManager->addShape(polygon);
        addRecord(added);
        if (Group::isFree(polygon))
            polygon->setSelected(true);
        if (managers->selectionManager) {
            managers->selectionManager->notifySelectionChanged(true);
            if (managers->selectionManager->selectionMode != VertexDraw)
                managers->selectionManager->setSelectionMode(VertexDraw);
        }
        allowModeChange = false;
        // The polygon copied the positions.
        recycleUnadopted(nullptr, createdPoints);
    }
    // Emptied ahead of reset, which recycles whatever is listed and must not reach corners the
    // mesh now owns.
    createdPoints.clear();
    reset();
    return true;
}

// ---- Queries

bool SurfaceTool::suspendsPickRefresh() { return false; }

// Locks the selection mode while a chain is in progress, except for changes the tool makes itself
// under the flag.
bool SurfaceTool::allowsSelectionModeChange() { return points.count == 0 || allowModeChange; }

bool SurfaceTool::allowsHighlight() { return true; }

bool SurfaceTool::snapsWhileDragging() { return true; }

bool SurfaceTool::usesSnapTargets() { return true; }

void SurfaceTool::grabFreeHandle() {}

void SurfaceTool::selectionChanged()
{
    if (managers && managers->selectionManager)
        drawMode = managers->selectionManager->selectionMode;
    // selectFace puts the selection into edge mode while a face strip runs, so the mode copied
    // above would turn the strip into an edge strip.
    if (baseFace)
        drawMode = FaceDraw;
}

// Offers the chain first, then a pressed edge, then a pressed face, and stops at the first that
// exists. False means the list was left untouched.
bool SurfaceTool::collectSnapPoints(GrowArray<Vertex*>& list)
{
    if (points.count) {
        for (Point3D* p : points)
            list.append(static_cast<Vertex*>(p));
        return true;
    }
    if (pressedEdge) {
        list.append(pressedEdge->end1);
        list.append(pressedEdge->end2);
        return true;
    }
    if (pressedFace) {
        for (const FaceCorner& c : pressedFace->corners)
            list.append(c.vertex);
        return true;
    }
    return false;
}

void SurfaceTool::draw()
{
    // Lighting is off for all the drawing below, so each way out of this method has to enable it
    // again.
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    // While the free corner of a closed quad is being dragged, it is the only thing drawn.
    if (grabVertex) {
        glPointSize(InnerShape::point_size + 2.0f);
        glColor4fv(Tool::color_appended_points);
        glBegin(GL_POINTS);
        vertexAt(grabVertex);
        glEnd();
        glEnable(GL_LIGHTING);
        return;
    }
    glPointSize(InnerShape::point_size + 2.0f);
    glColor4fv(Tool::color_appended_points);
    glBegin(GL_POINTS);
    for (const Point3D* p : points)
        vertexAt(p);
    glEnd();
    glColor4fv(Tool::color_appended_line);
    if (drawMode == VertexDraw) {
        glBegin(GL_LINE_LOOP);
        for (const Point3D* p : points)
            vertexAt(p);
        glEnd();
    } else if (points.count >= 2) {
        // For a strip only the last two points are joined: of b0, b1, c1, c0 that is the new edge
        // c1-c0. The base edge is drawn separately below.
        glBegin(GL_LINE_LOOP);
        vertexAt(points[points.count - 2]);
        vertexAt(points.last());
        glEnd();
    }
    // Two corners span no area, so the fill waits for a third. The normal is recomputed at each
    // draw because the corners move with the cursor.
    if (previewFace.corners.count >= 3) {
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(InnerShape::face_halftone);
        glColor4fv(Tool::color_appended_poly);
        previewFace.computeNormal();
        Face::setFlatTessCallbacks();
        previewFace.draw();
        glDisable(GL_POLYGON_STIPPLE);
    }
    glColor3fv(stripColor);
    glPointSize(InnerShape::point_size + 3.0f);
    for (Edge* e : {baseEdge, weldEdge}) {
        if (!e)
            continue;
        glBegin(GL_POINTS);
        vertexAt(e->end1);
        vertexAt(e->end2);
        glEnd();
        glBegin(GL_LINES);
        vertexAt(e->end1);
        vertexAt(e->end2);
        glEnd();
    }
    if (weldSideEdge) {
        glBegin(GL_POINTS);
        // A side weld sets one of the two, depending on which end of the base edge it shares, so
        // the other is null and skipped.
        for (Vertex* v : {weldPrevVertex, weldLastVertex})
            if (v)
                vertexAt(v);
        glEnd();
        glBegin(GL_LINES);
        vertexAt(weldSideEdge->end1);
        vertexAt(weldSideEdge->end2);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}
