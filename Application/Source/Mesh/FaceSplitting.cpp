// Cutting a face along a chain of points between two of its corners, and joining listed
// vertices inside every face they share.
//
// Chain edge Ek joins chain point k to k + 1. Corners made for chain points have texture
// coordinates 0; corners of the face's old outer-ring vertices get back the coordinates the
// face had there.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/FaceSplitting.h"

#include <algorithm>
#include <unordered_set>

namespace {

FaceCorner chainCorner(Vertex* vertex, Edge* edge)
{
    FaceCorner c;
    c.vertex = vertex;
    c.edge = edge;
    return c;
}

// Writes to into the first entry of the edge's face list that names from.
void renameFace(Edge* edge, const Face* from, Face* to)
{
    if (!edge)
        return;
    for (Face*& f : edge->faces) {
        if (f == from) {
            f = to;
            return;
        }
    }
}

bool onOuterRing(const Face* face, const Vertex* v) { return face->vertexIndex(v) >= 0; }
bool onHoleRing(const Face* face, const Vertex* v) { return face->holeIndexOfVertex(v) >= 0; }
bool onAnyRing(const Face* face, const Vertex* v) { return onOuterRing(face, v) || onHoleRing(face, v); }

// Sketch, quad K = (a, b, c, d) cut along the chain a - p - c (iA = 0, iB = 2):
//   M = (a, b, c) then back along the chain: (c, E1) (p, E0)  ->  a b c p
//   K = (corners before a) then forward: (a, E0) (p, E1), then (c, d)  ->  a p c d
// Every edge of a corner that moves to M names M in place of K; each hole ring goes to the
// half that holds its first corner.
Face* splitOuterRing(InnerShape& mesh, Face* K, const GrowArray<Vertex*>& P, int iA, int iB)
{
    const int n = K->corners.count;
    const int m = P.count - 1;
    const int g = std::min(iA, iB);
    const int h = std::max(iA, iB);
    const bool lowFirst = g == iA;

    Face* M = new Face();
    M->material = K->material;
    M->index = mesh.faces.count;
    mesh.faces.append(M);

    PointerArray<Edge> E;
    E.reserve(m);
    for (int k = 0; k < m; k++) {
        Edge* e = new Edge(P.data[k], P.data[k + 1]);
        e->faces.append(M);
        e->faces.append(K);
        mesh.edges.append(e);
        E.append(e);
    }
    for (int k = 1; k < m; k++)
        mesh.vertices.append(P.data[k]);

    GrowArray<FaceCorner> mRing, kRing;
    mRing.reserve(h - g + m);
    kRing.reserve(n - (h - g) + m);
    for (int i = g; i < h; i++) {
        mRing.append(K->corners.data[i]);
        renameFace(K->corners.data[i].edge, K, M);
    }
    if (lowFirst)
        for (int k = m - 1; k >= 0; k--)
            mRing.append(chainCorner(P.data[k + 1], E.data[k]));
    else
        for (int k = 0; k < m; k++)
            mRing.append(chainCorner(P.data[k], E.data[k]));

    for (int i = 0; i < g; i++)
        kRing.append(K->corners.data[i]);
    if (lowFirst)
        for (int k = 0; k < m; k++)
            kRing.append(chainCorner(P.data[k], E.data[k]));
    else
        for (int k = m - 1; k >= 0; k--)
            kRing.append(chainCorner(P.data[k + 1], E.data[k]));
    for (int i = h; i < n; i++)
        kRing.append(K->corners.data[i]);

    M->corners = std::move(mRing);
    K->corners = std::move(kRing);

    // The containment test runs on K's new outer ring alone.
    RareArray<Face> holes = std::move(K->holes);
    K->holes.clear();
    for (Face& ring : holes) {
        if (ring.corners.count == 0)
            continue;
        if (K->containsPoint(*ring.corners.data[0].vertex)) {
            K->holes.append(ring);
        } else {
            for (const FaceCorner& c : ring.corners)
                renameFace(c.edge, K, M);
            M->holes.append(ring);
        }
    }
    return M;
}

// The face a pass cuts when none is given: the first whose outer ring holds both ends, else
// the first that holds each end on some ring.
Face* findFaceForChain(const PointerArray<Face>& faces, const Vertex* a, const Vertex* b)
{
    for (Face* f : faces)
        if (onOuterRing(f, a) && onOuterRing(f, b))
            return f;
    for (Face* f : faces)
        if (onAnyRing(f, a) && onAnyRing(f, b))
            return f;
    return nullptr;
}

// The old outer-ring corners' coordinates go back onto every corner of those vertices in
// face; each remembered vertex's mark holds the position of its first remembered corner.
void restoreTextureCoordinates(Face* face, const GrowArray<FaceCorner>& remembered)
{
    auto restore = [&](GrowArray<FaceCorner>& ring) {
        for (FaceCorner& c : ring) {
            const int i = c.vertex->mark;
            if (i >= 0 && i < remembered.count && remembered.data[i].vertex == c.vertex) {
                c.u = remembered.data[i].u;
                c.v = remembered.data[i].v;
                c.w = remembered.data[i].w;
            }
        }
    };
    restore(face->corners);
    for (Face& ring : face->holes)
        restore(ring.corners);
}

struct PassResult {
    Face* face = nullptr; // the face the pass worked on
    Face* made = nullptr; // what the step returned
};

PassResult splitPass(InnerShape& mesh, GrowArray<Vertex*>& chain, Face* face)
{
    PassResult r;
    if (chain.count < 2)
        return r;
    Vertex* a = chain.data[0];
    Vertex* b = chain.data[chain.count - 1];
    if (!face)
        face = findFaceForChain(mesh.faces, a, b);
    if (!face)
        return r;
    r.face = face;

    const GrowArray<FaceCorner> remembered = face->corners;
    const bool aHole = onHoleRing(face, a);
    const bool bHole = onHoleRing(face, b);
    if (aHole && bHole) {
        r.made = mesh.splitFaceAtHoles(face, chain);
    } else if (aHole || bHole) {
        GrowArray<Vertex*> copy = chain;
        r.made = mesh.joinHoleToOuterRing(face, copy);
    } else {
        const int iA = face->vertexIndex(a);
        const int iB = face->vertexIndex(b);
        const int n = face->corners.count;
        if (iA < 0 || iB < 0 || iA == iB)
            return r;
        if (mesh.isSymmetryOn() && face->partner == face && chain.count > 2)
            return r;
        const int gap = std::abs(iA - iB);
        if (chain.count == 2 && (gap == 1 || gap == n - 1))
            return r;
        r.made = splitOuterRing(mesh, face, chain, iA, iB);
    }

    for (int i = remembered.count - 1; i >= 0; i--)
        remembered.data[i].vertex->mark = i;
    restoreTextureCoordinates(face, remembered);
    if (r.made) {
        if (r.made != face)
            restoreTextureCoordinates(r.made, remembered);
        r.made->computeNormal();
    }
    return r;
}

// True when every point strictly between the chain's ends is new to the mesh: listed once,
// on no ring of the given face, not where its index says in the vertex list, and in no face's
// vertex list. The split appends those points to the mesh; one it already holds would be
// listed twice and given back to the pool twice. Only the chain and the face are looked at.
bool innerPointsAreNew(const InnerShape& mesh, const GrowArray<Vertex*>& chain, const Face* face)
{
    GrowArray<Vertex*> inner;
    for (int k = 1; k + 1 < chain.count; k++) {
        Vertex* p = chain.data[k];
        const int i = p->index;
        if (i >= 0 && i < mesh.vertices.count && mesh.vertices.data[i] == p)
            return false;
        if (p->faces().count > 0 || (face && onAnyRing(face, p)))
            return false;
        inner.append(p);
    }
    std::sort(inner.begin(), inner.end());
    return std::adjacent_find(inner.begin(), inner.end()) == inner.end();
}

// What the split may be given: at least two points, none null; ends that differ; a face
// (when one is named) that is one of this mesh's and holds both ends on its rings; and inner
// points new to the mesh (innerPointsAreNew). Anything else is refused before the mesh is
// touched: the split steps trust all of it.
bool chainFits(const InnerShape& mesh, const GrowArray<Vertex*>& chain, const Face* face)
{
    if (chain.count < 2)
        return false;
    for (const Vertex* v : chain)
        if (!v)
            return false;
    const Vertex* a = chain.data[0];
    const Vertex* b = chain.data[chain.count - 1];
    if (a == b)
        return false;
    if (face) {
        // The index first; the list only when it is stale.
        const int i = face->index;
        bool listed = i >= 0 && i < mesh.faces.count && mesh.faces.data[i] == face;
        for (int k = 0; !listed && k < mesh.faces.count; k++)
            listed = mesh.faces.data[k] == face;
        if (!listed || !onAnyRing(face, a) || !onAnyRing(face, b))
            return false;
    }
    return innerPointsAreNew(mesh, chain, face);
}

} // namespace

