#pragma once
// The step of orienting faces that a face appended alone shares with unifyNormals.
class Face;
class InnerShape;

// With q marked 1 (still to orient) and fixed faces marked 0: the walk from the first fixed
// face across an edge of q's rings (in ring, corner and edge-face order) that turns q to agree
// with it, as unifyNormals runs it for each listed face. Nothing when q's mark is not 1.
void orientFromFixedNeighbours(InnerShape& mesh, Face* q);
