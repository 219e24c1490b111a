// The border of a face set and the edges at a vertex set.
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(BorderEdges, AllFacesOfAClosedMeshHaveNoBorder)
{
    InnerShape cube;
    buildCube(cube);
    GrowArray<Edge*> out;
    GrowArray<Face*> all(cube.faces);
    cube.borderEdgesOfFaces(all, out);
    EXPECT_EQ(0, out.count);

    // One face of the cube: its four edges.
    GrowArray<Face*> one;
    // The first call was expected to add nothing, so out is still empty here and the count of four
    // belongs to this face alone.
    one.append(cube.faces.data[2]);
    cube.borderEdgesOfFaces(one, out);
    ASSERT_EQ(4, out.count);
    for (Edge* e : out)
        EXPECT_GE(cube.faces.data[2]->edgeIndex(e), 0);
}

TEST(BorderEdges, AllFacesOfAnOpenGridGiveItsBoundaryInEdgeOrder)
{
    InnerShape grid;
    buildGrid(grid, 3, 2);
    addEdge(grid, grid.vertices.data[0], grid.vertices.data[11]); // a wire edge: never taken
    GrowArray<Face*> all(grid.faces);
    GrowArray<Edge*> out;
    grid.borderEdgesOfFaces(all, out);
    // A grid of 3 by 2 faces has 2 * (3 + 2) = 10 boundary edges. Its vertices run from 0 to 11,
    // so the wire edge joins the first and the last.
    ASSERT_EQ(10, out.count);
    // Starting below index 0 lets the first edge pass, and the strict comparison also rules out an
    // edge reported twice.
    int last = -1;
    for (Edge* e : out) {
        EXPECT_EQ(1, e->faces.count);
        const int at = grid.edges.indexOf(e);
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST(BorderEdges, EdgesTouchingVerticesHaveAnEndInTheSet)
{
    InnerShape grid;
    buildGrid(grid, 2, 2);
    GrowArray<Vertex*> centre;
    // With 2 by 2 faces there are 3 by 3 vertices, so index 4 is the middle one, where four edges
    // meet.
    centre.append(grid.vertices.data[4]);
    GrowArray<Edge*> out;
    grid.edgesTouchingVertices(centre, out);
    ASSERT_EQ(4, out.count);
    for (Edge* e : out)
        EXPECT_TRUE(e->hasEnd(grid.vertices.data[4]));

    GrowArray<Vertex*> corners;
    corners.append(grid.vertices.data[0]);
    corners.append(grid.vertices.data[1]);
    out.clear();
    grid.edgesTouchingVertices(corners, out);
    EXPECT_EQ(4, out.count); // 0-1 once, 0-3, 1-2, 1-4
}

} // namespace
