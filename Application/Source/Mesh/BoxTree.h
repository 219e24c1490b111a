#pragma once
// An axis-aligned bounding-box tree over mesh elements, built once for one job (a map bake,
// a boolean), queried many times and deleted. It never follows later edits of the meshes:
// they must outlive the tree and keep their elements unchanged while it is in use.
//
// Each node may subdivide `depth` more times; a leaf of depth 1 or more that receives its
// 11th item splits into eight octants. After a build, items sit only in childless nodes, no
// child subtree is empty and every box is the tight bounds of what it holds (a child whose
// box is a single point does not widen its parent).
//
// Elements take part by kind: a vertex by its position, an edge by its two ends, a face by
// the corners of its outer ring (holes are not used); other kinds hold no points. A ray is
// an Edge from its first end towards its second.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Mesh/IntersectData.h"
#include "Mesh/RayHierarchy.h"

#include <cstdint>
#include <memory>
#include <vector>

class Edge;
class Face;
class Geometry;
class InnerShape;

class BoxTree {
public:
    int depth;
    // Not owned.
    PointerArray<Geometry> items;
    // Owned; none, or up to eight.
    GrowArray<BoxTree*> children;
    Point3D minCorner;
    Point3D maxCorner;

    // Empty lists, both corners at the origin.
    explicit BoxTree(int depth);
    // Deletes every child; the items are untouched.
    ~BoxTree();
    BoxTree(const BoxTree&) = delete;
    BoxTree& operator=(const BoxTree&) = delete;

    // ---- Building an empty root: box from the vertices, every face inserted in list order,
    // then prune and refitAll. With no vertices the box stays at the origin.
    void build(const InnerShape& mesh);
    // The meshes in list order (null entries skipped).
    void buildFromMeshes(const GrowArray<InnerShape*>& meshes);
    // The box from the outer-ring corners of the faces.
    void buildFromFaces(const GrowArray<Face*>& faces);

    // ---- Upkeep
    // Into the first child that contains the item, else the smallest touching child, else the
    // child with the nearest centre; a node without children (or of depth 0) keeps it and
    // splits when it passes 10 items at depth 1 or more.
    void insert(Geometry* item);
    // Only on a childless node of depth above 0: eight octant children (x upper for child
    // bit 1, y for bit 2, z for bit 0), the items inserted again in their order.
    void split();
    // Deletes, depth first, the child subtrees that hold no items.
    void prune();
    // The tight box of the items and children (point-sized children left out); with union,
    // also the old box. A node with neither keeps its box.
    void refit(bool unionWithOld);
    // refit without union on every node, children first.
    void refitAll();

    // ---- One node's tests (no recursion), bounds included
    // Every point of the element in the box; a face without corners counts as contained.
    bool containsItem(const Geometry* item) const;
    // Some point of the element in the box; a face without corners touches nothing.
    bool touchesItem(const Geometry* item) const;
    // Items of this node and every node below.
    int itemCount() const;
    Point3D center() const;
    // Per-axis extremes of the element's points, seeded by the first; an element without
    // points leaves both alone.
    static void itemBounds(const Geometry* item, Point3D& min, Point3D& max);
    // The centre of itemBounds (the origin for an element without points).
    static Point3D itemCenter(const Geometry* item);

