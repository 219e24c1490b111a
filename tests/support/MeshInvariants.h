#pragma once
// The mesh invariant checker shared by every mesh test and benchmark (no gtest here).
//
// A mesh is sound when every element is listed once and none is null or recycled (the
// recycled test needs AddressSanitizer, under which the pools poison what they hold); every
// corner of every ring has an edge of the mesh joining its vertex to the next corner's;
// every edge's ends are two vertices of the mesh and its face list names, once per use, exactly
// the faces whose rings use it (for a hole ring, the face holding the hole); an edge's
// boundary bit is set exactly when it has at most one face; and no two edges join the same
// two vertices, but in a slit.
//
// A slit is a pair of vertices joined by two edges, each with one face: what a cut along an
// edge leaves where it ends inside the surface, and what a seam ending inside a UV layout
// leaves. A seam along an edge of three or more faces leaves as many edges of one face on
// one pair of the layout: one slit too. A mesh has only the slits its test expects, and
// never three edges on one pair but in such a slit.
//
// Keyhole spokes: a face whose outer ring runs along one edge twice, with corners between
// (a hole opened into the outer ring along a cut), has at the next level two spokes from its
// face point to that edge's point, one for each time its ring passes the edge, each between
// two of its children:
//
//     ring a b ... a c ... c a (edge a-c twice)    level: FP - EP(a-c) twice, 2 faces each

#include <string>

class InnerShape;

// "" when the mesh is sound and has exactly slits slits and keyholeSpokes doubled keyhole
// spokes, otherwise a description of the first fault found.
std::string checkMeshInvariants(const InnerShape& mesh, int slits = 0, int keyholeSpokes = 0);

// The doubled spokes a level built over parent has by construction: one for each time a
// face's outer ring passes an edge again at a corner that is not next to the first.
int keyholeSpokesAbove(const InnerShape& parent);

// Whether a pooled element is back on its pool's free list. Only AddressSanitizer builds can
// tell (the pools poison free objects); elsewhere recycledElementsDetectable() is false and
// elementIsRecycled answers false.
bool recycledElementsDetectable();
bool elementIsRecycled(const void* element);
