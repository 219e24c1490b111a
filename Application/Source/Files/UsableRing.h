#pragma once
// What the readers keep of a face ring read from a file: consecutive repeats of a vertex
// are dropped (the first and last corner count as neighbours), then at least three
// distinct vertices must remain for the edges to be built on it.
#include "Base/Face.h"
#include "Base/GrowArray.h"

bool keepUsableRing(GrowArray<FaceCorner>& ring);
