#pragma once
// Whether a ring read from a file can carry a face: consecutive repeats of a vertex
// (around the ring) are dropped first, then at least three distinct vertices must remain.
// Shared by the scene readers, so that no reader hands the edge rebuild a face it cannot
// build edges on.
#include "Base/Face.h"

// Drops the repeats in place; true when the ring then has three distinct vertices.
bool keepUsableRing(GrowArray<FaceCorner>& ring);
