// The manipulation frame's data: construction, the hand-over of selections, the list
// bookkeeping and the registration of points by shape operations.
#include "Tools/ShapeAdjuster.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

// Keeps the lists of what a manipulation moves and the four frame vertices it moves them by. A
// selection hand-over empties the lists, fills them, optionally places the frame, and ends by
// preparing the changed faces; captureStart then records the state that start-based transforms
// work from. Shape operations can instead register their own points with directions, which sets
// preparePending. Many lists are parallel by index, such as movingPoints with startPositions and
// directions, so the order of appending matters. The lists hold plain pointers; the destructor
// recycles the frame vertices alone.
bool ShapeAdjuster::allowReposition = true;
bool ShapeAdjuster::editMode = false;
// The frame getters return by const reference, so their fallback has to be an object that outlives
// the call.
const Point3D ShapeAdjuster::zeroReturner(0.0f, 0.0f, 0.0f);

namespace {

// Brings a direction list to n entries: zero vectors added, or the surplus cut off.
void fitDirections(GrowArray<Point3D>& list, int n)
{
    while (list.count < n)
        list.append(Point3D(0.0f, 0.0f, 0.0f));
    if (list.count > n && n > 0)
        list.count = n;
}

// In the room to has: a hand-off's lists are about the same size from one to the next, and
// a large selection's would otherwise be grown again from nothing every time.
template <class T, class U>
void copyList(GrowArray<T*>& to, const GrowArray<U*>& from)
{
    to.count = 0;
    if (from.count == 0)
        return;
    to.reserve(from.count);
    for (U* item : from)
        to.append(item);
}

} // namespace

ShapeAdjuster::ShapeAdjuster(const Point3D& x, const Point3D& y, const Point3D& z, const Point3D& origin)
{
    xAxisPoint = new Vertex(x);
    yAxisPoint = new Vertex(y);
    zAxisPoint = new Vertex(z);
    originPoint = new Vertex(origin);
}

ShapeAdjuster::ShapeAdjuster()
    : ShapeAdjuster(Point3D(1.0f, 0.0f, 0.0f), Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f),
                    Point3D(0.0f, 0.0f, 0.0f))
{
}

ShapeAdjuster::~ShapeAdjuster()
{
    for (Vertex* v : {xAxisPoint, yAxisPoint, zAxisPoint, originPoint})
        if (v)
            v->recycle();
}

void ShapeAdjuster::setOrigin(const Point3D& p)
{
    // A missing frame vertex is skipped, which matches the getters answering zeroReturner for it.
    if (originPoint)
        originPoint->set(p);
}

void ShapeAdjuster::setAxes(const Point3D& x, const Point3D& y, const Point3D& z)
{
    if (xAxisPoint)
        xAxisPoint->set(x);
    if (yAxisPoint)
        yAxisPoint->set(y);
    if (zAxisPoint)
        zAxisPoint->set(z);
}

GrowArray<Shape*> ShapeAdjuster::editedObjects() const
{
    GrowArray<Shape*> shapes;
    // The edited list may hold meshes that aren't whole shapes; the cast yields null for those and
    // they are left out.
    for (InnerShape* mesh : editedShapes)
        if (Shape* shape = dynamic_cast<Shape*>(mesh))
            shapes.append(shape);
    return shapes;
}

void ShapeAdjuster::getAxes(Point3D& x, Point3D& y, Point3D& z) const
{
    x = xAxis();
    y = yAxis();
    z = zAxis();
}

// ---- Handing over a selection

void ShapeAdjuster::setVertexSelection(const GrowArray<Vertex*>& vertices, const GrowArray<Shape*>& shapes,
                                       bool reposition)
{
    // Runs before anything is copied, since it empties the lists. It also records the start frame,
    // so after a repositioning the start members still hold the earlier frame until captureStart
    // runs.
    reset();
    copyList(selectedVertices, vertices);
    copyList(movingPoints, vertices);
    copyList(editedShapes, shapes);
    // The lists have to be filled by now, because placing and turning the frame reads the
    // selection.
    if (reposition) {
        repositionOrigin();
        orientByMode();
    }
    prepareChangedFaces();
}

