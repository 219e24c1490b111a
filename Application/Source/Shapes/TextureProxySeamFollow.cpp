// Following a change of seams in place. A whole rebuild split at seams makes its points face
// by face, corner by corner, and welds them across every edge that is not a seam; what it
// makes round a mesh vertex depends only on the faces round that vertex, the seams there
// and the coordinates of their corners. So after seams change, the layout the rebuild
// would make differs from the one it made only round the ends of the changed edges: those
// points and their edges are made anew here, each put where the rebuild would have made it
// in the lists (elements are listed in the order they were made, the order of their first
// face and corner), and the rest of the layout is kept.
//
// Round one mesh vertex, the rebuild gives each face's corner a point of its own when a
// seam touches the vertex, else the point of the first earlier face with the same
// coordinates there; it then welds, face by face and edge by edge in order, the two sides
// of every edge at the vertex that is not a seam, the point of the face being welded
// taking the other's place. An edge that is not a seam and has two faces is one edge, made
// by the first of them; every other edge is made by each of its faces.
#include "Shapes/TextureProxy.h"

#include "Base/BulkElements.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/ShapeHandOff.h"

#include <algorithm>

namespace {

// Source vertex marks while following: bit 0 a seam touches it, bit 1 one of its edges
// changed, the rest its corner count.
constexpr int touchesSeam = 1;
constexpr int reached = 2;
constexpr int cornerStep = 4;
// Fans beyond this many faces are left to the rebuild.
constexpr int largestFan = 64;

// A face round a mesh vertex: its position in the source and its corner at the vertex.
struct FanCorner {
    int face;
    int corner;
};

// Where a rebuild makes an element: elements are made face by face and, within a face,
// corner by corner (an edge at the corner it starts from).
struct MadeAt {
    int face;
    int corner;
    bool operator<(const MadeAt& o) const { return face != o.face ? face < o.face : corner < o.corner; }
    bool operator==(const MadeAt& o) const { return face == o.face && corner == o.corner; }
};

// A new element, the kept element it follows in the list (-1: none) and where it is made.
template <class T>
struct Placed {
    T* element;
    int after;
    MadeAt at;
};

template <class T>
bool placedBefore(const Placed<T>& a, const Placed<T>& b)
{
    return a.after != b.after ? a.after < b.after : a.at < b.at;
}

bool sameUVW(const FaceCorner& a, const FaceCorner& b) { return a.u == b.u && a.v == b.v && a.w == b.w; }

int cornerAt(const Face* f, const Vertex* m)
{
    int found = -1;
    for (int k = 0; k < f->corners.count; k++)
        if (f->corners.data[k].vertex == m) {
            if (found >= 0)
                return -2;
            found = k;
        }
    return found;
}

struct Follow {
    TextureProxy& proxy;
    Shape& source;
    GrowArray<FanCorner> fan;
    GrowArray<int> maker;
    // A face not the first round a vertex off every seam made its own point there.
    bool lateVertex = false;

    Follow(TextureProxy& p, Shape& s) : proxy(p), source(s) {}

    Face* sourceFace(int i) const { return source.faces.data[i]; }
    Face* proxyFace(int i) const { return proxy.faces.data[i]; }
    const FaceCorner& sourceCorner(const FanCorner& c) const { return sourceFace(c.face)->corners.data[c.corner]; }

    // The faces round m (start among them) in source order with their corners at m, reached
    // across the edges at m. False when that is not every corner at m, a face holds m
    // twice, or an edge at m has more than two faces.
    bool collectFan(Vertex* m, Face* start)
    {
        fan.count = 0;
        const int k0 = cornerAt(start, m);
        if (k0 < 0)
            return false;
        fan.append(FanCorner{start->mark, k0});
        for (int next = 0; next < fan.count; next++) {
            const Face* f = sourceFace(fan.data[next].face);
            const int k = fan.data[next].corner, n = f->corners.count;
            for (const Edge* e : {f->corners.data[(k + n - 1) % n].edge, f->corners.data[k].edge}) {
                if (e->faces.count > 2)
                    return false;
                for (Face* g : e->faces) {
                    bool known = false;
                    for (const FanCorner& c : fan)
                        known = known || c.face == g->mark;
                    if (known)
                        continue;
                    const int kg = cornerAt(g, m);
                    if (kg < 0 || fan.count == largestFan)
                        return false;
                    fan.append(FanCorner{g->mark, kg});
                }
            }
        }
        if (fan.count != m->mark / cornerStep)
            return false;
        std::sort(fan.begin(), fan.end(), [](const FanCorner& a, const FanCorner& b) { return a.face < b.face; });
        return true;
    }

