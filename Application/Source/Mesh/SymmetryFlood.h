#pragma once
// The flood of live symmetry (SymmetryFlood.cpp) as the whole-mesh update (LiveSymmetry.cpp)
// calls it when its own face pass has made the flood's start already: a large mesh is then
// read once for both instead of once each.

#include "Base/GrowArray.h"

class Edge;
class InnerShape;

// What that face pass leaves: the face list is numbered, every face carries its list
// position as tag and -1 as mark, and ownPartners holds, in list order, the positions of
// the faces it made their own partners (no other face has a partner yet).
struct PreparedFaces {
    GrowArray<int> ownPartners;
};

// InnerShape::pairFacesAcrossPlane over the whole face list with the seam found: seamEdges
// are every seam edge that has faces, in list order, carrying seamStamp as their mark, and
// no other edge carries it. It starts from the prepared faces; the same links in the same
// order. Faces reached by the flood take marks 1 and 2 as there, the others keep -1.
void pairFacesAcrossPlanePrepared(InnerShape& mesh, const GrowArray<Edge*>& seamEdges, int seamStamp,
                                  const PreparedFaces& prepared);
