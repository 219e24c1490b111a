// The first step of dissolving vertices: the listed vertices with no edge, one edge without
// faces, or exactly two edges leave the mesh; at a vertex of two edges the edges become
// one and the vertex leaves every ring through it.
//
// A vertex's edges come from a vertex-to-edge table built once and kept current as edges
// change their ends; what leaves the lists is flagged and taken out in one compaction each,
// so the work grows with the mesh and the listed vertices, not with their product.
#include "Base/Face.h"
#include "Base/InnerShape.h"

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

// The ring of face through v: the outer ring when it holds v, else the first hole ring that
// does; null when none. at receives v's position.
GrowArray<FaceCorner>* ringThrough(Face* face, const Vertex* v, int& at)
{
    at = face->vertexIndex(v);
    if (at >= 0)
        return &face->corners;
    for (Face& hole : face->holes) {
        for (int k = 0; k < hole.corners.count; k++) {
            if (hole.corners.data[k].vertex == v) {
                at = k;
                return &hole.corners;
            }
        }
    }
    return nullptr;
}

} // namespace

void InnerShape::dissolveSimpleVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    VertexEdgeIndex index(*this);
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
            // Sketch, X -s- b -t- Y (either edge on either side):
            //   rings ... X, b, Y ...   become   ... X, Y ...   with s joining X and Y.
            Edge* s = at.data[0];
            Edge* t = at.data[1];
            Vertex* before1 = s->end1;
            Vertex* before2 = s->end2;
            for (Face* f : s->faces) {
                int g = -1;
                GrowArray<FaceCorner>* ring = ringThrough(f, b, g);
                if (!ring)
                    continue;
                const int e = ring->count;
                const int prev = (g - 1 + e) % e;
                s->end1 = ring->data[prev].vertex;
                s->end2 = ring->data[(g + 1) % e].vertex;
                if (ring->data[g].edge == s)
                    ring->data[prev].edge = s;
                ring->removeAt(g);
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

    int i = 0;
    vertices.compact([&](Vertex*) { return !vertexGone.data[i++]; });
    i = 0;
    edges.compact([&](Edge*) { return !edgeGone.data[i++]; });
    faces.compact([](Face* f) { return f->corners.count > 2; });
    rebuildEdges(false);
}
