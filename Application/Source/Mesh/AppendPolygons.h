#pragma once
// Appending many polygons one after another (the quads of a bridge) without a pass over the
// whole mesh per polygon.
#include "Base/GrowArray.h"

class InnerShape;
class Vertex;

// The mesh's own InnerShape::appendPolygon for each list in order, giving the same mesh, with
// the passes over the whole mesh (spanned-face test, edge rebuild, orientation marks, normals
// refresh) run once instead of once per polygon. Under live symmetry each polygon's mirror
// ring is read from the links the one before it made: they go one at a time. What a shape's
// own appendPolygon adds (the levels) is left to the caller.
void appendPolygons(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists);

// The corners a vertex list gives a polygon: a vertex repeated in a row (the last and the
// first too) is kept once, since that side would be an edge from the vertex to itself.
// False when the list holds a null or fewer than three corners are left.
bool polygonRing(const GrowArray<Vertex*>& list, GrowArray<Vertex*>& ring);
