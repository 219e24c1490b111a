// Deriving the edges from the faces' corner rings: the rebuild after an edit and the
// finishing pass of a mesh assembled from faces alone. Both find the edge of a vertex pair
// through a hash table keyed by the unordered pair, so they are linear in the mesh size.
#include "Base/InnerShape.h"

#include "Base/Face.h"

#include <cstdint>
#include <utility>

namespace {

// Open-addressing table from an unordered vertex pair to the one edge registered for it.
// The key is read from the edge's own ends, so a slot holds only the edge pointer.
class EdgePairTable {
public:
    explicit EdgePairTable(int expected) { allocate(capacityFor(expected)); }
    ~EdgePairTable() { delete[] slots; }
    EdgePairTable(const EdgePairTable&) = delete;
    EdgePairTable& operator=(const EdgePairTable&) = delete;

    Edge* find(const Vertex* a, const Vertex* b) const
    {
        for (uint64_t i = hashPair(a, b) & mask;; i = (i + 1) & mask) {
            Edge* e = slots[i];
            if (!e)
                return nullptr;
            if ((e->end1 == a && e->end2 == b) || (e->end1 == b && e->end2 == a))
                return e;
        }
    }

    // The caller has checked that the edge's pair is not registered yet.
    void add(Edge* edge)
    {
        if (2 * (used + 1) > capacity)
            regrow();
        insert(edge);
        used++;
    }

private:
    static uint64_t hashPair(const Vertex* a, const Vertex* b)
    {
        uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(a));
        uint64_t y = uint64_t(reinterpret_cast<uintptr_t>(b));
        if (x > y) {
            uint64_t t = x;
            x = y;
            y = t;
        }
        uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 31;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return h;
    }

    static uint64_t capacityFor(int expected)
    {
        uint64_t c = 16;
        while (c < 2 * uint64_t(expected > 0 ? expected : 0))
            c *= 2;
        return c;
    }

    void allocate(uint64_t c)
    {
        capacity = c;
        mask = c - 1;
        slots = new Edge*[c]();
    }

    void insert(Edge* edge)
    {
        uint64_t i = hashPair(edge->end1, edge->end2) & mask;
        while (slots[i])
            i = (i + 1) & mask;
        slots[i] = edge;
    }

    void regrow()
    {
        Edge** old = slots;
        uint64_t oldCapacity = capacity;
        allocate(capacity * 2);
        for (uint64_t i = 0; i < oldCapacity; i++)
            if (old[i])
                insert(old[i]);
        delete[] old;
    }

    Edge** slots = nullptr;
    uint64_t capacity = 0;
    uint64_t mask = 0;
    uint64_t used = 0;
};

// A new edge as Edge() makes one (no face, no crease, boundary, subdivision or diagonal
// bit) joining a to b.
Edge* newEdge(Vertex* a, Vertex* b)
{
    Edge* e = new Edge();
    e->end1 = a;
    e->end2 = b;
    return e;
}

bool joins(const Edge* e, const Vertex* a, const Vertex* b)
{
    return (e->end1 == a && e->end2 == b) || (e->end1 == b && e->end2 == a);
}

int countCorners(const GrowArray<Face*>& faces)
{
    int n = 0;
    for (const Face* f : faces) {
        n += f->corners.count;
        for (const Face& hole : f->holes)
            n += hole.corners.count;
    }
    return n;
}

// Calls visit(ring, owner) for the outer ring and then every hole ring of every face, in
// face-list order. For a hole ring the owner is the face that holds the hole.
template <class Visit>
void forEachRing(GrowArray<Face*>& faces, Visit visit)
{
    for (Face* f : faces) {
        visit(f->corners, f);
        for (Face& hole : f->holes)
            visit(hole.corners, f);
    }
}

void setBoundaryBits(GrowArray<Edge*>& edges)
{
    for (Edge* e : edges)
        e->setBoundary(e->faces.count <= 1);
}

} // namespace

