#pragma once
// What the cage's faces hold besides positions, carried only to the descendants of a region
// of cage faces: after an incremental level update nothing else at the levels changed.

#include "Base/GrowArray.h"

class Face;
class Shape;

// Hidden bits: the cage's own from its corners as Shape::propagateHidden makes them, then
// the region's faces, their edges and corners copied to their descendants at every shown
// level.
void propagateHiddenOverRegion(Shape& shape, const GrowArray<Face*>& region);
// Texture coordinates and materials of the region's descendants at every shown level.
void propagateUVsOverRegion(Shape& shape, const GrowArray<Face*>& region);
// After the shape's levels were brought in step (by the incremental update, or by the full
// rebuild it may fall back on): the attributes to the region's descendants when the update
// left the rest of every level as it was, otherwise to every level.
void carryAttributesAfterUpdate(Shape& shape);
