// Lookups, counts and collections over a mesh's adjacency. Every list is walked in list
// order, which decides every tie; the collections use the elements' marks as scratch.
#include "Base/InnerShape.h"

#include "Base/Face.h"

namespace {

// Comparison codes: 0 equal, 1 not equal, 2 less, 3 greater; any other code matches nothing.
bool compareCount(int code, int value, int n)
{
    switch (code) {
    case CountEqual:
        return value == n;
    case CountNotEqual:
        return value != n;
    case CountLess:
        return value < n;
    case CountGreater:
        return value > n;
    default:
        return false;
    }
}

// Compares the two face lists pair by pair, which stays cheap while each edge holds only a few
// faces. An edge without faces shares none.
bool facesShareOne(const Edge* a, const Edge* b)
{
    for (const Face* f : a->faces)
        for (const Face* g : b->faces)
            if (f == g)
                return true;
    return false;
}

// Wraps at the start of the ring: in a ring of 4, corner 0 is preceded by corner 3 and corner 2 by
// corner 1.
int previousCorner(int i, int n) { return i == 0 ? n - 1 : i - 1; }

// The other corner edge of face at v: the one leaving v, or the one entering v when the
// leaving one is notThis. Null when v is not a corner or both are notThis.
Edge* otherEdgeAtVertex(const Face* face, const Vertex* v, const Edge* notThis)
{
    int i = face->vertexIndex(v);
    if (i < 0)
        return nullptr;
    Edge* leaving = face->corners.data[i].edge;
    if (leaving != notThis)
        return leaving;
    Edge* entering = face->corners.data[previousCorner(i, face->corners.count)].edge;
    return entering != notThis ? entering : nullptr;
}

void appendUnmarked(Vertex* v, int stamp, GrowArray<Vertex*>& out)
{
    if (!v || v->mark == stamp)
        return;
    v->mark = stamp;
    out.append(v);
}

} // namespace

// ---- Element lookups

Vertex* InnerShape::otherEndOfEdge(const Edge* edge, const Vertex* v)
{
    // v is not checked to be an end: for a vertex the edge does not hold, the result is end1.
    return edge->end1 == v ? edge->end2 : edge->end1;
}

Face* InnerShape::faceAcrossEdge(const Face* face, const Edge* edge)
{
    // A border edge has nothing across it, and an edge with three or more faces has no single
    // answer, so both give null.
    if (edge->faces.count != 2)
        return nullptr;
    return edge->faces.data[0] == face ? edge->faces.data[1] : edge->faces.data[0];
}

Edge* InnerShape::findEdge(const Vertex* a, const Vertex* b) const
{
    for (Edge* e : edges)
        if (e->joins(a, b))
            return e;
    return nullptr;
}

void InnerShape::buildVertexEdgeTables(VertexEdgeTables& tables)
{
    // The marks must hold the list numbers before entryOf reads them, and they also say which
    // entry belongs to which vertex. Any stamp or count kept in the vertex marks is lost here.
    numberVertexMarks();
    tables.clear();
    tables.reserve(vertices.count);
    for (int i = 0; i < vertices.count; i++)
        tables.append(PointerArray<Edge>());
    // An end that is not one of this mesh's vertices has no entry.
    auto entryOf = [&](const Vertex* v) -> PointerArray<Edge>* {
        // The range test guards the array access. The comparison after it rejects a vertex of
        // another mesh whose mark happens to fall within this list's range.
        if (!v || v->mark < 0 || v->mark >= vertices.count || vertices.data[v->mark] != v)
            return nullptr;
        return &tables.data[v->mark];
    };
    for (Edge* e : edges) {
        if (PointerArray<Edge>* t = entryOf(e->end1))
            t->append(e);
        // An edge with the same vertex at both ends is entered once, so an entry's count is a
        // number of edges, not of edge ends.
        if (e->end2 != e->end1)
            if (PointerArray<Edge>* t = entryOf(e->end2))
                t->append(e);
    }
}

