// Sorting the faces of a cut boolean copy into those outside the other copy (class 1) and
// those inside it (class 0).
//
// The sides are seeded on the pieces of the crossed edges and spread over the faces,
// swapping at the cut edges (classifyBooleanFaces). A group of faces no seed reaches (a
// copy the other never crosses, or a part of it apart from the crossings) is asked
// directly, before any cut: is one of its vertices inside the other copy? A loop face lies
// on the other side of its curve from the piece that holds it.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/BoxTree.h"

#include <algorithm>
#include <cmath>

namespace {

// The faces reachable from seed across edges through faces whose mark is unset; each is
// marked stamp on the way.
void collectGroup(Face* seed, int unset, int stamp, GrowArray<Face*>& group)
{
    group.count = 0;
    seed->mark = stamp;
    group.append(seed);
    for (int i = 0; i < group.count; i++) {
        Face* f = group.data[i];
        auto spread = [&](const GrowArray<FaceCorner>& ring) {
            for (const FaceCorner& c : ring) {
                if (!c.edge)
                    continue;
                for (Face* g : c.edge->faces) {
                    if (g && g->mark == unset) {
                        g->mark = stamp;
                        group.append(g);
                    }
                }
            }
        };
        spread(f->corners);
        for (const Face& hole : f->holes)
            spread(hole.corners);
    }
}

// Whether the moved or unmoved point lies inside the other copy: the parity of the
// triangles a ray from it crosses, every crossing decided exactly, so a ray that passes
// through an edge or a vertex of the other copy is counted the way the moves place it.
bool pointInside(const BooleanSide& pointSide, const Vertex* probe, const BooleanSide& other, BoxTree& tree)
{
    const InnerShape& mesh = *other.mesh;
    Point3D lo = *probe, hi = *probe;
    for (const Vertex* v : mesh.vertices) {
        lo.set(std::min(lo.x, v->x), std::min(lo.y, v->y), std::min(lo.z, v->z));
        hi.set(std::max(hi.x, v->x), std::max(hi.y, v->y), std::max(hi.z, v->z));
    }
    const float reach = 2.0f * (hi - lo).length() + 1.0f;
    // A direction along no axis or face diagonal: the moves settle any graze, this only
    // keeps grazes rare.
    const Point3D direction(0.2856f, 0.4286f, 0.8571f);
    Vertex end(*probe + direction * reach);
    Vertex start(*probe);
    Edge ray(&start, &end);
    const BooleanPoint from = pointSide.pointOf(probe);
    BooleanPoint to = from;
    for (int k = 0; k < 3; k++)
        to.at[k] = double((&end.x)[k]);

    GrowArray<BoxTree*> nodes;
    GrowArray<Face*> candidates;
    tree.collectNodesOnSegment(ray, nodes);
    for (BoxTree* node : nodes)
        node->appendFaceItems(candidates);
    int crossings = 0;
    for (Face* f : candidates) {
        if (f->corners.count < 3)
            continue;
        const BooleanPoint a = other.pointOf(f->corners.data[0].vertex);
        const BooleanPoint b = other.pointOf(f->corners.data[1].vertex);
        const BooleanPoint c = other.pointOf(f->corners.data[2].vertex);
        if (booleanSegmentCrossesTriangle(from, to, a, b, c))
            crossings++;
    }
    return crossings % 2 == 1;
}

} // namespace

void sideUntouchedGroups(BooleanSide& side, const BooleanSide& other, BooleanWork& work)
{
    InnerShape& mesh = *side.mesh;
    side.untouchedSides.assign(size_t(mesh.faces.count), -1);
    const int unset = getUniqueLargeInt();
    mesh.fillFaceMarks(unset);
    // A hit on a face or on one of its edges makes its group one the seeds reach.
    std::vector<bool> touched(size_t(mesh.faces.count), false);
    for (int i = 0; i < mesh.faces.count; i++)
        if (i < int(side.faceHits.size()) && side.faceHits[size_t(i)].count > 0)
            touched[size_t(i)] = true;
    for (int i = 0; i < mesh.edges.count && i < int(side.edgeHits.size()); i++)
        if (side.edgeHits[size_t(i)].count > 0)
            for (const Face* f : mesh.edges.data[i]->faces)
                if (f && f->index >= 0 && f->index < mesh.faces.count)
                    touched[size_t(f->index)] = true;

    BoxTree* tree = nullptr;
    GrowArray<Face*> group;
    for (Face* f : mesh.faces) {
        if (f->mark != unset)
            continue;
        collectGroup(f, unset, getUniqueLargeInt(), group);
        bool reached = false;
        for (const Face* g : group)
            reached = reached || touched[size_t(g->index)];
        if (reached || group.data[0]->corners.count == 0)
            continue;
        signed char found = 1;
        if (other.mesh->faces.count > 0) {
            if (!tree) {
                tree = new BoxTree(10);
                tree->build(*other.mesh);
            }
            found = pointInside(side, group.data[0]->corners.data[0].vertex, other, *tree) ? 0 : 1;
        }
        for (const Face* g : group)
            side.untouchedSides[size_t(g->index)] = found;
    }
    delete tree;
    (void)work;
}

void classifyBooleanSide(BooleanSide& side, InnerShape& other, BooleanWork& work)
{
    (void)other;
    InnerShape& mesh = *side.mesh;
    GrowArray<Edge*> cutEdges;
    for (int i = side.firstCutEdge; i < mesh.edges.count; i++)
        cutEdges.append(mesh.edges.data[i]);
    mesh.seedBooleanEdgeMarks(work.hits, cutEdges, work.records);
    // The seeds read from directions between the hits and the edges' ends cannot tell a side
    // where a piece has no length; the side each piece's own end lies on can.
    for (Edge* e : mesh.edges)
        if (e->mark != 2)
            e->mark = -1;
    for (const auto& piece : side.pieceSides)
        if (piece.first->mark != 2)
            piece.first->mark = piece.second;
    mesh.classifyBooleanFaces();

    // Loop faces are settled from their holders below.
    const int loopStamp = getUniqueLargeInt();
    for (Face* f : side.loopFaces)
        f->mark = loopStamp;

    GrowArray<Face*> group;
    for (Face* f : mesh.faces) {
        if (f->mark != -1)
            continue;
        collectGroup(f, -1, getUniqueLargeInt(), group);
        // Only faces that no cut touched are left, asked before the cuts.
        int found = 1;
        for (const Face* g : group) {
            const int i = g->index;
            if (i >= 0 && i < int(side.untouchedSides.size()) && side.untouchedSides[size_t(i)] >= 0) {
                found = side.untouchedSides[size_t(i)];
                break;
            }
        }
        for (Face* g : group)
            g->mark = found;
    }

    for (Face* fill : side.loopFaces) {
        Face* holder = nullptr;
        if (fill->corners.count > 0 && fill->corners.data[0].edge)
            holder = fill->neighbourAcross(fill->corners.data[0].edge);
        fill->mark = holder && (holder->mark == 0 || holder->mark == 1) ? 1 - holder->mark : 1;
    }
}
