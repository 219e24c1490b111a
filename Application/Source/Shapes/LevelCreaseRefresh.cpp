// Creasing or uncreasing edges changes no topology: only the stencils the construction
// chooses by the sharp bits differ, along the changed edges at every level. Those stencils
// are made again here with the construction's own rules, so that the levels end as a full
// rebuild would leave them; the caller then refreshes the positions of the cage faces within
// two rings of the changed edges' ends (every level vertex whose stencil reaches a changed
// one descends from them).
//
// The points a parent element made at the next level are found through the children of the
// parent faces around the changed edges: child i of a face with corners v_i and edges e_i is
// (face point, edge point of e_i, vertex point of v_(i+1), edge point of e_(i+1)), and a base
// face's children at one level follow one another, four for each child of the level below.
// This holds in a level fresh from the construction and in one an incremental update left,
// so the levels are kept after an edit too. Stencil entries follow the parents' list order:
// on levels fresh from the construction, exactly the order a full rebuild gives.
//
// What the kept levels cannot follow takes the full rebuild instead: displacement, cage edges
// without faces, and stencils an update made around creased edges with the smooth rules
// (they wait for the full rebuild, which this one then is).
#include "Shapes/LevelCreaseRefresh.h"

#include "Shapes/LevelUpdateState.h"
#include "Shapes/LevelUpkeepClock.h"
#include "Shapes/Shape.h"
#include "Shapes/SubdivisionLevels.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include <algorithm>

namespace {

constexpr uint8_t SharpBits = EdgeBoundary | EdgeCreased;

bool isFlagged(const Geometry* g) { return g->flags & SharpBits; }

// 1 / n², n² formed in double; a zero divisor becomes 0.001 (as the construction has it).
float inverseSquare(int n)
{
    float d = float(double(n) * double(n));
    if (d == 0.0f)
        d = 0.001f;
    return 1.0f / d;
}

template <class T>
bool isListed(const PointerArray<T>& list, const T* element)
{
    return element->index >= 0 && element->index < list.count && list.data[element->index] == element;
}

// The parent vertices whose stencils change at one level: each with the faces holding it,
// once per corner that holds it, in parent face order, and its edges in parent edge order.
struct ChangedVertex {
    Vertex* vertex;
    int firstCorner; // into the corner-face list
    int cornerCount;
    int firstEdge; // into the edge list
    int edgeCount;
};

// A parent face around the changed edges and its children at the level being made.
struct ParentFace {
    Face* face;
    Face* const* children;
};

// The points the parent faces around the changed edges made at one level, read off their
// children; each parent element's tag names its entry (checked against the entry).
class LevelPoints {
public:
    // False when a child is not the construction's quad.
    bool take(const GrowArray<ParentFace>& parents)
    {
        faces.count = 0;
        edges.count = 0;
        vertices.count = 0;
        for (const ParentFace& p : parents) {
            Face* f = p.face;
            const int n = f->corners.count;
            for (int i = 0; i < n; i++)
                if (p.children[i]->corners.count != 4)
                    return false;
            f->tag = faces.count;
            faces.append(FacePoint{f, p.children[0]->corners.data[0].vertex});
            for (int i = 0; i < n; i++) {
                const FaceCorner& c = f->corners.data[i];
                const Face* before = p.children[(i + n - 1) % n];
                const Face* after = p.children[i];
                Vertex* ep = before->corners.data[3].vertex;
                if (c.edge && !edgeEntry(c.edge)) {
                    c.edge->tag = edges.count;
                    edges.append(EdgePoint{c.edge, ep, {before->corners.data[2].edge, after->corners.data[1].edge}});
                }
                if (!vertexEntry(c.vertex)) {
                    c.vertex->tag = vertices.count;
                    vertices.append(VertexPoint{c.vertex, before->corners.data[2].vertex});
                }
            }
        }
        return true;
    }

