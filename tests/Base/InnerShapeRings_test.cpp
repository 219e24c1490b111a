#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Rung i of a strip of cols quads in one row (grid or open cylinder): the left side of face i,
// or the right side of the last face.
Edge* rung(InnerShape& mesh, int cols, int i)
{
    return i < cols ? mesh.faces[i]->corners[3].edge : mesh.faces[cols - 1]->corners[1].edge;
}

GrowArray<Edge*> listOf(std::initializer_list<Edge*> items)
{
    GrowArray<Edge*> out;
    for (Edge* e : items)
        out.append(e);
    return out;
}

std::vector<Edge*> sorted(std::vector<Edge*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(EdgeRings, FullRingAroundAClosedCylinderHasEverySideEdgeOnce)
{
    const int segments = 8;
    InnerShape mesh;
    buildCylinderStrip(mesh, segments);
    ASSERT_MESH_VALID(mesh);
    GrowArray<Edge*> out;
    mesh.collectFullEdgeRings(listOf({rung(mesh, segments, 3)}), out);
    std::vector<Edge*> expected;
    for (int i = 0; i < segments; i++)
        expected.push_back(rung(mesh, segments, i));
    EXPECT_EQ(out.count, segments);
    EXPECT_EQ(sorted(toVector(out)), sorted(expected));
    EXPECT_EQ(out[0], rung(mesh, segments, 3)); // the listed edge first
}

TEST(EdgeRings, RingStopsAtATriangleAndAtABoundary)
{
    // A strip of three quads closed by a triangle at the right.
    InnerShape mesh;
    buildGrid(mesh, 3, 1, false);
    Vertex* tip = addVertex(mesh, 4, 0.5f, 0);
    addFace(mesh, {mesh.vertices[3], tip, mesh.vertices[7]});
    mesh.finishTopology();
    GrowArray<Edge*> out;
    mesh.collectFullEdgeRings(listOf({rung(mesh, 3, 0)}), out);
    EXPECT_EQ(toVector(out), (std::vector<Edge*>{rung(mesh, 3, 0), rung(mesh, 3, 1), rung(mesh, 3, 2), rung(mesh, 3, 3)}));
}

TEST(EdgeRings, SelectRingBetweenTwoEdgesOfAStrip)
{
    const int cols = 6;
    InnerShape mesh;
    buildGrid(mesh, cols, 1);
    GrowArray<Edge*> out;
    out.append(nullptr); // appended to, never cleared
    mesh.selectEdgeRing(listOf({rung(mesh, cols, 1), rung(mesh, cols, 4)}), out, false);
    // The last edge first, then the second-to-last, then the edges between them.
    EXPECT_EQ(toVector(out), (std::vector<Edge*>{nullptr, rung(mesh, cols, 4), rung(mesh, cols, 1),
                                                 rung(mesh, cols, 2), rung(mesh, cols, 3)}));
    EXPECT_MESH_VALID(mesh);
}

TEST(EdgeRings, SelectRingTakesTheShorterWayRoundACylinder)
{
    const int segments = 10;
    InnerShape mesh;
    buildCylinderStrip(mesh, segments);
    GrowArray<Edge*> out;
    mesh.selectEdgeRing(listOf({rung(mesh, segments, 8), rung(mesh, segments, 1)}), out, false);
    // From 1 to 8 the short way passes 0 and 9.
    EXPECT_EQ(toVector(out), (std::vector<Edge*>{rung(mesh, segments, 1), rung(mesh, segments, 8),
                                                 rung(mesh, segments, 9), rung(mesh, segments, 0)}));
}

TEST(EdgeRings, SelectRingFallsBackToWholeRings)
{
    const int cols = 4;
    InnerShape mesh, other;
    buildGrid(mesh, cols, 1);
    buildQuad(other);
    std::vector<Edge*> wholeRing;
    for (int i = 0; i <= cols; i++)
        wholeRing.push_back(rung(mesh, cols, i));

    // One edge of this mesh (the foreign one is dropped): its whole ring.
    GrowArray<Edge*> out;
    mesh.selectEdgeRing(listOf({other.edges[0], rung(mesh, cols, 2)}), out, false);
    EXPECT_EQ(sorted(toVector(out)), sorted(wholeRing));

    // Asked for whole rings.
    out.count = 0;
    mesh.selectEdgeRing(listOf({rung(mesh, cols, 0), rung(mesh, cols, 3)}), out, true);
    EXPECT_EQ(sorted(toVector(out)), sorted(wholeRing));

    // No ring path joins an edge along the strip to a rung: the rings of both, the rung's
    // stopping at the first quad, which the other ring already crosses.
    Edge* along = mesh.faces[0]->corners[0].edge;
    out.count = 0;
    mesh.selectEdgeRing(listOf({along, rung(mesh, cols, 2)}), out, false);
    std::vector<Edge*> both(wholeRing.begin() + 1, wholeRing.end());
    both.push_back(along);
    both.push_back(mesh.faces[0]->corners[2].edge);
    EXPECT_EQ(sorted(toVector(out)), sorted(both));
}
