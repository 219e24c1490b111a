#pragma once
// Spin Edge over a list of edges (the one-edge turn is InnerShape::spinEdge).

#include "Base/GrowArray.h"

class Edge;
class InnerShape;

// InnerShape::spinEdge for each listed edge in order, with one rebuildLevels and refresh
// after the last turn instead of one per edge: each level update costs a pass over the
// records of every base face. Neither when no edge turned. The number of edges turned.
int spinEdges(InnerShape& mesh, const GrowArray<Edge*>& list, bool followSymmetry);
