#pragma once
// Whether a mesh's edges join distinct vertex pairs, told in one pass with no table beside
// the mesh: what lets a copy keep the edges it copied instead of deriving them again.

#include "Base/GrowArray.h"

class Edge;
class Vertex;

// True when no two of the edges join the same two vertices (either way round). Every end
// must be one of the listed vertices. The pairs are chained through the elements' marks at
// the end with the lower address, as the edge rebuild's own chains are; a vertex where more
// than 32 edges chain (a pole) gives false, leaving the caller its general path. The marks
// end as list positions, the vertices' and the edges'.
bool edgesJoinDistinctPairs(PointerArray<Vertex>& vertices, PointerArray<Edge>& edges);
