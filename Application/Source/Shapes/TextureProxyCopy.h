#pragma once
// The layout of a copied shape taken from the layout of the shape it was copied from,
// element for element, instead of rebuilt from the copy's coordinates and seams.

class Shape;
class TextureProxy;

// A new layout of copy, a shape copied from layout's source with its vertices and faces in
// the same order: every vertex, edge and face of the layout in the same order and places,
// linked to the copy's elements, finished as a rebuild finishes (borders, the write-back,
// refresh) but leaving the copy's seams as they are. Pins, selection and hidden bits are not
// taken: a new layout has none. Null, with nothing made, when the copy does not match the
// source or the layout names elements its source does not hold.
TextureProxy* copyLayoutForCopy(TextureProxy& layout, Shape* copy);
