#pragma once
// The stack of Catmull-Clark subdivision levels a shape owns. Level 0 is the shape's own
// mesh (the cage); level L >= 1 is a plain InnerShape made from level L-1 by one
// subdivision step. Every level keeps maps from each base (cage) face, edge and vertex to
// its first descendant at that level:
//   - a base face with n corners has n * 4^(L-1) child faces, consecutive in the level's
//     face list from its first child;
//   - a base edge has 2^L child edges, consecutive from its first child, running from the
//     base edge's first end towards its second;
//   - a base vertex has one vertex point, the level vertex that stands for it.
//
// Failed look-ups (an index, level or element the maps do not know) give null or a count
// of 0, never an unrelated element; callers skip them.

#include "Base/Face.h"
#include "Base/GrowArray.h"

class Edge;
class InnerShape;
class Vertex;

struct FaceMapEntry {
    Face* base = nullptr;
    Face* child = nullptr; // first child at the level; null until built
    int sides = 0;         // the base face's corner count when the entry was made
};

struct EdgeMapEntry {
    Edge* base = nullptr;
    Edge* child = nullptr; // first child at the level; null until built
};

struct VertexMapEntry {
    Vertex* base = nullptr;
    Vertex* child = nullptr; // the vertex point at the level; null until built
};

// A base face as the levels know it: the face and a copy of its corners, holes and material.
struct BaseFaceRecord {
    Face* face = nullptr;
    Face copy;
};

// One level: its mesh (owned) and the three maps from base elements.
struct SubdivisionLevel {
    InnerShape* mesh = nullptr;
    GrowArray<FaceMapEntry> faceMap;
    GrowArray<EdgeMapEntry> edgeMap;
    GrowArray<VertexMapEntry> vertexMap;

    // Recycles the mesh (when there is one) and frees the maps. The caller deletes the record.
    void release();
};

// Maps a child index of one base face at a level to the index of the child of its partner
// face that mirrors it: the first base-4 digit picks the level-1 child (rotated by the
// corner correspondence of the two faces), the others the child within a quad.
class ChildIndexMapper {
public:
    int level = 0;
    GrowArray<int> digits;
    GrowArray<int> rotation;
    int quadOrder[4] = {2, 1, 0, 3};

    void setFacePair(const Face* face, const Face* partner, int atLevel);
    void setLevel(int atLevel) { level = atLevel; }
    int partnerChildIndex(int childIndex);
    void reset();
};

class SubdivisionLevels {
public:
    // Entry 0 is the spare record (level 0), entries 1 .. n the built levels in order.
    GrowArray<SubdivisionLevel*> levels;
    // Stands for level 0; its mesh is the owning shape, which it never releases.
    SubdivisionLevel* spareLevel = nullptr;
    // One per base face, in base-face order, as they were when the levels were last built.
    GrowArray<BaseFaceRecord> baseFaceRecords;
    InnerShape* baseMesh = nullptr;
    int displayLevel = 0;
    // Set when an incremental update brought the levels up to date (its stencils may differ
    // from a full rebuild's); cleared by the full rebuild.
    bool levelsDirty = false;
    // The base's change count when the incremental update last refreshed the changed region
    // on the cage and at every shown level itself; -1 when the last update did not.
    int regionRefreshedAt = -1;
    // Bumped whenever a level mesh is made or released, so whoever holds points inside the
    // level meshes (the manipulation frame's pivots and mirror points) knows to gather them
    // again before using them.
    unsigned meshStamp = 0;
    // For child k of a quad, the child of its mirror partner that mirrors it.
    int childQuadOrder[4] = {2, 1, 0, 3};
    // For corner k of a mirrored level-1 child face, the corner that mirrors it.
    int mirroredCornerOrder[4] = {0, 3, 2, 1};

    // A stack holding level 0 only, over base, at display level 0.
    explicit SubdivisionLevels(InnerShape* base);
    SubdivisionLevels(const SubdivisionLevels&) = delete;
    SubdivisionLevels& operator=(const SubdivisionLevels&) = delete;
    ~SubdivisionLevels();

    int levelCount() const { return levels.count; }
    int highestLevel() const { return levels.count - 1; }
    bool isLevelInRange(int level) const { return level >= 0 && level < levels.count; }
    // The record of a level; null for a level out of range.
    SubdivisionLevel* record(int level) const { return isLevelInRange(level) ? levels.data[level] : nullptr; }

    // ---- Queries ----

    // Display level 0: base vertex i. Otherwise the vertex point of vertex-map entry i at
    // the display level. Null for an index outside the base vertices or the map.
    Vertex* vertexAtDisplayLevel(int i) const;
    // The vertex standing for a base vertex at a level (the vertex itself at level 0); null
    // when the level or the vertex is unknown.
    Vertex* levelVertexOf(Vertex* baseVertex, int level) const;
    // The child edges of a base edge at a level: a pointer into the level's edge list and,
    // through count, 2^level (1 at level 0). Level 0 answers only once its maps were filled
    // by a re-sort. Null with count 0 when not found.
    Edge** childEdges(Edge* baseEdge, int level, int* count) const;
    Edge** childEdgesByIndex(int i, int level, int* count) const;
    // The child faces of a base face with n corners: n * 4^(level-1). 0 when the level or the
    // index is out of range.
    int childFaceCount(int i, int level) const;
    // At level 0 the face itself (count 1; null and 0 when it is not a base face); above, a
    // pointer into the level's face list at the first child. Null with count 0 when not found.
    Face** childFaces(Face* baseFace, int level, int* count) const;
    Face** childFacesByIndex(int i, int level, int* count) const;
    int displayChildFaceCount(int i) const { return childFaceCount(i, displayLevel); }

