// Snapping pulls what the user drags onto the work grid, onto the vertices, edges and faces
// of other geometry, or onto surfaces. What moves is always the frame origin; the moving
// points follow it. Component and surface lookups read the tool manager's own colour-id
// buffer, rendered again only in the scene-changed pass; a snap itself reads a few pixels.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/Tool.h"

#include <climits>
#include <cmath>

namespace {

const int componentSnapRadius = 20;

bool isZeroVector(const Point3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

bool isFinite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

float component(const Point3D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void setComponent(Point3D& p, int axis, float value)
{
    if (axis == 0)
        p.x = value;
    else if (axis == 1)
        p.y = value;
    else
        p.z = value;
}

Point3D unitAxis(int axis)
{
    Point3D e(0.0f, 0.0f, 0.0f);
    setComponent(e, axis, 1.0f);
    return e;
}

float distance(const Point3D& a, const Point3D& b) { return (a - b).length(); }

// A face that merely touches the selection changes shape with it, so one selected corner or edge
// is enough. A corner's edge can be null and is tested first.
bool hasSelectedCorner(const Face* face)
{
    for (const FaceCorner& corner : face->corners)
        if (corner.vertex->isSelected() || (corner.edge && corner.edge->isSelected()))
            return true;
    return false;
}

bool touchesMarked(const Face* face)
{
    for (const FaceCorner& corner : face->corners)
        if (corner.vertex->mark != 0)
            return true;
    return false;
}

// A window position as whole pixels; false when it is no usable pixel.
bool toPixel(float value, int* pixel)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused too. Converting
    // a float outside the int range would be undefined, hence the bounds.
    if (!(value > float(INT_MIN) && value < float(INT_MAX)))
        return false;
    *pixel = int(value);
    return true;
}

} // namespace

// ---- The snapping buffer

void SceneToolManager::handleSceneChange()
{
    // The first tool on the stack that asks overrides the user's style, and within one tool
    // vertices win over edges. With style 1 and a tool asking for edges, kind becomes 2 and a
    // component picture is rendered although the user snaps to the grid.
    int kind = snappingStyle;
    bool asked = false;
    for (int i = 0; i < toolStack.count && !asked; i++) {
        if (toolStack[i]->snapToVertices()) {
            kind = 3;
            asked = true;
        } else if (toolStack[i]->snapToEdges()) {
            kind = 2;
            asked = true;
        }
    }
    // Off and nobody asking: the old picture stays for when a style comes back on.
    if (snappingStyle == 0 && !asked)
        return;
    if (!managers || !managers->objectManager || !managers->selectionManager)
        return;
    SceneSelectionManager* selection = managers->selectionManager;

    GrowArray<InnerShape*> snapShapes;
    if (kind == 2 || kind == 3) {
        const bool objectMode = selection->selectionMode == 4;
        for (Shape* object : managers->objectManager->objects) {
            if (object->isHidden())
                continue;
            // A selected object drops out whole for kind 3, and for kind 2 in selection mode 4. In
            // the other modes it stays in the picture for kind 2, so that a selected vertex can
            // snap to unselected parts of its own object; the list below keeps the moving faces
            // out.
            if (object->isSelected() && (kind == 3 || objectMode))
                continue;
            if (InnerShape* mesh = object->displayLevelMesh())
                snapShapes.append(mesh);
        }
    }

    // What moves with the selection is never a target.
    snapExcludedFaces.clear();
    for (Shape* shape : selection->editableShapes)
        for (Face* face : shape->faces)
            if (face->isSelected() || hasSelectedCorner(face))
                snapExcludedFaces.append(face);

    if (kind != 2 && kind != 3)
        return;
    const int mode = kind == 3 ? SelectionBuffer::Faces : SelectionBuffer::Multi;
    snapBuffer->render(snapShapes, GrowArray<InnerShape*>(), mode, currentViewport(), &snapExcludedFaces);
}

void SceneToolManager::renderSnapPictureForView()
{
    // Ids read at a cursor position are right just for the view they were drawn from, so the picks
    // below come through here first.
    if (snapBuffer && !snapBuffer->showsView(currentViewport()))
        handleSceneChange();
}

// ---- The snapping step

void SceneToolManager::applySnapping(Tool* tool, int x, int y)
{
    if (!tool || snappingStyle == 0)
        return;
    if (tool->usesSnapTargets() && snappingStyle == 3) {
        GrowArray<Vertex*> points;
        if (tool->collectSnapPoints(points))
            snapPointsToSurface(points);
        shapeAdjuster->finishEdit();
        return;
    }
    if (!tool->snapsWhileDragging())
        return;
    // snapPosition gives a direction, not a place: a zero vector leaves the snap free, and another
    // one holds it to that line through the frame origin.
    if (snappingStyle == 2) {
        snapToComponent(x, y, tool->snapPosition());
        shapeAdjuster->finishEdit();
    } else if (snappingStyle == 1) {
        snapToGrid(tool->snapPosition());
        shapeAdjuster->finishEdit();
    }
}

// ---- Components

bool SceneToolManager::pickSnapTarget(int x, int y, Geometry** element, InnerShape** mesh)
{
    // Cleared before the pick, so a miss leaves no highlight from the last event. The callers set
    // both again once they have accepted the element.
    snapHighlightElement = nullptr;
    snapHighlightMesh = nullptr;
    *element = nullptr;
    *mesh = nullptr;
    renderSnapPictureForView();
    if (!snapBuffer->pickNear(x, y, componentSnapRadius, element, mesh, 0) || !*element || !*mesh)
        return false;
    if ((*element)->geometryType() == GeometryFace && snapExcludedFaces.contains(static_cast<Face*>(*element)))
        return false;
    // Marked vertices move with the selection: nothing may snap onto them.
    (*mesh)->fillVertexMarks(0);
    for (Vertex* p : shapeAdjuster->movingPoints)
        p->mark = 1;
    return true;
}

void SceneToolManager::snapToComponent(int x, int y, const Point3D& direction)
{
    Geometry* element = nullptr;
    InnerShape* mesh = nullptr;
    if (!pickSnapTarget(x, y, &element, &mesh))
        return;
    Point3D target;
    switch (element->geometryType()) {
    case GeometryVertex: {
        const Vertex* v = static_cast<Vertex*>(element);
        if (v->mark != 0)
            return;
        target = *v;
        break;
    }
    case GeometryEdge: {
        const Edge* e = static_cast<Edge*>(element);
        if (e->end1->mark != 0 || e->end2->mark != 0)
            return;
        target = (*e->end1 + *e->end2) * 0.5f;
        break;
    }
    case GeometryFace: {
        const Face* f = static_cast<Face*>(element);
        if (touchesMarked(f))
            return;
        setToFaceCenter(target, f);
        break;
    }
    default:
        return;
    }
    snapHighlightElement = element;
    snapHighlightMesh = mesh;
    // Along an axis the origin moves only on the axis line: the target's projection onto it.
    if (!isZeroVector(direction)) {
        const Point3D o = frameOrigin();
        const Point3D n = direction.normalized();
        // With the origin at (1, 0, 0), the direction (2, 0, 0) and a target at (5, 3, 0), n is
        // (1, 0, 0), the dot product is 4 and the origin goes to (5, 0, 0).
        target = o + n * Point3D::dot(target - o, n);
    }
    if (isFinite(target))
        shapeAdjuster->moveOriginTo(target);
}

// ---- The grid

void SceneToolManager::snapToGrid(const Point3D& direction)
{
    Viewport* viewport = currentViewport();
    const WorkGrid* grid = viewport && viewport->camera ? viewport->camera->grid : nullptr;
    if (!grid)
        return;
    const float d = grid->isTextureGrid ? WorkGrid::textureSpacing : WorkGrid::universalSpacing;
    // The planes are multiples of the spacing: without a positive one there are none.
    if (!(d > 0.0f) || !std::isfinite(d))
        return;
    const Point3D o = frameOrigin();
    if (!isFinite(o))
        return;
    const bool free = isZeroVector(direction);
    const Point3D n = free ? direction : direction.normalized();

    // The grid planes on either side of the origin on each axis (0 counts as negative).
    Point3D lower, upper;
    for (int k = 0; k < 3; k++) {
        const float ok = component(o, k);
        // trunc cuts toward zero, so lower is the plane nearer zero and upper the one farther out.
        // With a spacing of 1, 2.3 gives 2 and 3, -2.3 gives -2 and -3, and 0 gives 0 and -1.
        const float l = std::trunc(ok / d) * d;
        setComponent(lower, k, l);
        setComponent(upper, k, ok > 0.0f ? l + d : l - d);
    }
    // Turned from pixels into a world length at the origin, so the snap takes hold at the same
    // distance on screen whatever the zoom.
    const float tolerance = viewport->pixelsToWorldLength(Tool::snap_screen_tolerance, o);

    Point3D hits[3];
    bool found[3] = {false, false, false};
    for (int i = 0; i < 3; i++) {
        // The plane for axis i is spanned by the other two: for i = 0, k is 1 and j is 2, so it is
        // the y-z plane through lower or upper. A constrained drag tests the same line against all
        // three planes, a free one tests each axis against its own.
        const int j = (i + 2) % 3, k = (i + 1) % 3;
        const Point3D along = free ? unitAxis(i) : n;
        const Point3D a = o - along * (2.0f * d), b = o + along * (2.0f * d);
        const Point3D ek = unitAxis(k), ej = unitAxis(j);
        Point3D hit;
        if (intersectLineWithPlane(a, b, lower, lower + ek, lower + ej, hit) && distance(o, hit) < tolerance) {
            hits[i] = hit;
            found[i] = true;
        }
        // The farther plane wins only by being strictly nearer to the origin. At 2.6 with a
        // spacing of 1 and a tolerance of 0.7, both 2 and 3 are in reach, and 3 replaces 2 because
        // 0.4 is less than 0.6.
        if (intersectLineWithPlane(a, b, upper, upper + ek, upper + ej, hit) && distance(o, hit) < tolerance) {
            if (!found[i] || distance(o, hit) < distance(o, hits[i]))
                hits[i] = hit;
            found[i] = true;
        }
    }

    if (free) {
        // Each coordinate snaps on its own.
        Point3D p = o;
        // With a spacing of 1 and a tolerance of 0.1, (2.95, 1.5, 0.02) becomes (3, 1.5, 0): y is
        // too far from both planes and keeps its value.
        for (int i = 0; i < 3; i++)
            if (found[i])
                setComponent(p, i, component(hits[i], i));
        shapeAdjuster->moveOriginTo(p);
        return;
    }
    // Just one hit can be taken here, since mixing coordinates from several would leave the drag
    // line. A tie goes to the lower axis number.
    int best = -1;
    for (int i = 0; i < 3; i++)
        if (found[i] && (best < 0 || distance(o, hits[i]) < distance(o, hits[best])))
            best = i;
    if (best >= 0)
        shapeAdjuster->moveOriginTo(hits[best]);
}

// ---- Surfaces

bool SceneToolManager::rayHitOnFacePlane(Viewport* viewport, int px, int py, Geometry* element, Point3D& hit) const
{
    if (!viewport || !element || element->geometryType() != GeometryFace)
        return false;
    const Face* face = static_cast<Face*>(element);
    // The plane of the first three corners, even on a face that is not flat; fewer
    // corners, or corners in a line (intersectLineWithPlane refuses those), give none.
    if (face->corners.count < 3)
        return false;
    const Point3D near = viewport->unproject(px, py, 0.0f);
    const Point3D far = viewport->unproject(px, py, 1.0f);
    Point3D at;
    if (!intersectLineWithPlane(near, far, *face->corners[0].vertex, *face->corners[1].vertex,
                                *face->corners[2].vertex, at) ||
        !isFinite(at))
        return false;
    hit = at;
    return true;
}

// Starts from where the point itself shows, not from the cursor, and moves it along that view ray
// onto the plane of the face drawn there. The ray goes through a whole pixel, 100.7 becoming 100,
// so the point can shift slightly on screen.
void SceneToolManager::snapPointToSurface(Vertex* point)
{
    Viewport* viewport = currentViewport();
    if (!point || !viewport)
        return;
    const Point3D screen = viewport->worldToScreen(*point);
    int px = 0, py = 0;
    if (!toPixel(screen.x, &px) || !toPixel(screen.y, &py))
        return;
    Geometry* element = nullptr;
    InnerShape* mesh = nullptr;
    renderSnapPictureForView();
    snapBuffer->pickAt(px, py, &element, &mesh);
    Point3D hit;
    if (!rayHitOnFacePlane(viewport, px, py, element, hit))
        return;
    point->set(hit);
    point->normal.set(0.0f, 0.0f, 0.0f);
}

void SceneToolManager::snapPointsToSurface(const GrowArray<Vertex*>& points)
{
    for (Vertex* point : points)
        snapPointToSurface(point);
}

void SceneToolManager::snapToolPointsToSurface(Tool* tool)
{
    if (!tool || snappingStyle != 3 || !tool->usesSnapTargets())
        return;
    GrowArray<Vertex*> points;
    if (tool->collectSnapPoints(points))
        snapPointsToSurface(points);
    shapeAdjuster->finishEdit();
}

// Moves the frame origin, and the moving points with it, where the point version above moves
// single vertices. The snapping style is not asked, so it also serves a manipulator that requests
// the picture itself.
void SceneToolManager::snapToSurfaceUnderCursor(int x, int y)
{
    Geometry* element = nullptr;
    InnerShape* mesh = nullptr;
    renderSnapPictureForView();
    snapBuffer->pickAt(x, y, &element, &mesh);
    Point3D hit;
    if (rayHitOnFacePlane(currentViewport(), x, y, element, hit))
        shapeAdjuster->moveOriginTo(hit);
}

// ---- Turning an axis toward a component

void SceneToolManager::snapRotationToEdge(int x, int y, int handle)
{
    Geometry* element = nullptr;
    InnerShape* mesh = nullptr;
    if (!pickSnapTarget(x, y, &element, &mesh))
        return;
    const int kind = element->geometryType();
    // A pick that finds nothing returns earlier and keeps the count, so slipping off an edge for a
    // moment does not restart it; a vertex or a face does.
    if (kind != GeometryEdge)
        edgeRotationSnapCount = 0;
    const Point3D o = frameOrigin();
    Point3D direction;
    if (kind == GeometryVertex) {
        const Vertex* v = static_cast<Vertex*>(element);
        if (v->mark != 0)
            return;
        direction = (*v - o).normalized();
    } else if (kind == GeometryEdge) {
        // Held on one edge, the axis turns end for end every 15 events, so either way along
        // it can be reached.
        const Edge* e = static_cast<Edge*>(element);
        edgeRotationSnapCount = (edgeRotationSnapCount + 1) % 30;
        // From 0 the count goes to 1, so 1 to 14 point from end2 to end1, 15 to 29 the other way,
        // and then 0 to 14 the first way again.
        const Point3D along = edgeRotationSnapCount <= 14 ? *e->end1 - *e->end2 : *e->end2 - *e->end1;
        if (!(along.length() > 0.0f))
            return;
        direction = along.normalized();
    } else if (kind == GeometryFace) {
        const Face* f = static_cast<Face*>(element);
        if (touchesMarked(f))
            return;
        direction = Point3D(f->normal.x, f->normal.y, f->normal.z);
    } else {
        return;
    }
    snapHighlightElement = element;
    snapHighlightMesh = mesh;
    // A vertex lying on the frame origin gives no direction to turn to; the highlight above is
    // still set, but the axis is left alone.
    if (!isZeroVector(direction) && isFinite(direction))
        shapeAdjuster->alignAxis(handle, direction);
}