void InnerShape::rebuildEdges(bool recycleDuplicates)
{
    bumpChangeCount();
    numberVertexMarks();

    // Merge pass: the first edge of each pair stays; a later edge of the same pair is a
    // duplicate; the same edge listed again is simply dropped. Every face list is refilled
    // below, so every one is emptied here, the dropped edges' too.
    // Every pair is either listed already or, in a mesh of shared sides, one for two corners.
    const int corners = countCorners(faces);
    EdgePairTable table(edges.count > corners / 2 ? edges.count : corners / 2);
    PointerArray<Edge> duplicates;
    PointerArray<Edge> kept;
    kept.reserve(edges.count);
    for (Edge* e : edges) {
        Edge* registered = table.find(e->end1, e->end2);
        if (!registered) {
            e->faces.count = 0; // refilled below; the buffer is reused
            table.add(e);
            kept.append(e);
        } else if (registered != e) {
            e->faces.clear();
            duplicates.append(e);
        }
    }
    edges = std::move(kept);

    // Missing edges: a corner without an edge takes the edge its pair already has, or else a
    // new one, in face, ring and corner order. This keeps the same edges, in the same order,
    // as making an edge for every such corner and merging afterwards would, without making
    // (and then dropping) an edge for every side a new face shares with the mesh: one table
    // lookup per corner instead.
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            if (c.edge)
                continue;
            Vertex* next = ring.data[(k + 1) % ring.count].vertex;
            Edge* e = table.find(c.vertex, next);
            if (!e) {
                e = newEdge(c.vertex, next);
                edges.append(e);
                table.add(e);
            }
            c.edge = e;
        }
    });

    // Face pass: every corner takes the kept edge of its own vertex pair. A corner whose
    // edge does not join its vertex to the next one (left stale by an edit) is treated as a
    // corner without an edge, so afterwards every corner's edge joins the right vertices.
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face* owner) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            Vertex* next = ring.data[(k + 1) % ring.count].vertex;
            Edge* held = c.edge;
            Edge* edge = table.find(c.vertex, next);
            if (!edge) {
                // An edge outside the edge list that joins the pair joins it now; its old
                // face list means nothing here.
                if (held && joins(held, c.vertex, next)) {
                    edge = held;
                    edge->faces.count = 0;
                } else {
                    edge = newEdge(c.vertex, next);
                }
                edges.append(edge);
                table.add(edge);
            }
            edge->faces.append(owner);
            if (held != edge) {
                c.edge = edge;
                if (held && joins(held, c.vertex, next))
                    duplicates.append(held);
            }
        }
    });

    // The bit says "at most one face", both ways: an edge that gained its second face
    // (a hole closed) loses it.
    setBoundaryBits(edges);

    // Each duplicate once (all are collected before any goes back to the pool). The kept
    // edges are never among them. Only the caller knows whether something else (an undo
    // record) still holds the dropped edges, so they are recycled only when it asks.
    for (Edge* d : duplicates)
        d->mark = 0;
    duplicates.compact([](Edge* d) {
        if (d->mark != 0)
            return false;
        d->mark = 1;
        return true;
    });
    if (recycleDuplicates)
        for (Edge* d : duplicates)
            d->recycle();

    renumberElements();
}

void InnerShape::finishTopology()
{
    bumpChangeCount();
    if (faces.count == 0)
        return;
    numberVertexMarks();

    // Edges held by corners are made afresh; the others (wire edges) stay, in order.
    for (Edge* e : edges)
        e->mark = 1;
    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face*) {
        for (FaceCorner& c : ring)
            if (c.edge)
                c.edge->mark = 0;
    });
    edges.compact([](Edge* e) { return e->mark == 1; });

    // The kept wire edges are registered too, so a face that joins their vertices uses
    // them instead of making a second edge for the pair. The first of a repeated pair wins.
    EdgePairTable table(edges.count + countCorners(faces) / 2);
    for (Edge* e : edges) {
        e->faces.count = 0;
        if (!table.find(e->end1, e->end2))
            table.add(e);
    }

    forEachRing(faces, [&](GrowArray<FaceCorner>& ring, Face* owner) {
        for (int k = 0; k < ring.count; k++) {
            FaceCorner& c = ring.data[k];
            Vertex* a = c.vertex;
            Vertex* b = ring.data[(k + 1) % ring.count].vertex;
            Edge* e = table.find(a, b);
            if (!e) {
                e = newEdge(a, b);
                table.add(e);
                edges.append(e);
            }
            e->faces.append(owner);
            c.edge = e;
        }
    });

    setBoundaryBits(edges);
    renumberElements();
}
