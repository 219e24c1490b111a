// The seeded flood of live symmetry: faces are paired outward from the seam over the face
// adjacency, so that topology rather than position decides which faces mirror each other.
//
// Across an edge E of a paired face F (partner P):
//
//        N | F           P | M          N: F's neighbour across E
//          E             Q            Q: P's edge joining the partners of E's ends
//        --+--  ...  ----+--          M: P's neighbour across Q  ->  N and M pair up
//
// The result is that of whole sweeps over the face list, repeated until a sweep links
// nothing; the sweeps are run as one queue ordered by (sweep, list position), which visits
// the same faces in the same order without walking the whole list once per layer.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace {

bool isSeamEdge(const Edge* e) { return e->end1->isOnMirrorPlane() && e->end2->isOnMirrorPlane(); }

// The first corner edge of face joining a and b, in either order; null when none (or when
// a or b is null).
Edge* cornerEdgeJoining(const Face* face, const Vertex* a, const Vertex* b)
{
    if (!a || !b)
        return nullptr;
    for (const FaceCorner& c : face->corners)
        if (c.edge && c.edge->joins(a, b))
            return c.edge;
    return nullptr;
}

// List positions waiting for the current sweep (a min-heap) and for the next one.
class SweepQueue {
public:
    void push(int position, int current)
    {
        if (position > current) {
            now.append(position);
            std::push_heap(now.begin(), now.end(), std::greater<int>());
        } else {
            next.append(position);
        }
    }
    // The next position to visit, or -1 when both sweeps are empty.
    int pop()
    {
        if (now.count == 0) {
            std::swap(now, next);
            std::make_heap(now.begin(), now.end(), std::greater<int>());
        }
        if (now.count == 0)
            return -1;
        std::pop_heap(now.begin(), now.end(), std::greater<int>());
        return now.data[--now.count];
    }

private:
    GrowArray<int> now;
    GrowArray<int> next;
};

} // namespace

void InnerShape::pairFacesAcrossPlane(const GrowArray<Face*>& list)
{
    // The two faces of a seam edge mirror each other. Edge marks: the seam stamp on seam
    // edges, so the faces below find theirs without visiting the ends.
    const int seamStamp = getUniqueLargeInt();
    for (Edge* e : edges) {
        if (!isSeamEdge(e)) {
            e->mark = -1;
            continue;
        }
        e->mark = seamStamp;
        if (e->faces.count == 2) {
            e->faces.data[0]->partner = e->faces.data[1];
            e->faces.data[1]->partner = e->faces.data[0];
        }
    }

    // Seeds: a face and its neighbour across its last seam edge.
    bool seeded = false;
    for (Face* f : list) {
        Edge* seam = nullptr;
        for (const FaceCorner& c : f->corners)
            if (c.edge && c.edge->mark == seamStamp)
                seam = c.edge;
        if (!seam)
            continue;
        Face* g = f->neighbourAcross(seam);
        if (!g)
            continue;
        f->partner = g;
        g->partner = f;
        pairSymmetricFaceVertices(f, g, seam);
        seam->end1->partner = seam->end1;
        seam->end2->partner = seam->end2;
        seeded = true;
    }
    // No seam: faces straddling the plane seed, their corners paired by position.
    if (!seeded) {
        GrowArray<Vertex*> ring;
        for (Face* f : list) {
            if (f->partner != f)
                continue;
            ring.count = 0;
            f->appendOuterVertices(ring);
            pairVerticesByPosition(ring);
            seeded = true;
        }
    }
    if (!seeded)
        return;

    // Face marks: 0 unvisited, 1 linked by the flood, 2 visited. Tags: list positions.
    SweepQueue queue;
    for (int i = 0; i < faces.count; i++) {
        Face* f = faces.data[i];
        f->mark = 0;
        f->tag = i;
        if (f->partner)
            queue.push(i, -1);
    }
    for (int current = queue.pop(); current >= 0; current = queue.pop()) {
        Face* f = faces.data[current];
        if (f->mark == 2 || !f->partner)
            continue;
        f->mark = 2;
        Face* p = f->partner;
        for (int k = 0; k < f->corners.count; k++) {
            Edge* e = f->corners.data[k].edge;
            if (!e)
                continue;
            Face* n = f->neighbourAcross(e);
            if (!n || n->mark != 0)
                continue;
            Edge* q = cornerEdgeJoining(p, e->end1->partner, e->end2->partner);
            if (!q)
                continue;
            Face* m = p->neighbourAcross(q);
            if (!m)
                continue;
            n->partner = m;
            m->partner = n;
            n->mark = 1;
            m->mark = 1;
            pairSymmetricFaceVertices(n, m, e);
            for (Face* linked : {n, m})
                if (linked->tag >= 0 && linked->tag < faces.count && faces.data[linked->tag] == linked)
                    queue.push(linked->tag, current);
        }
    }
}
