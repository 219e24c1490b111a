// Removing edges by joining the faces on both sides, then taking out the end vertices
// left with two edges or fewer, so no stray vertex stays in the middle of an edge.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

void Shape::deleteEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    // Only this shape's edges: their ends are the only vertices looked at afterwards.
    const int own = getUniqueLargeInt();
    for (Edge* e : edges)
        e->mark = own;
    PointerArray<Edge> doomed;
    for (Edge* e : list)
        if (e && e->mark == own)
            doomed.append(e);
    // The dissolve counts in the edge marks and stamps afterwards: a stamp left from the
    // filter above could meet one of its own.
    fillEdgeMarks(0);
    dissolveEdges(doomed);

    // A vertex's mark: how many edges end at it now. The deleted edges still know their
    // ends after leaving the mesh.
    fillVertexMarks(0);
    for (Edge* e : edges) {
        e->end1->mark++;
        e->end2->mark++;
    }
    const int queued = getUniqueLargeInt();
    PointerArray<Vertex> dissolve;
    for (Edge* e : doomed)
        for (Vertex* v : {e->end1, e->end2})
            if (v->mark != queued && v->mark <= 2) {
                v->mark = queued;
                dissolve.append(v);
            }
    if (dissolve.count > 0)
        dissolveVertices(dissolve);
    rebuildLevels();
}
