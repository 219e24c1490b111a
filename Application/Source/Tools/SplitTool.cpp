/*
 * Cuts meshes along a chain of points laid by clicks. A press appends an entry to splitPoints
 * according to what is highlighted, a drag moves the last entry, and the release cuts once both
 * ends of the chain lie on the mesh, then starts the next chain from its last point. A chain begun
 * on a face is a loop instead and becomes a hole on enterPressed; a press over nothing starts a
 * knife line that cuts the selected meshes. The first press on a shape fixes targetShape until
 * clearPoints lets it go. Undo records are built before the mesh changes and handed over after it.
 */
#include "Tools/SplitTool.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/MirrorPlane.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ToolModeLock.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// A vertex slid to within this of an end of its edge is dissolved into that end.
const float endSnapDistance = 0.0001f;

}

SplitTool::SplitTool()
{
    splitPoints.reserve(2);
}

SplitTool::~SplitTool()
{
    for (Vertex* v : createdPoints)
        v->recycle();
}

Viewport* SplitTool::viewportOr(Viewport* given) const
{
    if (given)
        return given;
    return managers && managers->displayManager ? managers->displayManager->currentViewport() : nullptr;
}

// A point on a face belongs to the tool until a cut puts it in the mesh, so those found among the
// target's vertices stay. Free points are left out because createdPoints recycles them. Needs
// targetShape still set.
void SplitTool::recycleLoosePoints()
{
    for (const SplitPoint& p : splitPoints) {
        if (!p.face || p.onMesh || p.free || !p.point)
            continue;
        if (targetShape && targetShape->vertices.contains(p.point))
            continue;
        p.point->recycle();
    }
}

// Takes the record over: it goes to the command manager or, without one, is deleted.
void SplitTool::addRecord(UndoCommand* record)
{
    if (managers && managers->commandManager)
        managers->commandManager->addUndo(record);
    else
        delete record;
}

void SplitTool::collectSlideFaces(Vertex* v)
{
    slideFaces.clear();
    if (!targetShape || !v)
        return;
    // With symmetry on, moveLastPoint moves the partner too, so the faces around both need
    // refreshing during a slide.
    Vertex* partner = v->partner && v->partner != v ? v->partner : nullptr;
    for (Face* face : targetShape->faces)
        for (const FaceCorner& corner : face->corners)
            if (corner.vertex == v || (partner && corner.vertex == partner)) {
                slideFaces.append(face);
                break;
            }
}

void SplitTool::clearPoints()
{
    lockMode = true;
    slideFaces.clear();
    // Has to come before the clears below, as it reads splitPoints and targetShape.
    recycleLoosePoints();
    for (Vertex* v : createdPoints)
        v->recycle();
    createdPoints.clear();
    splitPoints.clear();
    dragging = false;
    loopMode = false;
    targetShape = nullptr;
    loopFace = nullptr;
}

