// Closing a hole with one new face: a breadth-first search along the edges with at most
// one face finds the boundary path from one end of the given edge to the other.
#include "Base/InnerShape.h"

#include "Base/Face.h"

bool InnerShape::fillHole(Edge* edge, int limit)
{
    bumpChangeCount();
    PointerArray<Vertex> polygon;
    if (!holePolygon(edge, limit, polygon))
        return false;
    appendPolygon(polygon);
    return true;
}

bool InnerShape::holePolygon(Edge* edge, int limit, PointerArray<Vertex>& polygon)
{
    polygon.count = 0;
    if (!edge || !edge->end1 || !edge->end2)
        return false;
    Vertex* a = edge->end1;
    Vertex* b = edge->end2;

    // Edge marks: list positions (the way back); vertex marks: -1 unreached, the position
    // of the edge that reached it otherwise; vertex tags: the layer that reached it.
    numberEdgeMarks();
    fillVertexMarks(-1);
    fillVertexTags(-1);
    a->mark = 1;  // reached
    b->mark = -2; // the target

    bool found = false;
    Edge* reachedTarget = nullptr;
    for (int layer = 0; !found; layer++) {
        // A way found in this layer makes a polygon of layer + 2 corners; past the limit
        // none can be built, so the search stops instead of walking the rest of the mesh.
        if (limit > 0 && layer + 2 > limit)
            return false;
        bool reachedAny = false;
        for (Edge* e : edges) {
            if (e == edge || e->faces.count > 1 || !e->end1 || !e->end2)
                continue;
            // One end reached in an earlier layer, the other not reached yet.
            auto reachedBefore = [&](const Vertex* v) { return v->mark >= 0 && v->tag != layer; };
            Vertex* to;
            if (reachedBefore(e->end1) && e->end2->mark < 0)
                to = e->end2;
            else if (reachedBefore(e->end2) && e->end1->mark < 0)
                to = e->end1;
            else
                continue;
            reachedAny = true;
            if (to == b) {
                reachedTarget = e;
                found = true;
                break;
            }
            to->mark = e->mark;
            to->tag = layer;
        }
        if (!reachedAny)
            return false;
    }

    // The polygon: b, the way back, then a. Each step follows the edge that reached the
    // vertex; a path longer than the vertex list cannot be a way back.
    b->mark = reachedTarget->mark;
    a->mark = -2;
    Vertex* v = b;
    for (;;) {
        polygon.append(v);
        if (limit > 0 && polygon.count >= limit)
            return false;
        int way = v->mark;
        if (way < 0 || way >= edges.count || polygon.count > vertices.count + 1)
            return false;
        Vertex* next = otherEndOfEdge(edges.data[way], v);
        if (next == a)
            break;
        v = next;
    }
    polygon.append(a);
    return true;
}
