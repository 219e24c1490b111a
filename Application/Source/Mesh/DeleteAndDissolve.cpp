// Removing faces, edges and vertices: deleting faces leaves a hole; dissolving an edge joins
// the faces on its two sides (a border edge takes its face with it); dissolving a vertex
// takes it out of its edge chain, or dissolves all its edges when it joins more than two.
//
// Membership and removal go through the marks: every list is filtered once, never searched
// per element. What leaves a list is not recycled, since an undo record may still hold it.
#include "Base/ElementLists.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// The faces of this mesh among list, with their mirror faces under live symmetry; face marks
// end 1 on those and -1 on the rest of the mesh.
void markFacesToDelete(InnerShape& mesh, const GrowArray<Face*>& list, GrowArray<Face*>& doomed)
{
    doomed = list;
    doomed.compact([](Face* f) { return f != nullptr; });
    if (mesh.isSymmetryOn())
        mesh.addSymmetryPartnerFaces(doomed);
    mesh.fillFaceMarks(-1);
    const int listed = getUniqueLargeInt();
    for (Face* f : doomed)
        f->mark = listed;
    // Only faces of this mesh carry the stamp now; foreign ones are left out.
    for (Face* f : mesh.faces)
        if (f->mark == listed)
            f->mark = 1;
    doomed.compact([](Face* f) { return f->mark == 1; });
}

// The deleted faces (mark 1) leave the edge's face list.
void takeFaceOffEdge(Edge* e)
{
    e->faces.compact([](Face* f) { return f->mark != 1; });
    e->setBoundary(e->faces.count <= 1);
}

// Deletes the faces; edges marked keep (1) stay even without a face. Every edge and vertex
// mark is overwritten.
void deleteMarkedFaces(InnerShape& mesh)
{
    mesh.faces.compact([](Face* f) { return f->mark != 1; });
    for (Edge* e : mesh.edges)
        takeFaceOffEdge(e);
    mesh.edges.compact([](Edge* e) { return e->mark == 1 || e->faces.count > 0; });
    mesh.fillVertexMarks(-1);
    for (Edge* e : mesh.edges)
        e->end1->mark = e->end2->mark = 1;
    mesh.vertices.compact([](Vertex* v) { return v->mark == 1; });
}

// Edge marks: 1 on the edges that have no face now (wire edges, which survive any
// deletion), -1 on the rest.
void markWireEdges(InnerShape& mesh)
{
    for (Edge* e : mesh.edges)
        e->mark = e->faces.count == 0 ? 1 : -1;
}

// Two faces that shared more than one run of edges merge into one face on both sides of
// the other runs: its outer ring then runs along such an edge twice. The edge bounds
// nothing, and no subdivision level can hold a face that uses an edge twice, so it goes as
// a listed edge would: the ring parts there into an outer ring and a hole (or, where the
// two runs meet, loses a spike). Each round takes every such edge there is; one that
// parts a ring can leave another, so the rounds go on until none is left.
//   a tube of two quads, g = a b c d and q = b a d c, sharing a-b and c-d; a-b dissolved:
//   merged ring  b c d a d c  runs along c-d twice  ->  outer  d a,  hole  c b  (c-d goes)
void takeOutInnerEdges(InnerShape& mesh, GrowArray<Edge*>& removedEdges, GrowArray<Face*>& removedFaces)
{
    for (int round = 0; round < mesh.edges.count; round++) {
        GrowArray<Edge*> inner;
        for (Edge* e : mesh.edges)
            if (e->faces.count == 2 && e->faces.data[0] == e->faces.data[1] && e->faces.data[0]->nthEdgeIndex(e, 2) >= 0)
                inner.append(e);
        if (inner.count == 0)
            return;
        GrowArray<Edge*> none;
        mesh.mergeFacesAcrossEdges(inner, none, removedEdges, removedFaces);
    }
}

} // namespace

void InnerShape::deleteFaces(const GrowArray<Face*>& list)
{
    bumpChangeCount();
    GrowArray<Face*> doomed;
    markFacesToDelete(*this, list, doomed);
    markWireEdges(*this);
    deleteMarkedFaces(*this);
    reapplySymmetry();
}

void InnerShape::deleteFacesKeepingRings(const GrowArray<Face*>& list, GrowArray<Edge*>& ringEdges)
{
    bumpChangeCount();
    GrowArray<Face*> doomed;
    markFacesToDelete(*this, list, doomed);
    markWireEdges(*this);
    // The ring edges are told apart by a stamp first, so each is listed once, then join the
    // edges that stay.
    const int ring = getUniqueLargeInt();
    const int first = ringEdges.count;
    for (Face* f : doomed) {
        auto take = [&](const GrowArray<FaceCorner>& corners) {
            for (const FaceCorner& c : corners)
                if (c.edge && c.edge->mark != ring) {
                    c.edge->mark = ring;
                    ringEdges.append(c.edge);
                }
        };
        take(f->corners);
        for (const Face& hole : f->holes)
            take(hole.corners);
    }
    for (int i = first; i < ringEdges.count; i++)
        ringEdges.data[i]->mark = 1;
    deleteMarkedFaces(*this);
    reapplySymmetry();
}

