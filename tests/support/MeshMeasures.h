#pragma once
// Whole-mesh measures for tests of operations that build solids (no gtest here).

#include <string>

class InnerShape;

// "" when every edge has exactly two faces, otherwise a description of the first edge that
// does not.
std::string closednessFault(const InnerShape& mesh);
// "" when every edge with two faces is run once in each direction by their rings (outer and
// hole rings), otherwise a description of the first edge that is not.
std::string orientationFault(const InnerShape& mesh);
// The volume the faces enclose, from the triangles of their tessellation (positive when
// the faces turn outwards). Renumbers the vertex marks.
double enclosedVolume(InnerShape& mesh);
