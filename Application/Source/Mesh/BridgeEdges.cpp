// Bridging two separate runs of edges (open chains or closed loops) by a band of quads.
//
// The edges are split into two connected groups; the pair of edges that face each other
// best once group A is moved onto group B's centroid starts the band, and the band then
// grows one edge of each group at a time along the two sides of the first quad. Every quad
// is handed to appendPolygon, which settles orientation, texture coordinates and symmetry,
// only after all marking is done.
//
//   A:  a1 ---- a0 ---- ...        first quad (closed bridge): a1, a0, b0, b1
//       |7      |8                 vertex marks 7 and 8 name the two sides along
//   B:  b1 ---- b0 ---- ...        which the band grows, pairing a vertex of A with one of B

#include "Base/InnerShape.h"

#include <cmath>

namespace {

const int EdgeFree = -1;
const int EdgeBridged = 9;
const int SideOne = 7;
const int SideTwo = 8;

// Gathers into group the work-list edges connected through shared vertices to the first
// free one, in the order they join: repeated sweeps over the list in which an edge joins when
// an end already carries groupMark (the first free edge of the first sweep joins anyway).
void collectGroup(const GrowArray<Edge*>& work, int groupMark, GrowArray<Edge*>& group)
{
    bool first = true;
    bool added = true;
    while (added) {
        added = false;
        for (Edge* e : work) {
            if (e->mark != EdgeFree)
                continue;
            if (!first && e->end1->mark != groupMark && e->end2->mark != groupMark)
                continue;
            first = false;
            e->mark = groupMark;
            e->end1->mark = groupMark;
            e->end2->mark = groupMark;
            group.append(e);
            added = true;
        }
        if (first) // no free edge at all
            return;
    }
}

Point3D midpoint(const Edge* e) { return *e->end1 + (*e->end2 - *e->end1) * 0.5f; }

// Taken in double, compared in single precision.
float bridgeDistance(const Point3D& a, const Point3D& b)
{
    double dx = double(a.x - b.x), dy = double(a.y - b.y), dz = double(a.z - b.z);
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The group's edges with an end of valence 1 within the group (the ends of open chains);
// all its edges when there are fewer than two of those. Returns whether it fell back.
bool collectCandidates(const GrowArray<Edge*>& group, GrowArray<Edge*>& candidates)
{
    for (Edge* e : group)
        if (e->end1->tag == 1 || e->end2->tag == 1)
            candidates.append(e);
    if (candidates.count >= 2)
        return false;
    candidates = group;
    return true;
}

GrowArray<Vertex*> quadOf(Vertex* a, Vertex* b, Vertex* c, Vertex* d)
{
    GrowArray<Vertex*> quad;
    quad.reserve(4);
    quad.append(a);
    quad.append(b);
    quad.append(c);
    quad.append(d);
    return quad;
}

// The first edge of the group, in group order, not yet bridged and with an end on side
// (either side when side is 0).
Edge* firstOnSide(const GrowArray<Edge*>& group, int side)
{
    for (Edge* e : group) {
        if (e->mark == EdgeBridged)
            continue;
        int m1 = e->end1->mark, m2 = e->end2->mark;
        if (side == 0 ? (m1 == SideOne || m1 == SideTwo || m2 == SideOne || m2 == SideTwo)
                      : (m1 == side || m2 == side))
            return e;
    }
    return nullptr;
}

} // namespace

bool InnerShape::bridgeEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    // Only this mesh's edges can be bridged: a face through another mesh's vertices would
    // tie the two meshes' elements together.
    PointerArray<Edge> work;
    collectOwnEdges(list, work);
    fillVertexMarks(-1);
    fillEdgeMarks(EdgeFree);

    PointerArray<Edge> groupA, groupB;
    collectGroup(work, 1, groupA);
    collectGroup(work, 2, groupB);
    if (groupA.count == 0 || groupB.count == 0)
        return false;

    PointerArray<Vertex> endsA, endsB;
    collectEdgeVertices(groupA, endsA);
    collectEdgeVertices(groupB, endsB);
    const Point3D offset = centroidOfPoints(endsB) - centroidOfPoints(endsA);

    for (Vertex* v : vertices) {
        v->mark = -1;
        v->tag = 0;
    }
    for (Edge* e : edges) {
        e->setSelected(false);
        e->mark = EdgeFree;
    }
    for (const PointerArray<Edge>* group : {&groupA, &groupB}) {
        for (Edge* e : *group) {
            e->end1->tag++;
            e->end2->tag++;
        }
    }

    PointerArray<Edge> candidatesA, candidatesB;
    const bool closedA = collectCandidates(groupA, candidatesA);
    const bool closedB = collectCandidates(groupB, candidatesB);
    const bool closed = closedA || closedB;

    // The first pair examined wins ties.
    Edge* e1 = nullptr;
    Edge* e2 = nullptr;
    float best = 0.0f;
    for (Edge* ca : candidatesA) {
        const Point3D movedA = midpoint(ca) + offset;
        for (Edge* cb : candidatesB) {
            float d = bridgeDistance(midpoint(cb), movedA);
            if (!e1 || d < best) {
                e1 = ca;
                e2 = cb;
                best = d;
            }
        }
    }

    GrowArray<GrowArray<Vertex*>> quads;
    Vertex* a0 = e1->end1;
    Vertex* a1 = e1->end2;
    Vertex* b0 = e2->end1;
    Vertex* b1 = e2->end2;
    if (closed) {
        const Point3D movedA0 = *a0 + offset;
        if (bridgeDistance(movedA0, *b1) > bridgeDistance(movedA0, *b0)) {
            quads.append(quadOf(a1, a0, b0, b1));
            b0->mark = SideTwo;
            b1->mark = SideOne;
        } else {
            quads.append(quadOf(a1, a0, b1, b0));
            b1->mark = SideTwo;
            b0->mark = SideOne;
        }
        a1->mark = SideOne;
        a0->mark = SideTwo;
    } else {
        Vertex* a = a0->tag == 1 ? a0 : a1;
        Vertex* b = b0->tag == 1 ? b0 : b1;
        Vertex* aOther = e1->otherEnd(a);
        Vertex* bOther = e2->otherEnd(b);
        quads.append(quadOf(a, b, bOther, aOther));
        a->mark = SideOne;
        b->mark = SideOne;
        aOther->mark = SideTwo;
        bOther->mark = SideTwo;
    }
    e1->mark = EdgeBridged;
    e2->mark = EdgeBridged;

    // The side is chosen by whichever of A's remaining edges comes first in group order;
    // the band stops for good once a side of A, or its match in B, has run out.
    for (;;) {
        Edge* ea = firstOnSide(groupA, 0);
        if (!ea)
            break;
        Vertex* p;
        if (ea->end1->mark == SideOne)
            p = ea->end1;
        else if (ea->end2->mark == SideOne)
            p = ea->end2;
        else if (ea->end1->mark == SideTwo)
            p = ea->end1;
        else
            p = ea->end2;
        const int side = p->mark;
        ea->mark = EdgeBridged;

        Edge* eb = firstOnSide(groupB, side);
        if (!eb)
            break;
        Vertex* q = eb->end1->mark == side ? eb->end1 : eb->end2;
        eb->mark = EdgeBridged;

        Vertex* pNext = otherEndOfEdge(ea, p);
        Vertex* qNext = otherEndOfEdge(eb, q);
        pNext->mark = side;
        qNext->mark = side;
        quads.append(quadOf(q, p, pNext, qNext));
    }

    for (const GrowArray<Vertex*>& quad : quads)
        appendPolygon(quad);
    return true;
}