Face* splitFaceAtPointsAlone(InnerShape& mesh, const GrowArray<Vertex*>& chainIn, Face* face)
{
    mesh.bumpChangeCount();
    if (!chainFits(mesh, chainIn, face))
        return nullptr;
    GrowArray<Vertex*> chain = chainIn;
    return splitPass(mesh, chain, face).made;
}

Face* InnerShape::splitFaceAtPoints(const GrowArray<Vertex*>& chainIn, Face* face)
{
    bumpChangeCount();
    // Refused before any mirror point is made: a refusal changes nothing.
    if (!chainFits(*this, chainIn, face))
        return nullptr;
    GrowArray<Vertex*> chain = chainIn;
    const MirrorPlane& plane = mirrorPlane();
    const bool symmetric = isSymmetryOn();

    // Partners made here are linked both ways; a later symmetry update relinks them.
    GrowArray<Vertex*> mirrorChain;
    if (symmetric) {
        mirrorChain.reserve(chain.count);
        for (Vertex* p : chain) {
            if (!p->partner) {
                Vertex* image = new Vertex(plane.reflectPoint(*p));
                image->partner = p;
                p->partner = image;
            }
            mirrorChain.append(p->partner);
        }
    }

    PassResult first = splitPass(*this, chain, face);
    Face* result = first.made;
    if (symmetric && first.face && first.face->partner && first.face->partner != first.face) {
        PassResult second = splitPass(*this, mirrorChain, first.face->partner);
        if (!result)
            result = second.made;
    }
    reapplySymmetry();
    return result;
}

