// Rebuilding a UV layout from the texture coordinates stored in the source's face corners
// and from its texture-seam edges.
//
// Build pass: one proxy face per source face; a corner shares a proxy vertex with a face
// built before it only at the same mesh vertex and with exactly the same (u, v, w), so the
// layout falls apart wherever the coordinates jump. With splitAtSeams, vertices touching a
// seam are never shared while building; the join stage then welds them again across every
// edge that is neither a border nor a seam:
//
//     before join (seam between the rows):     after join:
//       b1 ---- b2 | b2' ---- b3                 b1 ---- b2 ---- b3
//       |  F       |       G  |                  |  F    |    G  |
//       a1 ---- a2 | a2' ---- a3   (F, G share   a1 ---- a2 ---- a3
//                                   edge a2-b2)
//
// Without seams to split at (and without hole rings, or a ring through one vertex twice)
// every mesh vertex has at most one layout vertex per coordinate and every pair of layout
// vertices at most one edge, so the join has nothing to weld: the plain build then finds a
// corner's vertex among those already made for its mesh vertex, and a ring edge among
// those already at its first end, instead of searching the built faces round the vertex.
#include "Shapes/TextureProxy.h"

#include "Base/BulkElements.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

struct PinRecord {
    Face* sourceFace;
    int corner;
};

bool sameXYZ(const Vertex* a, float u, float v, float w) { return a->x == u && a->y == v && a->z == w; }
bool sameXYZ(const Vertex* a, const Vertex* b) { return sameXYZ(a, b->x, b->y, b->z); }

Vertex* meshVertexOf(const Vertex* v) { return v->isProxy() ? static_cast<const ProxyVertex*>(v)->sourceVertex : nullptr; }

// A face round a source vertex: its position in the source and the first corner at the
// vertex, in the order the vertex face lists would hold them (a face once per corner there).
struct FaceAround {
    int face;
    int corner;
};

// A corner edge of a built proxy face with its ends, read from the face's ring (corner k's
// edge runs to corner k + 1 until the join), so that matching it touches no edge.
struct CandidateEdge {
    Edge* edge;
    const Vertex* a;
    const Vertex* b;
    bool joins(const Vertex* x, const Vertex* y) const { return (a == x && b == y) || (a == y && b == x); }
};

// A layout vertex of the plain build before it is made: its coordinates, its source
// vertex's position, and the built face whose ring made it.
struct PlainPoint {
    float u, v, w;
    int source;
    int bornIn;
};

// Working lists kept from one rebuild to the next: a large layout is rebuilt at every seam
// change, and fresh lists of its size cost more in page faults than the work done in them.
struct RebuildRoom {
    GrowArray<Face*> proxyFaceOf;
    GrowArray<int> aroundStart;
    GrowArray<FaceAround> around;
    GrowArray<int> cursor;
    GrowArray<Face*> processed;
    // The plain build: the first layout vertex made for each source vertex and, per layout
    // vertex, the next one of its mesh vertex; the edges at each layout vertex as slots (2k
    // at edge k's first end, 2k + 1 at its second) chained from firstSlot, with the
    // slot's other end; the last face whose ring met each source vertex.
    GrowArray<int> firstOfVertex;
    GrowArray<int> nextOfVertex;
    GrowArray<int> firstSlot;
    GrowArray<int> nextSlot;
    GrowArray<int> slotOtherEnd;
    GrowArray<int> ringMet;
    // The plain build's plan, worked out in numbers before any element is made: each layout
    // vertex's point, and each built corner's layout vertex and edge.
    GrowArray<PlainPoint> points;
    GrowArray<int> cornerVertex;
    GrowArray<int> cornerEdge;
    // The number of faces each planned edge will list.
    GrowArray<int> edgeFaces;
};
RebuildRoom& rebuildRoom()
{
    static RebuildRoom room;
    return room;
}

// Gives the list count entries, keeping its room when that is enough (old values are left
// as they are).
template <class T>
void sizeKeepingRoom(GrowArray<T>& list, int count)
{
    if (list.room() < count || list.hasLentRoom())
        list.reserveExactly(count);
    list.count = count;
}