    int fanPosition(int face) const
    {
        for (int i = 0; i < fan.count; i++)
            if (fan.data[i].face == face)
                return i;
        return -1;
    }

    // maker[i]: the fan position of the face whose point fan face i holds at the end, as
    // the rebuild makes and welds them round m.
    void weld(const Vertex* m)
    {
        const int n = fan.count;
        maker.count = 0;
        for (int i = 0; i < n; i++) {
            int made = i;
            if (!(m->mark & touchesSeam))
                for (int j = 0; j < i; j++)
                    if (sameUVW(sourceCorner(fan.data[maker.data[j]]), sourceCorner(fan.data[i]))) {
                        made = maker.data[j];
                        break;
                    }
            lateVertex = lateVertex || (made == i && i > 0 && !(m->mark & touchesSeam));
            maker.append(made);
        }
        for (int i = 0; i < n; i++) {
            const Face* f = sourceFace(fan.data[i].face);
            const int k = fan.data[i].corner, nc = f->corners.count;
            const int before = (k + nc - 1) % nc;
            const int edgeCorners[2] = {std::min(before, k), std::max(before, k)};
            for (int c : edgeCorners) {
                const Edge* e = f->corners.data[c].edge;
                if (e->faces.count < 2 || e->isSeam())
                    continue;
                for (const Face* g : e->faces) {
                    if (g == f)
                        continue;
                    const int kept = maker.data[i], gone = maker.data[fanPosition(g->mark)];
                    if (kept == gone)
                        continue;
                    for (int& x : maker)
                        if (x == gone)
                            x = kept;
                }
            }
        }
    }

    // Where the rebuild makes the point that the corner of proxy face `face` holds, m being
    // its mesh vertex; the fan round m is collected on the way.
    bool madeAtOfKept(Vertex* m, int face, MadeAt& at)
    {
        if (!collectFan(m, sourceFace(face)))
            return false;
        weld(m);
        const FanCorner& made = fan.data[maker.data[fanPosition(face)]];
        at = MadeAt{made.face, made.corner};
        return true;
    }

    // The edge a rebuild makes for source edge e in face f (for a shared edge, the first
    // face's), with the corner of that face it starts from.
    MadeAt edgeMadeAt(const Edge* e, const Face* f) const
    {
        const Face* by = f;
        if (e->faces.count == 2 && !e->isSeam()) {
            const Face* other = e->faces.data[0] == f ? e->faces.data[1] : e->faces.data[0];
            if (other->mark < by->mark)
                by = other;
        }
        return MadeAt{by->mark, by->edgeIndex(e)};
    }
};

// Fills in the kept element each entry follows: the last kept element made before it (its
// index as numbered on entry, -1: none), found walking back over the faces' corners. The
// entries are taken in the order they are made, each walk stopping where the one before
// it started, so the walks together cross each face at most once.
template <class Entry, class Test>
void placeAfterKept(const TextureProxy& proxy, GrowArray<Entry>& entries, Test madeHere)
{
    GrowArray<int> order;
    for (int i = 0; i < entries.count; i++)
        order.append(i);
    std::sort(order.begin(), order.end(), [&entries](int a, int b) { return entries.data[a].at < entries.data[b].at; });
    MadeAt from{-1, 0};
    int found = -1;
    for (int i : order) {
        const MadeAt at = entries.data[i].at;
        bool done = false;
        for (int f = at.face; f >= 0 && f >= from.face && !done; f--) {
            const int low = f == from.face ? from.corner + 1 : 0;
            for (int k = (f == at.face ? at.corner : proxy.faces.data[f]->corners.count) - 1; k >= low; k--) {
                const int kept = madeHere(f, k);
                if (kept != -2) {
                    found = kept;
                    done = true;
                    break;
                }
            }
        }
        entries.data[i].after = found;
        from = at;
    }
}

// Rewrites list with the kept elements (mark 0) in order and each new one after the kept
// one it follows.
template <class T, class Base>
void mergeInto(GrowArray<Base*>& list, GrowArray<Placed<T>>& placed)
{
    std::sort(placed.begin(), placed.end(), placedBefore<T>);
    GrowArray<Base*> merged;
    merged.reserveExactly(list.count + placed.count);
    int next = 0;
    while (next < placed.count && placed.data[next].after < 0)
        merged.append(placed.data[next++].element);
    for (int i = 0; i < list.count; i++) {
        Base* x = list.data[i];
        if (x->mark == 0)
            merged.append(x);
        while (next < placed.count && placed.data[next].after == i)
            merged.append(placed.data[next++].element);
    }
    list = std::move(merged);
}

// An edge to make: the source edge, the face that makes it and where.
struct EdgePlan {
    Edge* sourceEdge;
    int after;
    MadeAt at;
};

} // namespace