void InnerShape::dropFacelessEdges(const GrowArray<Edge*>& list)
{
    const int drop = getUniqueLargeInt();
    fillEdgeMarks(0);
    for (Edge* e : list)
        if (e && e->faces.count == 0)
            e->mark = drop;
    const int end = getUniqueLargeInt();
    fillVertexMarks(0);
    // Only edges of this mesh can carry the stamp after the fill; their ends may go.
    for (Edge* e : edges)
        if (e->mark == drop)
            e->end1->mark = e->end2->mark = end;
    edges.compact([&](Edge* e) { return e->mark != drop; });
    for (Edge* e : edges)
        e->end1->mark = e->end2->mark = 0;
    vertices.compact([&](Vertex* v) { return v->mark != end; });
}

void InnerShape::dissolveEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    GrowArray<Edge*> work(list);
    work.compact([](Edge* e) { return e != nullptr; });
    if (isSymmetryOn())
        addSymmetryPartnerEdges(work);

    // Edge marks: 1 on this mesh's edges; vertex marks 1 on every edge end.
    // Stale stamps must go first: one could equal the removal stamp taken below.
    fillVertexMarks(0);
    for (Edge* e : edges)
        e->mark = 0;
    for (Edge* e : work)
        e->mark = 0;
    for (Edge* e : edges) {
        e->mark++;
        e->end1->mark = e->end2->mark = 1;
    }
    GrowArray<Vertex*> isolated;
    for (Vertex* v : vertices)
        if (v->mark == 0)
            isolated.append(v);

    // An edge listed twice is looked at twice but picked once: its mark drops after the first.
    GrowArray<Edge*> picked;
    for (Edge* e : work) {
        if (e->mark == 1 && e->faces.count <= 2)
            picked.append(e);
        e->mark--;
    }

    GrowArray<Edge*> border, removedEdges;
    GrowArray<Face*> removedFaces;
    mergeFacesAcrossEdges(picked, border, removedEdges, removedFaces);
    dissolveHoleAndBorderEdges(border, removedEdges, removedFaces);
    takeOutInnerEdges(*this, removedEdges, removedFaces);

    // One pass per list, whatever the number removed; the reports may repeat an element.
    const int gone = getUniqueLargeInt();
    for (Face* f : removedFaces)
        f->mark = gone;
    for (Edge* e : removedEdges)
        e->mark = gone;
    faces.compact([&](Face* f) { return f->mark != gone; });
    edges.compact([&](Edge* e) { return e->mark != gone; });

    fillVertexMarks(0);
    for (Vertex* v : isolated)
        v->mark = 1;
    for (Edge* e : edges)
        e->end1->mark = e->end2->mark = 1;
    vertices.compact([](Vertex* v) { return v->mark == 1; });

    for (Face* f : faces)
        f->holes.compact([](const Face& h) { return h.corners.count > 0; });
    // Two faces that shared more than the dissolved edges merge into a ring with a spike
    // (out along a shared edge and straight back): the spike goes, or the face would use
    // one edge twice, which no subdivision level can hold.
    //   a -e- b  merged ring ... a, b, a ...  ->  ... a ...
    for (Face* f : faces)
        removeDanglingCorners(f);
    // A face that was nothing but spikes has no surface left; no edge names it any more.
    faces.compact([](Face* f) { return f->corners.count > 0; });
    // On a closed surface that is no sphere (a torus with every edge dissolved) no single
    // face can cover what merged: parting its rings ends with rings along edges that have
    // left. Such a face has lost its border and goes too, off the edges that stay.
    auto alongRemoved = [gone](const Face* f) {
        for (const FaceCorner& c : f->corners)
            if (c.edge && c.edge->mark == gone)
                return true;
        for (const Face& hole : f->holes)
            for (const FaceCorner& c : hole.corners)
                if (c.edge && c.edge->mark == gone)
                    return true;
        return false;
    };
    bool borderless = false;
    for (Face* f : faces)
        if (alongRemoved(f)) {
            f->mark = gone;
            borderless = true;
        }
    if (borderless) {
        faces.compact([&](Face* f) { return f->mark != gone; });
        for (Edge* e : edges) {
            const int before = e->faces.count;
            e->faces.compact([&](Face* f) { return f->mark != gone; });
            if (e->faces.count != before)
                e->setBoundary(e->faces.count <= 1);
        }
    }
    reapplySymmetry();
}

void InnerShape::dissolveVertices(const GrowArray<Vertex*>& list)
{
    bumpChangeCount();
    GrowArray<Vertex*> work(list);
    work.compact([](Vertex* v) { return v != nullptr; });
    if (isSymmetryOn())
        addSymmetryPartners(work);
    dissolveSimpleVertices(work);

    // The listed vertices that are still here, in vertex-list order.
    fillVertexMarks(0);
    const int listed = getUniqueLargeInt();
    for (Vertex* v : work)
        v->mark = listed;
    GrowArray<Vertex*> left;
    for (Vertex* v : vertices)
        if (v->mark == listed)
            left.append(v);
    if (left.count == 0)
        return;

    // Every edge of a vertex joined by other than two edges, each once.
    VertexEdgeTables tables;
    buildVertexEdgeTables(tables);
    const int taken = getUniqueLargeInt();
    GrowArray<Edge*> doomed;
    for (Vertex* v : left) {
        const PointerArray<Edge>& at = tables.data[v->mark];
        if (at.count == 0 || at.count == 2)
            continue;
        for (Edge* e : at) {
            if (e->mark == taken)
                continue;
            e->mark = taken;
            doomed.append(e);
        }
    }
    if (doomed.count > 0)
        dissolveEdges(doomed);
}