// The moving points are taken as handed over; unlike listElement, nothing here derives them from
// the ends of the edges.
void ShapeAdjuster::setEdgeSelection(const GrowArray<Edge*>& edges, const GrowArray<Vertex*>& points,
                                     const GrowArray<Shape*>& shapes, bool reposition)
{
    reset();
    copyList(movingPoints, points);
    copyList(editedShapes, shapes);
    copyList(selectedEdges, edges);
    if (reposition) {
        repositionOrigin();
        orientByMode();
    }
    prepareChangedFaces();
}

void ShapeAdjuster::setFaceSelection(const GrowArray<Face*>& faces, const GrowArray<Vertex*>& points,
                                     const GrowArray<Shape*>& shapes, bool reposition)
{
    reset();
    copyList(movingPoints, points);
    copyList(editedShapes, shapes);
    copyList(selectedFaces, faces);
    if (reposition) {
        repositionOrigin();
        orientByMode();
    }
    prepareChangedFaces();
}

// The given points come first in movingPoints, followed mesh by mesh by pivot and mirror-plane
// point. With 8 points and one object of two level meshes, neither a light, movingPoints gets 8 +
// 4 = 12 entries, auxiliaryPoints 4, and directionVertices 3 axes + 2 normals = 5.
void ShapeAdjuster::setObjectSelection(const GrowArray<Shape*>& objects, const GrowArray<Vertex*>& points,
                                       bool reposition)
{
    reset();
    copyList(movingPoints, points);
    // Kept apart from movingPoints, which grows by pivots and mirror points below.
    // regatherIfLevelsReplaced needs the bare list, or those would be added a second time.
    copyList(objectPoints, points);
    copyList(editedShapes, objects);
    copyList(selectedObjects, objects);
    GrowArray<InnerShape*> levelMeshes;
    for (Shape* object : objects) {
        directionVertices.append(&object->axisX());
        directionVertices.append(&object->axisY());
        directionVertices.append(&object->axisZ());
        levelMeshes.count = 0;
        object->collectLevelMeshes(levelMeshes);
        // One stamp per object, in the order of selectedObjects; regatherIfLevelsReplaced compares
        // the two lists by index.
        objectLevelStamps.append(object->levels.meshStamp);
        const bool displaced = object->hasDisplacement();
        for (InnerShape* mesh : levelMeshes) {
            if (displaced)
                for (Vertex* v : mesh->vertices)
                    displacedVertices.append(v);
            MirrorPlane& plane = mesh->mirrorPlane();
            // The normal is a direction, so it is listed for turning only and stays out of
            // movingPoints, where a translation would shift it.
            directionVertices.append(&plane.normal);
            // A light has no pivot of its own to carry along.
            if (mesh->shapeKind() != 3) {
                movingPoints.append(&mesh->pivot());
                auxiliaryPoints.append(&mesh->pivot());
            }
            movingPoints.append(&plane.point);
            auxiliaryPoints.append(&plane.point);
        }
    }
    if (reposition) {
        repositionOrigin();
        orientByMode();
    }
    prepareChangedFaces();
}

void ShapeAdjuster::listElement(Geometry* element, bool listVertex, bool listObject)
{
    if (!element)
        return;
    switch (element->geometryType()) {
    case GeometryVertex: {
        Vertex* v = static_cast<Vertex*>(element);
        // The flag decides only whether the vertex counts as selected; it becomes a moving point
        // either way.
        if (listVertex)
            selectedVertices.append(v);
        movingPoints.append(v);
        break;
    }
    case GeometryEdge: {
        Edge* e = static_cast<Edge*>(element);
        selectedEdges.append(e);
        movingPoints.append(e->end1);
        movingPoints.append(e->end2);
        break;
    }
    case GeometryFace: {
        Face* f = static_cast<Face*>(element);
        selectedFaces.append(f);
        // Corner vertices are appended without a duplicate check, so a face with four corners adds
        // four entries.
        for (const FaceCorner& c : f->corners)
            movingPoints.append(c.vertex);
        break;
    }
    case GeometryInnerShape:
        // An object adds no moving points here, whatever the flag says.
        if (listObject)
            if (Shape* object = dynamic_cast<Shape*>(element))
                selectedObjects.append(object);
        break;
    default:
        break;
    }
}

