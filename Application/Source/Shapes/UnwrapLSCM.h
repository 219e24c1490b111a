#pragma once
// Least-squares conformal unwrapping of UV islands: every triangle of the source surface
// asks its map into UV space to be as close to a similarity as possible, while pinned UV
// vertices stay put. The TextureProxy operations built on it (unwrapIslands, unwrapAll,
// unwrapAroundVertices, unwrapIslandsWithPoints) are declared with the proxy.

#include "Base/GrowArray.h"

class Face;
class Point3D;
class TextureProxy;
class Vertex;

// Unwraps one island (edge-connected faces of proxy) in place: an island of two or more
// vertices with fewer than two pins first gets two pins of its own, which stay set; then
// the solve (iteration limit -1: five times the island's vertex count), z = 0 on every
// island vertex, the proxy's refresh and the write-back to the source.
void unwrapLSCM(TextureProxy* proxy, const GrowArray<Face*>& island, int limit);

// Axis-aligned box of the listed points, started from the first; an empty list leaves min
// and max alone.
void vertexListBounds(const GrowArray<Vertex*>& list, Point3D& min, Point3D& max);
