// The shape's entry points to the cage edits: each counts the change, runs the mesh
// operation and brings the subdivision levels back in step with the cage. The operations a
// manipulator drags further (divide, vertex bevel) leave the rebuild to the frame.
#include "Shapes/Shape.h"

#include "Base/EditFrame.h"
#include "Base/Face.h"
#include "Shapes/DisplacementSnapshot.h"

namespace {

// The full rebuild (displacement kept) and what the levels take from the cage after it.
void rebuildEveryLevel(Shape& shape)
{
    shape.levels.rebuildAll();
    shape.carryAttributesToLevels();
}

} // namespace

void Shape::appendEdges(const GrowArray<Vertex*>& points)
{
    bumpChangeCount();
    InnerShape::appendEdges(points);
    rebuildLevels();
    refreshAfterEdit(false);
}

void Shape::appendPolygon(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    InnerShape::appendPolygon(list);
    rebuildLevels();
    refreshAfterEdit(false);
}

bool Shape::bridgeFaces(Face* a, Face* b)
{
    bumpChangeCount();
    const bool built = InnerShape::bridgeFaces(a, b);
    rebuildLevels();
    refreshAfterEdit(false);
    return built;
}

bool Shape::bridgeEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    const bool built = InnerShape::bridgeEdges(list);
    rebuildLevels();
    refreshAfterEdit(false);
    return built;
}

void Shape::mergeWithinDistance(const GrowArray<Vertex*>& points, float tolerance)
{
    bumpChangeCount();
    mergePoints(points, tolerance);
    rebuildLevels();
    refreshAfterEdit(false);
}

void Shape::triangulateAll()
{
    bumpChangeCount();
    InnerShape::triangulateAll();
    rebuildLevels();
    refreshAfterEdit(false);
}

void Shape::triangulateFaces(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    InnerShape::triangulateFaces(list);
    rebuildLevels();
    refreshAfterEdit(false);
}

void Shape::deleteFaces(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    InnerShape::deleteFaces(list);
    rebuildLevels();
}

void Shape::dissolveVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    InnerShape::dissolveVertices(list);
    rebuildLevels();
}

void Shape::dissolveEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    InnerShape::dissolveEdges(list);
}

void Shape::divideFaces(const GrowArray<Face*>& list, EditFrame* frame, GrowArray<Face*>* out)
{
    bumpChangeCount();
    InnerShape::divideFaces(list, frame, out);
    if (frame)
        frame->addEditedShape(this);
}

bool Shape::bevelVertices(const GrowArray<Vertex*>& list, EditFrame* frame)
{
    bumpChangeCount();
    const bool built = InnerShape::bevelVertices(list, frame);
    if (frame)
        frame->addEditedShape(this);
    return built;
}

void Shape::reverseNormals(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    InnerShape::reverseNormals(list);
    // Turning most of the cage changes nearly every region: one full pass is cheaper.
    if (faces.count / 2 < list.count)
        rebuildEveryLevel(*this);
    else
        rebuildLevels();
    refreshAfterEdit(false);
}

void Shape::mirrorGeometry(int axis, float tolerance)
{
    bumpChangeCount();
    InnerShape::mirrorGeometry(axis, tolerance);
    rebuildEveryLevel(*this);
    updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    resetAxes();
    refresh(true, false, -1);
}

void Shape::combine(const GrowArray<InnerShape*>& shapes)
{
    bumpChangeCount();
    // The combined shapes' levels go with their faces; their displacement is recorded per
    // base face first and written back once this shape's levels cover those faces.
    GrowArray<DisplacementSnapshot*> snapshots;
    for (InnerShape* s : shapes) {
        if (!s || s->shapeKind() != 1)
            continue;
        DisplacementSnapshot* snapshot = new DisplacementSnapshot;
        snapshot->capture(static_cast<Shape*>(s));
        snapshots.append(snapshot);
    }
    const GrowArray<InnerShape*> copy(shapes);
    InnerShape::combine(copy);
    for (DisplacementSnapshot* snapshot : snapshots) {
        if (snapshot->shape)
            snapshot->restoreOnto(this);
        delete snapshot;
    }
}

Shape* Shape::booleanWith(Shape* other, int operation, const char** failure)
{
    if (!other)
        return nullptr;
    InnerShape* result = displayLevelMesh()->booleanOperation(other->displayLevelMesh(), operation, failure);
    if (!result)
        return nullptr;
    Shape* shape = new Shape();
    shape->adoptMeshContents(result);
    result->recycle();
    return shape;
}

void Shape::adoptMeshContents(InnerShape* mesh)
{
    bumpChangeCount();
    levels.reset();
    vertices.assign(mesh->vertices);
    edges.assign(mesh->edges);
    faces.assign(mesh->faces);
    mesh->vertices.clear();
    mesh->edges.clear();
    mesh->faces.clear();
    pivotPoint = mesh->pivotPoint;
    axisXPoint = mesh->axisXPoint;
    axisYPoint = mesh->axisYPoint;
    axisZPoint = mesh->axisZPoint;
    renumberElements();
}
