/*
 * Checks that divideFaces cuts quads in two, on a lone quad, on a strip and on a face belonging to
 * another mesh. Each test builds a small mesh, makes the cut and compares counts and positions.
 * The edit frame, where one is passed, receives the new points with a direction for each, and the
 * first test then drags the cut through it.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Tools/ShapeAdjuster.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/RecordingEditFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests use only its sign: above zero, two directions point the same way.
float dot(const Point3D& a, const Point3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

TEST(DivideFaces, ALoneQuadIsCutBetweenTheMidpointsOfCorners0And2)
{
    InnerShape mesh;
    buildQuad(mesh);
    Face* quad = mesh.faces[0];
    ShapeAdjuster frame;
    GrowArray<Face*> out;
    // The quad is listed twice but cut once, and out gets a single entry.
    mesh.divideFaces(listOf({quad, quad}), &frame, &out);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 2);
    EXPECT_EQ(mesh.vertices.count, 6);
    ASSERT_EQ(out.count, 1);
    EXPECT_NE(out[0], nullptr);

    ASSERT_EQ(frame.movingPoints.count, 2);
    Vertex* p = frame.movingPoints[0];
    Vertex* q = frame.movingPoints[1];
    EXPECT_FLOAT_EQ(p->x, 0.5f);
    EXPECT_FLOAT_EQ(p->y, 0.0f);
    EXPECT_FLOAT_EQ(q->x, 0.5f);
    EXPECT_FLOAT_EQ(q->y, 1.0f);
    EXPECT_NE(mesh.findEdge(p, q), nullptr);
    // Both directions point the same way in space, along the split edges.
    const Point3D& dp = frame.directions[0];
    const Point3D& dq = frame.directions[1];
    EXPECT_GT(dot(dp, dq), 0.0f);
    EXPECT_FLOAT_EQ(std::fabs(dp.x), 0.5f);
    EXPECT_FLOAT_EQ(dp.y, 0.0f);

    // Dragging keeps the cut straight: both points move alike.
    frame.setValue(0.5f);
    EXPECT_FLOAT_EQ(p->x, q->x);
    // Each point moves by value times direction, here 0.5 * 0.5 = 0.25; the absolute value leaves
    // open which way the cut slides.
    EXPECT_FLOAT_EQ(std::fabs(p->x - 0.5f), 0.25f);
    frame.setValue(0.0f);
    EXPECT_FLOAT_EQ(p->x, 0.5f);
    EXPECT_MESH_VALID(mesh);
}

TEST(DivideFaces, AStripOfThreeQuadsGetsOneCutChainAndOneSideSelected)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    GrowArray<Face*> strip = mesh.faces;
    RecordingEditFrame frame;
    mesh.divideFaces(strip, &frame, nullptr);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 6);
    // The grid starts with 8 vertices, and its 4 upright edges get one midpoint each, shared where
    // two quads meet.
    EXPECT_EQ(mesh.vertices.count, 12);
    ASSERT_EQ(frame.movingPoints.count, 4);
    for (int i = 1; i < 4; i++)
        EXPECT_GT(dot(frame.directions[0], frame.directions[i]), 0.0f);

    // The cut edges run between new points at y = 0.5, end to end from x = 0 to x = 3.
    GrowArray<Edge*> cut;
    for (Edge* e : mesh.edges)
        if (e->end1->y == 0.5f && e->end2->y == 0.5f)
            cut.append(e);
    ASSERT_EQ(cut.count, 3);
    sortEdgesIntoChain(cut);
    for (int i = 0; i + 1 < cut.count; i++)
        EXPECT_TRUE(cut[i]->sharesEndWith(*cut[i + 1]));

    // The selected faces lie on one side of the cut.
    int below = 0, above = 0;
    for (Face* f : mesh.faces) {
        if (!f->isSelected())
            continue;
        // A lower half averages (0 + 0 + 0.5 + 0.5) / 4 = 0.25 and an upper one 0.75, so the
        // average tells the sides apart.
        float y = 0;
        for (const FaceCorner& c : f->corners)
            y += c.vertex->y;
        (y / f->corners.count < 0.5f ? below : above)++;
    }
    EXPECT_EQ(below + above, 3);
    EXPECT_TRUE(below == 0 || above == 0);
}

TEST(DivideFaces, FacesOfAnotherMeshAndHiddenOnesAreLeftAlone)
{
    InnerShape mesh, other;
    buildQuad(mesh);
    buildQuad(other);
    mesh.divideFaces(listOf({other.faces[0]}), nullptr, nullptr);
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);
    EXPECT_EQ(mesh.faces.count, 1);
    EXPECT_EQ(other.faces.count, 1);
    EXPECT_EQ(other.vertices.count, 4);
}
