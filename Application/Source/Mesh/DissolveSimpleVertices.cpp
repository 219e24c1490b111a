// The first step of dissolving vertices: the listed vertices with no edge, one edge without
// faces, or exactly two edges leave the mesh; at a vertex of two edges the edges become
// one and the vertex leaves every ring through it.
//
// A vertex's edges come from a vertex-to-edge table built once and kept current as edges
// change their ends; what leaves the lists is flagged and taken out in one compaction each,
// so the work grows with the mesh and the listed vertices, not with their product. Corners
// leave a long ring the same way: the ring is read as a linked list with each vertex's
// places noted, and compacted once at the end, so dissolving every corner of a
// 10,000-corner face costs no scan of the ring per corner.
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {

// Each vertex's edges in edge-list order, all in one flat array: the entries of the
// vertices lie one after another, each with room for the edges it has, so a mesh of many
// vertices makes no heap block per vertex. An entry that must grow moves to the end.
class VertexEdgeIndex {
public:
    explicit VertexEdgeIndex(InnerShape& mesh) : vertices(mesh.vertices)
    {
        mesh.numberVertexMarks(); // vertex marks: list positions
        mesh.numberEdgeMarks();   // edge marks: list positions, the entry order
        const int n = vertices.count;
        entries.assign(size_t(n), Entry{0, 0, 0});
        for (Edge* e : mesh.edges)
            forEachEnd(e, [&](int k) { entries[size_t(k)].room++; });
        int at = 0;
        for (Entry& entry : entries) {
            entry.start = at;
            at += entry.room;
        }
        slots.resize(size_t(at));
        for (Edge* e : mesh.edges)
            forEachEnd(e, [&](int k) {
                Entry& entry = entries[size_t(k)];
                slots[size_t(entry.start + entry.count++)] = e;
            });
    }

    // The vertex's number, or -1 for a vertex outside the list.
    int numberOf(const Vertex* v) const
    {
        if (!v || v->mark < 0 || v->mark >= vertices.count || vertices.data[v->mark] != v)
            return -1;
        return v->mark;
    }

    int countAt(int n) const { return entries[size_t(n)].count; }
    Edge* edgeAt(int n, int i) const { return slots[size_t(entries[size_t(n)].start + i)]; }
    void clearAt(int n) { entries[size_t(n)].count = 0; }

    // Takes out the vertex's first entry of e, keeping the others in order.
    void remove(const Vertex* v, Edge* e)
    {
        const int n = numberOf(v);
        if (n < 0)
            return;
        Entry& entry = entries[size_t(n)];
        Edge** at = slots.data() + entry.start;
        for (int i = 0; i < entry.count; i++) {
            if (at[i] != e)
                continue;
            for (int j = i; j + 1 < entry.count; j++)
                at[j] = at[j + 1];
            entry.count--;
            return;
        }
    }

    // Keeps the entry in edge-list order.
    void insert(const Vertex* v, Edge* e)
    {
        const int n = numberOf(v);
        if (n < 0)
            return;
        Entry& entry = entries[size_t(n)];
        if (entry.count == entry.room) {
            const int start = int(slots.size());
            const int room = 2 * entry.room + 2;
            slots.resize(slots.size() + size_t(room));
            for (int i = 0; i < entry.count; i++)
                slots[size_t(start + i)] = slots[size_t(entry.start + i)];
            entry.start = start;
            entry.room = room;
        }
        Edge** at = slots.data() + entry.start;
        int i = entry.count++;
        at[i] = e;
        for (; i > 0 && at[i - 1]->mark > e->mark; i--)
            std::swap(at[i - 1], at[i]);
    }

private:
    struct Entry {
        int start;
        int count;
        int room;
    };

    // f(number) for each end of e in the list, once for an edge with both ends on one vertex.
    template <class F>
    void forEachEnd(const Edge* e, F f) const
    {
        const int a = numberOf(e->end1);
        if (a >= 0)
            f(a);
        if (e->end2 != e->end1) {
            const int b = numberOf(e->end2);
            if (b >= 0)
                f(b);
        }
    }

    const PointerArray<Vertex>& vertices;
    std::vector<Entry> entries;
    std::vector<Edge*> slots;
};

// Each vertex's first live place in a ring, by open addressing over flat arrays: a look-up
// is a short probe, and a ring of thousands of vertices makes no heap block per vertex.
class FirstPlaces {
public:
    explicit FirstPlaces(int vertices)
    {
        size_t size = 16;
        shift = 60;
        while (size < size_t(vertices) * 2) {
            size *= 2;
            shift--;
        }
        keys.assign(size, nullptr);
        places.assign(size, -1);
        mask = size - 1;
    }

    // The vertex's slot; a new one (place -1) when the vertex has none yet.
    int& placeOf(const Vertex* v)
    {
        size_t i = slotFor(v);
        if (!keys[i])
            keys[i] = v;
        return places[i];
    }

    // -1 when the vertex has no place.
    int find(const Vertex* v) const
    {
        const size_t i = slotFor(v);
        return keys[i] ? places[i] : -1;
    }

private:
    // The slot holding v, or the empty one where it would go. Null marks an empty slot, so
    // a null vertex is keyed by an address no vertex has.
    size_t slotFor(const Vertex* v) const
    {
        const Vertex* key = v ? v : nullKey();
        // The product's high bits: its low ones follow the address's, which the pool's
        // spacing leaves in step.
        size_t i = size_t((uint64_t(uintptr_t(key)) * 0x9E3779B97F4A7C15ull) >> shift);
        while (keys[i] && keys[i] != key)
            i = (i + 1) & mask;
        return i;
    }
    static const Vertex* nullKey() { return reinterpret_cast<const Vertex*>(uintptr_t(1)); }

    std::vector<const Vertex*> keys;
    std::vector<int> places;
    size_t mask = 0;
    int shift = 60;
};

// A ring whose corners leave one by one: corners keep their places until the ring is
// compacted; live ones are linked in ring order, and so are each vertex's live places, so
// its first place is found at once. Flat arrays only: no heap block per vertex.
class LongRing {
public:
    explicit LongRing(GrowArray<FaceCorner>& corners) : ring(corners), first(corners.count)
    {
        const int n = ring.count;
        prev.resize(size_t(n));
        next.resize(size_t(n));
        nextPlace.resize(size_t(n));
        gone.assign(size_t(n), 0);
        for (int i = n - 1; i >= 0; i--) {
            prev[size_t(i)] = (i + n - 1) % n;
            next[size_t(i)] = (i + 1) % n;
            int& place = first.placeOf(ring.data[i].vertex);
            nextPlace[size_t(i)] = place;
            place = i;
        }
    }

    int firstPlaceOf(const Vertex* v) const { return first.find(v); }

    int before(int i) const { return prev[size_t(i)]; }
    int after(int i) const { return next[size_t(i)]; }

    // Only a vertex's first place ever leaves (the rings are searched from their start).
    void remove(int i)
    {
        first.placeOf(ring.data[i].vertex) = nextPlace[size_t(i)];
        gone[size_t(i)] = 1;
        next[size_t(prev[size_t(i)])] = next[size_t(i)];
        prev[size_t(next[size_t(i)])] = prev[size_t(i)];
    }

    void compact()
    {
        int k = 0;
        ring.compact([&](const FaceCorner&) { return !gone[size_t(k++)]; });
    }

private:
    GrowArray<FaceCorner>& ring;
    std::vector<int> prev, next, nextPlace;
    std::vector<char> gone;
    FirstPlaces first;
};

// Corners leave short rings at once (their scan is cheap) and long ones through a LongRing.
class RingCorners {
public:
    // Position of v's first corner in ring, -1 when none.
    int find(GrowArray<FaceCorner>& ring, const Vertex* v)
    {
        if (LongRing* r = longRing(ring))
            return r->firstPlaceOf(v);
        for (int k = 0; k < ring.count; k++)
            if (ring.data[k].vertex == v)
                return k;
        return -1;
    }

    // Sketch, X -s- b -t- Y (either edge on either side), b at place g:
    //   ring ... X, b, Y ...   becomes   ... X, Y ...   with s joining X and Y.
    void removeCorner(GrowArray<FaceCorner>& ring, int g, Edge* s)
    {
        LongRing* r = longRing(ring);
        const int e = ring.count;
        const int before = r ? r->before(g) : (g - 1 + e) % e;
        const int after = r ? r->after(g) : (g + 1) % e;
        s->end1 = ring.data[before].vertex;
        s->end2 = ring.data[after].vertex;
        if (ring.data[g].edge == s)
            ring.data[before].edge = s;
        if (r)
            r->remove(g);
        else
            ring.removeAt(g);
    }

    void compactAll()
    {
        for (auto& entry : rings)
            entry.second->compact();
        rings.clear();
        lastRing = nullptr;
        lastLong = nullptr;
    }

private:
    static const int Long = 32;

    // A vertex's step asks for the same ring twice running: the last answer is kept.
    LongRing* longRing(GrowArray<FaceCorner>& ring)
    {
        if (&ring == lastRing)
            return lastLong;
        lastRing = &ring;
        auto found = rings.find(&ring);
        if (found != rings.end())
            lastLong = found->second.get();
        else if (ring.count <= Long)
            lastLong = nullptr; // rings only shrink here: a short ring stays short
        else
            lastLong = rings.emplace(&ring, std::make_unique<LongRing>(ring)).first->second.get();
        return lastLong;
    }

    GrowArray<FaceCorner>* lastRing = nullptr;
    LongRing* lastLong = nullptr;

    std::unordered_map<GrowArray<FaceCorner>*, std::unique_ptr<LongRing>> rings;
};

// The ring of face through v: the outer ring when it holds v, else the first hole ring that
// does; null when none. at receives v's position.
GrowArray<FaceCorner>* ringThrough(RingCorners& corners, Face* face, const Vertex* v, int& at)
{
    at = corners.find(face->corners, v);
    if (at >= 0)
        return &face->corners;
    for (Face& hole : face->holes) {
        at = corners.find(hole.corners, v);
        if (at >= 0)
            return &hole.corners;
    }
    return nullptr;
}

// A corner whose vertex the next corner repeats goes (its edge would join the vertex to
// itself), in the outer ring and every hole.
void dropRepeatedCorners(Face* f)
{
    auto drop = [](GrowArray<FaceCorner>& ring) {
        for (int k = 0; ring.count > 1 && k < ring.count;) {
            if (ring.data[k].vertex == ring.data[(k + 1) % ring.count].vertex)
                ring.removeAt(k);
            else
                k++;
        }
    };
    drop(f->corners);
    for (Face& hole : f->holes)
        drop(hole.corners);
}

} // namespace

