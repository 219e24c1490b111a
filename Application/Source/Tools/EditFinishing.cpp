// The finish step that ends every change of the moving points: live symmetry and the
// instance-mirror seam kept consistent, new faces' texture coordinates refilled, and only
// the faces that the selection touches refreshed. What a drag step needs to know about
// the selection (changed faces, each point's shape, the points on mirrored borders) is
// worked out once, when the selection is handed over, so a step costs in proportion to
// the points it moves.
#include "Tools/ShapeAdjuster.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeHandOff.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

#include <cmath>

void ShapeAdjuster::prepareChangedFaces()
{
    preparePending = false;
    // Emptied in its room: the next hand-off's is about the same size.
    pointShapes.count = 0;
    seamPoints.clear();
    if (selectedObjects.count > 0) {
        for (Shape* object : selectedObjects)
            object->clearDirtyFaces();
        return;
    }
    // A shape clears only the bits its last hand-off set, and finds the faces around the
    // moving points without a pass over its faces; handed the same points with nothing
    // changed since, it sets again what it found then.
    GrowArray<uint8_t> repeated;
    repeated.reserveExactly(editedShapes.count);
    repeated.count = editedShapes.count;
    for (int k = 0; k < editedShapes.count; k++) {
        InnerShape* shape = editedShapes.data[k];
        if (Shape* s = dynamic_cast<Shape*>(shape)) {
            repeated.data[k] = repeatLastHandOff(*s, movingPoints);
            if (!repeated.data[k])
                clearHandOffChangedFlags(*s);
        } else {
            shape->clearVertexChangedFlags();
        }
    }
    // The walks over the points read one object each, scattered over the shape: fetching a
    // little ahead keeps a large selection from waiting on memory point by point.
    const int ahead = 16;
    for (int i = 0; i < movingPoints.count; i++) {
        if (i + ahead < movingPoints.count)
            __builtin_prefetch(movingPoints.data[i + ahead], 1);
        movingPoints.data[i]->setChanged(true);
    }
    for (int k = 0; k < editedShapes.count; k++) {
        InnerShape* shape = editedShapes.data[k];
        if (repeated.data[k])
            continue;
        if (Shape* s = dynamic_cast<Shape*>(shape))
            collectChangedFacesAround(*s, movingPoints);
        else
            shape->collectChangedFaces();
    }

    // Each point's own shape, so that it is mirrored through that shape's plane: the last
    // shape whose list holds it at its index (the shapes above have just numbered them).
    const int shapes = editedShapes.count;
    if (shapes == 0 || movingPoints.count == 0)
        return;
    pointShapes.reserve(movingPoints.count);
    bool unsure = false;
    const PointerArray<Vertex>& lastList = editedShapes.data[shapes - 1]->vertices;
    for (int i = 0; i < movingPoints.count; i++) {
        // Two steps ahead: the point, then the list entry its index names in the shape
        // looked at first.
        if (i + 2 * ahead < movingPoints.count)
            __builtin_prefetch(movingPoints.data[i + 2 * ahead]);
        if (i + ahead < movingPoints.count) {
            const int nextIndex = movingPoints.data[i + ahead]->index;
            if (nextIndex >= 0 && nextIndex < lastList.count)
                __builtin_prefetch(lastList.data + nextIndex);
        }
        const Vertex* p = movingPoints.data[i];
        int found = -1;
        for (int k = shapes - 1; k >= 0 && found < 0; k--) {
            const PointerArray<Vertex>& list = editedShapes.data[k]->vertices;
            if (p->index >= 0 && p->index < list.count && list.data[p->index] == p)
                found = k;
        }
        unsure = unsure || found < 0;
        pointShapes.append(found);
    }
    if (unsure) {
        // A point not found by its index (a mesh not numbered lately, or a point of no
        // shape): every vertex of shape k carries stamp base + k.
        const int base = getUniqueLargeInt();
        for (int k = 1; k < shapes; k++)
            getUniqueLargeInt();
        for (int k = 0; k < shapes; k++)
            for (Vertex* v : editedShapes.data[k]->vertices)
                v->mark = base + k;
        for (int i = 0; i < movingPoints.count; i++) {
            const int k = movingPoints.data[i]->mark - base;
            pointShapes.data[i] = k >= 0 && k < shapes ? k : -1;
        }
    }

    // Ends of border edges of shapes drawn with a mirror instance: the seam weld's points.
    for (int k = 0; k < shapes; k++) {
        Shape* shape = dynamic_cast<Shape*>(editedShapes.data[k]);
        if (!shape || !shape->instanceMirror)
            continue;
        const int border = getUniqueLargeInt();
        for (Edge* e : shape->edges) {
            if (e->faces.count == 1) {
                e->end1->mark = border;
                e->end2->mark = border;
            }
        }
        for (int i = 0; i < movingPoints.count; i++)
            if (pointShapes.data[i] == k && movingPoints.data[i]->mark == border)
                seamPoints.append(i);
    }
}

