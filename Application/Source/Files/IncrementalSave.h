#pragma once
// The numbering of Save Incremental: the next name for a file's base name (its name
// without folder and extension).
#include "Base/GrowString.h"

// The digits that end base are replaced by their value + 1 (1 when there are none), written
// with at least padding digits (clamped to 1..32); a number above maxIndex (when maxIndex
// is above 0) starts again at 1. False when the next number would not fit an int.
bool nextIncrementalBase(GrowString& base, int maxIndex, int padding);