void InnerShape::dissolveSimpleVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    VertexEdgeIndex index(*this);
    RingCorners rings;
    GrowArray<Face*> rounded; // faces whose rings went round a vertex that closed a loop
    GrowArray<char> vertexGone, edgeGone;
    vertexGone.reserve(vertices.count);
    for (int i = 0; i < vertices.count; i++)
        vertexGone.append(0);
    edgeGone.reserve(edges.count);
    for (int i = 0; i < edges.count; i++)
        edgeGone.append(0);

    for (Vertex* b : list) {
        const int n = index.numberOf(b);
        if (n < 0 || vertexGone.data[n])
            continue;
        const int edgeCount = index.countAt(n);
        if (edgeCount == 0) {
            vertexGone.data[n] = 1;
        } else if (edgeCount == 1) {
            Edge* e = index.edgeAt(n, 0);
            if (e->faces.count != 0)
                continue;
            edgeGone.data[e->mark] = 1;
            index.remove(e->otherEnd(b), e);
            index.clearAt(n);
            vertexGone.data[n] = 1;
        } else if (edgeCount == 2) {
            Edge* s = index.edgeAt(n, 0);
            Edge* t = index.edgeAt(n, 1);
            Vertex* before1 = s->end1;
            Vertex* before2 = s->end2;
            for (Face* f : s->faces) {
                int g = -1;
                GrowArray<FaceCorner>* ring = ringThrough(rings, f, b, g);
                if (ring)
                    rings.removeCorner(*ring, g, s);
            }
            if (s->faces.count == 0) {
                Vertex* across = t->otherEnd(b);
                s->replaceEnd(b, across);
            }
            // Both edges lead to one vertex X: without b the loop they closed is an edge
            // from X to itself, which bounds nothing (and whose halves double up at every
            // subdivision level), so s goes with t. A ring that went round b keeps X twice
            // running; one of the two goes once the rings are compacted.
            //   X -s- b -t- X   ->   X      ring ... P, X, b, X, Q ...  ->  ... P, X, Q ...
            const bool loop = s->end1 == s->end2;
            if (loop)
                for (Face* f : s->faces)
                    rounded.append(f);

            // The tables follow the edges' ends: t leaves the mesh; s leaves the ends it
            // lost and joins the ones it gained, which t's leaving made room for (the
            // entries stay in edge-list order, so the order of these steps does not show).
            index.remove(t->end1, t);
            if (t->end2 != t->end1)
                index.remove(t->end2, t);
            for (Vertex* old : {before1, before2})
                if (!s->hasEnd(old))
                    index.remove(old, s);
            for (Vertex* now : {s->end1, s->end2})
                if (now != before1 && now != before2)
                    index.insert(now, s);
            edgeGone.data[t->mark] = 1;
            if (loop) {
                index.remove(s->end1, s);
                edgeGone.data[s->mark] = 1;
            }
            index.clearAt(n);
            vertexGone.data[n] = 1;
        }
    }

    rings.compactAll();
    for (Face* f : rounded)
        dropRepeatedCorners(f);
    int i = 0;
    vertices.compact([&](Vertex*) { return !vertexGone.data[i++]; });
    i = 0;
    edges.compact([&](Edge*) { return !edgeGone.data[i++]; });
    // A ring left with two corners or fewer bounds nothing: a face goes, a hole closes.
    faces.compact([](Face* f) {
        f->holes.compact([](const Face& hole) { return hole.corners.count > 2; });
        return f->corners.count > 2;
    });
    rebuildEdges(false);
    // Cutting out two vertices on parallel paths between the same ends leaves one edge
    // that a ring runs out along and straight back: the spike goes, as after dissolving
    // edges, or the face would use one edge twice, which no subdivision level can hold.
    //   ring ... a, x, b, y, a ...  ->  ... a, b, a ...  ->  ... a ...
    for (Face* f : faces)
        removeDanglingCorners(f);
    faces.compact([](Face* f) { return f->corners.count > 0; });
}