bool SplitTool::mousePress(int x, int y, int buttonCode, int, int, Viewport* viewport)
{
    if (buttonCode == 2)
        return enterPressed();
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    Shape* shape = selection ? selection->highlightedShape() : nullptr;
    Vertex* vertex = selection ? selection->highlightVertex : nullptr;
    Edge* edge = selection ? selection->highlightEdge : nullptr;
    Face* face = selection ? selection->highlightFace : nullptr;
    if (!lastOnFace)
        lastFace = nullptr;
    if (!targetShape)
        targetShape = shape;
    // Later presses on another shape are swallowed, so one chain cannot span two meshes.
    if (shape && shape != targetShape)
        return true;

    if (!edge && !vertex && !face) {
        // Knife line: both ends follow the cursor until the release.
        clearPoints();
        for (int i = 0; i < 2; i++) {
            Vertex* v = new Vertex(0.0f, 0.0f, 0.0f);
            createdPoints.append(v);
            SplitPoint p;
            p.point = v;
            p.free = true;
            splitPoints.append(p);
            // Called once per entry, so the second end takes its depth from the first. Drags then
            // move the second alone.
            moveLastPoint(x, y, viewport);
        }
        dragging = true;
        lastOnFace = false;
        needsRedraw = true;
        return true;
    }
    if (!targetShape) {
        dragging = false;
        return true;
    }
    if (vertex && !loopMode) {
        SplitPoint p;
        p.point = vertex;
        p.onMesh = true;
        splitPoints.append(p);
        dragging = false;
        lastOnFace = false;
        needsRedraw = true;
    } else if (face && (!edge || loopMode)) {
        bool allowed = true;
        // In a loop a new point must lie on the face of the one before. A face press on an empty
        // chain is what opens the loop.
        if (loopMode) {
            allowed = splitPoints.count > 0 && splitPoints[splitPoints.count - 1].face == face;
        } else if (splitPoints.count == 0) {
            loopMode = true;
            loopFace = face;
        }
        // Outside a loop, face points may follow a mesh point, but two in a row must share a face,
        // since the cut is given a single face.
        if (allowed && (!lastOnFace || !lastFace || face == lastFace)) {
            SplitPoint p;
            p.point = new Vertex(0.0f, 0.0f, 0.0f);
            p.face = face;
            splitPoints.append(p);
            moveLastPoint(x, y, viewport);
            dragging = true;
            needsRedraw = true;
            lastOnFace = true;
            lastFace = face;
        }
    } else if (!face && (loopMode || !edge)) {
        // Nothing to add.
    } else {
        Vertex* v = new Vertex(0.0f, 0.0f, 0.0f);
        splitEdgeEnd0 = edge->end1;
        splitEdgeEnd1 = edge->end2;
        SplitPoint p;
        p.point = v;
        p.edge = edge;
        p.edgeEnd0 = edge->end1;
        p.edgeEnd1 = edge->end2;
        p.onMesh = true;
        splitPoints.append(p);
        moveLastPoint(x, y, viewport);
        GrowArray<Vertex*> ends;
        ends.append(edge->end1);
        ends.append(edge->end2);
        // Built before the split, so that Undo brings back the edge without the new vertex.
        URChangeGeometry* record = new URChangeGeometry(targetShape, true, ends);
        GrowArray<Vertex*> one;
        one.append(v);
        targetShape->splitEdgeWithMirror(edge, one);
        // Comes after the split, when the faces beside the edge already hold the new vertex.
        collectSlideFaces(v);
        addRecord(record);
        dragging = true;
        needsRedraw = true;
        lastOnFace = false;
        sceneChanged = true;
    }
    // After an insert the level update has already refreshed the faces around it, cage and
    // levels alike; otherwise the whole shape is refreshed.
    if (targetShape)
        targetShape->refreshAfterEdit(false);
    return true;
}

void SplitTool::moveLastPoint(int x, int y, Viewport* given)
{
    if (splitPoints.count == 0)
        return;
    Viewport* viewport = viewportOr(given);
    SplitPoint& p = splitPoints[splitPoints.count - 1];
    Vertex* v = p.point;
    if (!viewport || !v)
        return;
    if (p.edge && splitEdgeEnd0 && splitEdgeEnd1 && p.edgeEnd0 && p.edgeEnd1) {
        const Point3D A = *p.edgeEnd0, B = *p.edgeEnd1;
        Point3D a = viewport->worldToScreen(A), b = viewport->worldToScreen(B);
        a.z = b.z = 0.0f;
        const Point3D m(float(x), float(y), 0.0f);
        const float dA = m.distanceTo(a), dB = m.distanceTo(b);
        // The product is negative when the cursor sees the two ends more than 90 degrees apart,
        // that is, lies between them near the edge. With the ends at (0, 0) and (100, 0) and the
        // cursor at (30, 0), dA is 30, dB is 70 and the vertex goes 0.3 of the way. Otherwise it
        // lands exactly on the nearer end.
        const float between = Point3D::dot(Point3D::normalized(b - m), Point3D::normalized(a - m));
        if (between < 0.0f && dA + dB > 0.0f) {
            // The share measured on screen is applied to the world edge as it stands, so under
            // perspective the vertex can sit slightly beside the cursor.
            const float t = dA / (dA + dB);
            v->set(A + (B - A) * t);
        } else {
            v->set(dB > dA ? A : B);
        }
    } else if (p.face) {
        Vertex from(viewport->unproject(x, y, 0.0f)), to(viewport->unproject(x, y, 1.0f));
        Edge ray(&from, &to);
        Vertex hit;
        // Off the face the point keeps its last place, so a drag across the border stops at the
        // last hit.
        if (p.face->isPiercedByEdge(ray, hit))
            v->set(hit);
    } else {
        // The first point at the frame's depth, a later one at the depth of the one before.
        Point3D reference;
        if (splitPoints.count > 1)
            reference = *splitPoints[splitPoints.count - 2].point;
        else if (managers && managers->toolManager)
            reference = managers->toolManager->frameOrigin();
        v->set(viewport->screenToWorld(reference, x, y));
    }
    // A vertex on the mirror plane can be its own partner and needs no reflection.
    if (targetShape && targetShape->isSymmetryOn() && v->partner && v->partner != v)
        v->partner->set(targetShape->mirrorPlane().reflectPoint(*v));
    needsRedraw = true;
}