// The list takes the buffer of an earlier list of its kind when that is big enough and not
// much too big, else lent room for exactly n (a new layout's lists are as large as the
// mesh's: heap room would be fresh memory, cleared, at every new layout); empty either way.
template <class T>
void takeRoomOf(GrowArray<T>& list, GrowArray<T>& earlier, int n)
{
    earlier.count = 0;
    if (earlier.room() >= n && earlier.room() <= 2 * n + 64)
        list = std::move(earlier);
    else
        lendExactly(list, n);
}

// The working state of one rebuild.
struct Rebuild {
    TextureProxy& proxy;
    Shape& source;
    // Proxy face of every source face (by its position, held in the face's mark).
    GrowArray<Face*>& proxyFaceOf;
    // The faces round source vertex i are around[aroundStart[i] .. aroundStart[i + 1]]; a
    // vertex's position is its mark shifted right by one (bit 0: it touches a seam).
    GrowArray<int>& aroundStart;
    GrowArray<FaceAround>& around;
    GrowArray<int>& cursor;
    // The ring being built: its vertices and edges, and the candidate edges of each corner
    // (corner c's are candidates[candidateStart[c] .. candidateStart[c + 1])).
    GrowArray<Vertex*> ringVertices;
    GrowArray<Edge*> ringEdges;
    GrowArray<CandidateEdge> candidates;
    GrowArray<int> candidateStart;
    bool anyHoles = false;
    // A face that is not the first round a vertex off every seam made its own point there
    // (its coordinates differ): the in-place seam path does not start from such a layout.
    bool lateVertex = false;
    PoolBatch<ProxyVertex> newVertices{ProxyVertex::proxyVertexPool};
    PoolBatch<Edge> newEdges{Edge::edgePool};
    PoolBatch<Face> newFaces{Face::facePool};

    RebuildRoom& room;
    bool plain = false;
    // The corners of the faces the plain build may make (a bound on its vertices and edges).
    int plainCorners = 0;
    // Whether the plain build met a border: a layout edge of one face, which is a seam of
    // the layout and of its shape.
    bool anyBorder = false;

    Rebuild(TextureProxy& p, Shape& s, RebuildRoom& r)
        : proxy(p), source(s), proxyFaceOf(r.proxyFaceOf), aroundStart(r.aroundStart), around(r.around),
          cursor(r.cursor), room(r)
    {
    }

    // Numbers the source vertices in their marks.
    void numberSourceVertices()
    {
        for (int i = 0; i < source.vertices.count; i++)
            source.vertices.data[i]->mark = i << 1;
    }

    // Whether the plain build makes what the search and the join make: nothing split at
    // seams (a join that welds differing coordinates is never plain), and every face to
    // build without hole rings, its ring through source vertices only, each once. Needs
    // the vertices numbered.
    bool plainBuildFits(const GrowArray<Face*>& todo, bool splitAtSeams, bool joinAnyway)
    {
        if (splitAtSeams && joinAnyway)
            return false;
        if (splitAtSeams)
            for (const Edge* e : source.edges)
                if (e->isSeam())
                    return false;
        GrowArray<int>& met = room.ringMet;
        sizeKeepingRoom(met, source.vertices.count);
        std::fill(met.begin(), met.end(), -1);
        for (int t = 0; t < todo.count; t++) {
            const Face* f = todo.data[t];
            if (f->mark < 0 || f->mark >= source.faces.count || source.faces.data[f->mark] != f ||
                f->corners.count < 3)
                continue;
            if (f->holes.count > 0)
                return false;
            for (const FaceCorner& c : f->corners) {
                const int i = positionOf(c.vertex);
                if (i < 0 || met.data[i] == t)
                    return false;
                met.data[i] = t;
            }
            plainCorners += f->corners.count;
        }
        return true;
    }

