// Splitting an edge at points on it, and dividing the edges of faces into equal parts.
//
// Every point goes in at once: the points are ordered along the edge, each ring along the
// edge is rebuilt once with all of them, and nothing searches the vertex list, so the work
// is proportional to the points and the rings touched.
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cmath>

namespace {

struct PointAlongEdge {
    Vertex* vertex;
    float distance;
};

// Distance computed in double, compared in single precision.
float distanceBetween(const Point3D& a, const Point3D& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The first corner where the ring passes from a to b or from b to a; -1 when none.
int passageBetween(const GrowArray<FaceCorner>& ring, const Vertex* a, const Vertex* b)
{
    const int n = ring.count;
    for (int i = 0; i < n; i++) {
        const Vertex* here = ring.data[i].vertex;
        const Vertex* next = ring.data[(i + 1) % n].vertex;
        if ((here == a && next == b) || (here == b && next == a))
            return i;
    }
    return -1;
}

// The ring of face that passes between a and b at a corner not yet split: the outer ring,
// else the first hole ring that does. Null when none does.
GrowArray<FaceCorner>* ringAlong(Face* face, const Vertex* a, const Vertex* b, int& at)
{
    at = passageBetween(face->corners, a, b);
    if (at >= 0)
        return &face->corners;
    for (Face& hole : face->holes) {
        at = passageBetween(hole.corners, a, b);
        if (at >= 0)
            return &hole.corners;
    }
    return nullptr;
}

// Sketch, points p1 .. pk ordered from A, chain edges E1 (A-p1) .. Ek (pk-1 - pk), e now pk-B:
//   ring A -e-> B        becomes  A -E1-> p1 -E2-> ... pk -e-> B
//   ring B -e-> A        becomes  B -e-> pk -Ek-> ... p1 -E1-> A
// Each new corner's coordinates are halfway between its neighbours', in order from A, so
// points at 1/4, 1/2, 3/4 get 1/2, 3/4, 7/8 of the way from A's coordinates to B's.
void insertPointsIntoRing(GrowArray<FaceCorner>& ring, int at, const Vertex* a, Edge* edge,
                          const GrowArray<PointAlongEdge>& points, const GrowArray<Edge*>& chain)
{
    const int n = ring.count;
    const int k = points.count;
    const FaceCorner here = ring.data[at];
    const FaceCorner next = ring.data[(at + 1) % n];
    const bool forward = here.vertex == a; // the ring runs A then B
    const FaceCorner& cornerA = forward ? here : next;
    const FaceCorner& cornerB = forward ? next : here;

    // Coordinates from A towards B, halving the rest of the way each time.
    GrowArray<FaceCorner> made;
    made.reserve(k);
    float u = cornerA.u, v = cornerA.v, w = cornerA.w;
    for (int j = 0; j < k; j++) {
        u = 0.5f * (u + cornerB.u);
        v = 0.5f * (v + cornerB.v);
        w = 0.5f * (w + cornerB.w);
        FaceCorner c;
        c.vertex = points.data[j].vertex;
        c.u = u;
        c.v = v;
        c.w = w;
        // Point j leads on to point j + 1 (the last one to B) going forward, and back to
        // point j - 1 (the first one to A) going backward.
        c.edge = forward ? (j + 1 < k ? chain.data[j + 1] : edge) : chain.data[j];
        made.append(c);
    }

    GrowArray<FaceCorner> result;
    result.reserve(n + k);
    for (int i = 0; i <= at; i++)
        result.append(ring.data[i]);
    if (forward) {
        result.last().edge = chain.data[0];
        for (int j = 0; j < k; j++)
            result.append(made.data[j]);
    } else {
        result.last().edge = edge;
        for (int j = k - 1; j >= 0; j--)
            result.append(made.data[j]);
    }
    for (int i = at + 1; i < n; i++)
        result.append(ring.data[i]);
    ring = std::move(result);
}

} // namespace

void InnerShape::splitEdgeAtPoints(Edge* edge, const GrowArray<Vertex*>& points)
{
    bumpChangeCount();
    if (!edge || points.count == 0)
        return;
    Vertex* a = edge->end1;
    Vertex* b = edge->end2;

    // Points not listed yet join the vertex list. A caller that appended them itself put
    // them at the end, so only the listed place a point's index names and the last few
    // vertices are looked at, never the whole list. A point given twice counts once.
    const int inTail = getUniqueLargeInt();
    const int taken = getUniqueLargeInt();
    for (int i = std::max(0, vertices.count - points.count); i < vertices.count; i++)
        vertices.data[i]->mark = inTail;
    GrowArray<PointAlongEdge> ordered;
    ordered.reserve(points.count);
    for (Vertex* p : points) {
        if (!p || p->mark == taken)
            continue;
        const bool listed =
            p->mark == inTail || (p->index >= 0 && p->index < vertices.count && vertices.data[p->index] == p);
        p->mark = taken;
        if (!listed) {
            p->index = vertices.count;
            vertices.append(p);
        }
        ordered.append(PointAlongEdge{p, distanceBetween(*a, *p)});
    }
    if (ordered.count == 0)
        return;
    // In order from A; of equally near points the earlier listed comes first.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PointAlongEdge& x, const PointAlongEdge& y) { return x.distance < y.distance; });

    // The chain edges A-p1, p1-p2, ..., pk-1 - pk, with the split edge's faces and its
    // diagonal bit (not its crease); the split edge itself now runs from pk to B.
    const int k = ordered.count;
    PointerArray<Edge> chain;
    chain.reserve(k);
    for (int j = 0; j < k; j++) {
        Edge* e = new Edge(j == 0 ? a : ordered.data[j - 1].vertex, ordered.data[j].vertex);
        e->setDiagonal(edge->isDiagonal());
        e->faces = edge->faces;
        e->setBoundary(e->faces.count <= 1);
        edges.append(e);
        chain.append(e);
    }
    edge->end1 = ordered.data[k - 1].vertex;

    // Every ring along the old edge, once per use: a face listed twice passes it twice, and
    // the second search finds the passage the first one left alone. A face whose hole ring
    // holds the edge gets the corners in that ring; the face itself stays in the lists.
    for (int fi = 0; fi < edge->faces.count; fi++) {
        Face* f = edge->faces.data[fi];
        if (!f)
            break;
        int at = -1;
        GrowArray<FaceCorner>* ring = ringAlong(f, a, b, at);
        if (ring)
            insertPointsIntoRing(*ring, at, a, edge, ordered, chain);
    }
}

void InnerShape::divideEdges(const GrowArray<Face*>& list, int n)
{
    bumpChangeCount();
    if (n <= 0)
        return;

    // The distinct outer-ring edges of the listed faces of this mesh, in list and ring order.
    const int own = getUniqueLargeInt();
    fillFaceMarks(own);
    const int taken = getUniqueLargeInt();
    PointerArray<Edge> toSplit;
    for (Face* f : list) {
        if (!f || f->mark != own)
            continue;
        f->mark = taken;
        for (const FaceCorner& c : f->corners) {
            if (c.edge && c.edge->mark != taken) {
                c.edge->mark = taken;
                toSplit.append(c.edge);
            }
        }
    }

    PointerArray<Vertex> points;
    for (Edge* e : toSplit) {
        const Point3D a = *e->end1;
        const Point3D b = *e->end2;
        points.count = 0;
        for (int i = 0; i < n; i++) {
            const float towardsB = float(n - i) / float(n + 1);
            const float towardsA = float(i + 1) / float(n + 1);
            points.append(new Vertex(b * towardsB + a * towardsA));
        }
        splitEdgeAtPoints(e, points);
    }
    rebuildLevels();
}
