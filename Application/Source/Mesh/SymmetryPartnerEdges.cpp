// Completing an edge set with its mirror half under live symmetry, the mirror of one edge,
// and the corner edges of a face set.

#include "Base/Face.h"
#include "Base/InnerShape.h"

void InnerShape::addSymmetryPartnerEdges(GrowArray<Edge*>& list)
{
    GrowArray<Edge*> found;
    findPartnerEdges(list, found);
    for (Edge* e : found)
        if (e)
            list.append(e);
}

Edge* InnerShape::symmetryPartnerEdge(Edge* edge)
{
    Vertex* a = edge->end1->partner;
    Vertex* b = edge->end2->partner;
    if (!a || !b)
        return nullptr;
    // The first face with a mirror decides, even when it holds no mirror edge.
    for (Face* f : edge->faces) {
        Face* mirrored = f->partner;
        if (!mirrored)
            continue;
        for (const FaceCorner& c : mirrored->corners)
            if (c.edge && c.edge->joins(a, b))
                return c.edge;
        return nullptr;
    }
    GrowArray<Edge*> pair;
    pair.append(edge);
    addSymmetryPartnerEdges(pair);
    return pair.count > 1 ? pair.data[1] : nullptr;
}

void InnerShape::collectFaceEdges(const GrowArray<Face*>& list, GrowArray<Edge*>& out) const
{
    ::collectFaceEdges(list, out);
}

void collectFaceEdges(const GrowArray<Face*>& list, GrowArray<Edge*>& out)
{
    for (const Face* f : list)
        for (const FaceCorner& c : f->corners)
            if (c.edge)
                c.edge->mark = 0;
    for (Edge* e : out)
        if (e)
            e->mark = 1;
    for (const Face* f : list) {
        for (const FaceCorner& c : f->corners) {
            if (c.edge && c.edge->mark == 0) {
                c.edge->mark = 1;
                out.append(c.edge);
            }
        }
    }
}