void ShapeAdjuster::setElementSelection(Geometry* element, const GrowArray<Shape*>& shapes, bool reposition)
{
    reset();
    listElement(element, true, false);
    copyList(editedShapes, shapes);
    if (reposition) {
        repositionOrigin();
        orientByMode();
    }
    prepareChangedFaces();
}

void ShapeAdjuster::addMovingPoints(const GrowArray<Vertex*>& points)
{
    // Marks serve as scratch space, and the order of the loops matters: the candidates are cleared
    // first, then the points already moving are set. With candidates A, B and moving points B, C,
    // B ends at 1 and only A is appended. Clearing second would wipe B's mark and list it twice.
    for (Vertex* p : points)
        p->mark = 0;
    for (Vertex* p : movingPoints)
        p->mark = 1;
    for (Vertex* p : points)
        if (p->mark == 0)
            movingPoints.append(p);
    prepareChangedFaces();
}

// ---- List maintenance

void ShapeAdjuster::reset()
{
    // Emptied in their room: the next hand-off fills them again (copyList).
    selectedVertices.count = 0;
    movingPoints.count = 0;
    auxiliaryPoints.clear();
    editedShapes.clear();
    selectedEdges.count = 0;
    selectedFaces.count = 0;
    selectedObjects.clear();
    objectPoints.clear();
    objectLevelStamps.clear();
    directionVertices.clear();
    displacedVertices.clear();
    startPositions.clear();
    directions.clear();
    secondDirections.clear();
    directionCopies.clear();
    facesToRebuild.clear();
    pointShapes.clear();
    seamPoints.clear();
    // Nothing registered is left to prepare, and each hand-over ends in prepareChangedFaces
    // itself.
    preparePending = false;
    levelCarry.clear();
    symmetryPlane = nullptr;
    value = 0.0f;
    sliding = false;
    startOriginPoint = origin();
    startXAxis = xAxis();
    startYAxis = yAxis();
    startZAxis = zAxis();
}

void ShapeAdjuster::clearMovingPoints()
{
    // The points an operation registers next are its own: nothing to gather again.
    objectLevelStamps.clear();
    movingPoints.clear();
    auxiliaryPoints.clear();
    startPositions.clear();
    directions.clear();
    secondDirections.clear();
    pointShapes.clear();
    seamPoints.clear();
    sliding = false;
}

void ShapeAdjuster::regatherIfLevelsReplaced()
{
    // No stamps means no object selection is in force, or an operation has registered its own
    // points, which gathering again would throw away.
    if (objectLevelStamps.count == 0 || objectLevelStamps.count != selectedObjects.count)
        return;
    bool replaced = false;
    for (int i = 0; i < selectedObjects.count && !replaced; i++)
        replaced = selectedObjects.data[i]->levels.meshStamp != objectLevelStamps.data[i];
    if (!replaced)
        return;
    // Copies: the hand-over empties the lists it is given.
    GrowArray<Shape*> objects;
    GrowArray<Vertex*> points;
    copyList(objects, selectedObjects);
    copyList(points, objectPoints);
    // Records fresh stamps as well, so the next call finds them equal and returns early.
    // Repositioning is off to leave the frame in place.
    setObjectSelection(objects, points, false);
}

