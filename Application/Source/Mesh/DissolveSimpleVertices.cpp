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

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

class VertexEdgeIndex {
public:
    explicit VertexEdgeIndex(InnerShape& mesh) : vertices(mesh.vertices)
    {
        mesh.buildVertexEdgeTables(tables); // vertex marks: list positions
        mesh.numberEdgeMarks();             // edge marks: list positions, the table order
    }

    // The vertex's number, or -1 for a vertex outside the list.
    int numberOf(const Vertex* v) const
    {
        if (!v || v->mark < 0 || v->mark >= vertices.count || vertices.data[v->mark] != v)
            return -1;
        return v->mark;
    }

    PointerArray<Edge>& edgesAt(int n) { return tables.data[n]; }

    void remove(const Vertex* v, Edge* e)
    {
        const int n = numberOf(v);
        if (n >= 0)
            tables.data[n].remove(e);
    }

    // Keeps the entry in edge-list order.
    void insert(const Vertex* v, Edge* e)
    {
        const int n = numberOf(v);
        if (n < 0)
            return;
        PointerArray<Edge>& at = tables.data[n];
        at.append(e);
        for (int i = at.count - 1; i > 0 && at.data[i - 1]->mark > e->mark; i--)
            at.swap(i - 1, i);
    }

private:
    const PointerArray<Vertex>& vertices;
    VertexEdgeTables tables;
};

// A ring whose corners leave one by one: corners keep their places until the ring is
// compacted; live ones are linked in ring order, and so are each vertex's live places, so
// its first place is found at once. One hash entry per vertex and flat arrays: no heap
// block per vertex.
class LongRing {
public:
    explicit LongRing(GrowArray<FaceCorner>& corners) : ring(corners)
    {
        const int n = ring.count;
        prev.resize(size_t(n));
        next.resize(size_t(n));
        nextPlace.resize(size_t(n));
        gone.assign(size_t(n), 0);
        first.reserve(size_t(n));
        for (int i = n - 1; i >= 0; i--) {
            prev[size_t(i)] = (i + n - 1) % n;
            next[size_t(i)] = (i + 1) % n;
            auto found = first.emplace(ring.data[i].vertex, i);
            nextPlace[size_t(i)] = found.second ? -1 : found.first->second;
            found.first->second = i;
        }
    }

    int firstPlaceOf(const Vertex* v) const
    {
        auto found = first.find(v);
        return found == first.end() ? -1 : found->second;
    }

    int before(int i) const { return prev[size_t(i)]; }
    int after(int i) const { return next[size_t(i)]; }

    // Only a vertex's first place ever leaves (the rings are searched from their start).
    void remove(int i)
    {
        first[ring.data[i].vertex] = nextPlace[size_t(i)];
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
    // Each vertex's first live place, -1 when none is left.
    std::unordered_map<const Vertex*, int> first;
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
    }

private:
    static const int Long = 32;

    LongRing* longRing(GrowArray<FaceCorner>& ring)
    {
        auto found = rings.find(&ring);
        if (found != rings.end())
            return found->second.get();
        if (ring.count <= Long)
            return nullptr;
        return rings.emplace(&ring, std::make_unique<LongRing>(ring)).first->second.get();
    }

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

} // namespace

void InnerShape::dissolveSimpleVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    VertexEdgeIndex index(*this);
    RingCorners rings;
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
        PointerArray<Edge>& at = index.edgesAt(n);
        if (at.count == 0) {
            vertexGone.data[n] = 1;
        } else if (at.count == 1) {
            Edge* e = at.data[0];
            if (e->faces.count != 0)
                continue;
            edgeGone.data[e->mark] = 1;
            index.remove(e->otherEnd(b), e);
            at.count = 0;
            vertexGone.data[n] = 1;
        } else if (at.count == 2) {
            Edge* s = at.data[0];
            Edge* t = at.data[1];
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

            // The tables follow the edges' ends: s leaves the ends it lost and joins the
            // ones it gained; t leaves the mesh.
            for (Vertex* old : {before1, before2})
                if (!s->hasEnd(old))
                    index.remove(old, s);
            for (Vertex* now : {s->end1, s->end2})
                if (now != before1 && now != before2)
                    index.insert(now, s);
            index.remove(t->end1, t);
            if (t->end2 != t->end1)
                index.remove(t->end2, t);
            edgeGone.data[t->mark] = 1;
            at.count = 0;
            vertexGone.data[n] = 1;
        }
    }

    rings.compactAll();
    int i = 0;
    vertices.compact([&](Vertex*) { return !vertexGone.data[i++]; });
    i = 0;
    edges.compact([&](Edge*) { return !edgeGone.data[i++]; });
    faces.compact([](Face* f) { return f->corners.count > 2; });
    rebuildEdges(false);
}
