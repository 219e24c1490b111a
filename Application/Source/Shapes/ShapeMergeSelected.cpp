// Collapsing every connected group of selected edges, and every selected face, to one
// vertex at the group's average position.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

void Shape::mergeSelected(const GrowArray<Edge*>& edgeList, const GrowArray<Face*>& faceList)
{
    bumpChangeCount();
    // Edge marks 1 on what merges; elements of other shapes only have their marks written.
    fillVertexMarks(0);
    fillEdgeMarks(0);
    for (Edge* e : edgeList)
        if (e)
            e->mark = 1;
    for (Face* f : faceList)
        if (f)
            for (const FaceCorner& c : f->corners)
                if (c.edge)
                    c.edge->mark = 1;
    PointerArray<Edge> mergeEdges;
    for (Edge* e : edges)
        if (e->mark == 1) {
            mergeEdges.append(e);
            e->end1->mark = 1;
            e->end2->mark = 1;
        }
    PointerArray<Vertex> mergeVertices;
    for (Vertex* v : vertices)
        if (v->mark == 1)
            mergeVertices.append(v);

    // Groups: vertices joined by merge edges, grown over a vertex edge table built once,
    // so the whole grouping is linear in the mesh size. Tags: 1 not yet grouped.
    VertexEdgeTables table;
    buildVertexEdgeTables(table);
    fillVertexTags(0);
    fillEdgeMarks(-1);
    for (Edge* e : mergeEdges) {
        e->mark = 1;
        e->end1->tag = 1;
        e->end2->tag = 1;
    }
    GrowArray<PointerArray<Vertex>> groups;
    for (Vertex* seed : mergeVertices) {
        if (seed->tag == 0)
            continue;
        PointerArray<Vertex> group;
        seed->tag = 0;
        group.append(seed);
        for (int k = 0; k < group.count; k++) {
            for (Edge* e : table.data[group.data[k]->mark]) {
                if (e->mark != 1)
                    continue;
                for (Vertex* end : {e->end1, e->end2})
                    if (end->tag > 0) {
                        end->tag = 0;
                        group.append(end);
                    }
            }
        }
        if (group.count > 1)
            groups.append(std::move(group));
    }

    // Tolerance 0: the group's last vertex survives at the group's average.
    for (const PointerArray<Vertex>& group : groups)
        mergePoints(group, 0.0f);
    rebuildLevels();
    refresh(true, false, -1);
}
