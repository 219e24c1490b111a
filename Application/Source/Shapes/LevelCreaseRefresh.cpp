// Creasing or uncreasing edges changes no topology: only the stencils the construction
// chooses by the sharp bits differ, along the changed edges at every level. Those stencils
// are made again here with the construction's own rules, in its own entry order, so that the
// levels end exactly as a full rebuild would leave them; the caller then refreshes the
// positions of the cage faces within two rings of the changed edges' ends (every level
// vertex whose stencil reaches a changed one descends from them).
//
// A level fresh from the construction keeps its parent's order: face points, edge points,
// vertex points (parent face, edge, vertex order); the halves of parent edge j at 2j and
// 2j + 1. The points of a parent element are found by its index through that order, which is
// checked first; a stack that an incremental update left dirty, one with displacement or a
// cage with edges without faces takes the full rebuild instead.
#include "Shapes/LevelCreaseRefresh.h"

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

// The construction's levels hold their parent's order, with every parent face subdivided.
bool keepsBuildOrder(const InnerShape* parent, int parentCorners, const InnerShape* level)
{
    const int F = parent->faces.count, E = parent->edges.count, V = parent->vertices.count;
    return level->vertices.count == F + E + V && level->edges.count == 2 * E + parentCorners &&
           level->faces.count == parentCorners;
}

// The edge point's stencil, as the construction makes it.
void makeEdgePointStencil(Vertex* ep, Edge* e, Vertex* const* facePoints)
{
    GrowArray<StencilEntry>& s = ep->stencil;
    s.count = 0;
    if (isFlagged(e) && isFlagged(e->end1) && isFlagged(e->end2)) {
        s.append(StencilEntry(e->end1, 0.5f, 0));
        s.append(StencilEntry(e->end2, 0.5f, 0));
        return;
    }
    s.append(StencilEntry(e->end1, 0.25f, 0));
    s.append(StencilEntry(e->end2, 0.25f, 0));
    for (const Face* f : e->faces)
        s.append(StencilEntry(facePoints[f->index], 0.25f, StencilEntry::Nested));
}

// The vertex point's stencil, as the construction makes it: its own term, the face points
// of the faces at it (a smooth vertex), then the far ends of its edges (all of them for a
// smooth vertex, those of flagged edges for a sharp one).
void makeVertexPointStencil(Vertex* vp, const ChangedVertex& c, Face* const* cornerFaces, Edge* const* edges,
                            Vertex* const* facePoints)
{
    Vertex* v = c.vertex;
    int flagged = 0;
    for (int k = 0; k < c.edgeCount; k++)
        flagged += isFlagged(edges[c.firstEdge + k]);
    const int valence = c.edgeCount;
    GrowArray<StencilEntry>& s = vp->stencil;
    s.count = 0;
    if (valence <= 1 || flagged > 2) {
        s.append(StencilEntry(v, 1.0f, 0));
        return;
    }
    const bool sharp = isFlagged(v);
    if (sharp) {
        s.append(StencilEntry(v, 0.75f, StencilEntry::OwnParent));
    } else {
        s.append(StencilEntry(v, float(valence - 2) / float(valence), StencilEntry::OwnParent));
        const float w = inverseSquare(valence);
        for (int k = 0; k < c.cornerCount; k++)
            s.append(StencilEntry(facePoints[cornerFaces[c.firstCorner + k]->index], w, StencilEntry::Nested));
    }
    const float w = sharp ? 0.125f : inverseSquare(valence);
    for (int k = 0; k < c.edgeCount; k++) {
        const Edge* e = edges[c.firstEdge + k];
        if (sharp && !isFlagged(e))
            continue;
        s.append(StencilEntry(e->end1 == v ? e->end2 : e->end1, w, 0));
    }
}

} // namespace

bool restencilCreasedEdges(SubdivisionLevels& stack, const GrowArray<Edge*>& changed, GrowArray<Face*>& region)
{
    region.count = 0;
    const int top = stack.highestLevel();
    if (top < 1)
        return true;
    if (stack.levelsDirty || stack.baseMesh->hasFacelessEdge())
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
    int baseCorners = 0;
    for (Face* f : base->faces) {
        if (f->corners.count == 0)
            return false;
        baseCorners += f->corners.count;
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
    for (int L = 1; L <= top; L++) {
        const InnerShape* parent = stack.levels.data[L - 1]->mesh;
        const int corners = L == 1 ? baseCorners : 4 * parent->faces.count;
        if (!keepsBuildOrder(parent, corners, stack.levels.data[L]->mesh))
            return false;
    }

    GrowArray<Face*> parentFaces;
    GrowArray<Edge*> parentEdges;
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
        InnerShape* mesh = stack.levels.data[L]->mesh;
        const int F = parent->faces.count, E = parent->edges.count;
        Vertex* const* facePoints = mesh->vertices.data;
        Vertex* const* edgePoints = mesh->vertices.data + F;
        Vertex* const* vertexPoints = mesh->vertices.data + F + E;

        // The changed edges at the parent level and the faces at their ends.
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
            if (L == 1) {
                parentFaces.append(f);
                continue;
            }
            int n = 0;
            Face** run = stack.childFacesByIndex(f->index, L - 1, &n);
            if (n == 0)
                return false;
            for (int k = 0; k < n; k++)
                parentFaces.append(run[k]);
        }
        std::sort(parentFaces.begin(), parentFaces.end(), [](const Face* a, const Face* b) { return a->index < b->index; });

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
        for (Face* f : parentFaces) {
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
        for (Edge* e : edgePointsToMake)
            makeEdgePointStencil(edgePoints[e->index], e, facePoints);
        for (const ChangedVertex& c : changedVertices)
            makeVertexPointStencil(vertexPoints[c.vertex->index], c, cornerFaces.data, vertexEdges.data, facePoints);

        // The halves of a changed edge take its crease bit.
        for (Edge* e : parentEdges) {
            Edge* first = mesh->edges.data[2 * e->index];
            Edge* second = mesh->edges.data[2 * e->index + 1];
            if (first->end1 != vertexPoints[e->end1->index] || second->end2 != vertexPoints[e->end2->index])
                return false;
            first->setFlag(EdgeCreased, e->isCreased());
            second->setFlag(EdgeCreased, e->isCreased());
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
    if (region.count > 0)
        shape.refreshFacesAndLevels(region, true, true, -1);
}
