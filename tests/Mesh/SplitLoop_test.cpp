#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The edges of a grid joining (i, 0) and (i, 1), i = 0 .. cols.
GrowArray<Edge*> crossEdges(InnerShape& mesh, int cols)
{
    GrowArray<Edge*> out;
    for (int i = 0; i <= cols; i++)
        out.append(mesh.findEdge(mesh.vertices[i], mesh.vertices[cols + 1 + i]));
    return out;
}

} // namespace

TEST(SplitLoop, ARingOfFourQuadsGetsAClosedLoopOfFourNewEdges)
{
    InnerShape mesh;
    buildCylinderStrip(mesh, 4, 1);
    GrowArray<Edge*> ring;
    for (int i = 0; i < 4; i++)
        ring.append(mesh.findEdge(mesh.vertices[i], mesh.vertices[4 + i]));
    GrowArray<Edge*> made;
    mesh.splitLoop(ring, &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 12);
    EXPECT_EQ(mesh.faces.count, 8);
    ASSERT_EQ(made.count, 4);
    EXPECT_TRUE(mesh.edgesFormClosedLoops(made));
    for (Edge* e : made) {
        EXPECT_FLOAT_EQ(e->end1->z, 0.5f);
        EXPECT_FLOAT_EQ(e->end2->z, 0.5f);
    }
}

TEST(SplitLoop, ThreeSectionsPutVerticesAtQuartersAndThreeParallelEdgesInEachQuad)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    GrowArray<Edge*> made;
    mesh.splitLoop(crossEdges(mesh, 2), &made, 3);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 6 + 9);
    EXPECT_EQ(mesh.faces.count, 8);
    ASSERT_EQ(made.count, 6);
    for (Edge* e : made)
        EXPECT_EQ(e->end1->y, e->end2->y);
    for (int x = 0; x <= 2; x++) {
        std::vector<float> ys;
        for (Vertex* v : mesh.vertices)
            if (v->x == float(x) && v->y > 0 && v->y < 1)
                ys.push_back(v->y);
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys, std::vector<float>({0.25f, 0.5f, 0.75f}));
    }
}

TEST(SplitLoop, SectionsBelowOneCountAsOneAndAnEdgeListedTwiceIsDividedOnce)
{
    for (int sections : {1, 0, -3}) {
        SCOPED_TRACE(sections);
        InnerShape mesh;
        buildQuad(mesh);
        Edge* left = mesh.findEdge(mesh.vertices[0], mesh.vertices[3]);
        Edge* right = mesh.findEdge(mesh.vertices[1], mesh.vertices[2]);
        GrowArray<Edge*> made;
        made.append(left); // kept, new ones behind it
        mesh.splitLoop(listOf({left, right, left}), &made, sections);
        ASSERT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.vertices.count, 6);
        EXPECT_EQ(mesh.faces.count, 2);
        ASSERT_EQ(made.count, 2);
        EXPECT_EQ(made[0], left);
        EXPECT_FLOAT_EQ(made[1]->end1->y, 0.5f);
        EXPECT_FLOAT_EQ(made[1]->end2->y, 0.5f);
    }
}

TEST(SplitLoop, ATriangleWithTwoListedEdgesLosesItsSharedCorner)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 2, 0, 0);
    Vertex* c = addVertex(mesh, 0, 2, 0);
    Face* tri = addFace(mesh, {a, b, c});
    mesh.finishTopology();
    GrowArray<Edge*> made;
    mesh.splitLoop(listOf({mesh.findEdge(a, b), mesh.findEdge(c, a)}), &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 2);
    ASSERT_EQ(made.count, 1);
    // The corner at a is cut off as a triangle.
    Face* corner = tri->vertexIndex(a) >= 0 ? tri : mesh.faces[1];
    EXPECT_EQ(corner->corners.count, 3);
    EXPECT_TRUE(made[0]->hasEnd(mesh.vertices[3]) || made[0]->hasEnd(mesh.vertices[4]));
}

TEST(SplitLoop, FacesHoldingOneOrThreeListedEdgesOnlyGainTheNewVertices)
{
    InnerShape mesh;
    buildQuad(mesh);
    GrowArray<Edge*> made;
    GrowArray<Edge*> three = listOf({mesh.edges[0], mesh.edges[1], mesh.edges[2]});
    mesh.splitLoop(three, &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(mesh.faces[0]->corners.count, 7);
    EXPECT_EQ(made.count, 0);
}

TEST(SplitLoopInFaces, TwoQuadsSideBySideAreCutByOneLine)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    GrowArray<Edge*> made;
    mesh.splitLoopInFaces(listOf({mesh.faces[0], mesh.faces[1]}), &made);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 9);
    EXPECT_EQ(mesh.faces.count, 4);
    ASSERT_EQ(made.count, 2);
    EXPECT_TRUE(made[0]->sharesEndWith(*made[1]));
    for (Edge* e : made) {
        EXPECT_FLOAT_EQ(e->end1->y, 0.5f);
        EXPECT_FLOAT_EQ(e->end2->y, 0.5f);
    }
}

TEST(SplitLoopInFaces, ASingleFaceHasNoInnerEdgeAndIsNotCut)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    GrowArray<Edge*> made;
    const int count = mesh.changeCount();
    mesh.splitLoopInFaces(listOf({mesh.faces[0]}), &made);
    EXPECT_MESH_VALID(mesh);
    EXPECT_GT(mesh.changeCount(), count);
    EXPECT_EQ(mesh.vertices.count, 6);
    EXPECT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(made.count, 0);
}

TEST(SplitLoop, UnderLiveSymmetryBothHalvesAreCutAndAListedMirrorEdgeIsDividedOnce)
{
    // Four quads in a row mirrored across x = 2; the first quad's sides are listed, with
    // the mirror image of one of them listed as well.
    InnerShape mesh;
    buildGrid(mesh, 4, 1);
    Vertex point(2, 0, 0), normal(1, 0, 0);
    mesh.updateSymmetry(&point, &normal, nullptr, 0.0002f);
    mesh.setSymmetryOn(true);
    GrowArray<Edge*> sides = crossEdges(mesh, 4);
    GrowArray<Edge*> made;
    mesh.splitLoop(listOf({sides[0], sides[1], sides[4]}), &made, 1);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.vertices.count, 14);
    EXPECT_EQ(mesh.faces.count, 6);
    EXPECT_EQ(made.count, 2);
    for (Vertex* v : mesh.vertices)
        EXPECT_NE(v->partner, nullptr);
}
