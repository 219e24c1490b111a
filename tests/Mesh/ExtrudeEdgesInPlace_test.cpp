#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

Vertex* gridVertex(InnerShape& mesh, int cols, int i, int j) { return mesh.vertices[j * (cols + 1) + i]; }

// True when the face's outer ring goes from a straight to b.
bool runsFromTo(const Face* f, const Vertex* a, const Vertex* b)
{
    const int n = f->corners.count;
    for (int k = 0; k < n; k++)
        if (f->corners[k].vertex == a && f->corners[(k + 1) % n].vertex == b)
            return true;
    return false;
}

} // namespace

TEST(ExtrudeEdgesInPlace, EveryListedEdgeGetsAQuadToItsCopy)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Vertex* left = gridVertex(mesh, 2, 0, 1);
    Vertex* middle = gridVertex(mesh, 2, 1, 1);
    Vertex* right = gridVertex(mesh, 2, 2, 1);
    Edge* top1 = mesh.findEdge(left, middle);
    Edge* top2 = mesh.findEdge(middle, right);
    InnerShape other;
    buildQuad(other);
    // Listed twice, and an edge of another mesh: each own edge is taken once, others never.
    mesh.extrudeEdgesInPlace(listOf<Edge>({top2, top1, top2, other.edges[0]}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);

    ASSERT_EQ(mesh.vertices.count, 6 + 3);
    ASSERT_EQ(mesh.edges.count, 7 + 3 + 2);
    ASSERT_EQ(mesh.faces.count, 2 + 2);
    EXPECT_EQ(other.faces.count, 1);
    // The copies sit on their originals, in vertex-list order, joined to them by an edge.
    Vertex* originals[3] = {left, middle, right};
    for (int k = 0; k < 3; k++) {
        Vertex* copy = mesh.vertices[6 + k];
        EXPECT_EQ(copy->x, originals[k]->x);
        EXPECT_EQ(copy->y, originals[k]->y);
        EXPECT_EQ(copy->z, originals[k]->z);
        EXPECT_NE(mesh.findEdge(originals[k], copy), nullptr);
    }
    // One quad per taken edge in edge-list order: the edge, its copy and the two connectors.
    Edge* taken[2] = {top1, top2};
    for (int i = 0; i < 2; i++) {
        const Face* quad = mesh.faces[2 + i];
        ASSERT_EQ(quad->corners.count, 4);
        Vertex* a = taken[i]->end1;
        Vertex* b = taken[i]->end2;
        std::vector<Vertex*> ring = ringOf(quad);
        std::set<Vertex*> corners(ring.begin(), ring.end());
        EXPECT_TRUE(corners.count(a) && corners.count(b));
        // Each taken edge now has the grid face and its quad, running it in opposite ways.
        EXPECT_EQ(taken[i]->faces.count, 2);
        EXPECT_NE(runsFromTo(quad, a, b), runsFromTo(mesh.faces[i], a, b));
    }
}

TEST(ExtrudeEdgesInPlace, AClosedLoopMakesAClosedBand)
{
    InnerShape mesh;
    buildQuad(mesh);
    GrowArray<Edge*> all = mesh.edges;
    mesh.extrudeEdgesInPlace(all);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 8);
    EXPECT_EQ(mesh.faces.count, 5);
    // The connectors each join two new quads; the copied loop is the new open border.
    EXPECT_EQ(mesh.countEdgesWithFaces(2), 8);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 4);
}

TEST(ExtrudeEdgesInPlace, NoListedEdgeAddsNothing)
{
    InnerShape mesh;
    buildQuad(mesh);
    mesh.extrudeEdgesInPlace(GrowArray<Edge*>());
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 4);
    EXPECT_EQ(mesh.edges.count, 4);
    EXPECT_EQ(mesh.faces.count, 1);
}
