#include "Managers/URChangeGeometry.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/DisplacementSnapshot.h"
#include "Shapes/Shape.h"

#include <initializer_list>

namespace {

// The hidden bits of edges and vertices follow the faces, as Shape::propagateHidden leaves
// them: an edge is hidden when all its faces are, a vertex when all its edges are (elements
// without faces or edges keep theirs). The exchanged state's bits were made for the other
// face lists: an edge hidden while a hidden face was its only face would hide the face
// that comes back beside it.
void hiddenBitsFromFaces(Shape* shape)
{
    for (Edge* edge : shape->edges) {
        if (edge->faces.count == 0)
            continue;
        bool all = true;
        for (const Face* f : edge->faces)
            all = all && f->isHidden();
        edge->setHidden(all);
    }
    for (Edge* edge : shape->edges)
        for (Vertex* end : {edge->end1, edge->end2})
            end->mark = 0;
    for (Edge* edge : shape->edges)
        for (Vertex* end : {edge->end1, edge->end2}) {
            if (!edge->isHidden())
                end->mark = 1;
            end->setHidden(end->mark == 0);
        }
}

// Exchanges the contents of a live element and its saved copy through a temporary of the
// element's kind.
template <class T>
void exchangeThrough(Geometry* element, Geometry* saved)
{
    T temporary;
    temporary.copyFrom(element);
    element->copyFrom(saved);
    saved->copyFrom(&temporary);
}

void exchangeShapes(Geometry* element, Geometry* saved)
{
    // The temporary only borrows the lists: it must not recycle them when it goes.
    InnerShape temporary;
    temporary.copyFrom(element);
    element->copyFrom(saved);
    saved->copyFrom(&temporary);
    temporary.vertices.clear();
    temporary.edges.clear();
    temporary.faces.clear();
}

void exchange(Geometry* element, Geometry* saved)
{
    switch (element->geometryType()) {
    case GeometryVertex: exchangeThrough<Vertex>(element, saved); break;
    case GeometryEdge: exchangeThrough<Edge>(element, saved); break;
    case GeometryFace: exchangeThrough<Face>(element, saved); break;
    case GeometryInnerShape: exchangeShapes(element, saved); break;
    default: break;
    }
}

void forgetLists(Shape* copy)
{
    copy->vertices.clear();
    copy->edges.clear();
    copy->faces.clear();
}

} // namespace

URChangeGeometry::URChangeGeometry(Shape* changedShape, bool ownsRemoved)
    : shape(changedShape), ownsRemovedElements(ownsRemoved)
{
    if (shape->hasDisplacement()) {
        displacementSnapshot = new DisplacementSnapshot;
        displacementSnapshot->capture(shape);
    }
    savedShape = new Shape;
    savedShape->copyFrom(shape);

    faceCopies.reserve(shape->faces.count);
    for (Face* face : shape->faces) {
        Face* copy = new Face;
        copy->copyFrom(face);
        faceCopies.append(copy);
    }
    edgeCopies.reserve(shape->edges.count);
    for (int i = 0; i < shape->edges.count; i++) {
        Edge* edge = shape->edges.data[i];
        Edge* copy = new Edge;
        copy->copyFrom(edge);
        edgeCopies.append(copy);
        if (edge->isSeam())
            seamEdgeIndices.append(i);
    }
    vertexCopies.reserve(shape->vertices.count);
    for (Vertex* vertex : shape->vertices) {
        Vertex* copy = new Vertex;
        copy->copyFrom(vertex);
        vertexCopies.append(copy);
    }
}

template <class T, class Same>
void URChangeGeometry::keepDifferences(GrowArray<T*>& copies, const GrowArray<T*>& oldList,
                                       const GrowArray<T*>& newList, Same same)
{
    // Membership by identity in one pass each way: the new list's elements carry one fresh
    // stamp; an old element found with it is re-stamped as "in both", so whatever in the new
    // list still has the first stamp was added.
    const int inNew = getUniqueLargeInt();
    const int inBoth = getUniqueLargeInt();
    for (T* element : newList)
        element->mark = inNew;
    for (int i = 0; i < oldList.count; i++) {
        T* element = oldList.data[i];
        T* copy = i < copies.count ? copies.data[i] : nullptr;
        const bool stays = element->mark == inNew || element->mark == inBoth;
        if (stays)
            element->mark = inBoth;
        else
            removedElements.append(element);
        if (!copy)
            continue;
        if (same(*element, *copy)) {
            copy->recycle();
        } else {
            // Undo puts its content back too, also for an element that left the shape.
            savedCopies.append(copy);
            changedElements.append(element);
        }
    }
    for (T* element : newList)
        if (element->mark == inNew)
            addedElements.append(element);
    copies.clear();
}

