/*
 * Tests edits that take elements out of a mesh (merging selected edges and faces, deleting edges)
 * and the repair of mirror symmetry, on small grids and tori. Each edit is followed by a validity
 * check of the topology and then by counts or positions worked out by hand. Grid elements are
 * addressed by column and row, which relies on the order buildGrid creates them in, so they are
 * looked up before the edit and held as pointers. Where levels exist, they too must agree with the
 * changed cage.
 */
#include "Shapes/Shape.h"
#include "Shapes/TorusCircleArc.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// cols counts faces, so a row holds cols + 1 vertices: on a 3-wide grid (2, 1) is 1 * 4 + 2 = 6.
// This holds only until an edit removes or reorders vertices.
Vertex* gridVertex(InnerShape& s, int cols, int i, int j) { return s.vertices.data[j * (cols + 1) + i]; }
Edge* gridEdge(InnerShape& s, int cols, int i0, int j0, int i1, int j1)
{
    return s.findEdge(gridVertex(s, cols, i0, j0), gridVertex(s, cols, i1, j1));
}

bool hasVertexAt(const InnerShape& s, float x, float y)
{
    // Only x and y are compared, which is enough for grids lying in the plane z = 0.
    for (const Vertex* v : s.vertices)
        if (std::fabs(v->x - x) < 1e-5f && std::fabs(v->y - y) < 1e-5f)
            return true;
    return false;
}

} // namespace

// ---- Merging

TEST(ShapeMergeSelected, EdgeGroupsAndFacesCollapseToTheirAverages)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> edges; // grid edges as i0, j0, i1, j1 on a 3 x 3 grid
        std::vector<int> faces;
        int vertices;
        int faceCount;
        std::vector<P3> merged;
    };
    // The grid starts with 16 vertices and 9 faces, and each connected group becomes one vertex.
    // Two edges sharing a vertex join three vertices, leaving 14, at ((1 + 2 + 2) / 3, (1 + 1 + 2)
    // / 3); the middle quad has all three as corners, falls to two corners and vanishes. A merged
    // face turns four vertices into one, leaving 13.
    const std::vector<Case> cases = {
        {"one edge", {{1, 1, 2, 1}}, {}, 15, 9, {{1.5f, 1, 0}}},
        {"two sharing a vertex", {{1, 1, 2, 1}, {2, 1, 2, 2}}, {}, 14, 8, {{5.0f / 3, 4.0f / 3, 0}}},
        {"two apart", {{0, 0, 1, 0}, {2, 3, 3, 3}}, {}, 14, 9, {{0.5f, 0, 0}, {2.5f, 3, 0}}},
        {"one face", {}, {4}, 13, 8, {{1.5f, 1.5f, 0}}},
    };
    for (const Case& c : cases) {
        Shape s;
        buildGrid(s, 3, 3);
        GrowArray<Edge*> edges;
        for (const std::vector<int>& e : c.edges)
            edges.append(gridEdge(s, 3, e[0], e[1], e[2], e[3]));
        GrowArray<Face*> faces;
        for (int f : c.faces)
            faces.append(s.faces.data[f]);
        s.mergeSelected(edges, faces);
        EXPECT_MESH_VALID(s) << c.name;
        EXPECT_EQ(c.vertices, s.vertices.count) << c.name;
        EXPECT_EQ(c.faceCount, s.faces.count) << c.name;
        for (const P3& p : c.merged)
            EXPECT_TRUE(hasVertexAt(s, p.x, p.y)) << c.name << " " << p.x << " " << p.y;
    }
}

TEST(ShapeMergeSelected, OneEdgeTurnsBothQuadsIntoTriangles)
{
    Shape s;
    buildGrid(s, 3, 3);
    s.mergeSelected(listOf({gridEdge(s, 3, 1, 1, 2, 1)}), GrowArray<Face*>());
    EXPECT_MESH_VALID(s);
    // The edge lies between two quads, and each loses one corner. Quads that touch only one of its
    // ends keep four corners and merely change shape.
    EXPECT_EQ(2, s.countFacesWithSides(3));
    EXPECT_EQ(7, s.countFacesWithSides(4));
}

