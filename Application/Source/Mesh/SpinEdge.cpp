// Turning the edge between two faces one corner along the pair: the faces exchange one
// corner each and keep their corner counts. On two triangles it is the diagonal flip.
//
//   A: p -e-> q, a1 .. ak          merged (A's way round): q, a1 .. ak, p, b1 .. bm
//   B: q -e-> p, b1 .. bm          new A: a1 .. ak, p, b1 (e closes it from b1 to a1)
//                                  new B: b1 .. bm, q, a1 (e closes it from a1 to b1)
//
// Every corner carries its texture coordinates with it; only the corner edges of the two
// corners that now end at e change.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/SpinEdge.h"

namespace {

int cornersHoldingEdge(const Face* face, const Edge* edge)
{
    int n = 0;
    for (const FaceCorner& c : face->corners)
        n += c.edge == edge;
    return n;
}

void numberCorners(Face* face)
{
    for (int k = 0; k < face->corners.count; k++)
        face->corners.data[k].vertex->mark = k;
}

void renameFace(Edge* edge, const Face* from, Face* to)
{
    for (Face*& f : edge->faces)
        if (f == from)
            f = to;
}

// The turn itself, without symmetry, rebuild or refresh. False, changing nothing but the
// change count and the marks, when the edge cannot be turned.
bool turnEdge(InnerShape& mesh, Edge* edge)
{
    mesh.bumpChangeCount();
    if (!edge || mesh.edges.count == 0)
        return false;
    edge->mark = 0;
    mesh.fillEdgeMarks(1);
    if (edge->mark != 1 || edge->faces.count != 2)
        return false;
    Face* a = edge->faces.data[0];
    Face* b = edge->faces.data[1];
    const int nA = a->corners.count;
    const int nB = b->corners.count;
    // A face holding the edge twice, or a ring of two corners, has no corner to give.
    if (a == b || nA < 3 || nB < 3 || cornersHoldingEdge(a, edge) != 1 || cornersHoldingEdge(b, edge) != 1)
        return false;

    edge->end1->mark = edge->end2->mark = -1;
    numberCorners(a);
    const int start = edge->end1->mark;
    if (start < 0)
        return false;
    GrowArray<FaceCorner> merged;
    merged.reserve(nA + nB - 2);
    for (int s = 0; s < nA; s++) {
        const FaceCorner& c = a->corners.data[(start + s) % nA];
        if (c.edge != edge)
            merged.append(c);
    }
    Vertex* q = merged.data[0].vertex;
    if (q != edge->end1 && q != edge->end2)
        return false;
    Vertex* p = edge->otherEnd(q);

    p->mark = -1;
    numberCorners(b);
    const int i = p->mark;
    if (i < 0)
        return false;
    if (b->corners.data[i].edge != edge) {
        for (int s = 0; s < nB - 1; s++)
            merged.append(b->corners.data[(i + s) % nB]);
    } else {
        // B runs the same way as A: read backwards, each corner taking the edge that now
        // leads on to the next one read.
        for (int s = 0; s < nB - 1; s++) {
            const int j = ((i - s) % nB + nB) % nB;
            FaceCorner c = b->corners.data[j];
            c.edge = b->corners.data[(j - 1 + nB) % nB].edge;
            merged.append(c);
        }
    }

    // The turned edge would join a1 and b1: refused when they are one vertex or already
    // joined by another edge (on a cube, for one), which would leave two edges on one pair.
    const Vertex* newEnd1 = merged.data[1].vertex;
    const Vertex* newEnd2 = merged.data[nA].vertex;
    if (newEnd1 == newEnd2)
        return false;
    for (const Edge* e : mesh.edges)
        if (e != edge && e->joins(newEnd1, newEnd2))
            return false;

    GrowArray<FaceCorner> ringA, ringB;
    ringA.reserve(nA);
    for (int k = 1; k <= nA; k++)
        ringA.append(merged.data[k]);
    ringA.last().edge = edge;
    ringB.reserve(nB);
    for (int k = nA; k <= nA + nB - 3; k++)
        ringB.append(merged.data[k]);
    ringB.append(merged.data[0]);
    ringB.append(merged.data[1]);
    ringB.last().edge = edge;

    // p's edge in A's new ring was B's; q's edge in B's new ring was A's.
    renameFace(ringA.data[nA - 2].edge, b, a);
    renameFace(ringB.data[nB - 2].edge, a, b);
    Vertex* a1 = ringA.data[0].vertex;
    Vertex* b1 = ringA.last().vertex;
    a->corners = std::move(ringA);
    b->corners = std::move(ringB);
    edge->end1 = a1;
    edge->end2 = b1;

    mesh.removeDanglingCorners(a);
    mesh.removeDanglingCorners(b);
    return true;
}

// One turn with its mirror image under live symmetry, the links made again after it; no
// rebuild or refresh.
bool turnFollowingSymmetry(InnerShape& mesh, Edge* edge, bool followSymmetry)
{
    const bool mirrored = followSymmetry && mesh.isSymmetryOn();
    // Looked up before the turn, while the partner faces still match.
    Edge* mirrorEdge = mirrored && edge ? mesh.symmetryPartnerEdge(edge) : nullptr;
    const int nA = edge && edge->faces.count > 0 ? edge->faces.data[0]->corners.count : 0;
    const int nB = edge && edge->faces.count > 1 ? edge->faces.data[1]->corners.count : 0;
    if (!turnEdge(mesh, edge))
        return false;

    if (mirrored && mirrorEdge) {
        Vertex* a = edge->end1->partner;
        Vertex* b = edge->end2->partner;
        // An edge that is its own mirror image has nothing to follow.
        if (a && b && mirrorEdge != edge) {
            // The mirror faces may be wound the other way, so the mirror edge may need
            // several turns round its pair; the bound ends a search that never gets there.
            const int bound = 20 * (nA + nB) + 1;
            for (int k = 0; k < bound && !mirrorEdge->joins(a, b); k++)
                if (!turnEdge(mesh, mirrorEdge))
                    break;
        }
        mesh.reapplySymmetry();
    }
    return true;
}

} // namespace

bool InnerShape::spinEdge(Edge* edge, bool followSymmetry)
{
    if (!turnFollowingSymmetry(*this, edge, followSymmetry))
        return false;
    rebuildLevels();
    refresh(true, false, -1);
    return true;
}

int spinEdges(InnerShape& mesh, const GrowArray<Edge*>& list, bool followSymmetry)
{
    int turned = 0;
    for (Edge* edge : list)
        turned += turnFollowingSymmetry(mesh, edge, followSymmetry) ? 1 : 0;
    if (turned > 0) {
        mesh.rebuildLevels();
        mesh.refresh(true, false, -1);
    }
    return turned;
}
