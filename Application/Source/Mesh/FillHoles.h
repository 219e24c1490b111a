#pragma once
// Closing every hole of at most a given number of corners, the last step of building a mesh
// from strokes.
class InnerShape;

// Walks the edge list and closes the hole along each edge with fewer than two faces, as
// holePolygon finds it (a shortest way along such edges, at most limit corners; 0: no
// limit) and appendPolygon adds it; walks again while a walk adds faces. The same faces in
// the same order as those two calls would give, but each search looks only at the edges
// near its edge and the faces go in as one batch, so many holes cost their number, not its
// square. Under live symmetry it makes those calls themselves.
void fillHoles(InnerShape& mesh, int limit);
