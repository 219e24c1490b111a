// Two repairs of the edges derived from the faces' rings: giving corners whose edge is
// missing or stale the edge of their vertex pair, and a rebuild in which the larger mark
// decides which of two edges joining the same vertices stays.
#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/InnerShape.h"
#include "Base/VertexPairTable.h"

void InnerShape::repairCornerEdges()
{
    bumpChangeCount();

    // A corner edge that does not join the corner to the next one is dropped.
    forEachRing(faces, [](GrowArray<FaceCorner>& ring, Face*) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            if (c.edge && !c.edge->joins(c.vertex, ring.data[(k + 1) % ring.count].vertex))
                c.edge = nullptr;
        }
    });

    // A corner without an edge takes the edge its pair already has (the listed edges come
    // first, then the corners' own, then those made here), so no pair gets a second edge.
    numberVertexMarks();
    VertexPairTable table(vertices, edges.count);
    const int listed = getUniqueLargeInt();
    for (Edge* e : edges) {
        e->mark = listed;
        if (!table.find(e->end1, e->end2))
            table.add(e);
    }
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (FaceCorner& c : ring) {
            if (c.edge && c.edge->mark != listed) {
                // A corner edge missing from the edge list joins it.
                c.edge->mark = listed;
                edges.append(c.edge);
                if (!table.find(c.edge->end1, c.edge->end2))
                    table.add(c.edge);
            }
        }
    });
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            if (c.edge)
                continue;
            Vertex* next = ring.data[(k + 1) % ring.count].vertex;
            if (Edge* known = table.find(c.vertex, next)) {
                c.edge = known;
                continue;
            }
            Edge* e = new Edge(c.vertex, next);
            e->mark = listed;
            edges.append(e);
            table.add(e);
            c.edge = e;
        }
    });

    // Face lists and boundary bits from every ring, holes included.
    for (Edge* e : edges)
        e->faces.count = 0;
    forEachRing(faces, [](GrowArray<FaceCorner>& ring, Face* owner) {
        for (FaceCorner& c : ring)
            c.edge->faces.append(owner);
    });
    for (Edge* e : edges)
        e->setBoundary(e->faces.count <= 1);
}

void InnerShape::rebuildEdgesByMark(int, bool recycleSurplus)
{
    bumpChangeCount();

    // Edges made here are told by their tag: nothing outside this call can hold them, so a
    // surplus one goes back to the pool whatever the flag says.
    const int made = getUniqueLargeInt();
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            if (c.edge)
                continue;
            Edge* e = new Edge(c.vertex, ring.data[(k + 1) % ring.count].vertex);
            e->tag = made;
            edges.append(e);
            c.edge = e;
        }
    });

    // Merge pass: of two edges joining one pair the larger mark stays (the earlier one on a
    // tie); an edge listed twice is listed once.
    numberVertexMarks();
    VertexPairTable table(vertices, edges.count);
    PointerArray<Edge> surplus;
    for (Edge* e : edges) {
        e->faces.clear();
        Edge* registered = table.find(e->end1, e->end2);
        if (!registered) {
            table.add(e);
        } else if (registered != e) {
            if (e->mark > registered->mark) {
                surplus.append(registered);
                table.replace(e);
            } else {
                surplus.append(e);
            }
        }
    }
    const int kept = getUniqueLargeInt();
    edges.compact([&](Edge* e) {
        if (e->tag == kept || table.find(e->end1, e->end2) != e)
            return false;
        e->tag = kept;
        return true;
    });

    // Face pass: every corner takes the kept edge of its pair.
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face* owner) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            Vertex* next = ring.data[(k + 1) % ring.count].vertex;
            Edge* held = c.edge;
            Edge* edge = table.find(c.vertex, next);
            if (!edge) {
                // A corner edge outside the edge list that joins the pair joins the list.
                edge = held->joins(c.vertex, next) ? held : new Edge(c.vertex, next);
                edge->faces.count = 0;
                edge->tag = kept;
                edges.append(edge);
                table.add(edge);
            }
            edge->faces.append(owner);
            if (held != edge) {
                c.edge = edge;
                if (held->joins(c.vertex, next))
                    surplus.append(held);
            }
        }
    });
    for (Edge* e : edges)
        e->setBoundary(e->faces.count <= 1);

    // Each surplus edge once (all are picked before any goes back to the pool); the kept
    // ones are never among them.
    const int dropped = getUniqueLargeInt();
    PointerArray<Edge> toRecycle;
    for (Edge* e : surplus) {
        if (e->tag == dropped || e->tag == kept)
            continue;
        if (recycleSurplus || e->tag == made)
            toRecycle.append(e);
        e->tag = dropped;
    }
    for (Edge* e : toRecycle)
        e->recycle();
}
