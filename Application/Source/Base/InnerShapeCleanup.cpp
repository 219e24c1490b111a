// Two repairs that merging vertices and spinning edges run before the edges are rebuilt.
#include "Base/InnerShape.h"

#include "Base/Face.h"

namespace {

template <class Visit>
void forEachRing(Face* face, Visit visit)
{
    visit(face->corners);
    for (Face& hole : face->holes)
        visit(hole.corners);
}

// Takes the spikes off a ring, innermost first: a corner whose edge is also the next
// corner's goes out to the next corner's vertex (the tip) and straight back. The edges and
// tips taken are appended to the lists.
void takeSpikesOff(GrowArray<FaceCorner>& ring, PointerArray<Edge>& droppedEdges, PointerArray<Vertex>& droppedVertices)
{
    while (ring.count > 0) {
        // Corners without edges (not rebuilt yet) make no spike, except that a lone corner
        // is always its own spike.
        int i = 0;
        while (i < ring.count) {
            Edge* e = ring.data[i].edge;
            if (e == ring.data[(i + 1) % ring.count].edge && (e || ring.count == 1))
                break;
            i++;
        }
        if (i == ring.count)
            break;
        int j = (i + 1) % ring.count;
        droppedEdges.append(ring.data[i].edge);
        droppedVertices.append(ring.data[j].vertex);
        ring.removeAt(i > j ? i : j);
        if (i != j)
            ring.removeAt(i < j ? i : j);
    }
}

} // namespace

void InnerShape::replaceVertex(Vertex* oldVertex, Vertex* newVertex)
{
    bumpChangeCount();
    for (Edge* e : edges)
        e->replaceEnd(oldVertex, newVertex);
    for (Face* f : faces)
        forEachRing(f, [&](GrowArray<FaceCorner>& ring) {
            for (FaceCorner& c : ring)
                if (c.vertex == oldVertex)
                    c.vertex = newVertex;
        });
}

void InnerShape::removeDanglingCorners(Face* face)
{
    bumpChangeCount();
    if (!face)
        return;

    PointerArray<Edge> droppedEdges;
    PointerArray<Vertex> droppedVertices;
    GrowArray<FaceCorner>& ring = face->corners;
    takeSpikesOff(ring, droppedEdges, droppedVertices);
    // A ring that was all spikes is gone. On a closed surface a keyhole split may have
    // called the other part of the face's border a hole: that part bounds the face now,
    // kept as it runs (the face lies on the same side of it), and loses its spikes too.
    //   outer a b c b (all spike) + hole p q r   ->   outer p q r
    while (ring.count == 0 && face->holes.count > 0) {
        ring = std::move(face->holes.data[0].corners);
        face->holes.removeAt(0);
        takeSpikesOff(ring, droppedEdges, droppedVertices);
    }
    if (droppedEdges.isEmpty())
        return;

    // A tip vertex or spike edge can still be used by other faces (a neighbour sharing the
    // tip), by another ring of this face or, for the vertex, by an edge that stays. Only
    // what nothing uses leaves the lists; undo records may still hold it, so it is not
    // recycled. One pass over the mesh, like the list removal itself.
    const int unused = getUniqueLargeInt();
    const int used = getUniqueLargeInt();
    for (Edge* e : droppedEdges)
        if (e)
            e->mark = unused;
    for (Vertex* v : droppedVertices)
        v->mark = unused;
    for (Face* f : faces)
        forEachRing(f, [&](GrowArray<FaceCorner>& corners) {
            for (FaceCorner& c : corners) {
                if (c.edge && c.edge->mark == unused)
                    c.edge->mark = used;
                if (c.vertex->mark == unused)
                    c.vertex->mark = used;
            }
        });
    for (Edge* e : edges) {
        if (e->mark == unused)
            continue;
        if (e->end1->mark == unused)
            e->end1->mark = used;
        if (e->end2->mark == unused)
            e->end2->mark = used;
    }
    edges.compact([unused](Edge* e) { return e->mark != unused; });
    vertices.compact([unused](Vertex* v) { return v->mark != unused; });

    // A spike edge that stays lists this face once for each use it still has.
    for (Edge* e : droppedEdges) {
        if (!e || e->mark != used)
            continue;
        e->mark = unused; // each edge once
        e->faces.compact([face](Face* f) { return f != face; });
        forEachRing(face, [&](GrowArray<FaceCorner>& corners) {
            for (const FaceCorner& c : corners)
                if (c.edge == e)
                    e->faces.append(face);
        });
        e->setBoundary(e->faces.count <= 1);
    }
}
