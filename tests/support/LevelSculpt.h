#pragma once
// Sculpting a subdivision level by hand, for tests of what records and restores
// displacement (no gtest here).

class Shape;

// Displaces every third vertex of the level by a value of its own (seed varies it), so
// some vertices stay undisplaced; then refreshes the shape.
void sculpt(Shape& s, int level, int seed);
