#pragma once
// Small topology edits made by hand, for tests and benchmarks of what records and watches
// mesh changes (no gtest here). Each leaves a sound mesh, takes removed elements out of the
// lists without recycling them (as the mesh operations do: an undo record owns them) and
// does not touch vertex face lists.

class Edge;
class Face;
class InnerShape;

// Takes the face out, with the edges left without a face and the vertices left without an
// edge; the other edges of its rings lose it from their face lists and get their boundary
// bit from what remains.
void deleteFaceByHand(InnerShape& mesh, Face* face);
// Turns the edge shared by two quads one step round the hexagon they make: quads
// [a b p q] and [b a r s] (the edge a-b) become [p q a r] and [r s b p] (the edge p-r). The
// edge object is kept and gets the new ends. False, and nothing changed, for an edge that
// is not shared by exactly two hole-free quads.
bool spinEdgeByHand(InnerShape& mesh, Edge* edge);
// Merges the two faces of an edge shared by two hole-free quads into one hexagon kept in
// the first face; the second face and the edge leave the mesh. False, and nothing changed,
// for any other edge.
bool dissolveEdgeByHand(InnerShape& mesh, Edge* edge);
// Attaches a new quad to a boundary edge, running against the edge's face, its far side
// offset by (dx, dy, dz): 2 new vertices, 3 new edges, 1 new face. Null for an edge that is
// not a boundary edge with one face.
Face* attachQuadByHand(InnerShape& mesh, Edge* edge, float dx, float dy, float dz);
