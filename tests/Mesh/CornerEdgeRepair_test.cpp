#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

namespace {

TEST(RepairCornerEdges, MissingAndStaleCornerEdgesAreMadeGoodInEveryRing)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    buildGrid(mesh, 2, 1);
    Face* holed = mesh.faces[0];
    Face* left = mesh.faces[1];
    Face* right = mesh.faces[2];
    const int edgesBefore = mesh.edges.count;
    // A missing outer corner edge, a stale one (the edge of another pair), a missing hole
    // edge and a wrong face list.
    Edge* shared = left->corners[1].edge;
    right->corners[3].edge = nullptr;
    left->corners[0].edge = left->corners[2].edge;
    holed->holes[0].corners[2].edge = nullptr;
    shared->faces.count = 0;
    mesh.repairCornerEdges();
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.edges.count, edgesBefore) << "existing edges of the pairs are used";
    EXPECT_EQ(right->corners[3].edge, shared);
    EXPECT_EQ(shared->faces.count, 2);

    // A pair whose edge is gone altogether gets one new edge, shared by both its corners.
    mesh.edges.remove(shared);
    left->corners[1].edge = nullptr;
    right->corners[3].edge = nullptr;
    mesh.repairCornerEdges();
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.edges.count, edgesBefore);
    EXPECT_NE(left->corners[1].edge, shared);
    EXPECT_EQ(left->corners[1].edge, right->corners[3].edge);
    shared->recycle();
}

TEST(RebuildEdgesByMark, TheLargerMarkStaysAndNothingIsRenumbered)
{
    for (bool recycle : {false, true}) {
        InnerShape mesh;
        buildGrid(mesh, 2, 1);
        Face* right = mesh.faces[1];
        Edge* shared = mesh.faces[0]->corners[1].edge;
        Edge* twin = new Edge(shared->end2, shared->end1);
        mesh.edges.append(twin);
        right->corners[3].edge = twin;
        for (Edge* e : mesh.edges)
            e->mark = 0;
        twin->mark = 5;
        Edge* last = mesh.edges[mesh.edges.count - 2];
        last->index = 42;
        // A corner without an edge where one exists: the new edge's mark 0 loses to 3.
        Edge* top = right->corners[2].edge;
        top->mark = 3;
        right->corners[2].edge = nullptr;

        mesh.rebuildEdgesByMark(0, recycle);
        ASSERT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.faces[0]->corners[1].edge, twin);
        EXPECT_EQ(right->corners[2].edge, top);
        EXPECT_FALSE(mesh.edges.contains(shared));
        EXPECT_EQ(last->index, 42);
        if (recycledElementsDetectable()) {
            EXPECT_EQ(elementIsRecycled(shared), recycle);
        }
    }
}

} // namespace
