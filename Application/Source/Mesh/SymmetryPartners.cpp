// Completing a vertex set with its mirror half under live symmetry.

#include "Base/InnerShape.h"

void InnerShape::addSymmetryPartners(GrowArray<Vertex*>& list)
{
    const int n = list.count;
    for (int i = 0; i < n; i++)
        if (list.data[i]->partner)
            list.append(list.data[i]->partner);
    // Keep the first occurrence of each vertex, in order, in one pass.
    for (Vertex* v : list)
        v->mark = 0;
    list.compact([](Vertex* v) {
        if (v->mark != 0)
            return false;
        v->mark = 1;
        return true;
    });
}

void InnerShape::addSymmetryPartnersToList(GrowArray<Vertex*>& list) { addSymmetryPartners(list); }