// Continues an edge loop straight through a vertex of four edges. With edges e0 to e3 in turn
// around a vertex inside a quad grid, e0 shares a face with e1 and with e3, so e2 is the one
// returned.
Edge* InnerShape::loopEdgeThroughVertex(const VertexEdgeTables& tables, const Edge* edge, int vertexNumber)
{
    if (vertexNumber < 0 || vertexNumber >= tables.count)
        return nullptr;
    const PointerArray<Edge>& entry = tables.data[vertexNumber];
    if (entry.count != 4)
        return nullptr;
    for (Edge* e : entry)
        if (e->faces.count == 0 || !facesShareOne(e, edge))
            return e;
    return nullptr;
}

// Steps around v through two faces instead of using tables. With edges e0 to e3 in turn around v,
// starting at e0: the face between e0 and e1 gives e1 as r, the face across e1 gives e2. The
// valence of v is not tested, and the first face of the edge that leads to a result decides.
Edge* InnerShape::loopEdgeAcrossVertex(const Edge* edge, const Vertex* v)
{
    for (const Face* f : edge->faces) {
        // R: f's other edge at v; g: the face across it.
        Edge* r = otherEdgeAtVertex(f, v, edge);
        if (!r)
            continue;
        Face* g = f->neighbourAcross(r);
        // Triangles and quads are passed through; a larger face ends this way around, and the
        // edge's next face is tried.
        if (!g || g->corners.count > 4)
            continue;
        if (Edge* next = otherEdgeAtVertex(g, v, r))
            return next;
    }
    return nullptr;
}

// ---- Counts

int InnerShape::countFacesWithSides(int n) const
{
    // Each comparison adds 1 or 0. Only the outer ring is measured, so corners of holes do not
    // count as sides.
    int count = 0;
    for (const Face* f : faces)
        count += f->corners.count == n;
    return count;
}

int InnerShape::countFacesWithAtLeastSides(int n) const
{
    int count = 0;
    for (const Face* f : faces)
        count += f->corners.count >= n;
    return count;
}

int InnerShape::countFacesWithAtMostSides(int n) const
{
    int count = 0;
    for (const Face* f : faces)
        count += f->corners.count <= n;
    return count;
}

int InnerShape::countEdgesWithFaces(int n) const
{
    int count = 0;
    for (const Edge* e : edges)
        count += e->faces.count == n;
    return count;
}

bool InnerShape::hasFacelessEdge() const
{
    for (const Edge* e : edges)
        if (e->faces.count == 0)
            return true;
    return false;
}

// ---- Collections

void InnerShape::collectEdgesByFaceCount(int comparison, int count, GrowArray<Edge*>& out) const
{
    for (Edge* e : edges)
        if (compareCount(comparison, e->faces.count, count))
            out.append(e);
}

void InnerShape::collectVerticesByValence(int comparison, int valence, GrowArray<Vertex*>& out)
{
    // Marks serve as counters of edge ends, so they must start at zero. A vertex without edges
    // stays at 0 and can be asked for, and an edge with both ends at one vertex adds 2.
    zeroVertexMarks();
    for (Edge* e : edges) {
        if (e->end1)
            e->end1->mark++;
        if (e->end2)
            e->end2->mark++;
    }
    for (Vertex* v : vertices)
        if (compareCount(comparison, v->mark, valence))
            out.append(v);
}

void InnerShape::collectOwnEdges(const GrowArray<Edge*>& list, GrowArray<Edge*>& out)
{
    // An edge whose number names its own place in this mesh's list is this mesh's: while the
    // numbers hold, a short list is told apart without a pass over every edge.
    bool numbered = true;
    // One miss rejects the quick way for the whole list, since an outdated number does not prove
    // that the edge belongs elsewhere.
    for (const Edge* e : list)
        if (e && !(e->index >= 0 && e->index < edges.count && edges.data[e->index] == e)) {
            numbered = false;
            break;
        }
    if (numbered) {
        for (Edge* e : list)
            if (e)
                out.append(e);
        return;
    }
    // Otherwise a fresh stamp on this mesh's edges tells them from edges of other meshes.
    const int own = getUniqueLargeInt();
    // This overwrites the marks of the mesh's edges, while the quick way above leaves them alone.
    // A caller that needs its own marks must set them after this call, as edgesFormRing does.
    fillEdgeMarks(own);
    for (Edge* e : list)
        if (e && e->mark == own)
            out.append(e);
}