void InnerShape::connectVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    GrowArray<Vertex*> listed = list;
    if (isSymmetryOn())
        addSymmetryPartners(listed);

    // Membership is decided once, outside the marks the split steps write.
    std::unordered_set<const Vertex*> member;
    member.reserve(size_t(listed.count) * 2);
    for (Vertex* v : listed)
        if (v)
            member.insert(v);

    // The edges the mesh had: any other that the closing rebuild drops was made here.
    const HeldEdges held = holdEdges(*this);
    GrowArray<Face*> work = faces;
    // Numbered, so the split finds each face in the list at once.
    for (int i = 0; i < faces.count; i++)
        faces.data[i]->index = i;
    GrowArray<Vertex*> picked;
    GrowArray<Edge*> faceEdges;
    for (int w = 0; w < work.count; w++) {
        Face* F = work.data[w];
        // Most faces hold no listed vertex: count before collecting anything.
        int listedCorners = 0;
        auto count = [&](const GrowArray<FaceCorner>& ring) {
            for (const FaceCorner& c : ring)
                if (member.count(c.vertex))
                    listedCorners++;
        };
        count(F->corners);
        for (const Face& ring : F->holes)
            count(ring.corners);
        if (listedCorners < 2)
            continue;

        GrowArray<Vertex*> faceVertices;
        F->collectVertices(faceVertices, false);
        picked.count = 0;
        for (Vertex* v : faceVertices)
            if (member.count(v))
                picked.append(v);
        if (picked.count < 2)
            continue;
        faceEdges.count = 0;
        F->collectEdges(faceEdges, false);
        auto joined = [&](const Vertex* a, const Vertex* b) {
            for (const Edge* e : faceEdges)
                if (e && e->joins(a, b))
                    return true;
            return false;
        };

        bool cut = false;
        for (int i = 0; i < picked.count && !cut; i++) {
            for (int j = 1; j < picked.count && !cut; j++) {
                Vertex* a = picked.data[i];
                Vertex* b = picked.data[j];
                if (a == b || joined(a, b))
                    continue;
                GrowArray<Vertex*> chain;
                chain.append(a);
                chain.append(b);
                Face* made = splitFaceAtPoints(chain, F);
                if (made && made != F) {
                    work.append(made);
                    work.append(F);
                    cut = true;
                }
            }
        }
    }
    rebuildEdgesGivingBackMade(*this, held);
    rebuildLevels();
    refresh(true, false, -1);
}

HeldEdges holdEdges(const InnerShape& mesh) { return HeldEdges(mesh.edges.begin(), mesh.edges.end()); }

void rebuildEdgesGivingBackMade(InnerShape& mesh, const HeldEdges& held)
{
    GrowArray<Edge*> made;
    // The splits append what they make and leave the list before it as it was: then the
    // made edges are the list's tail. Otherwise each edge is looked up among the held ones.
    const size_t n = held.size();
    if (size_t(mesh.edges.count) >= n && std::equal(held.begin(), held.end(), mesh.edges.begin())) {
        for (int i = int(n); i < mesh.edges.count; i++)
            made.append(mesh.edges.data[i]);
    } else {
        HeldEdges sorted = held;
        std::sort(sorted.begin(), sorted.end());
        for (Edge* e : mesh.edges)
            if (!std::binary_search(sorted.begin(), sorted.end(), e))
                made.append(e);
    }
    mesh.rebuildEdges(false);
    // The rebuild numbers the kept list: a made edge is kept when its number names it there.
    for (Edge* e : made)
        if (!(e->index >= 0 && e->index < mesh.edges.count && mesh.edges.data[e->index] == e))
            e->recycle();
}
