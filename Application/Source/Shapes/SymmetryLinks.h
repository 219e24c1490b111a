#pragma once
// Symmetry links while live symmetry is off. No edit keeps them then, so after a topology
// edit some may name vertices or faces the shape no longer holds (kept by an undo record, or
// recycled). Every reader of the links while symmetry is off goes through
// keepSymmetryLinksCurrent first; under live symmetry the edits keep them, and the writers
// check them all the same.

class InnerShape;
class Shape;

// True when every vertex and face partner is an element of the mesh. The partners are
// compared as addresses, never followed: a stale one may be back in its pool.
bool symmetryLinksInMesh(const InnerShape& mesh);

// With some link not in the shape, pairs the shape afresh across its plane and carries the
// links to the levels; links that all name its own elements (set up, or read from a file)
// stay.
void keepSymmetryLinksCurrent(Shape& shape);
