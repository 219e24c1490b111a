#pragma once
// A four-wide box hierarchy over triangles for the nearest hit along a ray: built once by
// surface-area splits into leaves of a few triangles, the triangles copied in leaf order with
// their edges already formed, and four child boxes tested at a time.
//
// Each triangle keeps the place it had in the list it was built from (its order): of two
// hits at the same distance the one with the lower order wins, so the answer does not depend
// on how the hierarchy grouped the triangles.

#include "Mesh/IntersectData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RayHierarchy {
public:
    struct Triangle {
        RayMath::Vec3 c0, e1, e2;
    };

    // Replaces what was built before. Every coordinate must be finite.
    void build(const std::vector<Triangle>& triangles);
    bool empty() const { return nodes.empty(); }

    // The triangle with the smallest 0 <= t < best along origin + t * direction (a unit
    // vector), by the shared ray/triangle test; the lower order at an equal t. scale is the
    // largest absolute coordinate of the triangles' box: the boxes are widened by a margin
    // far above the rounding of the coordinates, so no box that holds a hit is passed over.
    // Returns the order of the triangle hit, or -1 (t, u and v then untouched); tests counts
    // the ray/triangle tests run.
    int nearest(const RayMath::Vec3& origin, const RayMath::Vec3& direction, float scale, float best, float& t,
                float& u, float& v, int& tests) const;

    // Four child boxes, axis by axis, and what each child is.
    struct alignas(16) Node {
        float lo[3][4];
        float hi[3][4];
        // An inner child's node, or a leaf's first triangle.
        int32_t child[4];
        // 0 for an inner child, the triangle count of a leaf, -1 for an unused lane.
        int32_t count[4];
    };

private:
    std::vector<Node> nodes;
    std::vector<Triangle> triangles; // in leaf order
    std::vector<int32_t> order;      // each leaf-order triangle's place in the list it came from
};