    Vertex* facePoint(const Face* f) const
    {
        const int t = f->tag;
        return t >= 0 && t < faces.count && faces.data[t].face == f ? faces.data[t].point : nullptr;
    }
    Vertex* edgePoint(const Edge* e) const
    {
        const EdgePoint* p = edgeEntry(e);
        return p ? p->point : nullptr;
    }
    // The two halves of a parent edge; null when the edge is not known.
    Edge* const* halves(const Edge* e) const
    {
        const EdgePoint* p = edgeEntry(e);
        return p ? p->halves : nullptr;
    }
    Vertex* vertexPoint(const Vertex* v) const
    {
        const VertexPoint* p = vertexEntry(v);
        return p ? p->point : nullptr;
    }

private:
    struct FacePoint {
        Face* face;
        Vertex* point;
    };
    struct EdgePoint {
        Edge* edge;
        Vertex* point;
        Edge* halves[2];
    };
    struct VertexPoint {
        Vertex* vertex;
        Vertex* point;
    };
    GrowArray<FacePoint> faces;
    GrowArray<EdgePoint> edges;
    GrowArray<VertexPoint> vertices;

    const EdgePoint* edgeEntry(const Edge* e) const
    {
        const int t = e->tag;
        return t >= 0 && t < edges.count && edges.data[t].edge == e ? &edges.data[t] : nullptr;
    }
    const VertexPoint* vertexEntry(const Vertex* v) const
    {
        const int t = v->tag;
        return t >= 0 && t < vertices.count && vertices.data[t].vertex == v ? &vertices.data[t] : nullptr;
    }
};

// The edge point's stencil, as the construction makes it. False when a face of the edge is
// not among the parent faces.
bool makeEdgePointStencil(Vertex* ep, Edge* e, const LevelPoints& points)
{
    GrowArray<StencilEntry>& s = ep->stencilToEdit();
    s.count = 0;
    if (isFlagged(e) && isFlagged(e->end1) && isFlagged(e->end2)) {
        s.append(StencilEntry(e->end1, 0.5f, 0));
        s.append(StencilEntry(e->end2, 0.5f, 0));
        return true;
    }
    s.append(StencilEntry(e->end1, 0.25f, 0));
    s.append(StencilEntry(e->end2, 0.25f, 0));
    for (const Face* f : e->faces) {
        Vertex* fp = points.facePoint(f);
        if (!fp)
            return false;
        s.append(StencilEntry(fp, 0.25f, StencilEntry::Nested));
    }
    return true;
}

// The vertex point's stencil, as the construction makes it: its own term, the face points
// of the faces at it (a smooth vertex), then the far ends of its edges (all of them for a
// smooth vertex, those of flagged edges for a sharp one).
bool makeVertexPointStencil(Vertex* vp, const ChangedVertex& c, Face* const* cornerFaces, Edge* const* edges,
                            const LevelPoints& points)
{
    Vertex* v = c.vertex;
    int flagged = 0;
    for (int k = 0; k < c.edgeCount; k++)
        flagged += isFlagged(edges[c.firstEdge + k]);
    const int valence = c.edgeCount;
    GrowArray<StencilEntry>& s = vp->stencilToEdit();
    s.count = 0;
    if (valence <= 1 || flagged > 2) {
        s.append(StencilEntry(v, 1.0f, 0));
        return true;
    }
    const bool sharp = isFlagged(v);
    if (sharp) {
        s.append(StencilEntry(v, 0.75f, StencilEntry::OwnParent));
    } else {
        s.append(StencilEntry(v, float(valence - 2) / float(valence), StencilEntry::OwnParent));
        const float w = inverseSquare(valence);
        for (int k = 0; k < c.cornerCount; k++) {
            Vertex* fp = points.facePoint(cornerFaces[c.firstCorner + k]);
            if (!fp)
                return false;
            s.append(StencilEntry(fp, w, StencilEntry::Nested));
        }
    }
    const float w = sharp ? 0.125f : inverseSquare(valence);
    for (int k = 0; k < c.edgeCount; k++) {
        const Edge* e = edges[c.firstEdge + k];
        if (sharp && !isFlagged(e))
            continue;
        s.append(StencilEntry(e->end1 == v ? e->end2 : e->end1, w, 0));
    }
    return true;
}

// Stencils an update left around creased edges follow the smooth rules: only the full
// rebuild makes them right.
bool keptStencilsFollowCreases(const SubdivisionLevels& stack)
{
    return !stack.levelsDirty || !levelUpdateState(stack).regionIgnoredCreases;
}

} // namespace