    // Lists the faces round each numbered source vertex, as rebuilding the source's vertex
    // face lists would, in flat lists of its own; with splitAtSeams the ends of seams are
    // marked (bit 0 of the mark).
    void tableFacesAround(bool splitAtSeams)
    {
        const int nv = source.vertices.count;
        if (splitAtSeams)
            for (Edge* e : source.edges)
                if (e->isSeam()) {
                    e->end1->mark |= 1;
                    e->end2->mark |= 1;
                }
        sizeKeepingRoom(aroundStart, nv + 1);
        std::fill(aroundStart.begin(), aroundStart.end(), 0);
        for (const Face* f : source.faces)
            for (const FaceCorner& c : f->corners) {
                const int i = positionOf(c.vertex);
                if (i >= 0)
                    aroundStart.data[i + 1]++;
            }
        for (int i = 0; i < nv; i++)
            aroundStart.data[i + 1] += aroundStart.data[i];
        sizeKeepingRoom(around, aroundStart.data[nv]);
        sizeKeepingRoom(cursor, nv);
        std::copy(aroundStart.begin(), aroundStart.begin() + nv, cursor.begin());
        for (int fi = 0; fi < source.faces.count; fi++) {
            const Face* f = source.faces.data[fi];
            for (int k = 0; k < f->corners.count; k++) {
                const int i = positionOf(f->corners.data[k].vertex);
                if (i < 0)
                    continue;
                // A face round the vertex twice offers its first corner there both times.
                int corner = k;
                const int last = cursor.data[i] - 1;
                if (last >= aroundStart.data[i] && around.data[last].face == fi)
                    corner = around.data[last].corner;
                around.data[cursor.data[i]++] = FaceAround{fi, corner};
            }
        }
    }

    // The vertex's position in the source, or -1 for a vertex the source does not list.
    int positionOf(const Vertex* m) const
    {
        const int i = m->mark >> 1;
        return i >= 0 && i < source.vertices.count && source.vertices.data[i] == m ? i : -1;
    }

    Face* proxyFaceOfSource(const Face* f) const
    {
        return f->mark >= 0 && f->mark < proxyFaceOf.count ? proxyFaceOf.data[f->mark] : nullptr;
    }

    // The edge between a and b: a candidate of the corner when both were shared, else new.
    Edge* edgeBetween(Vertex* a, Vertex* b, int from, int to)
    {
        if (a->mark != 1 && b->mark != 1)
            for (int i = from; i < to; i++)
                if (candidates.data[i].joins(a, b))
                    return candidates.data[i].edge;
        Edge* e = newEdges.make(a, b);
        // Room for the two faces of an inner edge, lent as the corner rings are: a heap
        // block per edge was a large share of the rebuild and of freeing the old layout.
        lendExactly(e->faces, 2);
        e->mark = 0;
        proxy.edges.append(e);
        return e;
    }

    // A layout vertex for source vertex m at (u, v, w), appended to the layout, marked new.
    ProxyVertex* appendNewVertex(Vertex* m, float u, float v, float w)
    {
        ProxyVertex* pv = newVertices.make();
        pv->set(u, v, w);
        pv->sourceVertex = m;
        pv->mark = 1;
        proxy.vertices.append(pv);
        return pv;
    }

    void collectRing(const GrowArray<FaceCorner>& ring)
    {
        ringVertices.count = 0;
        ringEdges.count = 0;
        candidates.count = 0;
        candidateStart.count = 0;
        const int n = ring.count;
        for (int c = 0; c < n; c++) {
            Vertex* m = ring.data[c].vertex;
            const float u = ring.data[c].u, v = ring.data[c].v, w = ring.data[c].w;
            candidateStart.append(candidates.count);
            Vertex* found = nullptr;
            const int mi = m->mark & 1 ? -1 : positionOf(m);
            bool anyBuilt = false;
            if (mi >= 0) {
                // Only faces around m that already have proxy faces can offer a vertex; all
                // of them offer their two edges at m.
                for (int a = aroundStart.data[mi]; a < aroundStart.data[mi + 1]; a++) {
                    Face* p = proxyFaceOf.data[around.data[a].face];
                    if (!p)
                        continue;
                    anyBuilt = true;
                    const int j = around.data[a].corner;
                    const int ng = p->corners.count;
                    const FaceCorner* pc = p->corners.data;
                    const int after = (j + 1) % ng, before = (j + ng - 1) % ng;
                    candidates.append(CandidateEdge{pc[j].edge, pc[j].vertex, pc[after].vertex});
                    candidates.append(CandidateEdge{pc[before].edge, pc[before].vertex, pc[j].vertex});
                    if (!found && sameXYZ(p->corners.data[j].vertex, u, v, w))
                        found = p->corners.data[j].vertex;
                }
            }
            if (!found) {
                lateVertex = lateVertex || anyBuilt;
                found = appendNewVertex(m, u, v, w);
            }
            ringVertices.append(found);
            const int from = candidateStart.data[c], to = candidates.count;
            if (c > 0)
                ringEdges.append(edgeBetween(ringVertices.data[c - 1], found, from, to));
            if (c == n - 1)
                ringEdges.append(edgeBetween(ringVertices.data[0], found, from, to));
        }
    }