bool SplitTool::mouseDrag(int x, int y, Viewport* viewport)
{
    if (!dragging || splitPoints.count == 0)
        return false;
    moveLastPoint(x, y, viewport);
    // Only a sliding edge point is in the mesh while it moves; a face, chain or knife point
    // is drawn by the tool alone.
    const SplitPoint& last = splitPoints[splitPoints.count - 1];
    if (targetShape && last.edge && slideFaces.count > 0)
        targetShape->refreshFacesAndLevels(slideFaces, true, false, -1);
    return true;
}

bool SplitTool::mouseRelease(int, int, Viewport* given)
{
    // The ends are read from the entry itself: the tool's copies may outlive an undo that
    // took their vertices away.
    if (splitPoints.count > 0 && splitEdgeEnd0 && splitEdgeEnd1 && targetShape &&
        splitPoints[splitPoints.count - 1].edge) {
        SplitPoint& last = splitPoints[splitPoints.count - 1];
        Vertex* v = last.point;
        // Only the inserted point dissolves: once it has given way to an end (a release
        // before this one), that end is the mesh's own and stays.
        const bool inserted = v != last.edgeEnd0 && v != last.edgeEnd1;
        for (Vertex* end : {last.edgeEnd0, last.edgeEnd1}) {
            if (!inserted)
                break;
            // moveLastPoint puts the vertex exactly on an end once the cursor has passed it, so a
            // slide beyond the end arrives here with distance 0.
            if (v != end && v->distanceTo(*end) <= endSnapDistance &&
                targetShape->vertices.contains(end)) {
                // The entry moves to the end first, so the chain does not keep the vertex about to
                // be dissolved.
                last.point = end;
                GrowArray<Vertex*> one;
                one.append(v);
                targetShape->dissolveVertices(one);
                sceneChanged = true;
                break;
            }
        }
    }
    if (splitPoints.count >= 2) {
        // Copies, because clearPoints empties the list before the last one is used again.
        const SplitPoint first = splitPoints[0], last = splitPoints[splitPoints.count - 1];
        // Only new points may lie between the ends: a mesh vertex inside the chain (presses
        // that came without their releases) would be listed twice and its own faces crossed.
        bool throughMesh = false;
        // Runs over the inner entries alone: with four points it looks at 1 and 2, with two at
        // none.
        for (int i = 1; i + 1 < splitPoints.count && targetShape; i++)
            if (splitPoints[i].onMesh || targetShape->vertices.contains(splitPoints[i].point))
                throughMesh = true;
        if (first.onMesh && last.onMesh && throughMesh) {
            // No cut: the chain goes on from its last point, as after one.
            Shape* target = targetShape;
            SplitPoint kept = last;
            clearPoints();
            splitPoints.append(kept);
            targetShape = target;
        } else if (first.onMesh && last.onMesh) {
            if (targetShape) {
                Face* face = nullptr;
                // Looks for a face among the entries from the end backward; a chain of mesh
                // vertices alone has none, and face stays null.
                for (int i = splitPoints.count - 1; i >= 0 && !face; i--)
                    face = splitPoints[i].face;
                GrowArray<Vertex*> chain;
                for (const SplitPoint& p : splitPoints)
                    chain.append(p.point);
                // The cut face runs through both ends.
                URChangeGeometry* record = new URChangeGeometry(targetShape, true, chain);
                targetShape->splitFaceAtPoints(chain, face);
                // The levels first: their update refreshes the cut's region, and the whole
                // shape is refreshed only where it could not.
                targetShape->rebuildLevels();
                targetShape->refreshAfterEdit(false);
                addRecord(record);
                sceneChanged = true;
                // The face points are the mesh's now: only the chain restarts.
                Shape* target = targetShape;
                SplitPoint kept = last;
                clearPoints();
                splitPoints.append(kept);
                targetShape = target;
            }
        } else if (splitPoints.count == 2 && first.free && last.free) {
            Viewport* viewport = viewportOr(given);
            SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
            SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
            if (viewport && selection) {
                const Point3D s0 = viewport->worldToScreen(*first.point);
                const Point3D s1 = viewport->worldToScreen(*last.point);
                const int x0 = int(s0.x), y0 = int(s0.y), x1 = int(s1.x), y1 = int(s1.y);
                // Each screen end becomes a ray from depth 0 to depth 1, and the corners run near,
                // far, far, near, so they go round the quad without crossing.
                const Point3D c1 = viewport->unproject(x0, y0, 0.0f), c2 = viewport->unproject(x0, y0, 1.0f);
                const Point3D c3 = viewport->unproject(x1, y1, 1.0f), c4 = viewport->unproject(x1, y1, 0.0f);
                UndoManager* history = commands ? commands->editHistory : nullptr;
                if (history)
                    history->beginGroup();
                GrowArray<Shape*> objects;
                // Walks a copy, so a change to the selection during a cut cannot disturb the loop.
                objects.assign(selection->selectedObjects);
                for (Shape* object : objects) {
                    if (!object || object->shapeKind() != 1)
                        continue;
                    URChangeGeometry* record = new URChangeGeometry(object, true);
                    object->cutAlongQuad(c1, c2, c3, c4);
                    if (commands)
                        commands->addUndo(record);
                    else
                        delete record;
                }
                if (history)
                    history->endGroupIfUsed();
                sceneChanged = true;
            }
            clearPoints();
        }
    }
    dragging = false;
    slideFaces.clear();
    needsRedraw = true;
    return false;
}

