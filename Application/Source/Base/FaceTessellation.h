#pragma once
// The GLU tessellator callbacks of face drawing and face recording, and the decoding of a
// recorded tessellation into triangles. The Face operations themselves are declared in
// Face.h.
//
// Drawing callbacks issue immediate-mode GL and need a current context. Recording
// callbacks only append to an int list (the polygon data, a GrowArray<int>*): they never
// touch GL, so triangulation works anywhere, even inside an open glBegin or with no
// context at all.

#include "Base/Face.h"

// Primitive markers of a recorded tessellation.
enum TessellationMarker {
    TessTriangleFan = -1,
    TessTriangleStrip = -2,
    TessTriangles = -3,
    TessLineLoop = -4,
};

// ---- Drawing callbacks (the vertex data is a FaceCorner*)
// Texture coordinates (u, v), then the position.
void vertexCallback(void* corner);
// Texture coordinates, the vertex normal, then the position.
void vertexWNormCallback(void* corner);
void beginCallback(unsigned int type);
void endCallback();

// ---- Recording callbacks (the polygon data is a GrowArray<int>*)
// Appends the marker of a fan, strip, triangle set or line loop; other types nothing.
void beginCallbackData(unsigned int type, void* list);
// Appends the mark of the corner's vertex.
void vertexCallbackData(void* corner, void* list);
void endCallbackData(void* list);

// Sends the outer ring and every hole ring of a face to a tessellator as contours, each
// corner's FaceCorner as its vertex data (between gluTessBeginPolygon and EndPolygon).
class GLUtesselator; // as GL/glu.h declares it for C++
void tessellateFaceRings(GLUtesselator* tess, const Face& face);

// Appends the triangles of a recording as id triples in the recorded winding: fans and
// strips are unrolled as OpenGL draws them (odd strip triangles keep the strip's winding).
// Anything that is not a well-formed primitive is skipped.
void appendTrianglesFromTessellation(const GrowArray<int>& recording, GrowArray<int>& triangles);

// Numbers the vertex marks of the outer ring 0 .. n − 1 and of the hole rings on from n,
// and lists the vertices in that order, so that every id of the tessellation indexes the
// table (a vertex met twice keeps its last number; both entries hold the same point).
void numberRingVertices(const Face& face, GrowArray<Vertex*>& table);
