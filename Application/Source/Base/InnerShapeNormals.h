#pragma once
// Steps shared outside InnerShape: orienting a face appended alone (as unifyNormals does)
// and the passes of smoothing.
#include "Base/GrowArray.h"

#include <functional>

class Face;
class InnerShape;
class Vertex;

// With q marked 1 (still to orient) and fixed faces marked 0: the walk from the first fixed
// face across an edge of q's rings (in ring, corner and edge-face order) that turns q to agree
// with it, as unifyNormals runs it for each listed face. Nothing when q's mark is not 1.
void orientFromFixedNeighbours(InnerShape& mesh, Face* q);
// unifyNormals of a list holding only q (just appended), without its passes over the whole
// mesh. Its walks read the marks of q's neighbours and of their neighbours and nothing
// further, and every face but q is fixed (mark 0) there: only those faces are marked. No
// refresh: the caller refreshes.
void orientAppendedFace(InnerShape& mesh, Face* q);

// The passes of InnerShape::smooth over mesh, which calls refresh(normals, positions) where
// the mesh's normals (and whatever a shape shows of it) must follow the moved points: a
// caller that keeps levels may bring only the cage's normals in step on each pass and its
// levels around the moved points once at the end.
void smoothVertices(InnerShape& mesh, const GrowArray<Vertex*>& list, int iterations, float volumePreserve,
                    const std::function<void(bool normals, bool positions)>& refresh);