void ShapeAdjuster::symmetryPass(const GrowArray<MirrorPlane*>& planes)
{
    if (movingPoints.count == 0)
        return;
    // Only points of shapes with symmetry on take part: a shape with it off keeps the partner
    // links it had when it was last on, which its edits since may have left pointing anywhere.
    // A point of no known shape goes with the first shape, as its plane does.
    const bool known = pointShapes.count == movingPoints.count;
    auto shapeOf = [&](int i) { return known && pointShapes.data[i] >= 0 ? pointShapes.data[i] : 0; };
    auto mirrored = [&](int i) { return editedShapes.data[shapeOf(i)]->isSymmetryOn(); };
    // A partner that is not moving itself follows with weight 0, so it never drives back.
    const int moving = getUniqueLargeInt();
    for (int i = 0; i < movingPoints.count; i++)
        if (mirrored(i))
            movingPoints.data[i]->mark = moving;
    for (int i = 0; i < movingPoints.count; i++) {
        const Vertex* p = movingPoints.data[i];
        if (mirrored(i) && p->partner && p->partner->mark != moving)
            p->partner->weight = 0.0f;
    }
    const int done = getUniqueLargeInt();
    for (int i = 0; i < movingPoints.count; i++) {
        if (!mirrored(i))
            continue;
        Vertex* p = movingPoints.data[i];
        const MirrorPlane* plane = planes.data[shapeOf(i)];
        Vertex* q = p->partner;
        // A vertex that is its own partner lies on the plane: it is kept there, never
        // reflected across it.
        if (p->isOnMirrorPlane() || q == p) {
            p->set(plane->projectPoint(*p));
            p->mark = done;
            continue;
        }
        if (q && q->mark != done && (p->weight >= q->weight || q->weight == 0.0f)) {
            q->set(plane->reflectPoint(*p));
            p->mark = done;
            q->mark = done;
        }
    }
}

void ShapeAdjuster::seamWeld(int pointCount)
{
    if (seamPoints.count == 0)
        return;
    const float tolerance = Shape::instanceMirrorTolerance;
    int planeShape = -1;
    MirrorPlane plane;
    for (int i : seamPoints) {
        // A point without a recorded start cannot tell whether it began on the plane.
        if (i >= pointCount || i >= startPositions.count || i >= pointShapes.count)
            continue;
        const int k = pointShapes.data[i];
        Shape* shape = k >= 0 && k < editedShapes.count ? dynamic_cast<Shape*>(editedShapes.data[k]) : nullptr;
        if (!shape || !shape->instanceMirror)
            continue;
        if (k != planeShape) {
            shape->updateInstanceMirrorPlane();
            plane = shape->instanceMirrorPlaneCopy();
            planeShape = k;
        }
        const Point3D& start = startPositions.data[i];
        if (plane.projectPoint(start).distanceTo(start) <= tolerance) {
            Vertex* p = movingPoints.data[i];
            p->set(plane.projectPoint(*p));
        }
    }
}

void ShapeAdjuster::finishEdit()
{
    // Operations change the topology before they register, so the faces are prepared here.
    if (preparePending)
        prepareChangedFaces();
    if (editMode || editedShapes.count == 0)
        return;
    const int pointCount = movingPoints.count;
    GrowArray<MirrorPlane*> planes;
    planes.reserve(editedShapes.count);
    bool symmetric = false, mirrored = false;
    for (InnerShape* shape : editedShapes) {
        planes.append(&shape->mirrorPlane());
        symmetric = symmetric || shape->isSymmetryOn();
        const Shape* s = dynamic_cast<const Shape*>(shape);
        mirrored = mirrored || (s && s->instanceMirror);
    }
    symmetryPlane = planes.data[0];
    const bool objects = selectedObjects.count > 0;
    if (symmetric && !objects)
        symmetryPass(planes);
    if (mirrored && !objects)
        seamWeld(pointCount);
    if (facesToRebuild.count > 0)
        for (InnerShape* shape : editedShapes)
            shape->fillRegionTextureCoordinates(facesToRebuild);
    for (InnerShape* shape : editedShapes) {
        if (objects) {
            // A whole object moved by one map carries its levels by that map; anything
            // else (the first step, an uneven scale, a changed shape) refreshes in full.
            Shape* object = shape->shapeKind() == 1 && displacedVertices.count == 0 ? static_cast<Shape*>(shape) : nullptr;
            if (!object || !levelCarry.carry(object)) {
                shape->refresh(true, true, -1);
                if (object)
                    levelCarry.record(object);
            }
        } else
            shape->refreshDirtyFaces(true, true, -1);
        // A texture layout's points are texture coordinates: the source shows every move.
        if (shape->shapeKind() == 4) {
            TextureProxy* proxy = static_cast<TextureProxy*>(shape);
            if (TextureProxy::liveUnwrapping && !objects)
                unwrapAroundDraggedPoints(proxy);
            proxy->applyUVsToSource();
        }
    }
}

GrowArray<Vertex*> ShapeAdjuster::pointsToRecord() const
{
    GrowArray<Vertex*> points(movingPoints);
    // The finish step's own condition for unwrapping.
    if (!TextureProxy::liveUnwrapping || selectedObjects.count > 0)
        return points;
    for (InnerShape* shape : editedShapes)
        if (shape->shapeKind() == 4)
            for (Vertex* v : shape->vertices)
                points.append(v);
    return points;
}

void ShapeAdjuster::unwrapAroundDraggedPoints(TextureProxy* proxy)
{
    // The fully dragged points hold still while their islands are solved again; only the
    // pins set here are taken off afterwards.
    GrowArray<Vertex*> pinnedHere;
    for (Vertex* p : movingPoints) {
        if (p->weight == 1.0f && !(p->flags2 & VertexPinned)) {
            p->setFlag2(VertexPinned, true);
            pinnedHere.append(p);
        }
    }
    proxy->unwrapIslandsWithPoints(movingPoints, 100);
    for (Vertex* p : pinnedHere)
        p->setFlag2(VertexPinned, false);
}
