/*
 * Checks how a mesh picks faces: strips of quads through a selection, the filter that keeps a
 * mesh's own faces, and the pick by number of sides. The tests build small meshes, pass in a face
 * list or a side count, and compare the output list with faces looked up by position. Where a test
 * reuses its output list, it zeroes the count between calls so that a check sees only the latest
 * result.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Face (i, j) of a grid built by buildGrid.
Face* gridFace(InnerShape& mesh, int cols, int i, int j) { return mesh.faces[j * cols + i]; }

// A set drops order and repeats, so a face listed twice shows only through a separate check of
// count.
std::set<Face*> asSet(const GrowArray<Face*>& list) { return std::set<Face*>(list.begin(), list.end()); }

// Both ends are included: from 1 to 4 gives four faces.
std::set<Face*> rowOf(InnerShape& mesh, int cols, int j, int from, int to)
{
    std::set<Face*> row;
    for (int i = from; i <= to; i++)
        row.insert(gridFace(mesh, cols, i, j));
    return row;
}

TEST(SelectFaceLoop, NeighboursInARowSelectTheWholeStripThroughThem)
{
    InnerShape mesh;
    buildGrid(mesh, 5, 3);
    GrowArray<Face*> out;
    // The two faces share one edge, which fixes the strip's direction; it then runs both ways to
    // the border, columns 0 to 4.
    mesh.selectFaceLoop(listOf({gridFace(mesh, 5, 1, 1), gridFace(mesh, 5, 2, 1)}), out, false);
    EXPECT_EQ(out.count, 5);
    EXPECT_EQ(asSet(out), rowOf(mesh, 5, 1, 0, 4));
}

TEST(SelectFaceLoop, TheStripStopsAtTheFirstFaceThatIsNotAQuad)
{
    InnerShape mesh;
    buildGrid(mesh, 5, 1);
    // Face 3 gains a corner on its top (border) edge and becomes a pentagon.
    Face* pentagon = gridFace(mesh, 5, 3, 0);
    Edge* top = pentagon->corners[2].edge;
    // The point halves the side from x = 3 to x = 4, so the outline stays the same while the
    // corners go from 4 to 5.
    mesh.splitEdgeAtPoints(top, listOf({new Vertex(3.5f, 1.0f, 0.0f)}));
    ASSERT_MESH_VALID(mesh);
    ASSERT_EQ(pentagon->corners.count, 5);

    GrowArray<Face*> out;
    mesh.selectFaceLoop(listOf({gridFace(mesh, 5, 0, 0), gridFace(mesh, 5, 1, 0)}), out, false);
    // Face 4 is still a quad but lies beyond the pentagon, so it stays out too.
    EXPECT_EQ(asSet(out), rowOf(mesh, 5, 0, 0, 2));
    EXPECT_EQ(out.count, 3);
}

TEST(SelectFaceLoop, TwoOfARowSelectExactlyTheQuadsBetweenThem)
{
    InnerShape mesh;
    buildGrid(mesh, 6, 3);
    GrowArray<Face*> out;
    // Columns 1 and 4 do not touch, so the result ends at them and leaves out columns 0 and 5.
    mesh.selectFaceLoop(listOf({gridFace(mesh, 6, 1, 1), gridFace(mesh, 6, 4, 1)}), out, false);
    EXPECT_EQ(out.count, 4);
    EXPECT_EQ(asSet(out), rowOf(mesh, 6, 1, 1, 4));
    // The same pair along a column.
    out.count = 0;
    mesh.selectFaceLoop(listOf({gridFace(mesh, 6, 2, 0), gridFace(mesh, 6, 2, 2)}), out, false);
    EXPECT_EQ(asSet(out), std::set<Face*>({gridFace(mesh, 6, 2, 0), gridFace(mesh, 6, 2, 1), gridFace(mesh, 6, 2, 2)}));
}

TEST(SelectFaceLoop, FacesWithoutAStraightPathOrSharedEdgeAddNothing)
{
    InnerShape mesh;
    buildGrid(mesh, 5, 5);
    GrowArray<Face*> out;
    // The faces differ in both column and row, so no single strip holds both.
    mesh.selectFaceLoop(listOf({gridFace(mesh, 5, 1, 1), gridFace(mesh, 5, 3, 2)}), out, false);
    EXPECT_EQ(out.count, 0);
}

TEST(SelectFaceLoop, ForcedCompletionAndForeignOrTooFewFaces)
{
    InnerShape mesh, other;
    buildGrid(mesh, 6, 3);
    buildQuad(other);
    GrowArray<Face*> out;
    // Forced: the loops through the selection, not the path between the two faces.
    mesh.selectFaceLoop(listOf({gridFace(mesh, 6, 1, 1), gridFace(mesh, 6, 4, 1)}), out, true);
    EXPECT_EQ(out.count, 0) << "two apart faces have no inner edge";
    out.count = 0;
    mesh.selectFaceLoop(listOf({gridFace(mesh, 6, 1, 1), gridFace(mesh, 6, 2, 1), other.faces[0]}), out, false);
    EXPECT_EQ(asSet(out), rowOf(mesh, 6, 1, 0, 5)) << "the other mesh's face does not count";
    out.count = 0;
    mesh.selectFaceLoop(listOf({gridFace(mesh, 6, 1, 1)}), out, false);
    EXPECT_EQ(out.count, 0);
}

TEST(KeepOwnFaces, KeepsListOrderAndLeavesMarkOne)
{
    InnerShape mesh, other;
    buildGrid(mesh, 3, 1);
    buildQuad(other);
    GrowArray<Face*> out;
    mesh.keepOwnFaces(listOf({mesh.faces[2], other.faces[0], mesh.faces[0]}), out);
    EXPECT_EQ(toVector(out), std::vector<Face*>({mesh.faces[2], mesh.faces[0]}));
    // This includes faces[1], which was not in the list passed in.
    for (Face* f : mesh.faces)
        EXPECT_EQ(f->mark, 1);
}

TEST(CollectFacesBySideCount, EachComparison)
{
    InnerShape mesh;
    Vertex* v[7];
    for (int k = 0; k < 7; k++)
        v[k] = addVertex(mesh, float(k), float(k % 2), 0.0f);
    // Only the corner counts 3, 4, 5 and 3 matter here; the expected lists follow this order of
    // creation.
    Face* tri = addFace(mesh, {v[0], v[1], v[2]});
    Face* quad = addFace(mesh, {v[0], v[1], v[2], v[3]});
    Face* pent = addFace(mesh, {v[0], v[1], v[2], v[3], v[4]});
    Face* tri2 = addFace(mesh, {v[4], v[5], v[6]});
    struct Case {
        int comparison, count;
        std::vector<Face*> expected;
    } cases[] = {
        {CountEqual, 3, {tri, tri2}},     {CountNotEqual, 4, {tri, pent, tri2}},
        {CountLess, 4, {tri, tri2}},      {CountGreater, 3, {quad, pent}},
        {CountEqual, 6, {}},              {7, 4, {}},
    };
    // With count 4, each of the four named comparisons would match some face, so the empty result
    // for 7 shows that an unknown comparison selects nothing.
    for (const Case& c : cases) {
        GrowArray<Face*> out;
        mesh.collectFacesBySideCount(c.comparison, c.count, out);
        EXPECT_EQ(toVector(out), c.expected) << "comparison " << c.comparison << " count " << c.count;
    }
}

} // namespace