bool TextureProxy::followSeamChanges()
{
    SeamSplitRecord& record = seamSplitRecord;
    if (!source || !isCurrent() || record.sourceChange != source->changeCount() ||
        record.proxyChange != changeCount() || record.vertexCount != vertices.count ||
        record.edgeCount != edges.count || record.seams.count != source->edges.count ||
        facePairs.count != source->faces.count || faces.count != facePairs.count || highestLevel() > 0 ||
        instanceMirror)
        return false;
    Shape& src = *source;

    // The layout must show the source's corners as they are, face for face. A layout made
    // without joining across coordinate jumps may be split where no seam is: such an edge
    // must be among the changed ones, both its ends remade.
    GrowArray<Edge*> splitOffSeams;
    for (Vertex* v : src.vertices)
        v->mark = 0;
    for (int i = 0; i < src.faces.count; i++) {
        Face* f = src.faces.data[i];
        const Face* p = faces.data[i];
        if (facePairs.data[i].sourceFace != f || facePairs.data[i].proxyFace != p || f->holes.count > 0 ||
            p->holes.count > 0 || f->corners.count < 3 || f->corners.count != p->corners.count)
            return false;
        f->mark = i;
        for (int k = 0; k < f->corners.count; k++) {
            const FaceCorner& c = f->corners.data[k];
            const FaceCorner& pc = p->corners.data[k];
            const Vertex* pv = pc.vertex;
            if (!c.edge || !pc.edge || !pv->isProxy() || static_cast<const ProxyVertex*>(pv)->sourceVertex != c.vertex ||
                pv->x != c.u || pv->y != c.v || pv->z != c.w)
                return false;
            c.vertex->mark += cornerStep;
            if (pc.edge->faces.count <= 1 && c.edge->faces.count == 2 && !c.edge->isSeam())
                splitOffSeams.append(c.edge);
        }
    }
    GrowArray<Edge*> changed;
    GrowArray<int> changedAt;
    for (int i = 0; i < src.edges.count; i++) {
        Edge* e = src.edges.data[i];
        const bool seam = e->isSeam();
        if (seam) {
            e->end1->mark |= touchesSeam;
            e->end2->mark |= touchesSeam;
        }
        if (seam != bool(record.seams.data[i])) {
            if (e->faces.count == 0)
                return false;
            changed.append(e);
            changedAt.append(i);
        }
    }
    if (changed.count > src.edges.count / 8 + 64)
        return false;

    // Every fan round an end of a changed edge, with the point each of its corners gets.
    Follow w(*this, src);
    GrowArray<FanCorner> corners;
    GrowArray<int> makers; // per corner: the position in corners of the corner making its point
    for (Edge* e : changed)
        for (Vertex* m : {e->end1, e->end2}) {
            if (m->mark & reached)
                continue;
            m->mark |= reached;
            if (!w.collectFan(m, e->faces.data[0]))
                return false;
            w.weld(m);
            const int first = corners.count;
            for (int i = 0; i < w.fan.count; i++) {
                corners.append(w.fan.data[i]);
                makers.append(first + w.maker.data[i]);
            }
        }
    const bool lateVertex = w.lateVertex;
    for (const Edge* e : splitOffSeams)
        if (!(e->end1->mark & reached) || !(e->end2->mark & reached))
            return false;

    // The layout's elements are numbered as listed now, and those round the changed edges
    // marked to go (marks and numbers only: nothing else changes until every place is found).
    constexpr int drop = -1;
    for (int i = 0; i < vertices.count; i++) {
        vertices.data[i]->index = i;
        vertices.data[i]->mark = 0;
    }
    for (int i = 0; i < edges.count; i++) {
        edges.data[i]->index = i;
        edges.data[i]->mark = 0;
    }
    for (const FanCorner& c : corners) {
        Face* p = faces.data[c.face];
        const int n = p->corners.count;
        p->corners.data[c.corner].vertex->mark = drop;
        p->corners.data[c.corner].edge->mark = drop;
        p->corners.data[(c.corner + n - 1) % n].edge->mark = drop;
    }

    // Each new point goes after the last kept point made before it.
    bool lost = false;
    auto keptPointMadeAt = [&](int f, int k) {
        Vertex* v = faces.data[f]->corners.data[k].vertex;
        if (v->mark != 0)
            return -2;
        MadeAt at;
        if (!w.madeAtOfKept(src.faces.data[f]->corners.data[k].vertex, f, at)) {
            lost = true;
            return -1;
        }
        return at == MadeAt{f, k} ? v->index : -2;
    };
    GrowArray<Placed<ProxyVertex>> newPoints;
    GrowArray<int> pointAt; // per corner: its maker's entry in newPoints
    for (int i = 0; i < corners.count; i++) {
        pointAt.append(-1);
        if (makers.data[i] != i)
            continue;
        const MadeAt at{corners.data[i].face, corners.data[i].corner};
        pointAt.last() = newPoints.count;
        newPoints.append(Placed<ProxyVertex>{nullptr, -1, at});
    }
    placeAfterKept(*this, newPoints, keptPointMadeAt);
    if (lost || w.lateVertex != lateVertex)
        return false;


    // Each new edge after the last kept edge made before it: one for an edge that is not a
    // seam between two faces, else one for each face.
    auto keptEdgeMadeAt = [&](int f, int k) {
        const Edge* pe = faces.data[f]->corners.data[k].edge;
        if (pe->mark != 0)
            return -2;
        const Edge* se = src.faces.data[f]->corners.data[k].edge;
        return w.edgeMadeAt(se, src.faces.data[f]) == MadeAt{f, k} ? pe->index : -2;
    };
    GrowArray<EdgePlan> edgePlans;
    for (const FanCorner& c : corners) {
        const Face* f = src.faces.data[c.face];
        const int n = f->corners.count;
        for (int k : {(c.corner + n - 1) % n, c.corner}) {
            Edge* se = f->corners.data[k].edge;
            edgePlans.append(EdgePlan{se, -1, w.edgeMadeAt(se, f)});
        }
    }
    // An edge is reached from each of its ends and from each face at them: made once.
    std::sort(edgePlans.begin(), edgePlans.end(), [](const EdgePlan& a, const EdgePlan& b) { return a.at < b.at; });
    edgePlans.count = int(std::unique(edgePlans.begin(), edgePlans.end(),
                                      [](const EdgePlan& a, const EdgePlan& b) { return a.at == b.at; }) -
                          edgePlans.begin());
    placeAfterKept(*this, edgePlans, keptEdgeMadeAt);

    // Making: the points, then the edges between them, then the lists.
    GrowArray<Vertex*> droppedPoints;
    for (Vertex* v : vertices)
        if (v->mark != 0)
            droppedPoints.append(v);
    GrowArray<Edge*> droppedEdges;
    for (Edge* e : edges)
        if (e->mark != 0)
            droppedEdges.append(e);
    PoolBatch<ProxyVertex> pointBatch{ProxyVertex::proxyVertexPool, newPoints.count};
    for (Placed<ProxyVertex>& point : newPoints) {
        const FaceCorner& sc = src.faces.data[point.at.face]->corners.data[point.at.corner];
        ProxyVertex* pv = pointBatch.make();
        pv->set(sc.u, sc.v, sc.w);
        pv->sourceVertex = sc.vertex;
        point.element = pv;
    }
    for (int i = 0; i < corners.count; i++) {
        FaceCorner& pc = faces.data[corners.data[i].face]->corners.data[corners.data[i].corner];
        ProxyVertex* pv = newPoints.data[pointAt.data[makers.data[i]]].element;
        if (pc.vertex->flags2 & VertexPinned)
            pv->setFlag2(VertexPinned, true);
        pc.vertex = pv;
    }
    GrowArray<Placed<Edge>> newEdges;
    PoolBatch<Edge> edgeBatch{Edge::edgePool, edgePlans.count};
    for (const EdgePlan& plan : edgePlans) {
        Face* p = faces.data[plan.at.face];
        const int n = p->corners.count, k = plan.at.corner;
        // The last corner's edge is made from the ring's first point to its last.
        Vertex* a = p->corners.data[k < n - 1 ? k : 0].vertex;
        Vertex* b = p->corners.data[k < n - 1 ? k + 1 : n - 1].vertex;
        Edge* pe = edgeBatch.make(a, b);
        lendExactly(pe->faces, 2);
        pe->mark = 0;
        pe->addFace(p);
        p->corners.data[k].edge = pe;
        const Edge* se = plan.sourceEdge;
        if (se->faces.count == 2 && !se->isSeam()) {
            const Face* made = src.faces.data[plan.at.face];
            const Face* g = se->faces.data[0] == made ? se->faces.data[1] : se->faces.data[0];
            Face* q = faces.data[g->mark];
            q->corners.data[g->edgeIndex(se)].edge = pe;
            pe->addFace(q);
        }
        newEdges.append(Placed<Edge>{pe, plan.after, plan.at});
    }
    mergeInto(vertices, newPoints);
    mergeInto(edges, newEdges);
    for (Vertex* v : droppedPoints)
        v->recycle();
    for (Edge* e : droppedEdges)
        e->recycle();

    // The rest is what the rebuild does after making its elements, on elements as fresh as
    // its own: no selection, hiding or other flags but pins, and the faces' materials.
    // The count moves as a rebuild moves it (freeing the mesh, then its elements).
    bumpChangeCount();
    bumpChangeCount();
    dropImperfectDrawArrays();
    dirtyFaces.clear();
    forgetHandOffState(this);
    fastPositions.clear();
    fastNormals.clear();
    fastQuadIndices.clear();
    levels.reset();
    levels.freeSpareLevel();
    levels.levels.clear();
    levels.clearBaseFaceRecords();
    levels.reset();
    for (Vertex* v : vertices) {
        v->tag = 0;
        v->mark = 0;
        v->flags &= GeomPooled;
        v->flags2 &= VertexPinned;
        v->weight = 1.0f;
        v->partner = nullptr;
        v->clearDisplacement();
        v->clearFaces();
    }
    for (Edge* e : edges) {
        e->tag = 0;
        e->flags &= GeomPooled;
        e->flags2 = 0;
        e->setBoundary(e->faces.count <= 1);
    }
    for (int i = 0; i < faces.count; i++) {
        Face* p = faces.data[i];
        p->tag = 0;
        p->flags &= GeomPooled;
        p->flags2 = 0;
        p->partner = nullptr;
        p->material = src.faces.data[i]->material;
    }
    finishBuildFromSource();
    noteBuiltFromSource();
    if (lateVertex) {
        record.sourceChange = -1;
        return true;
    }
    for (int i : changedAt)
        record.seams.data[i] = !record.seams.data[i];
    noteSeamSplit();
    return true;
}
