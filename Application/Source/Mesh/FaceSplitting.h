#pragma once
// Splitting one face along a vertex chain with no mirror image and no symmetry update, for
// operations that cut both halves of a symmetric mesh themselves and update the links once
// at the end (a per-cut update is a pass over the whole mesh per cut).
#include "Base/GrowArray.h"

#include <vector>

class Edge;
class Face;
class InnerShape;
class Vertex;

// InnerShape::splitFaceAtPoints without the mirror pass and reapplySymmetry: the first new
// face, or null when nothing was split.
Face* splitFaceAtPointsAlone(InnerShape& mesh, const GrowArray<Vertex*>& chain, Face* face);

// The closing edge rebuild of an operation that splits edges and faces: a split can make an
// edge on a vertex pair that already has one, the rebuild keeps the first, and an edge made by
// the operation that it drops is in no list and no undo record. holdEdges notes the edges
// the mesh has before the operation (their addresses: the splits write the edges' marks and
// tags); rebuildEdgesGivingBackMade rebuilds the edges as rebuildEdges(false) does and gives
// back every dropped edge not noted, so an edge that was there before stays for the record.
using HeldEdges = std::vector<const Edge*>;
HeldEdges holdEdges(const InnerShape& mesh);
void rebuildEdgesGivingBackMade(InnerShape& mesh, const HeldEdges& held);
