// Cutting new edge loops across a strip: every listed edge is divided by evenly spaced new
// vertices and every face holding two listed edges is cut between them, one new edge per
// pair of new vertices, so a ring of edges becomes one or more parallel loops.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/FaceSplitting.h"

#include <unordered_set>

namespace {

bool holdsOnOuterRing(const Face* f, const Vertex* v) { return f->vertexIndex(v) >= 0; }
bool holdsOnAnyRing(const Face* f, const Vertex* v) { return f->vertexIndex(v) >= 0 || f->holeIndexOfVertex(v) >= 0; }

// Of the face being cut and the pieces already split off it (in face-list order), the first
// whose outer ring holds both points, else the first holding each on some ring.
Face* pieceHolding(const GrowArray<Face*>& pieces, const Vertex* q, const Vertex* t)
{
    for (Face* f : pieces)
        if (holdsOnOuterRing(f, q) && holdsOnOuterRing(f, t))
            return f;
    for (Face* f : pieces)
        if (holdsOnAnyRing(f, q) && holdsOnAnyRing(f, t))
            return f;
    return nullptr;
}

struct Pair {
    Vertex* q;
    Vertex* t;
};

// The pairs of new vertices to join in a face whose ring (read before any of its cuts) holds
// two runs of new vertices: the start of the second run with the end of the first, then
// inwards, so that the new edges do not cross.
//   ring  o [n1 n2 n3] o o [m1 m2 m3] o   ->  pairs (m1, n3), (m2, n2), (m3, n1)
void pairAcrossGap(const GrowArray<Vertex*>& ring, const std::unordered_set<const Vertex*>& made,
                   GrowArray<Pair>& pairs)
{
    const int c = ring.count;
    auto isNew = [&](int i) { return made.count(ring.data[i]) != 0; };
    int jt = -1, jq = -1;
    for (int i = 0; i < c; i++) {
        const int before = (i + c - 1) % c;
        if (!isNew(i) && isNew(before) && jt < 0)
            jt = before;
        else if (isNew(i) && !isNew(before) && jt >= 0 && jq < 0)
            jq = i;
    }
    if (jt < 0 || jq < 0)
        return;
    for (int steps = 0; steps < c && isNew(jq) && isNew(jt); steps++) {
        pairs.append(Pair{ring.data[jq], ring.data[jt]});
        jq = (jq + 1) % c;
        jt = (jt + c - 1) % c;
    }
}

} // namespace

void InnerShape::splitLoop(const GrowArray<Edge*>& list, GrowArray<Edge*>* newEdges, int sections)
{
    bumpChangeCount();
    const int n = sections < 1 ? 1 : sections;

    GrowArray<Edge*> listed = list;
    if (isSymmetryOn())
        addSymmetryPartnerEdges(listed);
    // A fresh stamp tells the listed edges: no pass over every edge of a large mesh first.
    const int cut = getUniqueLargeInt();
    for (Edge* e : listed)
        if (e)
            e->mark = cut;

    // Both chosen before anything changes.
    GrowArray<Face*> toCut;
    for (Face* f : faces) {
        int held = 0;
        for (const FaceCorner& c : f->corners)
            if (c.edge && c.edge->mark == cut)
                held++;
        if (held == 2)
            toCut.append(f);
    }
    GrowArray<Edge*> toSplit;
    for (Edge* e : edges)
        if (e->mark == cut)
            toSplit.append(e);

    // The edges the mesh had: any other that the closing rebuild drops was made here.
    const HeldEdges held = holdEdges(*this);
    // Vertex k of an edge from a to b lies (k + 1) / (n + 1) of the way from b to a.
    std::unordered_set<const Vertex*> made;
    made.reserve(size_t(toSplit.count) * size_t(n) * 2);
    GrowArray<Vertex*> points;
    for (Edge* e : toSplit) {
        const Point3D a = *e->end1;
        const Point3D b = *e->end2;
        points.count = 0;
        for (int k = 0; k < n; k++) {
            const float fa = float(k + 1) / float(n + 1);
            const float fb = float(n - k) / float(n + 1);
            Vertex* v = new Vertex(a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb);
            made.insert(v);
            v->index = vertices.count;
            vertices.append(v);
            points.append(v);
        }
        splitEdgeAtPoints(e, points);
    }

    GrowArray<Edge*> before;
    if (newEdges)
        before = edges;

    GrowArray<Vertex*> ring;
    GrowArray<Pair> pairs;
    GrowArray<Face*> pieces;
    GrowArray<Vertex*> chain;
    for (Face* f : toCut) {
        const int c = f->corners.count;
        if (c <= 4)
            continue;
        ring.count = 0;
        for (const FaceCorner& corner : f->corners)
            ring.append(corner.vertex);
        pairs.count = 0;
        pairAcrossGap(ring, made, pairs);
        pieces.count = 0;
        pieces.append(f);
        for (const Pair& p : pairs) {
            Face* target = pieceHolding(pieces, p.q, p.t);
            if (!target)
                continue;
            chain.count = 0;
            chain.append(p.q);
            chain.append(p.t);
            // Both halves of a symmetric mesh are in the work, each cut by its own pairs;
            // the links are made again once at the end.
            Face* piece = splitFaceAtPointsAlone(*this, chain, target);
            if (piece && piece != target)
                pieces.append(piece);
        }
    }

    rebuildEdgesGivingBackMade(*this, held);

    if (newEdges) {
        const int old = getUniqueLargeInt();
        for (Edge* e : before)
            e->mark = old;
        for (Edge* e : edges)
            if (e->mark != old)
                newEdges->append(e);
    }
    if (isSymmetryOn())
        reapplySymmetry();
    rebuildLevels();
    refresh(true, false, -1);
}

void InnerShape::splitLoopInFaces(const GrowArray<Face*>& list, GrowArray<Edge*>* newEdges)
{
    bumpChangeCount();
    const int s = getUniqueLargeInt();
    for (Face* f : list)
        if (f)
            f->mark = s;

    GrowArray<Edge*> inner;
    for (Edge* e : edges) {
        if (e->faces.count == 2 && e->faces.data[0]->mark == s && e->faces.data[1]->mark == s) {
            e->mark = s;
            inner.append(e);
        }
    }

    // Each listed face counts its inner edges.
    for (Face* f : list)
        if (f)
            f->mark = 0;
    for (Edge* e : inner)
        for (Face* f : e->faces)
            f->mark++;

    // A face at the end of the strip adds the edge across from its one inner edge.
    for (Face* f : list) {
        if (!f || f->mark != 1 || f->corners.count <= 3)
            continue;
        const int c = f->corners.count;
        int d = -1;
        for (int i = 0; i < c; i++) {
            const Edge* e = f->corners.data[i].edge;
            if (e && e->mark == s)
                d = i;
        }
        if (d < 0)
            continue;
        Edge* across = f->corners.data[(d + c / 2) % c].edge;
        if (across && across->mark != s) {
            across->mark = s;
            inner.append(across);
        }
    }
    splitLoop(inner, newEdges, 1);
}