bool URChangeGeometry::commit()
{
    keepDifferences(faceCopies, savedShape->faces, shape->faces,
                    [](const Face& live, const Face& copy) { return live.hasSameCorners(copy); });
    keepDifferences(edgeCopies, savedShape->edges, shape->edges,
                    [](const Edge& live, const Edge& copy) { return live == copy; });
    keepDifferences(vertexCopies, savedShape->vertices, shape->vertices,
                    [](const Vertex& live, const Vertex& copy) { return live.equals(copy); });
    savedCopies.append(savedShape);
    changedElements.append(shape);
    return true;
}

bool URChangeGeometry::undo()
{
    if (savedCopies.count != changedElements.count)
        return false;

    DisplacementSnapshot* displacementNow = nullptr;
    if (displacementSnapshot) {
        displacementNow = new DisplacementSnapshot;
        displacementNow->capture(shape);
    }

    GrowArray<int> seamsNow;
    for (int i = 0; i < shape->edges.count; i++)
        if (shape->edges.data[i]->isSeam())
            seamsNow.append(i);

    // The last pair exchanges the shape's element lists with savedShape's, which brings
    // back exactly the element objects of the other state.
    for (int i = 0; i < changedElements.count; i++)
        exchange(changedElements.data[i], savedCopies.data[i]);

    GrowArray<Geometry*> leaving = std::move(addedElements);
    addedElements = std::move(removedElements);
    removedElements = std::move(leaving);
    for (Geometry* element : removedElements)
        element->setSelected(false);

    // An edge copy does not carry the boundary bit, which follows the face list: the edges
    // whose face lists were exchanged, and those back in the shape, get it from their list.
    for (GrowArray<Geometry*>* list : {&changedElements, &addedElements})
        for (Geometry* element : *list)
            if (element->geometryType() == GeometryEdge) {
                Edge* edge = static_cast<Edge*>(element);
                edge->setBoundary(edge->faces.count <= 1);
            }

    shape->renumberElements();
    // The levels were built on the other state's faces.
    shape->levels.rebuildAll();

    if (displacementNow) {
        // Entries name their faces by pointer, and the faces of the restored state are the
        // same objects as when the snapshot was taken.
        clearLevelDisplacement(shape);
        displacementSnapshot->restoreOnto(shape);
        displacementSnapshot->clear();
        delete displacementSnapshot;
        displacementSnapshot = displacementNow;
    }

    for (Edge* edge : shape->edges)
        edge->setSeam(false);
    for (int position : seamEdgeIndices)
        if (position >= 0 && position < shape->edges.count)
            shape->edges.data[position]->setSeam(true);
    seamEdgeIndices = std::move(seamsNow);
    // The rebuild made new level elements: they take hidden bits, texture coordinates and
    // fast arrays from the restored cage.
    hiddenBitsFromFaces(shape);
    shape->carryAttributesToLevels();
    return true;
}

URChangeGeometry::~URChangeGeometry()
{
    // savedShape borrows the elements of the state not showing: they belong to the live
    // shape or to removedElements.
    const bool committed = savedCopies.count > 0 && savedCopies.last() == savedShape;
    forgetLists(savedShape);
    savedShape->recycle();

    for (Face* copy : faceCopies)
        copy->recycle();
    for (Edge* copy : edgeCopies)
        copy->recycle();
    for (Vertex* copy : vertexCopies)
        copy->recycle();
    const int elementCopies = committed ? savedCopies.count - 1 : savedCopies.count;
    for (int i = 0; i < elementCopies; i++)
        savedCopies.data[i]->recycle();

    if (ownsRemovedElements) {
        // Each distinct element once, even when listed twice; every element is looked at
        // before any is recycled.
        const int stamp = getUniqueLargeInt();
        GrowArray<Geometry*> distinct;
        distinct.reserve(removedElements.count);
        for (Geometry* element : removedElements) {
            if (element->tag != stamp) {
                element->tag = stamp;
                distinct.append(element);
            }
        }
        for (Geometry* element : distinct)
            element->recycle();
    }

    if (displacementSnapshot) {
        displacementSnapshot->clear();
        delete displacementSnapshot;
    }
}
