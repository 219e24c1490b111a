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
