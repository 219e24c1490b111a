#pragma once
// The working data of one boolean operation and its steps. The operation works on two
// copies: the tool's (T) and the base's (B, which becomes the result). Where an edge of one
// copy crosses a triangle of the other a hit point is made; its number in the hit list is
// its record number, and its record names the pierced triangle and the faces of the
// piercing edge, which is how the cutting curves are followed from triangle to triangle.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Mesh/BooleanPredicates.h"

#include <cstddef>
#include <utility>
#include <vector>

class BoxTree;
class Edge;
class Face;
class InnerShape;
class Vertex;

// What the tests need of one hit: the piercing edge's ends and the pierced triangle's
// corners as they were, and on which side of that triangle each end lies.
struct BooleanHit {
    BooleanPoint ends[2];
    BooleanPoint triangle[3];
    signed char endSides[2];
};

// The hits one copy holds: per edge (by the edge's number after the copies were triangulated
// and renumbered) the hits its edge made, per face (by its parent triangle's number) the hits
// other edges made inside it. Entries are record numbers.
struct BooleanSide {
    InnerShape* mesh = nullptr;
    std::vector<GrowArray<int>> edgeHits;
    std::vector<GrowArray<int>> faceHits;
    // The parent triangles: the faces there were after triangulation.
    int parentCount = 0;
    // Edges from this number on were made by the cuts (the intersection edges).
    int firstCutEdge = 0;
    // Some edge of this copy pierced a face of the other.
    bool edgesHit = false;
    // The moved copy's first move per vertex (by the vertex's number after renumbering);
    // empty for the copy that stays.
    std::vector<Point3D> moves;
    // The class (1 outside, 0 inside the other copy) of each edge piece the splits made,
    // known from the side of the edge's own end that the piece runs to.
    std::vector<std::pair<Edge*, int>> pieceSides;
    // Per face (by its number after renumbering): for a group of faces that nothing crosses,
    // 1 outside the other copy, 0 inside, -1 not asked.
    std::vector<signed char> untouchedSides;

    // The point as the tests see it; hit points and vertices made later do not move.
    BooleanPoint pointOf(const Vertex* v) const;
    // The faces made to fill closed curves inside one triangle.
    GrowArray<Face*> loopFaces;
};

struct BooleanWork {
    BooleanSide tool;
    BooleanSide base;
    // Hit points in the order made.
    PointerArray<Vertex> hits;
    // One per hit, in the same order.
    std::vector<BooleanHit> hitGeometry;
    // Four entries per hit, the layout seedBooleanEdgeMarks reads: unused (null), the pierced
    // face, the first face of the piercing edge, its second face (null for a border edge).
    GrowArray<Face*> records;

    // Every element the copies have listed at the moments the operation looked: what the
    // result does not keep goes back to the pools at the end (no undo record can hold it).
    // Plain vectors: they take millions of pointers, and a growing vector does not clear
    // the room it adds.
    std::vector<Vertex*> seenVertices;
    std::vector<Edge*> seenEdges;
    std::vector<Face*> seenFaces;

    Face* piercedFace(int hit) const { return records.data[4 * hit + 1]; }
    Face* firstEdgeFace(int hit) const { return records.data[4 * hit + 2]; }
    Face* secondEdgeFace(int hit) const { return records.data[4 * hit + 3]; }
    // The face across the piercing edge from face; null when face is not one of its faces.
    Face* faceAcross(int hit, const Face* face) const
    {
        if (firstEdgeFace(hit) == face)
            return secondEdgeFace(hit);
        if (secondEdgeFace(hit) == face)
            return firstEdgeFace(hit);
        return nullptr;
    }
};

// Every edge of edges' mesh tested against the triangles of faces' mesh through a box tree;
// hits go to edges' edge lists and faces' face lists, and edges.edgesHit is set on any.
void findBooleanCrossings(BooleanSide& edges, BooleanSide& faces, BooleanWork& work);
// Splits every edge of the side's mesh at the hits it made, then remembers where the cut
// edges start.
void splitCrossedEdges(BooleanSide& side, BooleanWork& work);
// Cuts the side's faces along the curves that run between hits on their borders. Exactly
// the side's own border hits carry the changed bit; every hit's tag is its record number.
void traceBooleanCurves(BooleanSide& side, BooleanWork& work);
// Fills each closed curve left inside one parent triangle: a hole ring in the piece that
// holds it and a loop face with the same ring.
void closeBooleanLoops(BooleanSide& side, BooleanWork& work);
// Face marks become classes: 1 outside the other copy, 0 inside.
void classifyBooleanSide(BooleanSide& side, InnerShape& other, BooleanWork& work);
// Edges of the result whose ends meet once the tool's vanishing move is gone join their
// ends into one vertex; faces and hole rings left without area go. False when rings that
// fold over themselves could not be laid straight: the result is then no solid.
bool weldCollapsedEdges(InnerShape& result);
// For every group of faces of the side that no hit touches, whether it lies inside the
// other copy (parity of the crossings of a ray from one of its vertices); the answers go
// to side.untouchedSides. Runs before any cut, on the triangles as they were.
void sideUntouchedGroups(BooleanSide& side, const BooleanSide& other, BooleanWork& work);

// The room the last operation's working lists keep for the next call; releaseSpareMemory
// gives it back.
size_t booleanSpareBytes();
