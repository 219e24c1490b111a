#include "Managers/URChangeGeometry.h"

#include "Base/Edge.h"
#include "Base/FaceRings.h"
#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Base/VertexNeighbourhood.h"
#include "Shapes/DisplacementSnapshot.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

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
    // The symmetry plane and the live-symmetry bit go with the state too.
    InnerShape* live = static_cast<InnerShape*>(element);
    InnerShape* other = static_cast<InnerShape*>(saved);
    const Point3D point = live->mirror.point, normal = live->mirror.normal;
    const bool on = live->isSymmetryOn();
    live->mirror.set(other->mirror.point, other->mirror.normal);
    live->setSymmetryOn(other->isSymmetryOn());
    other->mirror.set(point, normal);
    other->setSymmetryOn(on);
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

// A face copy does not carry the symmetry partner, and a face whose corners stayed is not
// saved at all, so after the exchange a face or vertex of the shape may still name a
// partner the other state made (Mirror Geometry's images): out of the shape, and recycled
// once the record that held it was dropped. Such links go; links inside the shape stay.
// Membership is by address alone, since a partner outside may already be back in its pool.
template <class T>
void dropPartnersOutside(const PointerArray<T>& list)
{
    bool anyPartner = false;
    for (const T* element : list)
        anyPartner = anyPartner || element->partner;
    if (!anyPartner)
        return;
    std::vector<const T*> members(list.begin(), list.end());
    std::sort(members.begin(), members.end());
    for (T* element : list)
        if (element->partner && !std::binary_search(members.begin(), members.end(), element->partner))
            element->partner = nullptr;
}

// Room for exactly n entries, the entries kept.
void roomFor(GrowArray<Geometry*>& list, int n)
{
    if (list.room() >= n)
        return;
    GrowArray<Geometry*> grown;
    grown.reserveExactly(n);
    for (int i = 0; i < list.count; i++)
        grown.data[i] = list.data[i];
    grown.count = list.count;
    list = std::move(grown);
}

void dropPartnersOutsideShape(Shape* shape)
{
    dropPartnersOutside(shape->faces);
    dropPartnersOutside(shape->vertices);
}

} // namespace

URChangeGeometry::URChangeGeometry(Shape* changedShape, bool ownsRemoved)
    : shape(changedShape), ownsRemovedElements(ownsRemoved)
{
    saveShape();
    copyEverything();
}

URChangeGeometry::URChangeGeometry(Shape* changedShape, bool ownsRemoved, const GrowArray<Vertex*>& around)
    : shape(changedShape), ownsRemovedElements(ownsRemoved)
{
    saveShape();
    if (shape->isSymmetryOn())
        copyEverything();
    else
        copyReach(around);
}

void URChangeGeometry::saveShape()
{
    if (shape->hasDisplacement()) {
        displacementSnapshot = new DisplacementSnapshot;
        displacementSnapshot->capture(shape);
    }
    savedShape = new Shape;
    savedShape->copyFrom(shape);
    // Mirror Geometry turns live symmetry on and moves the plane: the other state keeps its own.
    savedShape->mirror.set(shape->mirror.point, shape->mirror.normal);
    savedShape->setSymmetryOn(shape->isSymmetryOn());
}

void URChangeGeometry::copyEverything()
{
    kept.takeFaces(shape->faces);
    // The seam positions are read in the same pass over the edges.
    kept.takeEdges(shape->edges, &seamEdgeIndices);
    kept.takeVertices(shape->vertices);
}

void URChangeGeometry::copyReach(const GrowArray<Vertex*>& around)
{
    local = true;
    const VertexNeighbourhood near(*shape, around);
    const int stamp = getUniqueLargeInt();
    auto reachEdge = [&](Edge* e) {
        if (e && e->tag != stamp) {
            e->tag = stamp;
            copiedEdges.append(e);
        }
    };
    auto reachVertex = [&](Vertex* v) {
        if (v && v->tag != stamp) {
            v->tag = stamp;
            copiedVertices.append(v);
        }
    };
    for (Edge* e : near.edges) {
        reachEdge(e);
        reachVertex(e->end1);
        reachVertex(e->end2);
    }
    for (Face* f : near.faces) {
        f->tag = stamp;
        copiedFaces.append(f);
    }
    for (Face* f : copiedFaces)
        forEachCorner(f, [&](FaceCorner& c) {
            reachEdge(c.edge);
            reachVertex(c.vertex);
        });

    kept.takeFaces(copiedFaces);
    kept.takeEdges(copiedEdges);
    kept.takeVertices(copiedVertices);
    reachEdges.assign(copiedEdges);
    reachSeams.reserve(copiedEdges.count);
    for (Edge* e : copiedEdges)
        reachSeams.append(e->isSeam() ? 1 : 0);
}

