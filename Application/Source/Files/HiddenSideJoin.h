#pragma once
// Which hidden sides of an imported triangle mesh may be dissolved. Joining across a
// hidden side must give back a polygon the triangles could have been split from: one
// simple ring that runs through each of its vertices once, so no vertex ends up inside
// it and no face or point is lost. Sides whose join would break that stay as edges.
#include "Base/GrowArray.h"

class Edge;
class InnerShape;

// From candidates (edges of the mesh with two faces each, each listed once, in the order
// they should be tried), those whose dissolving joins faces into simple polygons only.
// The faces must have no hole rings. Uses the faces' marks.
GrowArray<Edge*> joinableHiddenEdges(InnerShape& mesh, const GrowArray<Edge*>& candidates);
