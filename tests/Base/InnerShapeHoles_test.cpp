#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

Vertex* gridVertex(InnerShape& mesh, int cols, int i, int j) { return mesh.vertices[j * (cols + 1) + i]; }

// A 3 x 3 grid without its middle quad, and the hole's lower side (first end (2,1),
// second end (1,1): it was made by the quad below the hole).
struct HoledGrid {
    InnerShape mesh;
    Edge* side = nullptr;
    HoledGrid()
    {
        buildGrid(mesh, 3, 3, true, 4);
        side = mesh.findEdge(gridVertex(mesh, 3, 1, 1), gridVertex(mesh, 3, 2, 1));
    }
};

} // namespace

TEST(FillHole, ClosesAGridHoleWithinTheLimit)
{
    for (int limit : {4, 0, -1, 10}) {
        HoledGrid g;
        ASSERT_NE(g.side, nullptr);
        ASSERT_EQ(g.side->end1, gridVertex(g.mesh, 3, 2, 1));
        int count = g.mesh.changeCount();
        EXPECT_TRUE(g.mesh.fillHole(g.side, limit)) << limit;
        EXPECT_GT(g.mesh.changeCount(), count);
        ASSERT_EQ(g.mesh.faces.count, 9);
        // The edge's second end, the two other corners walking on from it, the first end,
        // which runs like the grid's faces across their shared edges: the face is turned.
        std::vector<Vertex*> expected = {gridVertex(g.mesh, 3, 2, 1), gridVertex(g.mesh, 3, 2, 2),
                                         gridVertex(g.mesh, 3, 1, 2), gridVertex(g.mesh, 3, 1, 1)};
        EXPECT_EQ(ringOf(g.mesh.faces.last()), expected) << limit;
        EXPECT_EQ(g.mesh.countEdgesWithFaces(1), 12); // only the outer border is left
        EXPECT_MESH_VALID(g.mesh);
        EXPECT_NEAR(g.mesh.faces.last()->normal.z, 1.0f, 1e-6f);
    }
}

TEST(FillHole, BuildsNothingPastTheLimit)
{
    HoledGrid g;
    int count = g.mesh.changeCount();
    EXPECT_FALSE(g.mesh.fillHole(g.side, 3));
    EXPECT_EQ(g.mesh.faces.count, 8);
    EXPECT_EQ(g.mesh.edges.count, 24);
    EXPECT_EQ(g.mesh.changeCount(), count + 1);
    EXPECT_MESH_VALID(g.mesh);
}

TEST(FillHole, FailsWithoutABoundaryPath)
{
    InnerShape mesh;
    buildCube(mesh);
    Vertex* a = addVertex(mesh, 5, 0, 0);
    Vertex* b = addVertex(mesh, 6, 0, 0);
    Edge* wire = new Edge(a, b);
    mesh.edges.append(wire);
    mesh.rebuildEdges(false);
    EXPECT_FALSE(mesh.fillHole(wire, -1)); // a lone wire edge bounds nothing
    EXPECT_FALSE(mesh.fillHole(mesh.edges[0], -1)); // a closed cube has no boundary
    EXPECT_EQ(mesh.faces.count, 6);
    EXPECT_MESH_VALID(mesh);
}

TEST(FillHole, FindsTheShortestWayRoundALargerHole)
{
    // A 4 x 4 grid without its four middle quads: a hole of eight boundary edges.
    InnerShape mesh;
    buildGrid(mesh, 4, 4, false);
    std::vector<Face*> middle = {mesh.faces[5], mesh.faces[6], mesh.faces[9], mesh.faces[10]};
    mesh.faces.compact([&](Face* f) { return std::find(middle.begin(), middle.end(), f) == middle.end(); });
    for (Face* f : middle)
        f->recycle();
    mesh.finishTopology();
    Edge* side = mesh.findEdge(gridVertex(mesh, 4, 1, 1), gridVertex(mesh, 4, 2, 1));
    ASSERT_NE(side, nullptr);
    EXPECT_FALSE(mesh.fillHole(side, 7));
    EXPECT_TRUE(mesh.fillHole(side, 8));
    EXPECT_EQ(mesh.faces.last()->corners.count, 8);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 16);
    EXPECT_MESH_VALID(mesh);
}
