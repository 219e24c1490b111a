// Finding where the edges of one boolean copy cross the triangles of the other, and
// splitting the crossed edges at those points.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/BoxTree.h"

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
    Vertex crossing;

    for (Edge* e : edgeMesh.edges) {
        nodes.count = 0;
        candidates.count = 0;
        tree.collectNodesOnSegment(*e, nodes);
        for (BoxTree* node : nodes)
            node->appendFaceItems(candidates);
        for (Face* f : candidates) {
            if (f->corners.count == 0)
                continue;
            // The cheap side test first: both ends strictly on one side cannot cross.
            const Point3D& p = *f->corners.data[0].vertex;
            const float d1 = Point3D::dot(*e->end1 - p, f->normal);
            const float d2 = Point3D::dot(*e->end2 - p, f->normal);
            if (d1 * d2 > 0.0f)
                continue;
            if (!f->edgeLineHitsTriangle(*e, crossing))
                continue;
            Vertex* hit = new Vertex(crossing.x, crossing.y, crossing.z);
            hit->setChanged(true);
            const int number = work.hits.append(hit) - 1;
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
    for (int i = 0; i < crossable && i < mesh.edges.count; i++) {
        const GrowArray<int>& made = side.edgeHits[size_t(i)];
        if (made.count == 0)
            continue;
        points.count = 0;
        for (int k : made)
            points.append(work.hits.data[k]);
        mesh.splitEdgeAtPoints(mesh.edges.data[i], points);
    }
    side.firstCutEdge = mesh.edges.count;
}
