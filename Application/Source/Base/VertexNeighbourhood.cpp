/*
 * Sorts the given vertices so that holds is a binary search, gathers the mesh edges that touch
 * them, then collects those edges' faces.
 */
#include "Base/VertexNeighbourhood.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include <algorithm>

VertexNeighbourhood::VertexNeighbourhood(const InnerShape& mesh, const GrowArray<Vertex*>& around)
{
    sorted.assign(around);
    std::sort(sorted.begin(), sorted.end());
    sorted.count = int(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    for (Edge* e : mesh.edges)
        if (holds(e->end1) || holds(e->end2))
            edges.append(e);
    // The stamp left in a face's tag keeps a face met through several edges from being listed
    // twice.
    const int stamp = getUniqueLargeInt();
    for (Edge* e : edges)
        for (Face* f : e->faces)
            if (f->tag != stamp) {
                f->tag = stamp;
                faces.append(f);
            }
}

bool VertexNeighbourhood::holds(const Vertex* v) const
{
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

Edge* VertexNeighbourhood::edgeJoining(const Vertex* a, const Vertex* b) const
{
    // A pair with neither vertex in sorted gives null, even if the mesh joins it.
    for (Edge* e : edges)
        if (e->joins(a, b))
            return e;
    return nullptr;
}
