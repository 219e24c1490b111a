// The steps of splitting a face along a chain of points when an end of the chain lies on a
// hole ring, and making a closed loop of vertices a hole filled by a new face.
//
// Chain edge Ej joins chain vertex j to j + 1. Corners made for chain vertices have texture
// coordinates 0; the driver restores the face's coordinates afterwards.
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

int positionOf(const GrowArray<FaceCorner>& ring, const Vertex* v)
{
    for (int i = 0; i < ring.count; i++)
        if (ring.data[i].vertex == v)
            return i;
    return -1;
}

void appendCorner(GrowArray<FaceCorner>& ring, Vertex* vertex, Edge* edge)
{
    FaceCorner c;
    c.vertex = vertex;
    c.edge = edge;
    ring.append(c);
}

// The ring's corners from position `from` once around, copied whole.
void appendOnceAround(GrowArray<FaceCorner>& out, const GrowArray<FaceCorner>& ring, int from)
{
    for (int k = 0; k < ring.count; k++)
        out.append(ring.data[(from + k) % ring.count]);
}

void appendChainForward(GrowArray<FaceCorner>& out, const GrowArray<Vertex*>& chain, const PointerArray<Edge>& e)
{
    for (int j = 0; j + 1 < chain.count; j++)
        appendCorner(out, chain.data[j], e.data[j]);
}

void appendChainBackward(GrowArray<FaceCorner>& out, const GrowArray<Vertex*>& chain, const PointerArray<Edge>& e)
{
    for (int j = chain.count - 2; j >= 0; j--)
        appendCorner(out, chain.data[j + 1], e.data[j]);
}

// Writes to into the first entry of the edge's face list that holds from.
void renameFirst(Edge* edge, const Face* from, Face* to)
{
    for (Face*& f : edge->faces) {
        if (f == from) {
            f = to;
            return;
        }
    }
}

} // namespace

// Sketch, chain O - ... - H from outer vertex O to hole vertex H:
//   outer  O -> ... -> (back to O)        hole  H -> ... -> (back to H), walked backwards
//   ring   O ... once around, O - chain - H, the hole backwards once round, H - chain - O
Face* InnerShape::joinHoleToOuterRing(Face* face, GrowArray<Vertex*>& chain)
{
    bumpChangeCount();
    if (!face || chain.count < 2)
        return nullptr;

    // Everything is checked before anything changes: a chain whose ends do not lie on the
    // outer ring and a hole ring leaves the mesh and the chain as they were.
    Vertex* first = chain.data[0];
    Vertex* last = chain.data[chain.count - 1];
    int hole = -1, p = -1;
    bool reversed = false;
    for (int h = 0; h < face->holes.count && hole < 0; h++) {
        const GrowArray<FaceCorner>& ring = face->holes.data[h].corners;
        if ((p = positionOf(ring, first)) >= 0) {
            hole = h;
            reversed = true;
        } else if ((p = positionOf(ring, last)) >= 0) {
            hole = h;
        }
    }
    if (hole < 0)
        return nullptr;
    const int d = positionOf(face->corners, reversed ? last : first);
    if (d < 0)
        return nullptr;
    if (reversed)
        for (int i = 0, j = chain.count - 1; i < j; i++, j--)
            chain.swap(i, j);

    const int c = chain.count;
    PointerArray<Edge> made;
    for (int j = 0; j + 1 < c; j++) {
        Edge* e = new Edge(chain.data[j], chain.data[j + 1]);
        edges.append(e);
        made.append(e);
    }
    for (int j = 1; j + 1 < c; j++)
        vertices.append(chain.data[j]);

    const GrowArray<FaceCorner>& h = face->holes.data[hole].corners;
    const int hn = h.count;
    GrowArray<FaceCorner> ring;
    ring.reserve(face->corners.count + hn + 2 * (c - 1));
    for (int k = 0; k < face->corners.count; k++) {
        const FaceCorner& from = face->corners.data[(d + k) % face->corners.count];
        appendCorner(ring, from.vertex, from.edge);
    }
    appendChainForward(ring, chain, made);
    for (int k = 0; k < hn; k++) {
        const int at = ((p - k) % hn + hn) % hn;
        appendCorner(ring, h.data[at].vertex, h.data[(at - 1 + hn) % hn].edge);
    }
    appendChainBackward(ring, chain, made);

    face->corners = std::move(ring);
    face->holes.removeAt(hole);
    rebuildEdges(false);
    return face;
}

