/*
 * Checks which faces a box tree offers as candidates for a segment with two ends, as opposed to an
 * endless ray. A fixture builds a sphere and its tree, and turns the nodes collected for a segment
 * into a set of faces. One test holds that set against an exact check of every triangle, the other
 * against a ray through the same two points.
 */
#include "Mesh/BoxTree.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/SphereFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

struct SphereTree {
    InnerShape mesh;
    BoxTree tree{10};
    SphereTree()
    {
        buildSphere(mesh, 40, 20, 1.0f, true);
        mesh.finishTopology();
        for (Face* f : mesh.faces)
            f->computeNormal();
        tree.build(mesh);
    }
    std::set<Face*> facesOnSegment(const Edge& segment)
    {
        GrowArray<BoxTree*> nodes;
        tree.collectNodesOnSegment(segment, nodes);
        GrowArray<Face*> faces;
        for (BoxTree* n : nodes) {
            EXPECT_GT(n->items.count, 0);
            n->appendFaceItems(faces);
        }
        return std::set<Face*>(faces.begin(), faces.end());
    }
};

} // namespace

TEST(BoxTreeSegments, EveryTriangleTheSegmentCrossesIsAmongTheCandidates)
{
    SphereTree s;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.5f, 1.5f);
    Vertex a, b, hit;
    // The edge is given the addresses of a and b, so moving the two vertices in the loop moves the
    // segment.
    Edge segment(&a, &b);
    int crossings = 0;
    for (int n = 0; n < 300; n++) {
        a.set(coordinate(random), coordinate(random), coordinate(random));
        b.set(a.x + 0.3f * coordinate(random), a.y + 0.3f * coordinate(random), a.z + 0.3f * coordinate(random));
        const std::set<Face*> candidates = s.facesOnSegment(segment);
        for (Face* f : s.mesh.faces) {
            const Point3D& p = *f->corners.data[0].vertex;
            // A positive product means both ends lie on the same side of the face's plane, so
            // there is no crossing. Zero, an end on the plane, goes on to the triangle test.
            if (Point3D::dot(a - p, f->normal) * Point3D::dot(b - p, f->normal) > 0.0f)
                continue;
            if (!f->edgeLineHitsTriangle(segment, hit))
                continue;
            crossings++;
            EXPECT_TRUE(candidates.count(f)) << "segment " << n;
        }
        // Short segments reach only a small part of the tree.
        EXPECT_LT(candidates.size(), size_t(s.mesh.faces.count) / 4);
    }
    // Without enough crossings the loop could pass while checking nothing.
    EXPECT_GT(crossings, 20);
}

TEST(BoxTreeSegments, ASegmentEndingShortOfTheMeshFindsNothingWhereItsRayWould)
{
    SphereTree s;
    // Both ends lie above the unit sphere. The segment stops at z = 2, while the ray goes on down
    // into the mesh.
    Vertex a(0.1f, 0.2f, 3.0f), b(0.1f, 0.2f, 2.0f);
    Edge segment(&a, &b);
    EXPECT_TRUE(s.facesOnSegment(segment).empty());
    GrowArray<BoxTree*> onRay;
    s.tree.collectNodesOnRay(segment, onRay);
    EXPECT_GT(onRay.count, 0);

    // Through the sphere the segment meets the boxes on both sides.
    b.set(0.1f, 0.2f, -3.0f);
    const std::set<Face*> through = s.facesOnSegment(segment);
    bool top = false, bottom = false;
    for (Face* f : through) {
        top = top || f->corners.data[0].vertex->z > 0.9f;
        bottom = bottom || f->corners.data[0].vertex->z < -0.9f;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
}
