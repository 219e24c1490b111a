#pragma once
// Splitting one face along a vertex chain with no mirror image and no symmetry update, for
// operations that cut both halves of a symmetric mesh themselves and update the links once
// at the end (a per-cut update is a pass over the whole mesh per cut).
#include "Base/GrowArray.h"

class Face;
class InnerShape;
class Vertex;

// InnerShape::splitFaceAtPoints without the mirror pass and reapplySymmetry: the first new
// face, or null when nothing was split.
Face* splitFaceAtPointsAlone(InnerShape& mesh, const GrowArray<Vertex*>& chain, Face* face);
