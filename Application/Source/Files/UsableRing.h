#pragma once
// The test the scene readers put every face ring read from a file through before the
// mesh links its edges: corners that repeat the corner before them are dropped, and what
// is left must hold at least three distinct vertices.
#include "Base/Face.h"

// Drops consecutive repeats from ring; true when three distinct vertices remain.
bool keepUsableRing(GrowArray<FaceCorner>& ring);
