// Completing a vertex set with its mirror half under live symmetry.

#include "Base/ElementLists.h"
#include "Base/InnerShape.h"

void InnerShape::addSymmetryPartners(GrowArray<Vertex*>& list)
{
    appendSymmetryPartners(list);
}

void InnerShape::addSymmetryPartnersToList(GrowArray<Vertex*>& list) { addSymmetryPartners(list); }

bool InnerShape::hasSymmetryPartners() const
{
    for (const Vertex* v : vertices)
        if (v->partner)
            return true;
    return false;
}
