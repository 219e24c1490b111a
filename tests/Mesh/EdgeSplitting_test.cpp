/*
 * Tests the splitting of edges, first at given points with splitEdgeAtPoints, then evenly with
 * divideEdges. Several tests start from two stacked quads whose texture coordinates equal their
 * positions, so the values expected at new corners can be worked out from the two ends of the
 * edge. After a split, the rings on both sides must hold the new vertices in order along the edge,
 * and the mesh must list each new vertex once.
 */
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every outer corner gets (x, y, 0.25) of its vertex as texture coordinates.
void mapByPosition(InnerShape& mesh)
{
    for (Face* f : mesh.faces) {
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x;
            c.v = c.vertex->y;
            // The same w everywhere means that a blend of two corners must give 0.25 again.
            c.w = 0.25f;
        }
    }
}

// Gives the index of the first match, or -1 when the ring does not pass v.
int cornerOf(const Face* f, const Vertex* v)
{
    for (int k = 0; k < f->corners.count; k++)
        if (f->corners[k].vertex == v)
            return k;
    return -1;
}

// The ring's vertices from `from`, count of them, stepping by step (1 or -1).
std::vector<Vertex*> walkRing(const Face* f, const Vertex* from, int count, int step)
{
    std::vector<Vertex*> out;
    const int n = f->corners.count;
    int k = cornerOf(f, from);
    // Adding n keeps k from going negative when step is -1: from k = 0 in a ring of 7, (0 - 1 + 7)
    // % 7 = 6. A start vertex outside the ring gives k = -1 and so an empty result.
    for (int i = 0; i < count && k >= 0; i++, k = (k + step + n) % n)
        out.push_back(f->corners[k].vertex);
    return out;
}

// Two unit quads sharing the edge (0,1)-(1,1): the lower ring passes it one way, the upper
// the other.
struct TwoQuads {
    InnerShape mesh;
    Face* lower;
    Face* upper;
    Edge* shared;
    TwoQuads()
    {
        buildGrid(mesh, 1, 2);
        lower = mesh.faces[0];
        upper = mesh.faces[1];
        // The lower ring runs (0,0), (1,0), (1,1), (0,1), so the edge leaving corner 2 is its top
        // side.
        shared = lower->corners[2].edge;
        mapByPosition(mesh);
    }
};

TEST(SplitEdgeAtPoints, PointsInAnyOrderGoInOrderWithHalvingCoordinates)
{
    const float orders[][3] = {{0.25f, 0.5f, 0.75f}, {0.75f, 0.25f, 0.5f}, {0.5f, 0.75f, 0.25f}};
    for (const auto& order : orders) {
        TwoQuads q;
        Vertex* a = q.shared->end1;
        Vertex* b = q.shared->end2;
        GrowArray<Vertex*> points;
        Vertex* at[3] = {};
        for (float t : order) {
            Vertex* p = new Vertex(*a * (1.0f - t) + *b * t);
            // Files each point by its place along the edge, whatever the list order: 0.25 gives
            // int(1.5) - 1 = 0 and 0.75 gives int(3.5) - 1 = 2.
            at[int(t * 4.0f + 0.5f) - 1] = p;
            points.append(p);
        }
        const int edgesBefore = q.mesh.edges.count;
        const int vertsBefore = q.mesh.vertices.count;
        q.mesh.splitEdgeAtPoints(q.shared, points);
        ASSERT_MESH_VALID(q.mesh);
        EXPECT_EQ(q.mesh.edges.count, edgesBefore + 3);
        EXPECT_EQ(q.mesh.vertices.count, vertsBefore + 3);
        EXPECT_EQ(points.count, 3) << "the caller's list is not changed";
        // The edge passed in shrinks to the last piece, from the point nearest b to b itself; the
        // three new edges cover the rest.
        EXPECT_EQ(q.shared->end1, at[2]);
        EXPECT_EQ(q.shared->end2, b);

        const std::vector<Vertex*> chain = {a, at[0], at[1], at[2], b};
        for (Face* f : {q.lower, q.upper}) {
            ASSERT_EQ(f->corners.count, 7);
            // The ring passes the chain forwards or backwards, whichever way it ran along.
            const int step = f->corners[(cornerOf(f, a) + 1) % 7].vertex == at[0] ? 1 : -1;
            EXPECT_EQ(walkRing(f, a, 5, step), chain);
            const FaceCorner& ca = f->corners[cornerOf(f, a)];
            const FaceCorner& cb = f->corners[cornerOf(f, b)];
            // Texture coordinates do not follow the positions 0.25, 0.5 and 0.75. Each new corner
            // lies halfway between the one before it and b: 0.5, then (0.5 + 1) / 2 = 0.75, then
            // (0.75 + 1) / 2 = 0.875.
            const float fractions[3] = {0.5f, 0.75f, 0.875f};
            for (int j = 0; j < 3; j++) {
                const FaceCorner& c = f->corners[cornerOf(f, at[j])];
                EXPECT_FLOAT_EQ(c.u, ca.u + (cb.u - ca.u) * fractions[j]);
                EXPECT_FLOAT_EQ(c.v, ca.v + (cb.v - ca.v) * fractions[j]);
                EXPECT_FLOAT_EQ(c.w, 0.25f);
            }
        }
        // The lower ring runs a to b, the upper b to a: both ways were covered.
        EXPECT_NE(q.lower->corners[(cornerOf(q.lower, a) + 1) % 7].vertex,
                  q.upper->corners[(cornerOf(q.upper, a) + 1) % 7].vertex);
    }
}