template <class T, class Same, class Copy>
void URChangeGeometry::keepDifferences(int keptCount, const GrowArray<T*>& copied, const GrowArray<T*>& oldList,
                                       const GrowArray<T*>& newList, Same same, Copy copy)
{
    // Membership by identity. A change leaves most of a list where it was: the common head
    // and tail are passed over by address alone; within the rest the new list's elements
    // carry one fresh stamp, an old element found with it is re-stamped as "in both", so
    // whatever in the new list still has the first stamp was added.
    const int shorter = std::min(oldList.count, newList.count);
    int head = 0;
    while (head < shorter && oldList.data[head] == newList.data[head])
        head++;
    int oldEnd = oldList.count, newEnd = newList.count;
    while (oldEnd > head && newEnd > head && oldList.data[oldEnd - 1] == newList.data[newEnd - 1]) {
        oldEnd--;
        newEnd--;
    }
    const int inNew = getUniqueLargeInt();
    const int inBoth = getUniqueLargeInt();
    for (int i = head; i < newEnd; i++)
        newList.data[i]->mark = inNew;
    // Each list is counted before it is filled: a change of the whole mesh lists most of
    // its elements, and room grown by doubling would copy every smaller size first.
    int removed = 0;
    for (int i = head; i < oldEnd; i++) {
        T* element = oldList.data[i];
        if (element->mark == inNew || element->mark == inBoth)
            element->mark = inBoth;
        else
            removed++;
    }
    roomFor(removedElements, removedElements.count + removed);
    for (int i = head; i < oldEnd && removed > 0; i++)
        if (oldList.data[i]->mark != inBoth)
            removedElements.data[removedElements.count++] = oldList.data[i];
    int added = 0;
    for (int i = head; i < newEnd; i++)
        added += newList.data[i]->mark == inNew;
    roomFor(addedElements, addedElements.count + added);
    for (int i = head; i < newEnd && added > 0; i++)
        if (newList.data[i]->mark == inNew)
            addedElements.data[addedElements.count++] = newList.data[i];

    // Undo puts an element's content back too when it left the shape. Only an element
    // that differs gets a copy of what it held.
    const GrowArray<T*>& originals = local ? copied : oldList;
    std::vector<int32_t> differing;
    for (int i = 0; i < keptCount && i < originals.count; i++)
        if (!same(i, *originals.data[i]))
            differing.push_back(i);
    roomFor(savedCopies, savedCopies.count + int(differing.size()));
    roomFor(changedElements, changedElements.count + int(differing.size()));
    for (int32_t i : differing) {
        savedCopies.data[savedCopies.count++] = copy(i);
        changedElements.data[changedElements.count++] = originals.data[i];
    }
}

bool URChangeGeometry::commit()
{
    keepDifferences(
        kept.faceCount(), copiedFaces, savedShape->faces, shape->faces,
        [&](int i, const Face& live) { return kept.sameFace(i, live); }, [&](int i) { return kept.faceCopy(i); });
    keepDifferences(
        kept.edgeCount(), copiedEdges, savedShape->edges, shape->edges,
        [&](int i, const Edge& live) { return kept.sameEdge(i, live); }, [&](int i) { return kept.edgeCopy(i); });
    keepDifferences(
        kept.vertexCount(), copiedVertices, savedShape->vertices, shape->vertices,
        [&](int i, const Vertex& live) { return kept.sameVertex(i, live); },
        [&](int i) { return kept.vertexCopy(i); });
    kept.clear();
    copiedFaces.clear();
    copiedEdges.clear();
    copiedVertices.clear();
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
    for (int i = 0; i < shape->edges.count && !local; i++)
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
    dropPartnersOutsideShape(shape);
    // A change like any other to whoever stamped the mesh (its texture layout above all,
    // whose face pairs name the other state's faces).
    shape->bumpChangeCount();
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

    if (local) {
        for (int i = 0; i < reachEdges.count; i++) {
            Edge* edge = reachEdges.data[i];
            const char now = edge->isSeam() ? 1 : 0;
            edge->setSeam(reachSeams.data[i] != 0);
            reachSeams.data[i] = now;
        }
    } else {
        for (Edge* edge : shape->edges)
            edge->setSeam(false);
        for (int position : seamEdgeIndices)
            if (position >= 0 && position < shape->edges.count)
                shape->edges.data[position]->setSeam(true);
        seamEdgeIndices = std::move(seamsNow);
    }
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

    kept.clear();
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
