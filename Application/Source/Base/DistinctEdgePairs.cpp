/*
 * Compares each edge with the earlier ones chained at its lower-address end, then turns the
 * borrowed marks back into list positions.
 */
#include "Base/DistinctEdgePairs.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

#include <functional>

bool edgesJoinDistinctPairs(PointerArray<Vertex>& vertices, PointerArray<Edge>& edges)
{
    constexpr int LongChain = 32;
    for (Vertex* v : vertices)
        v->mark = -1;
    bool distinct = true;
    for (int i = 0; i < edges.count && distinct; i++) {
        Edge* e = edges.data[i];
        // Both directions of a pair pick the same end, so a-b and b-a meet in one chain.
        Vertex* at = std::less<Vertex*>()(e->end2, e->end1) ? e->end2 : e->end1;
        Vertex* other = at == e->end1 ? e->end2 : e->end1;
        int steps = 0;
        // A mark of -1 ends the chain. The 32nd comparison gives false even without a match, which
        // bounds the work at a pole.
        for (int j = at->mark; j >= 0 && distinct; j = edges.data[j]->mark)
            distinct = !edges.data[j]->joins(at, other) && ++steps < LongChain;
        e->mark = at->mark;
        at->mark = i;
    }
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->mark = i;
    for (int i = 0; i < edges.count; i++)
        edges.data[i]->mark = i;
    return distinct;
}
