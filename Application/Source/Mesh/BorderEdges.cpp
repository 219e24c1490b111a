// The edge sets the UV break works on: the border of a face set and the edges at a vertex
// set. Both walk the edge list once after marking the given elements.
#include "Base/Face.h"
#include "Base/InnerShape.h"

void InnerShape::borderEdgesOfFaces(const GrowArray<Face*>& list, GrowArray<Edge*>& out)
{
    fillFaceMarks(0);
    for (Face* f : list)
        f->mark = 1;
    for (Edge* e : edges) {
        int marked = 0;
        for (const Face* f : e->faces)
            marked += f->mark == 1;
        const int n = e->faces.count;
        if ((n == 1 && marked == 1) || (n >= 2 && marked > 0 && marked < n))
            out.append(e);
    }
}

void InnerShape::edgesTouchingVertices(const GrowArray<Vertex*>& list, GrowArray<Edge*>& out)
{
    fillVertexMarks(0);
    for (Vertex* v : list)
        v->mark = 1;
    for (Edge* e : edges)
        if (e->end1->mark == 1 || e->end2->mark == 1)
            out.append(e);
}
