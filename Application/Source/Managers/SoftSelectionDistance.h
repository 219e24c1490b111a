#pragma once
// How far each vertex of a shape lies from the seeds of a soft selection: straight through
// space (a tree over the seeds, so no vertex meets every seed) or along the surface (a front
// ordered by distance that crosses the faces as it reaches them).
//
// Both write into D, one float per vertex in list order, which the caller fills first: 0
// for the shape's own seeds, -1 elsewhere ("no distance yet"). Only distances below the
// radius are exact; beyond it a vertex may keep -1.

#include "Base/GrowArray.h"

#include <vector>

class InnerShape;
class Point3D;
class Vertex;

// The seeds' positions in a k-d tree with a box per node. The nearest seed is exact: a node
// is passed over only when its box is at least as far as the best seed found, and a seed's
// distance is never smaller than its box's, so the answer equals the smallest
// SceneSelectionManager::pointDistance over all seeds, bit for bit.
class SeedPointTree {
public:
    // Seeds with a coordinate that is not finite are left out.
    explicit SeedPointTree(const GrowArray<Vertex*>& seeds);

    bool isEmpty() const { return nodes.empty(); }
    // The smallest distance from p to a seed when it is below limit; -1 otherwise.
    float nearestWithin(const Point3D& p, float limit) const;

private:
    struct Node {
        float low[3], high[3];
        // Leaves: first and end into xyz (in points). Inner nodes: end is 0 and first the
        // index of the left child; the right child follows the left one's subtree.
        int first, end, right;
    };
    static constexpr int leafSize = 8;
    std::vector<float> xyz;
    std::vector<Node> nodes;

    int build(std::vector<int>& order, int lo, int hi, const std::vector<float>& source);
};

// Type 0 ("Spherical"): D of every vertex of shape whose nearest seed lies below radius.
void sphericalSoftDistances(const InnerShape& shape, const SeedPointTree& seeds, float radius, std::vector<float>& D);

// Type 1 ("Surface"): D over the triangles of the faces (InnerShape::triangleIndices, one
// face at a time as the front reaches it). A triangle holding a seed (D exactly 0) takes
// straight distances from its seeds; any other with two known corners the unfolded
// distance across it. Vertices are expanded in order of D and again whenever their D
// drops; none at or beyond radius plus the shape's longest edge. Numbers the vertex marks
// and lists each vertex's faces (one pass over the corners; the mesh keeps no such list).
void surfaceSoftDistances(InnerShape& shape, float radius, std::vector<float>& D);