    // Display-level shortcuts: the index of the first child of base edge (face) i at the
    // display level; the given index at display level 0 (until a re-sort fills level 0's
    // maps), -1 when the index is not in the display level's map or its child is missing.
    int firstChildEdgeIndex(int i) const;
    int firstChildFaceIndex(int i) const;
    // 2^display level.
    int displayChildEdgeCount() const;
    // About how many display-level elements stand for n base elements: each level quarters
    // every face (and multiplies the edges about as much).
    long displayedCount(long n) const { return n << (2 * (displayLevel < 8 ? displayLevel : 8)); }

    // ---- Changing the stack ----

    // Raises the display level by one, building that level when it does not exist yet.
    void addLevel();
    // Releases every level above level (a negative level: the display level); the display
    // level becomes level.
    void removeLevelsAbove(int level);
    // Appends the mesh of every level, the base mesh first.
    void collectLevelMeshes(GrowArray<InnerShape*>& out) const;
    // Releases every level above 0; display level 0. Remakes the level-0 record when it
    // was freed.
    void reset();
    // Frees the base-face records.
    void clearBaseFaceRecords();
    // Retakes one record per base face, in base-face order.
    void retakeBaseFaceRecords();

    // One Catmull-Clark step from parent into a new mesh stored in record (whose maps hold
    // one entry per base element, children null). Parent elements whose tag is a valid map
    // index become the map's children. Returns the new mesh.
    static InnerShape* buildLevel(InnerShape* parent, SubdivisionLevel* record);

    // Deletes the spare record after clearing its mesh; used when the owning shape is freed.
    void freeSpareLevel();

    // ---- Symmetry partners at the levels (SubdivisionLevelsSymmetry.cpp) ----

    // Pairs the level faces and vertices from the listed base faces' partners.
    void propagateSymmetryPartners(const GrowArray<Face*>& baseFaces);
    void pairFirstLevelChildren(Face* child, Face* partnerChild) const;
    void pairChildQuads(Face* const* children, Face* const* partnerChildren) const;

    // ---- Displacement across the levels (SubdivisionLevelsDisplacement.cpp) ----

    // Moves the own parents of vertex points from the top level down to the bottom level
    // onto their positions, keeping the levels above as they were through displacement.
    // fromLevel <= 0: the highest; toLevel 0: 0 with Shape::updateBaseFromDisp, else 1.
    void carryDisplacementDown(int fromLevel, int toLevel);
    void lowerDisplayLevel(bool carry);

    // ---- Rebuilding the levels after an edit (SubdivisionLevelsRebuild.cpp, SubdivisionLevelsRegion.cpp) ----

    // Throws the levels away and builds as many again, keeping displacement and the
    // display level; clears the levels-dirty flag.
    void rebuildAll();
    void rebuildAllIfDirty();
    // Replaces only the descendants of the changed, new and removed base faces; sets the
    // levels-dirty flag (the region's stencils ignore creases until a full rebuild).
    // touched: base vertices the edit changed that no removed face names any longer (a
    // break gives the faces it moves out stand-ins in the new shape); the faces around
    // them join the region as those around a removed face's corners do.
    void updateAfterEdit(const GrowArray<Vertex*>* touched = nullptr);
    // Removes from mesh every face whose mark is mark, with the edges and vertices only
    // they use; recycles them. Map entries of record naming a removed element lose it.
    static void deleteMarkedFaces(InnerShape* mesh, int mark, SubdivisionLevel* record = nullptr);
    // Makes the patch faces along count border child edges use the level's own edges and
    // vertices in place of the patch's.
    static void stitchBorderEdges(InnerShape* mesh, Edge** levelEdges, InnerShape* patchMesh, Edge** patchEdges,
                                  int count);
    static void appendMaps(const SubdivisionLevel* from, SubdivisionLevel* to);
    // Re-sorts every record's maps by the current base element indices.
    void reindexMaps();
    // Recomputes the stencils of the level vertices descending from the region's faces
    // that do not lie on its outer border.
    void rebuildRegionStencils(const GrowArray<Face*>& region);
    // The region's border: its faces' edges that have faces outside it, each once (uses
    // the edges' marks).
    static void regionBorderEdges(const GrowArray<Face*>& region, GrowArray<Edge*>& border);
    void rebuildChildStencils(Face* parent, Face** children);

private:
    void releaseLevelsAbove(int level);
    // The map entry of an element: the entry at its index when it matches, otherwise the
    // first entry with that base; -1 when none.
    static int findFaceEntry(const GrowArray<FaceMapEntry>& map, const Face* face);
    static int findEdgeEntry(const GrowArray<EdgeMapEntry>& map, const Edge* edge);
    static int findVertexEntry(const GrowArray<VertexMapEntry>& map, const Vertex* vertex);
    // Tags of the parent level's elements: their base element's map index, -1 for the rest.
    void tagParentForBuild(SubdivisionLevel* parent) const;
};
