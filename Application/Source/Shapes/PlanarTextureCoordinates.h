#pragma once
// The default planar mapping of a face list: the XZ plane seen from above, fitted into the
// unit square with a margin of TextureLayoutSettings::uvLayoutSpacing.

#include "Base/GrowArray.h"

class Face;

// Every corner of every listed face (outer and hole rings) gets u from x, v from z (growing
// downwards) and w from the height, all about the centre of the faces' bounding box and
// scaled by one factor so that the larger of the X and Z extents spans 1 / (1 + spacing).
// Faces with no X or Z extent (or one too large to scale) get (0.5, 0.5, 0) on every corner.
// Nothing for an empty list.
void setUVsFromXYZ(const GrowArray<Face*>& faces);