TEST(ShapeMergeSelected, OtherShapesElementsMergeNothingButRebuild)
{
    Shape s;
    buildGrid(s, 2, 2);
    s.setDisplayLevel(1);
    Shape other;
    buildGrid(other, 2, 2);
    const int before = s.changeCount();
    // Neither element belongs to s, so its nine vertices must survive, yet the call still counts
    // as a change and leaves a valid level.
    s.mergeSelected(listOf({other.edges.data[0]}), listOf({other.faces.data[0]}));
    EXPECT_GT(s.changeCount(), before);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(other);
    EXPECT_EQ(9, s.vertices.count);
    EXPECT_EQ(9, other.vertices.count);
    EXPECT_MESH_VALID(*s.levelMesh(1));
    // Four cage quads with four children each.
    EXPECT_EQ(16, s.levelMesh(1)->faces.count);
}

// ---- Deleting edges

TEST(ShapeDeleteEdges, InteriorEdgeJoinsTwoQuadsIntoAHexagon)
{
    Shape s;
    buildGrid(s, 3, 3);
    Vertex* a = gridVertex(s, 3, 1, 1);
    Vertex* b = gridVertex(s, 3, 1, 2);
    s.deleteEdges(listOf({s.findEdge(a, b)}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(8, s.faces.count);
    // Two quads have eight corners between them, and the two ends of the removed edge are shared:
    // 4 + 4 - 2 = 6. Both ends still have three other edges, so they stay.
    EXPECT_EQ(1, s.countFacesWithSides(6));
    EXPECT_EQ(16, s.vertices.count);
    EXPECT_TRUE(s.vertices.contains(a) && s.vertices.contains(b));
}

TEST(ShapeDeleteEdges, WholeLoopAcrossAGridLeavesNoExtraCorners)
{
    Shape s;
    buildGrid(s, 3, 3);
    GrowArray<Edge*> loop;
    // The three edges on the line x = 1 separate the first two columns of faces, so three pairs
    // join and 9 faces become 6.
    for (int j = 0; j < 3; j++)
        loop.append(gridEdge(s, 3, 1, j, 1, j + 1));
    s.deleteEdges(loop);
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(6, s.faces.count);
    EXPECT_EQ(6, s.countFacesWithSides(4));
    // Each of the four vertices on the line is left with just two edges, running straight on, and
    // is dissolved: 16 - 4 = 12. If they stayed, the joined faces would have six corners instead
    // of four.
    EXPECT_EQ(12, s.vertices.count);
    for (const Vertex* v : s.vertices)
        EXPECT_NE(1.0f, v->x);
}

TEST(ShapeDeleteEdges, EndLeftOnOneWireEdgeGoesWithIt)
{
    Shape s;
    buildGrid(s, 2, 2);
    Vertex* centre = gridVertex(s, 2, 1, 1);
    // A chain of two wire edges, without faces, standing on the centre. Deleting the first leaves
    // a with only the second, so a goes and takes that edge along; the centre is still held by the
    // grid's edges.
    Vertex* a = addVertex(s, 1, 1, 1);
    Vertex* b = addVertex(s, 1, 1, 2);
    Edge* toA = addEdge(s, centre, a);
    Edge* aToB = addEdge(s, a, b);
    s.deleteEdges(listOf({toA}));
    EXPECT_MESH_VALID(s);
    EXPECT_TRUE(s.vertices.contains(centre));
    EXPECT_FALSE(s.vertices.contains(a));
    EXPECT_FALSE(s.edges.contains(toA));
    EXPECT_FALSE(s.edges.contains(aToB));
    EXPECT_EQ(4, s.faces.count);
}

// Every edge of a closed surface that is no sphere: no single face can cover what the
// faces merge into, and the face left with rings along removed edges went unnoticed
// (soak seed 4: Torus, Convert To Edges, Delete).
TEST(ShapeDeleteEdges, EveryEdgeOfATorusTakesTheWholeSurface)
{
    for (const auto& size : {std::make_pair(3, 3), std::make_pair(4, 3), std::make_pair(10, 10)}) {
        Torus t(size.first, size.second, 1.0f, 2.0f);
        ASSERT_MESH_VALID(t);
        // A copy of the list, because deleteEdges takes edges out of t.edges while it works
        // through the ones it was given.
        GrowArray<Edge*> all(t.edges);
        t.deleteEdges(all);
        EXPECT_MESH_VALID(t) << size.first << " x " << size.second;
        EXPECT_EQ(0, t.faces.count) << size.first << " x " << size.second;
    }
}

// ---- Restoring symmetry

TEST(ShapeRestoreSymmetry, CageVertexMeetsItsPartnersImage)
{
    Shape s;
    buildMirroredGrid(s, 4, 1);
    Vertex* v = gridVertex(s, 4, 0, 0);
    Vertex* partner = v->partner;
    // A vertex on the mirror plane is its own partner, and moving it would not create a mismatched
    // pair.
    ASSERT_TRUE(partner && partner != v);
    partner->set(2.2f, 0.1f, 0.0f);
    // The two meet halfway: v at the average of itself and the partner's image.
    const Point3D met = (Point3D(*v) + s.mirrorPlane().reflectPoint(*partner)) * 0.5f;
    s.restoreSymmetry(listOf({v}));
    EXPECT_MESH_VALID(s);
    expectPoint(*v, P3{met.x, met.y, met.z}, 1e-6f);
    // Both vertices must move: the partner ends at the mirror image of the meeting point, not
    // where it was put.
    const Point3D image = s.mirrorPlane().reflectPoint(met);
    expectPoint(*partner, P3{image.x, image.y, image.z}, 1e-6f);
    // Without levels the correction goes into the positions alone.
    EXPECT_FALSE(s.hasDisplacement());
}

TEST(ShapeRestoreSymmetry, LevelsAroundTheVertexAreCorrectedAsDisplacement)
{
    Shape s;
    buildMirroredGrid(s, 4, 2);
    s.setDisplayLevel(2);
    ASSERT_EQ(2, s.highestLevel());
    Vertex* v = gridVertex(s, 4, 1, 1);
    Vertex* partner = v->partner;
    ASSERT_TRUE(partner && partner != v);
    // Knock the levels over one side out of symmetry, then the cage vertex too.
    for (int level = 1; level <= 2; level++)
        for (Vertex* lv : s.levelMesh(level)->vertices)
            if (lv->x < 0.0f)
                lv->ensureDisplacement().set(0.0f, 0.0f, 0.05f);
    v->set(v->x - 0.1f, v->y + 0.05f, v->z);
    // Displacements and positions were written straight into the fields, so the shape is refreshed
    // before the repair works from them.
    s.refresh(true, true, -1);

    s.restoreSymmetry(listOf({v}));
    EXPECT_MESH_VALID(s);
    const Point3D image = s.mirrorPlane().reflectPoint(*partner);
    // Checked against the partner's position after the repair, so this asks only that the two
    // mirror each other, not where they met.
    expectPoint(*v, P3{image.x, image.y, image.z}, 1e-5f);
    GrowArray<Face*> around;
    s.collectFacesOfVertices(listOf({v}), around);
    // (1, 1) is an inner vertex of the 4 x 2 grid, so four faces meet there.
    ASSERT_EQ(4, around.count);
    for (int level = 1; level <= 2; level++) {
        InnerShape* mesh = s.levelMesh(level);
        // Only vertices under those four faces are checked, since the repair was asked for v
        // alone.
        GrowArray<Vertex*> region;
        for (Face* f : around)
            s.collectChildFaceVertices(f, level, region);
        int checked = 0;
        for (Vertex* lv : region) {
            // A level vertex without a partner has nothing to be compared with. The count below
            // makes sure that the skipping did not leave the loop without a single comparison.
            if (!lv->partner)
                continue;
            // Partners and the mirror plane are taken from the level mesh itself, not from the
            // cage.
            const Point3D mirrored = mesh->mirrorPlane().reflectPoint(*lv->partner);
            expectPoint(*lv, P3{mirrored.x, mirrored.y, mirrored.z}, 1e-4f, "level vertex");
            checked++;
        }
        EXPECT_GT(checked, 0) << level;
    }
}
