// Sorting the faces of a cut boolean copy into those outside the other copy (class 1) and
// those inside it (class 0).
//
// The sides are seeded on the edges at the hits and spread over the faces, swapping at the
// cut edges (classifyBooleanFaces). A group of faces no seed reaches (a copy the other never
// crosses, or a part of it apart from the crossings) is asked directly: is one of its
// vertices inside the other copy? A loop face lies on the other side of its curve from the
// piece that holds it.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Whether the segment crosses the face; the face's corners lie in the plane of its normal.
bool segmentCrossesFace(Face* f, const Edge& segment, Vertex& scratch)
{
    if (f->corners.count < 3)
        return false;
    const Point3D& p = *f->corners.data[0].vertex;
    const float d1 = Point3D::dot(*segment.end1 - p, f->normal);
    const float d2 = Point3D::dot(*segment.end2 - p, f->normal);
    if (d1 * d2 > 0.0f)
        return false;
    if (f->corners.count == 3 && f->holes.count == 0)
        return f->edgeLineHitsTriangle(segment, scratch);
    return f->isPiercedByEdge(segment, scratch);
}

// Class 0 (inside) or 1 (outside) for a point; a mesh without faces has no inside. The
// tree over the other mesh is built at the first question.
int sideOfPoint(InnerShape& other, std::unique_ptr<BoxTree>& tree, const Point3D& point)
{
    if (other.faces.count == 0)
        return 1;
    if (!tree) {
        tree.reset(new BoxTree(10));
        tree->build(other);
    }
    return pointInsideMesh(other, point, tree.get()) ? 0 : 1;
}

// The faces reachable from seed across edges through faces whose mark is -1; each is marked
// stamp on the way.
void collectUnreachedGroup(Face* seed, int stamp, GrowArray<Face*>& group)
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
                    if (g && g->mark == -1) {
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

} // namespace

bool pointInsideMesh(InnerShape& mesh, const Point3D& point, BoxTree* tree)
{
    Point3D lo = point, hi = point;
    for (const Vertex* v : mesh.vertices) {
        lo.set(std::min(lo.x, v->x), std::min(lo.y, v->y), std::min(lo.z, v->z));
        hi.set(std::max(hi.x, v->x), std::max(hi.y, v->y), std::max(hi.z, v->z));
    }
    const float reach = 2.0f * (hi - lo).length() + 1.0f;
    // Directions along no axis or face diagonal, so a ray seldom grazes an edge; the three
    // vote, so one that does cannot decide alone.
    static const float directions[3][3] = {
        {0.2856f, 0.4286f, 0.8571f}, {-0.6626f, 0.3313f, -0.6715f}, {0.5345f, -0.8018f, 0.2673f}};
    Vertex start(point), end;
    Edge ray(&start, &end);
    Vertex scratch;
    int insideVotes = 0;
    GrowArray<BoxTree*> nodes;
    GrowArray<Face*> candidates;
    for (const auto& d : directions) {
        end.set(point.x + d[0] * reach, point.y + d[1] * reach, point.z + d[2] * reach);
        // Every face sits in one node of a tree, so none is counted twice.
        const GrowArray<Face*>* tested = &mesh.faces;
        if (tree) {
            nodes.count = 0;
            candidates.count = 0;
            tree->collectNodesOnSegment(ray, nodes);
            for (BoxTree* node : nodes)
                node->appendFaceItems(candidates);
            tested = &candidates;
        }
        int crossings = 0;
        for (Face* f : *tested)
            if (segmentCrossesFace(f, ray, scratch))
                crossings++;
        if (crossings % 2 == 1)
            insideVotes++;
    }
    return insideVotes >= 2;
}

void classifyBooleanSide(BooleanSide& side, InnerShape& other, BooleanWork& work)
{
    InnerShape& mesh = *side.mesh;
    // Hits lie on the other surface and cannot tell the side.
    mesh.fillVertexTags(0);
    for (Vertex* h : work.hits)
        h->tag = 1;

    // A hit made by an edge of this copy lies on that edge as it was while the crossings
    // were found. The sides leaving it are read in that frame: back in place, a short piece
    // of a split edge would point along the offset rather than along the edge.
    const Point3D& shift = side.crossingOffset;
    auto moveOwnVertices = [&](const Point3D& by) {
        for (Vertex* v : mesh.vertices)
            if (v->tag == 0)
                v->set(v->x + by.x, v->y + by.y, v->z + by.z);
    };
    const bool shifted = shift.x != 0.0f || shift.y != 0.0f || shift.z != 0.0f;
    if (shifted)
        moveOwnVertices(shift);
    GrowArray<Edge*> cutEdges;
    for (int i = side.firstCutEdge; i < mesh.edges.count; i++)
        cutEdges.append(mesh.edges.data[i]);
    mesh.seedBooleanEdgeMarks(work.hits, cutEdges, work.records);
    if (shifted)
        moveOwnVertices(-shift);
    mesh.classifyBooleanFaces();

    // Loop faces are settled from their holders below.
    const int loopStamp = getUniqueLargeInt();
    for (Face* f : side.loopFaces)
        f->mark = loopStamp;

    GrowArray<Face*> group;
    std::unique_ptr<BoxTree> tree;
    for (Face* f : mesh.faces) {
        if (f->mark != -1)
            continue;
        collectUnreachedGroup(f, getUniqueLargeInt(), group);
        const Vertex* probe = nullptr;
        for (int i = 0; i < group.count && !probe; i++)
            for (const FaceCorner& c : group.data[i]->corners)
                if (c.vertex->tag == 0) {
                    probe = c.vertex;
                    break;
                }
        Point3D where;
        if (probe)
            where = *probe;
        else
            setToFaceCenter(where, group.data[0]);
        const int found = sideOfPoint(other, tree, where);
        for (Face* g : group)
            g->mark = found;
    }

    for (Face* fill : side.loopFaces) {
        Face* holder = nullptr;
        if (fill->corners.count > 0 && fill->corners.data[0].edge)
            holder = fill->neighbourAcross(fill->corners.data[0].edge);
        if (holder && (holder->mark == 0 || holder->mark == 1)) {
            fill->mark = 1 - holder->mark;
        } else {
            Point3D centre;
            setToFaceCenter(centre, fill);
            fill->mark = sideOfPoint(other, tree, centre);
        }
    }
}