void collectEdgeVertices(const GrowArray<Edge*>& list, GrowArray<Vertex*>& out)
{
    const int stamp = getUniqueLargeInt();
    // Vertices already in out are stamped first, so results can be gathered over several calls
    // without repeats.
    for (Vertex* v : out)
        if (v)
            v->mark = stamp;
    for (const Edge* e : list) {
        appendUnmarked(e->end1, stamp, out);
        appendUnmarked(e->end2, stamp, out);
    }
}

void collectFaceVertices(const GrowArray<Face*>& list, GrowArray<Vertex*>& out)
{
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : out)
        if (v)
            v->mark = stamp;
    for (const Face* f : list) {
        // Hole corners are gathered as well as the outer ring, under the same stamp, so a vertex
        // on both is appended once.
        for (const FaceCorner& c : f->corners)
            appendUnmarked(c.vertex, stamp, out);
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                appendUnmarked(c.vertex, stamp, out);
    }
}

// The leading :: in the body is needed: without it the name would find this member and call itself
// forever.
void InnerShape::collectEdgeVertices(const GrowArray<Edge*>& list, GrowArray<Vertex*>& out) const
{
    ::collectEdgeVertices(list, out);
}

void InnerShape::collectFaceVertices(const GrowArray<Face*>& list, GrowArray<Vertex*>& out) const
{
    ::collectFaceVertices(list, out);
}

void InnerShape::triangleIndices(GrowArray<int>& out)
{
    numberVertexMarks();
    for (const Face* f : faces)
        f->triangleIndices(out);
}

// ---- Predicates over an edge list

bool InnerShape::edgesFormRing(const GrowArray<Edge*>& list)
{
    PointerArray<Edge> own;
    collectOwnEdges(list, own);
    const int listed = getUniqueLargeInt();
    for (Edge* e : own)
        e->mark = listed;
    auto holdsAnotherListed = [&](const GrowArray<FaceCorner>& ring, const Edge* e) {
        // The edge itself is left out, or each edge would satisfy the test alone.
        for (const FaceCorner& c : ring)
            if (c.edge && c.edge != e && c.edge->mark == listed)
                return true;
        return false;
    };
    // The test is local: each edge needs a face with another listed edge in the same ring, outer
    // or hole. Connection of the whole list is not tested, and an empty list passes.
    for (const Edge* e : own) {
        bool found = false;
        for (const Face* f : e->faces) {
            found = holdsAnotherListed(f->corners, e);
            for (int h = 0; !found && h < f->holes.count; h++)
                found = holdsAnotherListed(f->holes.data[h].corners, e);
            if (found)
                break;
        }
        if (!found)
            return false;
    }
    return true;
}

bool InnerShape::edgesFormClosedLoops(const GrowArray<Edge*>& list)
{
    PointerArray<Edge> own;
    collectOwnEdges(list, own);
    if (own.count == 0)
        return false;
    // All ends are cleared before any is counted; clearing and counting in one loop would wipe
    // counts at shared vertices. Only the vertices touched are reset, not the whole mesh.
    for (Edge* e : own) {
        if (!e->end1 || !e->end2)
            return false;
        e->end1->mark = 0;
        e->end2->mark = 0;
    }
    for (Edge* e : own) {
        e->end1->mark++;
        e->end2->mark++;
    }
    // Every end must be met exactly twice. Four edges of a square pass, an open chain fails with 1
    // at its tips, and two loops crossing at a vertex fail with 4 there. Several separate loops
    // pass together.
    for (const Edge* e : own)
        if (e->end1->mark != 2 || e->end2->mark != 2)
            return false;
    return true;
}
