#pragma once
// The region stencil rebuild as the incremental update runs it: with the base vertices it
// knows were left alone.

#include "Base/GrowArray.h"

class Face;
class SubdivisionLevels;
class Vertex;

// SubdivisionLevels::rebuildRegionStencils, except that the level vertices standing for
// fixedCorners (region corners of no changed, new or removed face, which faces outside the
// region may touch at the vertex alone) keep their stencils, as the region's border does.
void rebuildRegionStencilsKeeping(SubdivisionLevels& stack, const GrowArray<Face*>& region,
                                  const GrowArray<Vertex*>& fixedCorners);
