#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"

#include <gtest/gtest.h>

#include <string>

// Dissolving the edges between the eight faces round the middle of a 3 x 3 grid merges them
// into one face whose ring closes round the middle face: it becomes a hole ring, which runs
// each of its edges against the middle face, as the grid's faces did.
TEST(DissolveEdges, AFaceClosedRoundAnotherGetsAHoleRunningAgainstIt)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 3);
    ASSERT_EQ(std::string(), orientationFault(mesh));
    Face* middle = mesh.faces.data[4];
    GrowArray<Edge*> between;
    for (Edge* e : mesh.edges)
        if (e->faces.count == 2 && e->faces.data[0] != middle && e->faces.data[1] != middle)
            between.append(e);
    ASSERT_EQ(between.count, 8);

    mesh.dissolveEdges(between);
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(mesh.faces.count, 2);
    Face* ring = mesh.faces.data[0] == middle ? mesh.faces.data[1] : mesh.faces.data[0];
    EXPECT_EQ(ring->corners.count, 12);
    ASSERT_EQ(ring->holes.count, 1);
    EXPECT_EQ(ring->holes.data[0].corners.count, 4);
    EXPECT_EQ(std::string(), orientationFault(mesh));
}
