// Where the manipulation frame stands and how it is turned: the origin onto a new
// selection, the axes by the auto-orient mode, the frame on a single element, and edit
// mode, in which the frame moves on its own and can then be handed to an object.
#include "Tools/ShapeAdjuster.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

void ShapeAdjuster::repositionOrigin()
{
    if (!allowReposition)
        return;
    if (selectedObjects.count > 0) {
        double x = 0.0, y = 0.0, z = 0.0;
        for (Shape* object : selectedObjects) {
            const Vertex& p = object->pivot();
            x += p.x;
            y += p.y;
            z += p.z;
        }
        const double k = 1.0 / double(selectedObjects.count);
        setOrigin(Point3D(float(x * k), float(y * k), float(z * k)));
        return;
    }
    if (movingPoints.count == 0)
        return;
    // Soft-selected points do not pull the origin; the first point seeds the box whatever
    // its weight, so a box always exists.
    Point3D lo = *movingPoints.data[0], hi = lo;
    // The points lie scattered over the shape: fetching a little ahead keeps a large
    // selection from waiting on memory point by point.
    const int ahead = 16;
    for (int i = 0; i < movingPoints.count; i++) {
        if (i + ahead < movingPoints.count)
            __builtin_prefetch(movingPoints.data[i + ahead]);
        const Vertex* p = movingPoints.data[i];
        if (p->weight < 1.0f)
            continue;
        lo.set(minOf(lo.x, p->x), minOf(lo.y, p->y), minOf(lo.z, p->z));
        hi.set(maxOf(hi.x, p->x), maxOf(hi.y, p->y), maxOf(hi.z, p->z));
    }
    setOrigin(Point3D((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f));
}

void ShapeAdjuster::orientByMode()
{
    using Orient = void (*)(ShapeAdjuster&);
    static const Orient byMode[] = {[](ShapeAdjuster& a) { a.orientStandard(); },
                                    [](ShapeAdjuster& a) { a.orientToWorld(); },
                                    [](ShapeAdjuster& a) { a.orientToObject(); },
                                    [](ShapeAdjuster& a) { a.orientToNormal(); }};
    if (autoOrientMode >= 0 && autoOrientMode < int(sizeof(byMode) / sizeof(byMode[0])))
        byMode[autoOrientMode](*this);
}

void ShapeAdjuster::orientToWorld()
{
    setAxes(Point3D(1.0f, 0.0f, 0.0f), Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f));
}

void ShapeAdjuster::orientToObject()
{
    InnerShape* object = nullptr;
    if (editedShapes.count == 1)
        object = editedShapes.data[0];
    else if (selectedObjects.count == 1)
        object = selectedObjects.data[0];
    if (!object) {
        orientToWorld();
        return;
    }
    setAxes(object->axisX(), object->axisY(), object->axisZ());
}

void ShapeAdjuster::orientStandard()
{
    if (selectedObjects.count > 0)
        orientToObject();
    else
        orientToWorld();
}

void ShapeAdjuster::orientToNormal()
{
    if (selectedObjects.count > 0) {
        orientToObject();
        return;
    }
    const Point3D n = selectionNormal();
    if (n.length() > 0.0f)
        orientAxesToNormal(n);
}

Point3D ShapeAdjuster::selectionNormal()
{
    Point3D n(0.0f, 1.0f, 0.0f);
    if (movingPoints.count == 0)
        return n;
    if (selectedFaces.count > 0)
        setAverageFaceNormal(n, selectedFaces);
    else if (selectedEdges.count > 0)
        setAverageEdgeNormal(n, selectedEdges);
    else
        n = normalOfPoints(movingPoints);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        n.set(0.0f, 1.0f, 0.0f);
    return n;
}

void ShapeAdjuster::orientAxesToNormal(const Point3D& n)
{
    // A reference direction in the selection (an edge of the last face, or the last two
    // points) fixes the turn about the normal; without one any skew vector will do.
    Point3D r(n.x, 2.0f * n.y, 3.0f * n.z);
    if (movingPoints.count > 1) {
        if (selectedFaces.count > 0 && selectedFaces.last()->corners.count > 1) {
            const Face* f = selectedFaces.last();
            r = *f->corners.data[1].vertex - *f->corners.data[0].vertex;
        } else {
            r = *movingPoints.data[movingPoints.count - 2] - *movingPoints.last();
        }
    }
    r = r.normalized();
    if (double(Point3D::dot(n, r)) >= 0.999) {
        if (r.z == 0.0f)
            r.z = 1.0f;
        else if (r.x == 0.0f)
            r.x = 1.0f;
        else if (r.y == 0.0f)
            r.y = 1.0f;
        else
            r.x = 0.0f;
    }
    const Point3D x = Point3D::cross(n, r).normalized();
    const Point3D z = Point3D::cross(x, n).normalized();
    setAxes(x, n, z);
}

void ShapeAdjuster::placeFrameOnElement(Geometry* element)
{
    GrowArray<Vertex*> keptPoints(std::move(movingPoints));
    GrowArray<Vertex*> keptAuxiliary(std::move(auxiliaryPoints));
    GrowArray<Edge*> keptEdges(std::move(selectedEdges));
    GrowArray<Face*> keptFaces(std::move(selectedFaces));
    GrowArray<Shape*> keptObjects(std::move(selectedObjects));
    // The element alone, as the frame's lists, only while the frame is placed.
    listElement(element, false, true);
    repositionOrigin();
    orientByMode();
    movingPoints = std::move(keptPoints);
    auxiliaryPoints = std::move(keptAuxiliary);
    selectedEdges = std::move(keptEdges);
    selectedFaces = std::move(keptFaces);
    selectedObjects = std::move(keptObjects);
}

void ShapeAdjuster::setEditMode(bool on)
{
    if (editMode && !on && selectedObjects.count == 1)
        selectedObjects.data[0]->setAxes(origin(), yAxis(), zAxis());
    editMode = on && editedShapes.count > 0;
}