    // The plain build's lists, empty, with room for what the faces can make: no more
    // vertices or edges than corners.
    void startPlainBuild()
    {
        plain = true;
        sizeKeepingRoom(room.firstOfVertex, source.vertices.count);
        std::fill(room.firstOfVertex.begin(), room.firstOfVertex.end(), -1);
        sizeKeepingRoom(room.nextOfVertex, plainCorners);
        sizeKeepingRoom(room.firstSlot, plainCorners);
        sizeKeepingRoom(room.nextSlot, 2 * plainCorners);
        sizeKeepingRoom(room.slotOtherEnd, 2 * plainCorners);
        sizeKeepingRoom(room.points, plainCorners);
        sizeKeepingRoom(room.cornerVertex, plainCorners);
        sizeKeepingRoom(room.cornerEdge, plainCorners);
        sizeKeepingRoom(room.edgeFaces, plainCorners);
    }

    // The plain build in two passes: the first plans it in numbers (which layout vertex
    // each corner takes, found among those of its mesh vertex by its coordinates, and
    // which edge each ring side takes, found among those at its first end), the second
    // makes the planned vertices, edges and faces in order. What it makes, and the order
    // of every list, is what building face by face would make: a vertex or an edge is
    // made where a ring first needs it, an edge runs from the ring's earlier corner to its
    // later one (a ring's closing edge from its first corner to its last), and each edge
    // lists its faces in build order.
    //
    // What the finish of a build would then write in passes of its own over the layout is
    // written here as each element is made, the counts known from the plan: every element's
    // number (its place in its list), each edge's border and seam bits (a border is a seam),
    // the seam bit of the shape's edge under each layout corner, and the layout's
    // coordinates in the corners of both layout and shape (markSourceSeams, renumberElements
    // and applyUVsToSource, less the shape's seam flag and its levels, which the caller
    // sets).
    void buildPlain(const GrowArray<Face*>& todo, GrowArray<Face*>& processed)
    {
        int* firstOf = room.firstOfVertex.data;
        int* nextOf = room.nextOfVertex.data;
        int* firstSlot = room.firstSlot.data;
        int* nextSlot = room.nextSlot.data;
        int* otherEnd = room.slotOtherEnd.data;
        PlainPoint* points = room.points.data;
        int* cornerVertex = room.cornerVertex.data;
        int* cornerEdge = room.cornerEdge.data;
        int* edgeFaces = room.edgeFaces.data;
        int vertexCount = 0, edgeCount = 0, cornerCount = 0;
        // The edge joining layout vertices a and b, or a new one from a to b. A vertex made
        // by this ring has no edge of an earlier ring, and the ring meets no pair twice.
        auto edgeBetween = [&](int a, int b, int face) {
            if (points[a].bornIn != face && points[b].bornIn != face)
                for (int slot = firstSlot[a]; slot >= 0; slot = nextSlot[slot])
                    if (otherEnd[slot] == b)
                        return slot >> 1;
            const int e = edgeCount++;
            edgeFaces[e] = 0;
            nextSlot[2 * e] = firstSlot[a];
            otherEnd[2 * e] = b;
            firstSlot[a] = 2 * e;
            nextSlot[2 * e + 1] = firstSlot[b];
            otherEnd[2 * e + 1] = a;
            firstSlot[b] = 2 * e + 1;
            return e;
        };
        // Faces not of the source and faces listed twice are passed over; rings of fewer
        // than three corners make nothing.
        int faceCount = 0;
        for (Face* f : todo) {
            if (f->mark < 0 || f->mark >= source.faces.count || source.faces.data[f->mark] != f ||
                proxyFaceOf.data[f->mark])
                continue;
            appendInRoom(processed, f);
            const GrowArray<FaceCorner>& ring = f->corners;
            const int n = ring.count;
            if (n < 3)
                continue;
            // Marks the face as built for the check above; its layout face replaces this.
            proxyFaceOf.data[f->mark] = f;
            const int face = faceCount++;
            int* vs = cornerVertex + cornerCount;
            int* es = cornerEdge + cornerCount;
            for (int c = 0; c < n; c++) {
                const FaceCorner& corner = ring.data[c];
                const float u = corner.u, v = corner.v, w = corner.w;
                const int mi = corner.vertex->mark >> 1;
                int found = -1;
                for (int k = firstOf[mi]; k >= 0; k = nextOf[k])
                    if (points[k].u == u && points[k].v == v && points[k].w == w) {
                        found = k;
                        break;
                    }
                if (found < 0) {
                    lateVertex = lateVertex || firstOf[mi] >= 0;
                    found = vertexCount++;
                    points[found] = PlainPoint{u, v, w, mi, face};
                    nextOf[found] = firstOf[mi];
                    firstOf[mi] = found;
                    firstSlot[found] = -1;
                }
                vs[c] = found;
                if (c > 0)
                    es[c - 1] = edgeBetween(vs[c - 1], found, face);
                if (c == n - 1)
                    es[c] = edgeBetween(vs[0], found, face);
            }
            // A ring meets no pair twice: each of its edges lists the face once.
            for (int c = 0; c < n; c++)
                edgeFaces[es[c]]++;
            cornerCount += n;
        }

        for (int k = 0; k < vertexCount; k++) {
            ProxyVertex* pv = newVertices.make();
            pv->set(points[k].u, points[k].v, points[k].w);
            pv->sourceVertex = source.vertices.data[points[k].source];
            pv->mark = 0;
            pv->index = k;
            appendInRoom(proxy.vertices, static_cast<Vertex*>(pv));
        }
        for (int e = 0; e < edgeCount; e++) {
            Edge* made = newEdges.make(proxy.vertices.data[otherEnd[2 * e + 1]], proxy.vertices.data[otherEnd[2 * e]]);
            // Room for the two faces of an inner edge, lent as the corner rings are.
            lendExactly(made->faces, 2);
            made->mark = 0;
            made->index = e;
            const bool border = edgeFaces[e] <= 1;
            made->setBoundary(border);
            made->setSeam(border);
            anyBorder = anyBorder || border;
            appendInRoom(proxy.edges, made);
        }
        int c = 0;
        for (Face* f : processed) {
            const int n = f->corners.count;
            if (n < 3)
                continue;
            Face* face = newFaces.make(Face::WithoutRoom{});
            face->material = f->material;
            // The corner ring takes lent room, as a subdivision level's faces do.
            lendExactly(face->corners, n);
            for (int i = 0; i < n; i++, c++) {
                Edge* e = proxy.edges.data[cornerEdge[c]];
                const PlainPoint& at = points[cornerVertex[c]];
                FaceCorner& under = f->corners.data[i];
                under.u = at.u;
                under.v = at.v;
                under.w = at.w;
                if (under.edge) {
                    const bool border = edgeFaces[cornerEdge[c]] <= 1;
                    under.edge->setSeam(border);
                    anyBorder = anyBorder || border;
                }
                appendInRoom(face->corners, FaceCorner{proxy.vertices.data[cornerVertex[c]], e, at.u, at.v, at.w});
                appendInRoom(e->faces, face);
            }
            face->index = proxy.faces.count;
            appendInRoom(proxy.faces, face);
            proxyFaceOf.data[f->mark] = face;
            appendInRoom(proxy.facePairs, FacePair{face, f});
        }
    }

