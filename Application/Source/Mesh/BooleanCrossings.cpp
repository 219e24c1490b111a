// Finding where the edges of one boolean copy cross the triangles of the other, and
// splitting the crossed edges at those points.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/BoxTree.h"

#include <algorithm>

BooleanPoint BooleanSide::pointOf(const Vertex* v) const
{
    const int i = v->index;
    if (moves.empty() || i < 0 || i >= int(moves.size()) || i >= mesh->vertices.count || mesh->vertices.data[i] != v)
        return BooleanPoint(*v, nullptr);
    return BooleanPoint(*v, &moves[size_t(i)]);
}

void findBooleanCrossings(BooleanSide& edgeSide, BooleanSide& faceSide, BooleanWork& work)
{
    InnerShape& edgeMesh = *edgeSide.mesh;
    BoxTree tree(10);
    tree.build(*faceSide.mesh);

    // Reused for every edge.
    GrowArray<BoxTree*> nodes;
    nodes.reserve(5);
    GrowArray<Face*> candidates;
    candidates.reserve(1000);

    for (Edge* e : edgeMesh.edges) {
        nodes.count = 0;
        candidates.count = 0;
        tree.collectNodesOnSegment(*e, nodes);
        for (BoxTree* node : nodes)
            node->appendFaceItems(candidates);
        if (candidates.count == 0)
            continue;
        BooleanHit geometry;
        geometry.ends[0] = edgeSide.pointOf(e->end1);
        geometry.ends[1] = edgeSide.pointOf(e->end2);
        const BooleanPoint& p = geometry.ends[0];
        const BooleanPoint& q = geometry.ends[1];
        for (Face* f : candidates) {
            if (f->corners.count < 3)
                continue;
            BooleanPoint* t = geometry.triangle;
            for (int k = 0; k < 3; k++)
                t[k] = faceSide.pointOf(f->corners.data[k].vertex);
            // The side test first: both ends on one side cannot cross.
            const int sp = booleanOrientation(t[0], t[1], t[2], p);
            const int sq = booleanOrientation(t[0], t[1], t[2], q);
            if (sp == 0 || sq == 0 || sp == sq)
                continue;
            const int s = booleanOrientation(p, q, t[0], t[1]);
            if (s == 0 || booleanOrientation(p, q, t[1], t[2]) != s || booleanOrientation(p, q, t[2], t[0]) != s)
                continue;
            // Where the edge meets the plane once the moves are gone: on both surfaces.
            const double along = booleanCrossingParameter(p, q, t[0], t[1], t[2]);
            Vertex* hit = new Vertex(float(p.at[0] + along * (q.at[0] - p.at[0])),
                                     float(p.at[1] + along * (q.at[1] - p.at[1])),
                                     float(p.at[2] + along * (q.at[2] - p.at[2])));
            hit->setChanged(true);
            geometry.endSides[0] = (signed char)sp;
            geometry.endSides[1] = (signed char)sq;
            const int number = work.hits.append(hit) - 1;
            work.hitGeometry.push_back(geometry);
            edgeSide.edgeHits[size_t(e->index)].append(number);
            faceSide.faceHits[size_t(f->index)].append(number);
            work.records.append(nullptr);
            work.records.append(f);
            work.records.append(e->faces.count > 0 ? e->faces.data[0] : nullptr);
            work.records.append(e->faces.count > 1 ? e->faces.data[1] : nullptr);
            edgeSide.edgesHit = true;
        }
    }
}

void splitCrossedEdges(BooleanSide& side, BooleanWork& work)
{
    InnerShape& mesh = *side.mesh;
    // The split edges stay where they are and the pieces go to the end, so the numbers of
    // the edges that were crossed still name them.
    const int crossable = int(side.edgeHits.size());
    GrowArray<Vertex*> points;
    GrowArray<int> order;
    for (int i = 0; i < crossable && i < mesh.edges.count; i++) {
        GrowArray<int>& made = side.edgeHits[size_t(i)];
        if (made.count == 0)
            continue;
        // In order from the edge's first end, decided exactly: hits that meet at one point
        // once the moves are gone still come in the order the moved copy has them.
        order = made;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const BooleanHit& ha = work.hitGeometry[size_t(a)];
            const BooleanHit& hb = work.hitGeometry[size_t(b)];
            return booleanCompareCrossings(ha.ends[0], ha.ends[1], ha.triangle, hb.triangle) < 0;
        });
        // One point at a time from the far end, so the order stays the one decided here,
        // whatever rounding did to the points' positions:
        //
        //   A ----------- B   split at hk:   A --- hk ---- B   (the new edge is A - hk)
        //   then that new edge at hk-1, and so on down to h1.
        //
        // Each piece lies on the side of the edge's end it runs towards, as seen from the
        // triangle pierced at either of its hits.
        Edge* rest = mesh.edges.data[i];
        Edge* const edge = rest;
        for (int j = order.count - 1; j >= 0; j--) {
            const int k = order.data[j];
            points.count = 0;
            points.append(work.hits.data[k]);
            const int before = mesh.edges.count;
            mesh.splitEdgeAtPoints(rest, points);
            if (mesh.edges.count != before + 1)
                break;
            // rest now runs from this hit towards B: from the next hit's (or B's) view.
            const BooleanHit& from = work.hitGeometry[size_t(j + 1 < order.count ? order.data[j + 1] : k)];
            const int sideOfRest = j + 1 < order.count ? from.endSides[0] : from.endSides[1];
            side.pieceSides.emplace_back(rest, sideOfRest > 0 ? 1 : 0);
            rest = mesh.edges.data[before];
        }
        // The piece from A to the first hit.
        if (rest != edge)
            side.pieceSides.emplace_back(rest, work.hitGeometry[size_t(order.data[0])].endSides[0] > 0 ? 1 : 0);
    }
    side.firstCutEdge = mesh.edges.count;
}