TEST(SplitEdgeAtPoints, NewEdgesCarryTheFacesAndDiagonalBitButNotTheCrease)
{
    TwoQuads q;
    q.shared->setDiagonal(true);
    q.shared->setCreased(true);
    Edge* border = q.lower->corners[0].edge;
    Point3D mid = (*border->end1 + *border->end2) * 0.5f;
    // The order of these two splits matters below: each adds one edge at the end of the list, so
    // the border's new piece comes second to last and the shared edge's last.
    q.mesh.splitEdgeAtPoints(border, listOf({new Vertex(mid)}));
    q.mesh.splitEdgeAtPoints(q.shared, listOf({new Vertex(0.5f, 1.0f, 0.0f)}));
    ASSERT_MESH_VALID(q.mesh);
    Edge* madeOnShared = q.mesh.edges.last();
    EXPECT_TRUE(madeOnShared->isDiagonal());
    EXPECT_FALSE(madeOnShared->isCreased());
    EXPECT_EQ(toVector(madeOnShared->faces), toVector(q.shared->faces));
    Edge* madeOnBorder = q.mesh.edges[q.mesh.edges.count - 2];
    EXPECT_TRUE(madeOnBorder->isBoundary());
    EXPECT_FALSE(madeOnBorder->isDiagonal());
}

TEST(SplitEdgeAtPoints, PointsTheCallerListedAlreadyAreNotListedAgain)
{
    TwoQuads q;
    Vertex* p = addVertex(q.mesh, 0.5f, 1.0f, 0.0f); // appended by the caller, index stale
    Vertex* r = new Vertex(0.25f, 1.0f, 0.0f);
    const int before = q.mesh.vertices.count;
    // Only r is new to the mesh, so one vertex is added; p counts once although listed twice,
    // which makes 4 + 2 = 6 corners.
    q.mesh.splitEdgeAtPoints(q.shared, listOf({p, r, p}));
    ASSERT_MESH_VALID(q.mesh);
    EXPECT_EQ(q.mesh.vertices.count, before + 1);
    EXPECT_EQ(q.lower->corners.count, 6);
    // Listed vertices found through their index, wherever they are.
    q.mesh.renumberElements();
    Edge* e = q.lower->corners[0].edge;
    Vertex* s = addVertex(q.mesh, 0.5f, 0.0f, 0.0f);
    s->index = q.mesh.vertices.count - 1;
    // With another vertex behind it, s is no longer the last one listed, so looking at the end of
    // the list alone would miss it.
    addVertex(q.mesh, 9, 9, 9);
    const int now = q.mesh.vertices.count;
    q.mesh.splitEdgeAtPoints(e, listOf({s}));
    EXPECT_EQ(q.mesh.vertices.count, now);
}

TEST(SplitEdgeAtPoints, AHoleRingEdgeGainsTheCornerAndTheFaceStaysListed)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* face = mesh.faces[0];
    Edge* e = face->holes[0].corners[1].edge;
    const Point3D mid = (*e->end1 + *e->end2) * 0.5f;
    Vertex* p = new Vertex(mid);
    mesh.splitEdgeAtPoints(e, listOf({p}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(face->holes[0].corners.count, 5);
    EXPECT_EQ(face->corners.count, 4);
    // Edges of a hole ring list the face that owns the hole, not the ring, and the new piece must
    // do the same.
    EXPECT_EQ(toVector(e->faces), std::vector<Face*>({face}));
    EXPECT_EQ(toVector(mesh.edges.last()->faces), std::vector<Face*>({face}));
}

TEST(SplitEdgeAtPoints, NothingToSplitChangesOnlyTheCount)
{
    TwoQuads q;
    const int count = q.mesh.changeCount();
    q.mesh.splitEdgeAtPoints(q.shared, GrowArray<Vertex*>());
    // A call with an empty list still counts as a change.
    EXPECT_EQ(q.mesh.changeCount(), count + 1);
    EXPECT_EQ(q.lower->corners.count, 4);
    EXPECT_MESH_VALID(q.mesh);
}

TEST(DivideEdges, AQuadDividedInThreeHasSixteenCornersAndItsNeighbourThreeMore)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* left = mesh.faces[0];
    Face* right = mesh.faces[1];
    // Three points on each of four sides make 4 + 12 = 16 corners, and the right quad gains the 3
    // on the common side. Listing the left quad twice must not split its sides again.
    mesh.divideEdges(listOf({left, left}), 3);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(left->corners.count, 16);
    EXPECT_EQ(right->corners.count, 7);
    EXPECT_EQ(mesh.vertices.count, 6 + 12);
    // Evenly spaced: every side of the divided quad is a quarter long.
    for (int k = 0; k < 16; k++) {
        const Point3D d = *left->corners[(k + 1) % 16].vertex - *left->corners[k].vertex;
        EXPECT_NEAR(d.length(), 0.25f, 1e-6f) << "corner " << k;
    }
}

TEST(DivideEdges, NonPositiveCountOrForeignFacesChangeNothing)
{
    InnerShape mesh, other;
    buildQuad(mesh);
    buildQuad(other);
    const int count = mesh.changeCount();
    mesh.divideEdges(listOf({mesh.faces[0]}), 0);
    mesh.divideEdges(listOf({other.faces[0]}), 2);
    // Both calls are counted, although the first asks for no points and the second names a face of
    // another mesh.
    EXPECT_EQ(mesh.changeCount(), count + 2);
    EXPECT_EQ(mesh.faces[0]->corners.count, 4);
    EXPECT_EQ(other.faces[0]->corners.count, 4);
    EXPECT_MESH_VALID(mesh);
}

} // namespace