    // Build pass for one source face: the outer ring, then its hole rings.
    void buildFace(Face* f)
    {
        // Rings of fewer than three corners make nothing (no stray vertices or edges either).
        if (f->corners.count < 3)
            return;
        collectRing(f->corners);
        // The corner ring takes lent room, as a subdivision level's faces do: a heap block
        // per face was most of a large layout's rebuild.
        Face* face = newFaces.make(Face::WithoutRoom{});
        face->material = f->material;
        lendExactly(face->corners, ringVertices.count);
        for (int i = 0; i < ringVertices.count; i++) {
            face->appendCorner(ringVertices.data[i], ringEdges.data[i]);
            ringEdges.data[i]->addFace(face);
            ringVertices.data[i]->mark = 0;
        }
        proxy.faces.append(face);
        proxyFaceOf.data[f->mark] = face;
        proxy.facePairs.append(FacePair{face, f});
        for (Face& hole : f->holes) {
            if (hole.corners.count < 3)
                continue;
            collectRing(hole.corners);
            face->holes.append(Face());
            Face& ring = face->holes.last();
            for (int i = 0; i < ringVertices.count; i++) {
                ring.appendCorner(ringVertices.data[i], ringEdges.data[i]);
                ringEdges.data[i]->addFace(face);
                ringVertices.data[i]->mark = 0;
            }
            anyHoles = true;
        }
    }