void ShapeAdjuster::captureStart()
{
    // Has to come first: it can replace the moving, displaced and direction vertices, and the
    // records below match those lists by index.
    regatherIfLevelsReplaced();
    levelCarry.clear();
    startPositions.clear();
    startPositions.reserve(movingPoints.count);
    for (const Vertex* p : movingPoints)
        startPositions.append(Point3D(p->x, p->y, p->z));
    displacedStartValues.clear();
    displacedStartValues.reserve(displacedVertices.count);
    // Both branches append exactly one value, which keeps the entries in step with
    // displacedVertices.
    for (const Vertex* v : displacedVertices) {
        if (v->stencil().count > 0)
            displacedStartValues.append(v->displacement ? Point3D(*v->displacement) : Point3D(0.0f, 0.0f, 0.0f));
        else
            displacedStartValues.append(Point3D(v->x, v->y, v->z));
    }
    directionCopies.clear();
    directionCopies.reserve(directionVertices.count);
    for (const Vertex* v : directionVertices)
        directionCopies.append(*v);
    // Amounts of a one-value operation count from the captured state, so the last amount starts
    // over at zero.
    value = 0.0f;
    startOriginPoint = origin();
    startXAxis = xAxis();
    startYAxis = yAxis();
    startZAxis = zAxis();
}

// Unlike addMovingPoint, this neither pads directions nor sets preparePending.
void ShapeAdjuster::appendMovingPoint(Vertex* point) { movingPoints.append(point); }

void ShapeAdjuster::appendMovingPoints(const GrowArray<Vertex*>& points)
{
    for (Vertex* p : points)
        movingPoints.append(p);
}

// ---- Registration by shape operations. A shape operation has usually changed the
// topology before it registers, so the next finish step prepares the changed faces anew.

int ShapeAdjuster::addEditedShape(InnerShape* shape)
{
    // Set even when the shape is already listed, since its topology may have changed since the
    // last preparation.
    preparePending = true;
    const int at = editedShapes.indexOf(shape);
    // Returns the existing index, so a shape registered twice keeps one entry and earlier indices
    // stay valid.
    if (at >= 0)
        return at;
    editedShapes.append(shape);
    return editedShapes.count - 1;
}

void ShapeAdjuster::addEditedShapes(const GrowArray<InnerShape*>& shapes)
{
    for (InnerShape* s : shapes)
        addEditedShape(s);
}

void ShapeAdjuster::addMovingPoint(Vertex* point, const Point3D& direction)
{
    // Without the stamps, captureStart can't gather the object selection again, which would reset
    // the lists and lose the point registered here.
    objectLevelStamps.clear();
    // Earlier points may have been added without a direction. Padding before the append gives the
    // new point the same index in both lists: with 3 moving points and no directions, three zero
    // vectors go in and the new direction lands at index 3, beside its point.
    fitDirections(directions, movingPoints.count);
    movingPoints.append(point);
    directions.append(direction);
    preparePending = true;
}

void ShapeAdjuster::addSlidingPoint(Vertex* point, const Point3D& positive, const Point3D& negative)
{
    objectLevelStamps.clear();
    fitDirections(directions, movingPoints.count);
    // Points registered through addMovingPoint have no second direction, so this list needs its
    // own padding to keep the indices matched.
    fitDirections(secondDirections, movingPoints.count);
    movingPoints.append(point);
    directions.append(positive);
    secondDirections.append(negative);
    sliding = true;
    preparePending = true;
}

void ShapeAdjuster::setFacesToRebuild(const GrowArray<Face*>& list)
{
    // Replaces the earlier list instead of adding to it, so an operation has to pass all its new
    // faces in one call.
    facesToRebuild.assign(list);
    preparePending = true;
}

void ShapeAdjuster::addDirectionVertices(const GrowArray<InnerShape*>& shapes, const GrowArray<Vertex*>& vertices)
{
    addEditedShapes(shapes);
    for (Vertex* v : vertices)
        if (!directionVertices.contains(v))
            directionVertices.append(v);
    for (Vertex* v : vertices) {
        Vertex copy(Point3D(v->x, v->y, v->z));
        directionCopies.append(copy);
    }
}