    // ---- Queries
    // Woo's candidate-plane test: the ray starts in the box or its forward half-line enters
    // it. The edge's length does not limit it.
    bool rayHitsBox(const Edge& ray) const;
    // The nearest face hit along the ray within this node's subtree: among the fan triangles
    // of the faces in nodes whose box the ray hits, the hit with 0 <= t < best (t in units
    // of direction), ties going to the triangle met first (a node's own items before its
    // children, both in list order). best -1 stands for the ray edge's length. The outputs
    // change only when a hit is taken: face, point = start + direction * t, normal = the
    // interpolated vertex normal (not normalised), best = t.
    bool nearestHit(const Edge& ray, const Point3D& direction, Face*& face, Point3D& point, Point3D& normal,
                    float& best);
    // Appends every node of the subtree that holds items and whose box the ray hits.
    void collectNodesOnRay(const Edge& ray, GrowArray<BoxTree*>& nodes);
    // Appends every node of the subtree that holds items and whose box the edge's segment
    // (from end1 to end2, not beyond) meets; a subtree whose box it misses is not entered.
    void collectNodesOnSegment(const Edge& segment, GrowArray<BoxTree*>& nodes);
    // Whether the segment meets the box, grown by a margin far above the rounding of the
    // coordinates, so a point of the segment inside the box is never missed.
    bool segmentMeetsBox(const Edge& segment) const;
    // Appends this node's own items that are faces, in item order.
    void appendFaceItems(GrowArray<Face*>& faces) const;
    // Appends the face items of the children whose box may lie within radius of the point
    // (recursively), then this node's own.
    void collectFacesNear(const Point3D& point, GrowArray<Face*>& faces, float radius);

private:
    // What nearestHit searches, made by the builds: the fan triangles of every node's faces in
    // the order the tree lists them (a node's own, then its children's), copied into a
    // hierarchy of their own. A triangle's place in that order settles equal distances as a
    // walk of the nodes in list order would settle them.
    struct RayIndex {
        struct Source {
            Face* face;
            int32_t fan; // the triangle is (corner 0, fan, fan + 1)
        };
        RayHierarchy hierarchy;
        std::vector<Source> sources;
        float lo[3], hi[3]; // the root's box when the index was made
        // False when a coordinate is not finite (a mesh gone wrong): the node walk answers.
        bool finite = true;
        // The largest absolute coordinate of the root box: what rounding is measured against.
        float scale = 0.0f;
    };

    // The item's box, found once and carried down as the item moves through the tree.
    struct ItemBox {
        float lo[3];
        float hi[3];
        bool hasPoints;
        // False when a coordinate is NaN: the point-by-point tests then decide.
        bool exact;
        // Where a build put the face's fan triangles (see makeRayIndex); -1 when it did not.
        int32_t firstTriangle;
        int32_t triangleCount;
    };
    // Parallel to items while only the operations above change the node.
    GrowArray<ItemBox> itemBoxes;

    // What every node of one tree shares: a count of the tree's edits (the ray index is used
    // only while the count is the one it was made at) and the memory the split children
    // are made in, handed out in blocks and given back when the last node goes.
    struct Shared {
        uint32_t edits = 0;
        std::vector<std::unique_ptr<unsigned char[]>> blocks;
        size_t usedInLast = 0;
        void* take();
    };
    std::shared_ptr<Shared> shared;
    // Made in the shared blocks by split: destroyed in place, never deleted.
    bool inBlock = false;
    std::unique_ptr<RayIndex> rayIndex;
    uint32_t rayIndexStamp = 0;

    BoxTree(int depth, std::shared_ptr<Shared> tree);
    static ItemBox boxOfItem(const Geometry* item);
    void insertWithBox(Geometry* item, const ItemBox& box);
    int chooseChild(const Geometry* item, const ItemBox& box) const;
    bool containsBox(const Geometry* item, const ItemBox& box) const;
    bool overlapsBox(const ItemBox& box) const;
    const ItemBox* cachedBox(int i) const;
    // The faces' boxes and fan triangles, read once in list order, then inserted.
    void insertFaces(const GrowArray<InnerShape*>* meshes, const GrowArray<Face*>* faces);
    // fans: the triangles the build read, which the ray index copies instead of reading the
    // faces again in tree order.
    void makeRayIndex(const std::vector<RayHierarchy::Triangle>* fans);
    void addToRayIndex(RayIndex& index, std::vector<RayHierarchy::Triangle>& triangles,
                       const std::vector<RayHierarchy::Triangle>* fans) const;
    bool nearestHitInNodes(const Edge& ray, const Point3D& origin, const Point3D& direction, Face*& face,
                           Point3D& point, Point3D& normal, float& best);
    bool nearestHitInIndex(const Edge& ray, const Point3D& direction, Face*& face, Point3D& point,
                           Point3D& normal, float& best);
    void noteEdit() { ++shared->edits; }
    static void destroyChild(BoxTree* child);
};