    // Join stage: welds the two proxy sides of every non-seam edge shared by two built faces.
    void join(const GrowArray<Face*>& processed, bool joinAnyway)
    {
        // Discarded vertex (by index) -> the vertex that replaced it; hole rings need it.
        GrowArray<Vertex*> replacement;
        if (anyHoles) {
            replacement.reserve(proxy.vertices.count);
            for (int i = 0; i < proxy.vertices.count; i++) {
                proxy.vertices.data[i]->index = i;
                replacement.append(nullptr);
            }
        }
        GrowArray<Vertex*> discardedVertices;
        GrowArray<Edge*> discardedEdges;
        for (Face* f : processed) {
            Face* p = proxyFaceOfSource(f);
            if (!p || p->corners.count != f->corners.count)
                continue;
            const int n = f->corners.count;
            for (int i = 0; i < n; i++) {
                const Edge* e = f->corners.data[i].edge;
                if (!e || e->faces.count < 2 || e->isSeam())
                    continue;
                const int i1 = (i + 1) % n;
                for (Face* g : e->faces) {
                    Face* q = g == f ? nullptr : proxyFaceOfSource(g);
                    const int v = q ? g->edgeIndex(e) : -1;
                    if (v < 0 || q->corners.count != g->corners.count)
                        continue;
                    const int v1 = (v + 1) % g->corners.count;
                    Vertex* a[2] = {p->corners.data[i].vertex, p->corners.data[i1].vertex};
                    Vertex* b[2] = {q->corners.data[v].vertex, q->corners.data[v1].vertex};
                    // Faces wound the same way run the shared edge in opposite directions.
                    if (g->corners.data[v].vertex == f->corners.data[i1].vertex)
                        std::swap(b[0], b[1]);
                    for (int t = 0; t < 2; t++) {
                        if (b[t] == a[t] || meshVertexOf(b[t]) != meshVertexOf(a[t]))
                            continue;
                        if (!joinAnyway && !sameXYZ(b[t], a[t]))
                            continue;
                        replaceAround(b[t], a[t]);
                        if (anyHoles)
                            replacement.data[b[t]->index] = a[t];
                        b[t]->mark = -1;
                        discardedVertices.append(b[t]);
                    }
                    // Once both ends are shared the two sides are one edge.
                    Edge* pe = p->corners.data[i].edge;
                    Edge* old = q->corners.data[v].edge;
                    if (old == pe || !pe->joins(q->corners.data[v].vertex, q->corners.data[v1].vertex))
                        continue;
                    q->corners.data[v].edge = pe;
                    if (!pe->faces.contains(q))
                        pe->addFace(q);
                    old->faces.remove(q);
                    if (old->faces.count == 0 && old->mark != -1) {
                        old->mark = -1;
                        discardedEdges.append(old);
                    }
                }
            }
        }
        if (discardedVertices.count == 0 && discardedEdges.count == 0)
            return;
        if (anyHoles)
            redirectHoleRings(replacement, discardedEdges);
        proxy.vertices.compact([](Vertex* x) { return x->mark != -1; });
        proxy.edges.compact([](Edge* x) { return x->mark != -1; });
        for (Vertex* x : discardedVertices)
            x->recycle();
        for (Edge* x : discardedEdges)
            x->recycle();
    }

