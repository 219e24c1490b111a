#pragma once
// What a shape keeps between selection hand-offs so that handing over a selection costs in
// proportion to the selection, not to the shape: which cage faces hold each cage vertex
// (kept while the shape's change count stands), and which vertices the last hand-off gave
// the changed bit.
#include "Base/GrowArray.h"

class Shape;
class Vertex;

// The same dirty faces, in the same order, as Shape::collectChangedFaces when exactly the
// listed vertices carry the changed bit (the bits of other vertices are not read); vertices
// of other meshes in the list are passed over. The listed vertices, their partners and the
// first ring's corners end with the bit set.
void collectChangedFacesAround(Shape& shape, const GrowArray<Vertex*>& changed);
// When changed is the very list the last collectChangedFacesAround on shape was given and
// no element of the shape has changed since, sets the changed bits and dirty faces that
// call set, as it set them, in proportion to them and without reading any face: true.
// False otherwise, with nothing changed. Then there is no need to clear the bits first.
bool repeatLastHandOff(Shape& shape, const GrowArray<Vertex*>& changed);
// Clears the changed bits the last collectChangedFacesAround set on shape; every vertex's
// when a topology edit came since (or none was run).
void clearHandOffChangedFlags(Shape& shape);
// Drops what is kept for shape (its elements are going).
void forgetHandOffState(const Shape* shape);