Face* InnerShape::splitFaceAtHoles(Face* face, const GrowArray<Vertex*>& chain)
{
    bumpChangeCount();
    if (!face || face->holes.count == 0 || chain.count < 2)
        return nullptr;
    int ringA = -1, pA = -1, ringB = -1, pB = -1;
    for (int h = 0; h < face->holes.count; h++) {
        const GrowArray<FaceCorner>& ring = face->holes.data[h].corners;
        const int a = positionOf(ring, chain.data[0]);
        const int b = positionOf(ring, chain.data[chain.count - 1]);
        if (a >= 0) {
            ringA = h;
            pA = a;
        }
        if (b >= 0) {
            ringB = h;
            pB = b;
        }
    }
    if (ringA < 0 || ringB < 0)
        return nullptr;

    // Interior chain vertices not yet in the mesh join it.
    const int c = chain.count;
    const int fresh = getUniqueLargeInt();
    for (int j = 1; j + 1 < c; j++)
        chain.data[j]->mark = fresh;
    for (Vertex* v : vertices)
        v->mark = 1;
    for (int j = 1; j + 1 < c; j++) {
        if (chain.data[j]->mark == fresh) {
            chain.data[j]->mark = 1;
            vertices.append(chain.data[j]);
        }
    }

    PointerArray<Edge> made;
    for (int j = 0; j + 1 < c; j++) {
        Edge* e = new Edge(chain.data[j], chain.data[j + 1]);
        edges.append(e);
        made.append(e);
    }

    if (ringA == ringB) {
        // Sketch, chain from ring position lo to hi: the arc lo .. hi is cut off.
        //   new face   R[hi], R[hi-1], ..., R[lo+1] (the arc backwards), chain lo -> hi
        //   ring       R[0 .. lo-1], chain lo -> hi, R[hi .. n-1]
        GrowArray<FaceCorner>& ring = face->holes.data[ringA].corners;
        const int n = ring.count;
        const int lo = pA < pB ? pA : pB;
        const int hi = pA < pB ? pB : pA;
        const bool startsAtLo = pA == lo;

        Face* cut = new Face();
        cut->material = face->material;
        for (Edge* e : made) {
            e->faces.append(face);
            e->faces.append(cut);
        }
        GrowArray<FaceCorner> chainCorners;
        if (startsAtLo)
            appendChainForward(chainCorners, chain, made);
        else
            appendChainBackward(chainCorners, chain, made);

        for (int k = hi; k > lo; k--)
            appendCorner(cut->corners, ring.data[k].vertex, ring.data[k - 1].edge);
        for (const FaceCorner& corner : chainCorners)
            cut->corners.append(corner);

        // The arc's edges now bound the new face instead of the old one.
        for (int k = lo; k < hi; k++)
            renameFirst(ring.data[k].edge, face, cut);

        GrowArray<FaceCorner> rest;
        rest.reserve(n - (hi - lo) + chainCorners.count);
        for (int k = 0; k < lo; k++)
            rest.append(ring.data[k]);
        for (const FaceCorner& corner : chainCorners)
            rest.append(corner);
        for (int k = hi; k < n; k++)
            rest.append(ring.data[k]);
        ring = std::move(rest);
        faces.append(cut);
        return cut;
    }

    // Two rings become one: A once around from the chain's start, the chain, B once around
    // from the chain's end, the chain back.
    for (Edge* e : made) {
        e->faces.append(face);
        e->faces.append(face);
    }
    GrowArray<FaceCorner> merged;
    appendOnceAround(merged, face->holes.data[ringA].corners, pA);
    appendChainForward(merged, chain, made);
    appendOnceAround(merged, face->holes.data[ringB].corners, pB);
    appendChainBackward(merged, chain, made);
    face->holes.data[ringA].corners = std::move(merged);
    face->holes.removeAt(ringB);
    return nullptr;
}

void InnerShape::insertFaceAsHole(Face* face, const GrowArray<Vertex*>& loop)
{
    bumpChangeCount();
    if (!face || loop.count == 0)
        return;
    const int n = loop.count;

    Face ring;
    Face* fill = new Face();
    for (int i = 0; i < n; i++) {
        Edge* e = new Edge(loop.data[i], loop.data[(i + 1) % n]);
        e->faces.append(face);
        e->faces.append(fill);
        edges.append(e);
        appendCorner(ring.corners, loop.data[i], e);
        appendCorner(fill->corners, loop.data[i], e);
    }

    // Loop vertices join the vertex list once, those already listed not at all.
    const int fresh = getUniqueLargeInt();
    for (Vertex* v : loop)
        v->mark = fresh;
    for (Vertex* v : vertices)
        v->mark = 1;
    for (Vertex* v : loop) {
        if (v->mark == fresh) {
            v->mark = 1;
            vertices.append(v);
        }
    }

    faces.append(fill);
    face->computeNormal();
    ring.computeNormal();
    fill->computeNormal();
    if (Point3D::dot(ring.normal, face->normal) < 0.0f) {
        ring.reverseWinding();
        fill->reverseWinding();
    }
    face->holes.append(ring);
}