bool SplitTool::stepBack()
{
    if (splitPoints.count == 0)
        return false;
    const SplitPoint p = splitPoints[splitPoints.count - 1];
    splitPoints.removeAt(splitPoints.count - 1);
    // A face point no mesh took goes back to the pool; an inserted vertex stays.
    if (p.face && !p.onMesh && !p.free && p.point && !(targetShape && targetShape->vertices.contains(p.point)))
        p.point->recycle();
    // With the chain empty, the next press may start either kind again.
    if (splitPoints.count == 0)
        loopMode = false;
    // The point before may be a mesh vertex: a held button must not move it unrecorded.
    dragging = false;
    slideFaces.clear();
    needsRedraw = true;
    return true;
}

bool SplitTool::enterPressed()
{
    // Two points enclose nothing, so a shorter loop is just dropped below.
    if (loopMode && splitPoints.count > 2 && targetShape && loopFace) {
        GrowArray<Vertex*> loop;
        for (const SplitPoint& p : splitPoints)
            loop.append(p.point);
        // One undo step, so that Undo removes the hole again.
        URChangeGeometry* record = new URChangeGeometry(targetShape, true);
        targetShape->insertFaceAsHole(loop, loopFace);
        targetShape->rebuildLevels();
        targetShape->refresh(true, true, -1);
        addRecord(record);
        sceneChanged = true;
    }
    // The loop's points are still listed after an insert, so one call finishes the chain and
    // another, on an empty chain, ends the tool.
    if (splitPoints.count == 0) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
    } else {
        clearPoints();
    }
    return true;
}

bool SplitTool::undo()
{
    // The chain may hold vertices that the undo is about to remove, so it is dropped first.
    clearPoints();
    return false;
}

const char* SplitTool::ownUndoStep() { return splitPoints.count > 0 ? "the split in progress" : nullptr; }

bool SplitTool::allowsSelectionModeChange()
{
    return !lockMode;
}

bool SplitTool::usesSnapTargets()
{
    return true;
}

void SplitTool::draw()
{
    glDisable(GL_LIGHTING);
    // Without the depth test the chain shows through the mesh in front of it.
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    glPointSize(InnerShape::point_size + 2.0f);
    glColor4fv(Tool::color_appended_line);
    glBegin(GL_LINE_STRIP);
    for (const SplitPoint& p : splitPoints)
        glVertex3f(p.point->x, p.point->y, p.point->z);
    // The first point is sent again to close the loop, in its own colour. With two points that
    // would just retrace the line.
    if (loopMode && splitPoints.count > 2) {
        glColor4fv(Tool::color_appended_poly);
        const Vertex* first = splitPoints[0].point;
        glVertex3f(first->x, first->y, first->z);
    }
    glEnd();
    glColor4fv(Tool::color_appended_points);
    glBegin(GL_POINTS);
    for (const SplitPoint& p : splitPoints)
        glVertex3f(p.point->x, p.point->y, p.point->z);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void SplitTool::grabFreeHandle() {}

bool SplitTool::collectSnapPoints(GrowArray<Vertex*>& points)
{
    if (splitPoints.count == 0)
        return false;
    // The last point is the one that moves with the mouse, so the earlier ones are not offered to
    // the surface snap.
    points.append(splitPoints[splitPoints.count - 1].point);
    return true;
}

bool SplitTool::begin()
{
    // Read before clearPoints, which sets lockMode to true and would hide whether the mode was
    // already locked.
    const bool wasLocked = lockMode;
    clearPoints();
    beginLockedMode(managers, wasLocked, lockMode, savedSelectionMode, 3);
    return true;
}

void SplitTool::end()
{
    endLockedMode(managers, lockMode, savedSelectionMode);
    clearPoints();
    // Has to come last, because clearPoints has just set it again.
    lockMode = false;
}