    // old by new in the outer ring of every proxy face standing for a face round the mesh
    // vertex, with the ends of the corner edges there.
    void replaceAround(Vertex* oldVertex, Vertex* newVertex)
    {
        const int mi = positionOf(meshVertexOf(oldVertex));
        if (mi < 0)
            return;
        for (int a = aroundStart.data[mi]; a < aroundStart.data[mi + 1]; a++)
            if (Face* q = proxyFaceOf.data[around.data[a].face])
                q->replaceCornerVertex(oldVertex, newVertex);
    }

    // Hole rings are not reached through the vertex face lists: their corners and corner
    // edges follow the replacements here, each to the vertex that survived. A hole edge
    // that now joins the same two vertices as an outer-ring edge round them becomes that
    // edge, as the join does for outer rings.
    void redirectHoleRings(const GrowArray<Vertex*>& replacement, GrowArray<Edge*>& discardedEdges)
    {
        auto survivor = [&](Vertex* x) {
            while (x->mark == -1 && replacement.data[x->index])
                x = replacement.data[x->index];
            return x;
        };
        for (Face* face : proxy.faces) {
            for (Face& hole : face->holes) {
                for (FaceCorner& c : hole.corners) {
                    c.vertex = survivor(c.vertex);
                    if (c.edge) {
                        c.edge->end1 = survivor(c.edge->end1);
                        c.edge->end2 = survivor(c.edge->end2);
                    }
                }
                for (FaceCorner& c : hole.corners) {
                    Edge* own = c.edge;
                    Edge* shared = own ? outerEdgeJoining(own->end1, own->end2) : nullptr;
                    if (!shared || shared == own)
                        continue;
                    c.edge = shared;
                    if (!shared->faces.contains(face))
                        shared->addFace(face);
                    own->faces.remove(face);
                    if (own->faces.count == 0 && own->mark != -1) {
                        own->mark = -1;
                        discardedEdges.append(own);
                    }
                }
            }
        }
    }

    // An outer-ring edge of a proxy face round a's mesh vertex joining a and b; null if none.
    Edge* outerEdgeJoining(const Vertex* a, const Vertex* b) const
    {
        const Vertex* m = meshVertexOf(a);
        const int mi = m ? positionOf(m) : -1;
        if (mi < 0)
            return nullptr;
        for (int k = aroundStart.data[mi]; k < aroundStart.data[mi + 1]; k++) {
            const Face* q = proxyFaceOf.data[around.data[k].face];
            if (!q)
                continue;
            for (const FaceCorner& c : q->corners)
                if (c.edge && c.edge->joins(a, b))
                    return c.edge;
        }
        return nullptr;
    }
};

bool pinBefore(const PinRecord& a, const PinRecord& b) { return std::less<Face*>()(a.sourceFace, b.sourceFace); }

} // namespace

void TextureProxy::finishBuildFromSource()
{
    markSourceSeams();
    renumberElements();
    applyUVsToSource();
    refresh(true, false, -1);
    source->freeVertexData();
    resetAxes();
}

void TextureProxy::noteSeamSplit()
{
    seamSplitRecord.sourceChange = source->changeCount();
    seamSplitRecord.proxyChange = changeCount();
    seamSplitRecord.vertexCount = vertices.count;
    seamSplitRecord.edgeCount = edges.count;
}

