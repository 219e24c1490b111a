#pragma once
// Small meshes built in code, shared by the mesh tests and benchmarks (no gtest here).
//
// Every builder appends to the given mesh (normally empty) and, with finish true, ends with
// finishTopology; with finish false the faces' corners hold no edges yet. Faces run
// counter-clockwise seen from outside (grids: from +z).

#include "Base/Point3D.h"

#include <initializer_list>

class Edge;
class Face;
class InnerShape;
class Vertex;
template <class T>
class GrowArray;

// A pooled vertex at (x, y, z) appended to the vertex list.
Vertex* addVertex(InnerShape& mesh, float x, float y, float z);
// A pooled face through the vertices in order (no corner edges) appended to the face list.
Face* addFace(InnerShape& mesh, std::initializer_list<Vertex*> corners);
// A hole ring through the vertices in order, appended to face.
void addHoleRing(Face* face, std::initializer_list<Vertex*> corners);
// A pooled edge from a to b without faces (boundary bit set) appended to the edge list: a
// wire edge, as a stroke or a selection of loose edges leaves.
Edge* addEdge(InnerShape& mesh, Vertex* a, Vertex* b);

// The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0): 4 vertices, 1 face.
void buildQuad(InnerShape& mesh, bool finish = true);
// cols x rows unit quads in the z = 0 plane from the origin; vertex (i, j) is vertex
// j * (cols + 1) + i, face (i, j) is face j * cols + i (corners (i,j), (i+1,j), (i+1,j+1),
// (i,j+1)). The face numbered skipFace, when not -1, is left out (a hole in the grid).
void buildGrid(InnerShape& mesh, int cols, int rows, bool finish = true, int skipFace = -1);
// A 2 x 1 grid cut along its middle edge: the right face gets an edge of its own there, so
// each of the two edges on that vertex pair has one face (a slit). Returns the new edge.
Edge* buildSlitGrid(InnerShape& mesh);
// The cols x rows grid moved to be centred on x = 0, with live symmetry across that plane:
// vertex (i, j) mirrors vertex (cols - i, j).
void buildMirroredGrid(InnerShape& mesh, int cols, int rows);
// A closed cube of 8 vertices and 6 quads (bottom, top, -y, +y, -x, +x) around center;
// vertex k sits at center + half * (±1, ±1, ±1) with bit 0 of k for x, bit 1 for y, bit 2 for z.
void buildCube(InnerShape& mesh, const Point3D& center = Point3D(0.5f, 0.5f, 0.5f), float half = 0.5f,
               bool finish = true);
// Two separate unit cubes, the second 3 along x.
void buildTwoCubes(InnerShape& mesh, bool finish = true);
// One face: the square (0,0)-(3,3) with a square hole ring (1,1)-(2,2) running the other way.
void buildQuadWithHole(InnerShape& mesh, bool finish = true);
// An open tube of rows rings of segments quads around the z axis (radius 1, rings at
// z = 0, 1, ...): vertex (i, j) is j * segments + i, face (i, j) is j * segments + i.
void buildCylinderStrip(InnerShape& mesh, int segments, int rows = 1, bool finish = true);

// Recycles every edge and clears every corner's edge, leaving faces alone.
void stripEdges(InnerShape& mesh);
