// Joining a set of edges to copies of themselves by quads. The copies lie exactly on the
// vertices they copy; moving them is left to whoever uses the operation.
//
//   a' ---- b'      new edge a'-b' per taken edge a-b, a connector a-a' per taken vertex,
//   |        |      and the quad (a, b, b', a')
//   a ----- b

#include "Base/Face.h"
#include "Base/InnerShape.h"

void InnerShape::extrudeEdgesInPlace(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    // Only listed edges of this mesh are taken, each once, in edge-list order.
    fillEdgeMarks(-1);
    for (Edge* e : list)
        if (e)
            e->mark++;
    PointerArray<Edge> taken;
    for (Edge* e : edges)
        if (e->mark >= 0)
            taken.append(e);

    fillVertexMarks(-1);
    for (Edge* e : taken) {
        e->end1->mark = 1;
        e->end2->mark = 1;
    }
    PointerArray<Vertex> ends;
    for (Vertex* v : vertices)
        if (v->mark == 1)
            ends.append(v);

    // Entry i of copies and connectors belongs to the i-th taken vertex, whose mark is i.
    PointerArray<Vertex> copies;
    PointerArray<Edge> connectors;
    copies.reserve(ends.count);
    connectors.reserve(ends.count);
    for (int i = 0; i < ends.count; i++) {
        Vertex* v = ends.data[i];
        Vertex* copy = new Vertex(*v);
        Edge* connector = new Edge(v, copy);
        v->mark = i;
        copy->mark = i;
        vertices.append(copy);
        edges.append(connector);
        copies.append(copy);
        connectors.append(connector);
    }

    PointerArray<Edge> copiedEdges;
    copiedEdges.reserve(taken.count);
    for (int i = 0; i < taken.count; i++) {
        Edge* q = taken.data[i];
        Edge* copy = new Edge(copies.data[q->end1->mark], copies.data[q->end2->mark]);
        q->mark = i;
        copy->mark = i;
        edges.append(copy);
        copiedEdges.append(copy);
    }

    PointerArray<Face> made;
    made.reserve(taken.count);
    for (int i = 0; i < taken.count; i++) {
        Edge* q = taken.data[i];
        const int a = q->end1->mark, b = q->end2->mark;
        Face* f = new Face();
        f->corners.reserve(4);
        f->appendCorner(q->end1, q);
        f->appendCorner(q->end2, connectors.data[b]);
        f->appendCorner(copies.data[b], copiedEdges.data[i]);
        f->appendCorner(copies.data[a], connectors.data[a]);
        faces.append(f);
        made.append(f);
    }

    rebuildEdges(false);
    unifyNormals(made);
    rebuildLevels();
}