void TextureProxy::rebuildFromSource(const GrowArray<Face*>* list, bool splitAtSeams, bool joinAnyway)
{
    // Pins by (source face, corner): only pointers are compared later, so a source face
    // that has left the source is never touched.
    GrowArray<PinRecord> pins;
    for (const FacePair& pair : facePairs) {
        const Face* p = pair.proxyFace;
        for (int k = 0; k < p->corners.count; k++)
            if (p->corners.data[k].vertex->flags2 & VertexPinned)
                pins.append(PinRecord{pair.sourceFace, k});
    }
    // The old layout's lists lend their buffers to the new one; its elements go back to
    // their pools in the order clear() would give them back.
    GrowArray<Vertex*> oldVertices(std::move(vertices));
    GrowArray<Edge*> oldEdges(std::move(edges));
    GrowArray<Face*> oldFaces(std::move(faces));
    GrowArray<FacePair> oldPairs(std::move(facePairs));
    clear();
    for (Vertex* v : oldVertices)
        v->recycle();
    for (Face* f : oldFaces)
        f->recycle();
    for (Edge* e : oldEdges)
        e->recycle();
    builtAtChange = -1;
    seamSplitRecord.sourceChange = -1;
    if (!source)
        return;
    noteBuiltFromSource();
    Shape& src = *source;
    RebuildRoom& room = rebuildRoom();
    Rebuild r(*this, src, room);

    // Every list is sized once: reserve would double its way up.
    sizeKeepingRoom(r.proxyFaceOf, src.faces.count);
    std::fill(r.proxyFaceOf.begin(), r.proxyFaceOf.end(), nullptr);
    for (int i = 0; i < src.faces.count; i++)
        src.faces.data[i]->mark = i;
    const GrowArray<Face*>& todo = list && list->count > 0 ? *list : src.faces;
    takeRoomOf(faces, oldFaces, todo.count);
    takeRoomOf(facePairs, oldPairs, todo.count);
    takeRoomOf(vertices, oldVertices, src.vertices.count + src.vertices.count / 4);
    takeRoomOf(edges, oldEdges, src.edges.count + src.edges.count / 4);
    r.numberSourceVertices();
    if (r.plainBuildFits(todo, splitAtSeams, joinAnyway))
        r.startPlainBuild();
    else
        r.tableFacesAround(splitAtSeams);
    const bool whole = &todo == &src.faces;
    if (whole && splitAtSeams) {
        GrowArray<uint8_t>& seams = seamSplitRecord.seams;
        sizeKeepingRoom(seams, src.edges.count);
        for (int i = 0; i < src.edges.count; i++)
            seams.data[i] = src.edges.data[i]->isSeam();
    }

    // Faces not of the source and faces listed twice are passed over.
    GrowArray<Face*>& processed = room.processed;
    sizeKeepingRoom(processed, todo.count);
    processed.count = 0;
    if (r.plain) {
        r.buildPlain(todo, processed);
    } else {
        for (Face* f : todo) {
            if (f->mark < 0 || f->mark >= src.faces.count || src.faces.data[f->mark] != f ||
                r.proxyFaceOf.data[f->mark])
                continue;
            r.buildFace(f);
            processed.append(f);
        }
    }
    if (splitAtSeams && !r.plain)
        r.join(processed, joinAnyway);

    if (r.plain) {
        // The plain build wrote the bits, the numbers and the coordinates as it went; the
        // rest of the finish, in its order.
        src.setFlag2(EdgeSeam, r.anyBorder);
        if (levels.levelCount() > 1)
            renumberElements();
        if (src.hasMode(ModeShowTextures) && src.shapeKind() == 1)
            src.propagateUVsToLevels();
        refresh(true, false, -1);
        src.freeVertexData();
        resetAxes();
    } else {
        for (Edge* e : edges)
            e->setBoundary(e->faces.count <= 1);
        finishBuildFromSource();
    }
    if (whole && splitAtSeams && !r.anyHoles && !r.lateVertex && facePairs.count == src.faces.count)
        noteSeamSplit();

    if (pins.count == 0)
        return;
    std::sort(pins.begin(), pins.end(), pinBefore);
    for (const FacePair& pair : facePairs) {
        const PinRecord key{pair.sourceFace, 0};
        const PinRecord* it = std::lower_bound(pins.begin(), pins.end(), key, pinBefore);
        for (; it != pins.end() && it->sourceFace == pair.sourceFace; ++it) {
            if (it->corner >= pair.sourceFace->corners.count)
                continue;
            const Vertex* m = pair.sourceFace->corners.data[it->corner].vertex;
            auto pinRing = [m](GrowArray<FaceCorner>& ring) {
                for (FaceCorner& c : ring)
                    if (meshVertexOf(c.vertex) == m)
                        c.vertex->setFlag2(VertexPinned, true);
            };
            pinRing(pair.proxyFace->corners);
            for (Face& hole : pair.proxyFace->holes)
                pinRing(hole.corners);
        }
    }
}
