#pragma once
// A closed sphere with texture coordinates, for the ray queries, the map bakes and their
// benchmarks (no gtest here).

class InnerShape;

// A sphere of the given radius about the origin: a pole at each end, rings - 1 rings of
// segments vertices between them. The faces are the pole triangles and, between rings,
// quads (or two triangles each when triangles is set), counter-clockwise from outside:
// 2 * segments * (rings - 1) triangles in all when split. Corner texture coordinates run
// u = segment / segments (1 at the wrap), v = 1 at the north pole to 0 at the south; vertex
// normals point outwards. No edges are built.
void buildSphere(InnerShape& mesh, int segments, int rings, float radius, bool triangles);