bool restencilCreasedEdges(SubdivisionLevels& stack, const GrowArray<Edge*>& changed, GrowArray<Face*>& region)
{
    region.count = 0;
    const int top = stack.highestLevel();
    if (top < 1)
        return true;
    if (!keptStencilsFollowCreases(stack) || stack.baseMesh->hasFacelessEdge())
        return false;
    for (int L = 1; L <= top; L++)
        if (!stack.levels.data[L]->mesh || stack.levels.data[L]->mesh->hasDisplacement())
            return false;
    InnerShape* base = stack.baseMesh;
    GrowArray<Edge*> baseEdges;
    for (Edge* e : changed) {
        if (!isListed(base->edges, e) || e->end1 == e->end2)
            return false;
        baseEdges.append(e);
    }
    if (baseEdges.count == 0)
        return true;

    // The cage faces at the changed edges' ends, and the faces within one more ring.
    const int endStamp = getUniqueLargeInt();
    const int ringStamp = getUniqueLargeInt();
    for (Edge* e : baseEdges) {
        e->end1->mark = endStamp;
        e->end2->mark = endStamp;
    }
    GrowArray<Face*> atEnds;
    for (Face* f : base->faces) {
        if (f->corners.count == 0)
            return false;
        for (const FaceCorner& c : f->corners) {
            if (!c.edge)
                return false;
            if (c.vertex->mark == endStamp) {
                atEnds.append(f);
                break;
            }
        }
    }
    for (Face* f : atEnds)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark != endStamp)
                c.vertex->mark = ringStamp;
    for (Face* f : base->faces)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->mark == endStamp || c.vertex->mark == ringStamp) {
                region.append(f);
                break;
            }

    GrowArray<ParentFace> parentFaces;
    GrowArray<Edge*> parentEdges;
    LevelPoints points;
    GrowArray<ChangedVertex> changedVertices;
    GrowArray<Face*> cornerFaces;
    GrowArray<Edge*> vertexEdges;
    GrowArray<Edge*> edgePointsToMake;
    struct Occurrence {
        int vertex; // in changedVertices
        Face* face;
        int corner;
    };
    GrowArray<Occurrence> occurrences;
    for (int L = 1; L <= top; L++) {
        InnerShape* parent = stack.levels.data[L - 1]->mesh;

        // The changed edges at the parent level and the faces at their ends, with their
        // children at this level.
        parentEdges.count = 0;
        parentFaces.count = 0;
        for (Edge* e : baseEdges) {
            if (L == 1) {
                parentEdges.append(e);
                continue;
            }
            int n = 0;
            Edge** run = stack.childEdges(e, L - 1, &n);
            if (n != 1 << (L - 1))
                return false;
            for (int k = 0; k < n; k++)
                parentEdges.append(run[k]);
        }
        for (Face* f : atEnds) {
            int parentCount = 0, childCount = 0;
            Face** parents = stack.childFacesByIndex(f->index, L - 1, &parentCount);
            Face** children = stack.childFacesByIndex(f->index, L, &childCount);
            if (!parents || !children)
                return false;
            if (L == 1) {
                if (parentCount != 1 || childCount != f->corners.count)
                    return false;
                parentFaces.append(ParentFace{f, children});
                continue;
            }
            if (childCount != 4 * parentCount)
                return false;
            for (int k = 0; k < parentCount; k++) {
                if (parents[k]->corners.count != 4)
                    return false;
                parentFaces.append(ParentFace{parents[k], children + 4 * k});
            }
        }
        std::sort(parentFaces.begin(), parentFaces.end(),
                  [](const ParentFace& a, const ParentFace& b) { return a.face->index < b.face->index; });
        if (!points.take(parentFaces))
            return false;

        // Their ends, each once, with the corners that hold them in face order.
        const int listed = getUniqueLargeInt();
        changedVertices.count = 0;
        for (Edge* e : parentEdges) {
            if (!isListed(parent->edges, e) || e->end1 == e->end2)
                return false;
            for (Vertex* v : {e->end1, e->end2}) {
                if (v->mark == listed)
                    continue;
                if (!isListed(parent->vertices, v))
                    return false;
                v->mark = listed;
                changedVertices.append(ChangedVertex{v, 0, 0, 0, 0});
            }
        }
        for (int i = 0; i < changedVertices.count; i++)
            changedVertices.data[i].vertex->mark = -2 - i; // below any stamp, names its entry
        occurrences.count = 0;
        for (const ParentFace& p : parentFaces) {
            Face* f = p.face;
            if (!isListed(parent->faces, f))
                return false;
            for (int k = 0; k < f->corners.count; k++) {
                const int m = f->corners.data[k].vertex->mark;
                if (m <= -2 && -2 - m < changedVertices.count && changedVertices.data[-2 - m].vertex == f->corners.data[k].vertex)
                    occurrences.append(Occurrence{-2 - m, f, k});
            }
        }
        std::stable_sort(occurrences.begin(), occurrences.end(),
                         [](const Occurrence& a, const Occurrence& b) { return a.vertex < b.vertex; });

        // Each vertex's faces (a face once per corner holding it) and its edges by index.
        cornerFaces.count = 0;
        vertexEdges.count = 0;
        for (int i = 0, o = 0; i < changedVertices.count; i++) {
            ChangedVertex& c = changedVertices.data[i];
            c.firstCorner = cornerFaces.count;
            c.firstEdge = vertexEdges.count;
            const int edgeStamp = getUniqueLargeInt();
            for (; o < occurrences.count && occurrences.data[o].vertex == i; o++) {
                const Face* f = occurrences.data[o].face;
                const int n = f->corners.count;
                const int k = occurrences.data[o].corner;
                cornerFaces.append(occurrences.data[o].face);
                for (Edge* e : {f->corners.data[k].edge, f->corners.data[(k + n - 1) % n].edge}) {
                    if (!e || (e->end1 != c.vertex && e->end2 != c.vertex) || e->end1 == e->end2 ||
                        !isListed(parent->edges, e))
                        return false;
                    if (e->mark != edgeStamp) {
                        e->mark = edgeStamp;
                        vertexEdges.append(e);
                    }
                }
            }
            c.cornerCount = cornerFaces.count - c.firstCorner;
            c.edgeCount = vertexEdges.count - c.firstEdge;
            std::sort(vertexEdges.begin() + c.firstEdge, vertexEdges.end(),
                      [](const Edge* a, const Edge* b) { return a->index < b->index; });
        }

        // The vertices' crease bits, from their creased edges, before any stencil reads them.
        for (const ChangedVertex& c : changedVertices) {
            int creased = 0;
            for (int k = 0; k < c.edgeCount; k++)
                creased += vertexEdges.data[c.firstEdge + k]->isCreased();
            c.vertex->setFlag(VertexCreased, creased > 1);
        }

        // Edge points of every edge at a changed vertex, then the changed vertices' points.
        const int made = getUniqueLargeInt();
        edgePointsToMake.count = 0;
        for (Edge* e : vertexEdges)
            if (e->mark != made) {
                e->mark = made;
                edgePointsToMake.append(e);
            }
        for (Edge* e : edgePointsToMake) {
            Vertex* ep = points.edgePoint(e);
            if (!ep || !makeEdgePointStencil(ep, e, points))
                return false;
        }
        for (const ChangedVertex& c : changedVertices) {
            Vertex* vp = points.vertexPoint(c.vertex);
            if (!vp || !makeVertexPointStencil(vp, c, cornerFaces.data, vertexEdges.data, points))
                return false;
        }

        // The halves of a changed edge take its crease bit.
        for (Edge* e : parentEdges) {
            Edge* const* halves = points.halves(e);
            Vertex* ep = points.edgePoint(e);
            Vertex* a = points.vertexPoint(e->end1);
            Vertex* b = points.vertexPoint(e->end2);
            if (!halves || !a || !b)
                return false;
            for (int k = 0; k < 2; k++) {
                Edge* half = halves[k];
                const bool joins = (half->end1 == ep && (half->end2 == a || half->end2 == b)) ||
                                   (half->end2 == ep && (half->end1 == a || half->end1 == b));
                if (!joins)
                    return false;
                half->setFlag(EdgeCreased, e->isCreased());
            }
        }
        for (const ChangedVertex& c : changedVertices)
            c.vertex->mark = c.vertex->index;
    }
    return true;
}

void refreshCreasedEdges(Shape& shape, const GrowArray<Edge*>& changed)
{
    LevelUpkeepClock upkeep;
    GrowArray<Edge*> own;
    for (Edge* e : changed)
        if (e && e->index >= 0 && e->index < shape.edges.count && shape.edges.data[e->index] == e)
            own.append(e);
    GrowArray<Face*> region;
    if (!restencilCreasedEdges(shape.levels, own, region)) {
        shape.levels.rebuildAll();
        shape.refresh(true, true, -1);
        return;
    }
    // The stencils changed since an edit's update refreshed its region: a whole refresh
    // must not take that one for its own.
    shape.levels.regionRefreshedAt = -1;
    if (region.count > 0)
        shape.refreshFacesAndLevels(region, true, true, -1);
}
