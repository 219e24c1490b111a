#pragma once
// Appending many polygons one after another (the quads of a bridge) without a pass over the
// whole mesh per polygon.
#include "Base/GrowArray.h"

#include <unordered_map>
#include <utility>
#include <vector>

class Edge;
class Face;
class InnerShape;
class Vertex;

// The mesh's own InnerShape::appendPolygon for each list in order, giving the same mesh, with
// the passes over the whole mesh (spanned-face test, edge rebuild, orientation marks, normals
// refresh) run once instead of once per polygon. Under live symmetry each polygon's mirror
// ring is read from the links the one before it made: they go one at a time. What a shape's
// own appendPolygon adds (the levels) is left to the caller.
void appendPolygons(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists);

// The corners a vertex list gives a polygon: a vertex repeated in a row (the last and the
// first too) is kept once, since that side would be an edge from the vertex to itself.
// False when the list holds a null or fewer than three corners are left.
bool polygonRing(const GrowArray<Vertex*>& list, GrowArray<Vertex*>& ring);

// What appendPolygon's passes over the whole mesh would find near a set of vertices, kept
// while polygons go in one after another: the faces through each vertex, whether the mesh
// lists it, the edge of each vertex pair. The mesh must be as the plain appendPolygon leaves
// it (corners and edges agreeing) and without live symmetry, whose mirror rings need the
// plain way. Nothing else may change the mesh while the batch is in use.
class PolygonBatch {
public:
    // Kept for the vertices of lists from the given one on.
    PolygonBatch(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists, int from);
    // Kept for every vertex the mesh lists: for polygons found as they go in.
    explicit PolygonBatch(InnerShape& mesh);

    // appendPolygon's face for the list, without its passes over the whole mesh; false when
    // it adds nothing (fewer than three corners, or a face the list spans).
    bool append(const GrowArray<Vertex*>& list);
    // What the last polygon's numbering, normals refresh and symmetry update would have
    // left, when any polygon went in.
    void finish();

private:
    struct Around {
        bool listed = false;
        std::vector<Face*> faces;
    };
    using Pair = std::pair<const Vertex*, const Vertex*>;
    struct PairHash {
        size_t operator()(const Pair& p) const;
    };
    static Pair pairOf(const Vertex* a, const Vertex* b) { return a < b ? Pair(a, b) : Pair(b, a); }

    void gather();
    bool someFaceIsSpanned(const GrowArray<Vertex*>& ring);
    Face* appendRingFace(const GrowArray<Vertex*>& ring);

    InnerShape& mesh;
    std::unordered_map<const Vertex*, Around> around;
    std::unordered_map<Pair, Edge*, PairHash> pairs;
    GrowArray<Vertex*> ring;
    // No face before this position spans a plane. A face's first three corners never move
    // while the batch runs (only the face just added may be turned), so it only moves on.
    int noFrameBefore = 0;
    bool cornerless = false;
    bool appended = false;
};
