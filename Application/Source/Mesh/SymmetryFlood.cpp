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
#include "Mesh/SymmetryFlood.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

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

// List positions waiting for the current sweep and for the next one. The current sweep's
// are bits, with a second layer of bits telling the words that hold any, so the next
// position is found by a short scan forward instead of a heap's logarithmic step: the
// flood stays linear in the faces it visits.
class SweepQueue {
public:
    explicit SweepQueue(int positions)
    {
        const int words = (positions + 63) / 64;
        bits.assign(size_t(words), 0);
        summary.assign(size_t((words + 63) / 64), 0);
    }

    void push(int position, int current)
    {
        if (position > current)
            set(position);
        else
            next.push_back(position);
    }

    // The next position to visit, or -1 when both sweeps are empty.
    int pop()
    {
        if (waiting == 0) {
            if (next.empty())
                return -1;
            cursor = next.front();
            for (int p : next) {
                cursor = p < cursor ? p : cursor;
                set(p);
            }
            next.clear();
        }
        // Words before the cursor's are empty: every waiting position lies at or after it.
        size_t w = size_t(cursor >> 6);
        uint64_t word = bits[w] & (~uint64_t(0) << (cursor & 63));
        while (!word) {
            w++;
            size_t s = w >> 6;
            uint64_t over = summary[s] & (~uint64_t(0) << (w & 63));
            while (!over)
                over = summary[++s];
            w = (s << 6) + size_t(__builtin_ctzll(over));
            word = bits[w];
        }
        const int position = int(w << 6) + __builtin_ctzll(word);
        bits[w] &= ~(uint64_t(1) << (position & 63));
        if (!bits[w])
            summary[w >> 6] &= ~(uint64_t(1) << (w & 63));
        waiting--;
        cursor = position + 1;
        return position;
    }

private:
    void set(int position)
    {
        uint64_t& word = bits[size_t(position >> 6)];
        const uint64_t bit = uint64_t(1) << (position & 63);
        if (word & bit)
            return;
        word |= bit;
        waiting++;
        const size_t w = size_t(position >> 6);
        summary[w >> 6] |= uint64_t(1) << (w & 63);
    }

    std::vector<uint64_t> bits;
    std::vector<uint64_t> summary;
    std::vector<int> next;
    int waiting = 0;
    int cursor = 0;
};

} // namespace

void InnerShape::pairFacesAcrossPlane(const GrowArray<Face*>& list)
{
    // Edge marks: the seam stamp on seam edges, so the faces below find theirs without
    // visiting the ends.
    const int seamStamp = getUniqueLargeInt();
    GrowArray<Edge*> seamEdges;
    for (Edge* e : edges) {
        if (!isSeamEdge(e)) {
            // Unchanged marks are not written: a large mesh's edges stay clean in the caches.
            if (e->mark != -1)
                e->mark = -1;
            continue;
        }
        e->mark = seamStamp;
        seamEdges.append(e);
    }
    pairFacesAcrossPlane(list, seamEdges, seamStamp);
}

namespace {

// A face of the numbered list: its tag names its position.
bool isListed(const InnerShape& mesh, const Face* f)
{
    return f->tag >= 0 && f->tag < mesh.faces.count && mesh.faces.data[f->tag] == f;
}

// The seams, the seeds and the flood. With prepared set, the faces start as it says (and
// list is the face list): the pass that gives every face its tag, mark and partner and
// queues those with a partner is left out, and a listed face is unvisited at mark -1
// instead of 0. A face outside the list is unvisited at 0 either way.
void floodFromSeam(InnerShape& mesh, const GrowArray<Face*>& list, const GrowArray<Edge*>& seamEdges,
                   int seamStamp, const PreparedFaces* prepared)
{
    auto& faces = mesh.faces;
    // The two faces of a seam edge mirror each other.
    for (Edge* e : seamEdges) {
        if (e->faces.count == 2) {
            e->faces.data[0]->partner = e->faces.data[1];
            e->faces.data[1]->partner = e->faces.data[0];
        }
    }

    // Seeds: a face and its neighbour across its last seam edge, in list order. Over the
    // whole numbered face list the faces with a seam edge are those of the seam edges,
    // put in list order by their numbers: no pass over every face's corners.
    const GrowArray<Face*>* seedFaces = &list;
    GrowArray<Face*> seamFaces;
    if (&list == &faces) {
        bool numbered = true;
        for (Edge* e : seamEdges)
            for (Face* f : e->faces) {
                numbered = numbered && f->index >= 0 && f->index < faces.count && faces.data[f->index] == f;
                seamFaces.append(f);
            }
        if (numbered) {
            auto byIndex = [](const Face* a, const Face* b) { return a->index < b->index; };
            std::sort(seamFaces.begin(), seamFaces.end(), byIndex);
            seamFaces.count = int(std::unique(seamFaces.begin(), seamFaces.end()) - seamFaces.begin());
            seedFaces = &seamFaces;
        }
    }
    bool seeded = false;
    for (Face* f : *seedFaces) {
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
        mesh.pairSymmetricFaceVertices(f, g, seam);
        seam->end1->partner = seam->end1;
        seam->end2->partner = seam->end2;
        seeded = true;
    }
    // No seam: faces straddling the plane seed, their corners paired by position. Without
    // seam edges the prepared faces that are their own partners are the listed ones.
    if (!seeded) {
        GrowArray<Vertex*> ring;
        auto seedFrom = [&](const Face* f) {
            ring.count = 0;
            f->appendOuterVertices(ring);
            mesh.pairVerticesByPosition(ring);
            seeded = true;
        };
        if (prepared && seamEdges.count == 0) {
            for (int i : prepared->ownPartners)
                seedFrom(faces.data[i]);
        } else {
            for (Face* f : list)
                if (f->partner == f)
                    seedFrom(f);
        }
    }
    if (!seeded)
        return;

    // Face marks: unvisited, 1 linked by the flood, 2 visited. Tags: list positions.
    SweepQueue queue(faces.count);
    if (prepared) {
        // Only the seam edges' faces changed mark or took a partner since the face pass.
        for (Edge* e : seamEdges)
            for (Face* f : e->faces) {
                if (!isListed(mesh, f))
                    continue;
                f->mark = -1;
                if (f->partner)
                    queue.push(f->tag, -1);
            }
        for (int i : prepared->ownPartners)
            queue.push(i, -1);
    } else {
        for (int i = 0; i < faces.count; i++) {
            Face* f = faces.data[i];
            f->mark = 0;
            f->tag = i;
            if (f->partner)
                queue.push(i, -1);
        }
    }
    auto unvisited = [&](const Face* n) {
        if (!prepared)
            return n->mark == 0;
        // Most faces met are visited (1 or 2): those need no look at the list.
        if (n->mark == -1)
            return isListed(mesh, n);
        return n->mark == 0 && !isListed(mesh, n);
    };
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
            if (!n || !unvisited(n))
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
            mesh.pairSymmetricFaceVertices(n, m, e);
            for (Face* linked : {n, m})
                if (isListed(mesh, linked))
                    queue.push(linked->tag, current);
        }
    }
}

} // namespace

void InnerShape::pairFacesAcrossPlane(const GrowArray<Face*>& list, const GrowArray<Edge*>& seamEdges, int seamStamp)
{
    floodFromSeam(*this, list, seamEdges, seamStamp, nullptr);
}

void pairFacesAcrossPlanePrepared(InnerShape& mesh, const GrowArray<Edge*>& seamEdges, int seamStamp,
                                  const PreparedFaces& prepared)
{
    floodFromSeam(mesh, mesh.faces, seamEdges, seamStamp, &prepared);
}
