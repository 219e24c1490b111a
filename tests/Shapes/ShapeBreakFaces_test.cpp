/*
 * Breaks listed faces out of a mesh with breakFaces and checks both halves: the source shape that
 * keeps the rest and the new shape that is returned. The face objects themselves move across,
 * while vertices and edges still needed by what stays behind are left there and copied for the new
 * shape. The first tests check this through element counts, pointer identity and mesh validity,
 * and later ones cover settings, symmetry, displacement and subdivision levels. Source shapes are
 * locals of the test, whereas the returned shape is a separate object that each test hands back
 * with recycle().
 */
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/LevelComparison.h"
#include "support/LevelSculpt.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Cube faces of the fixture: -z, +z, -y, +y, -x, +x.
enum { CubeTop = 3, CubePlusX = 5 };

// Collects the addresses of a's vertices, edges and faces in one set, then looks up b's; untyped
// pointers let the three kinds share that set. Only list membership is compared, so a corner or
// edge end that still refers to the other shape's vertex is not noticed here.
bool sharesAnything(const InnerShape& a, const InnerShape& b)
{
    std::set<const void*> seen;
    for (const Vertex* v : a.vertices)
        seen.insert(v);
    for (const Edge* e : a.edges)
        seen.insert(e);
    for (const Face* f : a.faces)
        seen.insert(f);
    for (const Vertex* v : b.vertices)
        if (seen.count(v))
            return true;
    for (const Edge* e : b.edges)
        if (seen.count(e))
            return true;
    for (const Face* f : b.faces)
        if (seen.count(f))
            return true;
    return false;
}

// The displacement vectors over a cage face at a level, in the order the face's children
// give their vertices ((0, 0, 0) where there is none).
std::vector<Point3D> levelDisplacements(Shape& s, Face* face, int level)
{
    GrowArray<Vertex*> region;
    s.collectChildFaceVertices(face, level, region);
    // The vectors are copied out as values, so a list taken before the break can still be compared
    // after the levels have changed.
    std::vector<Point3D> out;
    for (const Vertex* v : region)
        out.push_back(v->displacement ? Point3D(v->displacement->x, v->displacement->y, v->displacement->z)
                                      : Point3D(0, 0, 0));
    return out;
}

void expectSameVectors(const std::vector<Point3D>& a, const std::vector<Point3D>& b)
{
    // A size mismatch leaves this helper at once, which keeps the loop from indexing past the end
    // of b; the calling test itself carries on.
    ASSERT_EQ(a.size(), b.size());
    int nonZero = 0;
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_FLOAT_EQ(a[i].x, b[i].x) << i;
        EXPECT_FLOAT_EQ(a[i].y, b[i].y) << i;
        EXPECT_FLOAT_EQ(a[i].z, b[i].z) << i;
        nonZero += (a[i].x != 0.0f || a[i].y != 0.0f || a[i].z != 0.0f) ? 1 : 0;
    }
    // Two lists of nothing but zeros would compare equal, so at least one real displacement is
    // required for the match to mean anything.
    EXPECT_GT(nonZero, 0);
}

} // namespace

// All four corners and four edges of the top are also used by side faces, so the source keeps its
// 8 vertices and 12 edges and the new shape gets four copies of each.
TEST(ShapeBreakFaces, OneCubeFaceGetsCopiesOfItsBorder)
{
    Shape s;
    buildCube(s);
    Face* top = s.faces.data[CubeTop];
    Shape* broken = s.breakFaces(listOf({top}));
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    EXPECT_EQ(1, broken->faces.count);
    EXPECT_EQ(4, broken->vertices.count);
    EXPECT_EQ(4, broken->edges.count);
    // The face is moved, not cloned: the pointer taken before the break is the one found in the
    // new shape.
    EXPECT_EQ(top, broken->faces.data[0]);
    EXPECT_EQ(5, s.faces.count);
    EXPECT_EQ(8, s.vertices.count);
    EXPECT_EQ(12, s.edges.count);
    // The four edges round the opening have lost the top and now border one side face each.
    EXPECT_EQ(4, s.countEdgesWithFaces(1));
    EXPECT_FALSE(sharesAnything(s, *broken));
    broken->recycle();
}

TEST(ShapeBreakFaces, TopAndSideTakeTheirSharedEdgeAlong)
{
    Shape s;
    buildCube(s);
    Face* top = s.faces.data[CubeTop];
    Face* side = s.faces.data[CubePlusX];
    // Looked up before the break, because afterwards this edge is no longer among the source's
    // edges.
    Edge* shared = s.findEdge(s.vertices.data[3], s.vertices.data[7]);
    Shape* broken = s.breakFaces(listOf({side, top}));
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    EXPECT_EQ(2, broken->faces.count);
    // Face order follows the source, not the list.
    EXPECT_EQ(top, broken->faces.data[0]);
    // Two quads with a common edge have 4 + 4 - 2 = 6 corners and 4 + 4 - 1 = 7 edges.
    EXPECT_EQ(6, broken->vertices.count);
    EXPECT_EQ(7, broken->edges.count);
    EXPECT_TRUE(broken->edges.contains(shared));
    EXPECT_EQ(2, shared->faces.count);
    EXPECT_FALSE(s.edges.contains(shared));
    EXPECT_EQ(4, s.faces.count);
    EXPECT_EQ(8, s.vertices.count);
    // Only the shared edge leaves, 12 - 1 = 11. Its two ends stay, since a kept face still uses
    // each of them, so the source still has 8 vertices.
    EXPECT_EQ(11, s.edges.count);
    EXPECT_FALSE(sharesAnything(s, *broken));
    broken->recycle();
}

TEST(ShapeBreakFaces, EveryFaceLeavesNothingFaced)
{
    Shape s;
    buildCube(s);
    // A separate list of the faces, because the call empties s.faces.
    GrowArray<Face*> all(s.faces);
    Shape* broken = s.breakFaces(all);
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    // With no face kept there is no border to copy, so all 8 vertices and 12 edges move and the
    // source ends up empty.
    EXPECT_EQ(0, s.faces.count);
    EXPECT_EQ(0, s.edges.count);
    EXPECT_EQ(0, s.vertices.count);
    EXPECT_EQ(6, broken->faces.count);
    EXPECT_EQ(8, broken->vertices.count);
    EXPECT_EQ(12, broken->edges.count);
    broken->recycle();
}

TEST(ShapeBreakFaces, FacelessEdgeStaysWhateverItsStaleMark)
{
    Shape s;
    buildCube(s);
    Vertex* a = addVertex(s, 5, 0, 0);
    Vertex* b = addVertex(s, 6, 0, 0);
    Edge* wire = addEdge(s, a, b);
    // Marks left over from earlier work must not decide where it goes.
    wire->mark = 1;
    a->mark = 1;
    b->mark = 1;
    Shape* broken = s.breakFaces(listOf({s.faces.data[CubeTop]}));
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    EXPECT_TRUE(s.edges.contains(wire));
    EXPECT_TRUE(s.vertices.contains(a) && s.vertices.contains(b));
    // These are the top's own four corners; neither end of the wire edge has been taken along.
    EXPECT_EQ(4, broken->vertices.count);
    broken->recycle();
}

// A wire edge drawn from corners that only the broken-off faces use: the edge stays, so its
// ends stay too and the faces take copies, as at any border with a kept face.
TEST(ShapeBreakFaces, AWireEdgeKeepsTheCornersItStartsFrom)
{
    Shape s;
    buildGrid(s, 2, 1);
    Face* right = s.faces.data[1];
    Vertex* corners[2] = {};
    int found = 0;
    // Finds the two corners of the right face that the left face does not use. Without the wire
    // edges added below, nothing that stays would need them.
    for (const FaceCorner& c : right->corners) {
        bool shared = false;
        for (const FaceCorner& d : s.faces.data[0]->corners)
            shared = shared || d.vertex == c.vertex;
        // The bound on found keeps the write inside the two-element array; the assertion after the
        // loop catches too few.
        if (!shared && found < 2)
            corners[found++] = c.vertex;
    }
    ASSERT_EQ(2, found);
    Vertex* far = addVertex(s, 9, 9, 0);
    Edge* first = addEdge(s, corners[0], far);
    Edge* second = addEdge(s, far, corners[1]);
    Shape* broken = s.breakFaces(listOf({right}));
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    EXPECT_TRUE(s.edges.contains(first) && s.edges.contains(second));
    EXPECT_TRUE(s.vertices.contains(corners[0]) && s.vertices.contains(corners[1]));
    EXPECT_FALSE(sharesAnything(s, *broken));
    // Two copies come from the border with the left face and two from the corners held by the wire
    // edges, so none of the right face's original vertices moves.
    EXPECT_EQ(4, broken->vertices.count);
    broken->recycle();
}

// Neither a face of another shape nor an empty list leaves anything to break off, so the result is
// null and both cubes keep their six faces.
TEST(ShapeBreakFaces, ForeignFacesGiveNull)
{
    Shape s;
    buildCube(s);
    Shape other;
    buildCube(other);
    EXPECT_EQ(nullptr, s.breakFaces(listOf({other.faces.data[0]})));
    EXPECT_EQ(nullptr, s.breakFaces(GrowArray<Face*>()));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(6, s.faces.count);
    EXPECT_EQ(6, other.faces.count);
}

TEST(ShapeBreakFaces, NewShapeTakesModeAxesAndDisplayLevel)
{
    Shape s;
    buildCube(s);
    s.setShadingMode(ShadingSmooth);
    s.setMode(ModeShowWire, false);
    // The axes are turned away from the usual y and z directions, so that the new shape's values
    // can be recognised as taken from the source.
    s.axisY().set(0, 0, 1);
    s.axisZ().set(0, -1, 0);
    s.setDisplayLevel(1);
    Shape* broken = s.breakFaces(listOf({s.faces.data[CubeTop]}));
    ASSERT_TRUE(broken);
    EXPECT_EQ(ShadingSmooth, broken->shadingMode());
    EXPECT_FALSE(broken->hasMode(ModeShowWire));
    EXPECT_EQ(1, broken->displayLevel());
    EXPECT_EQ(1.0f, broken->axisY().z);
    EXPECT_EQ(-1.0f, broken->axisZ().y);
    // The pivot is the new shape's own centre: the top face's.
    EXPECT_NEAR(0.5f, broken->pivot().x, 1e-6f);
    EXPECT_NEAR(1.0f, broken->pivot().y, 1e-6f);
    EXPECT_EQ(1, s.displayLevel());
    broken->recycle();
}

// Only the left end face is listed, yet its mirror partner at the other end goes too, leaving 4 -
// 2 = 2 faces. The partner link holds because both faces land in the same shape.
TEST(ShapeBreakFaces, LiveSymmetryTakesThePartnerAlong)
{
    Shape s;
    buildMirroredGrid(s, 4, 1);
    Face* left = s.faces.data[0];
    Face* right = s.faces.data[3];
    ASSERT_EQ(right, left->partner);
    Shape* broken = s.breakFaces(listOf({left}));
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    EXPECT_EQ(2, broken->faces.count);
    EXPECT_TRUE(broken->faces.contains(right));
    EXPECT_TRUE(broken->isSymmetryOn());
    EXPECT_EQ(right, left->partner);
    EXPECT_EQ(2, s.faces.count);
    broken->recycle();
}

TEST(ShapeBreakFaces, DisplacementAtLevelTwoSurvivesOnBothShapes)
{
    Shape s;
    buildCube(s);
    // Raising the display level creates the two levels that are sculpted next, as the assertion
    // confirms.
    s.setDisplayLevel(2);
    ASSERT_EQ(2, s.highestLevel());
    sculpt(s, 1, 2);
    sculpt(s, 2, 1);
    ASSERT_TRUE(s.hasDisplacement());
    Face* top = s.faces.data[CubeTop];
    Face* bottom = s.faces.data[0];
    // Filled as top then bottom for each level, so level 1 is at 0 and 1 and level 2 at 2 and 3;
    // the index 2 * (level - 1) below relies on that order.
    std::vector<std::vector<Point3D>> before;
    for (int level = 1; level <= 2; level++) {
        before.push_back(levelDisplacements(s, top, level));
        before.push_back(levelDisplacements(s, bottom, level));
    }

    Shape* broken = s.breakFaces(listOf({top}));
    ASSERT_TRUE(broken);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(*broken);
    EXPECT_EQ(2, broken->displayLevel());
    EXPECT_EQ(2, s.displayLevel());
    ASSERT_EQ(2, broken->highestLevel());
    ASSERT_EQ(2, s.highestLevel());
    for (int level = 1; level <= 2; level++) {
        EXPECT_MESH_VALID(*s.levelMesh(level));
        EXPECT_MESH_VALID(*broken->levelMesh(level));
        // The top is now read from the new shape and the bottom from the source, both through the
        // same face pointers as before the break.
        expectSameVectors(before[2 * (level - 1)], levelDisplacements(*broken, top, level));
        expectSameVectors(before[2 * (level - 1) + 1], levelDisplacements(s, bottom, level));
    }
    broken->recycle();
}

namespace {

// A grid with its points lifted off the plane, so that level positions and normals differ
// from face to face.
void buildBumpyGrid(Shape& s, int side)
{
    buildGrid(s, side, side);
    // The heights run 0, 0.2, 0.4, 0.1, 0.3 and repeat. They are set before a display level is
    // chosen, so the levels are built from the lifted points.
    for (int i = 0; i < s.vertices.count; i++)
        s.vertices.data[i]->z = 0.1f * float((i * 7) % 5);
}

// Every level's children of every cage face in the same places, with the same normals.
void expectLevelsLike(Shape& a, Shape& b, const std::string& what)
{
    // These two assertions must hold before the loops, which use a's level and face counts to
    // index b as well.
    ASSERT_EQ(a.highestLevel(), b.highestLevel()) << what;
    ASSERT_EQ(a.faces.count, b.faces.count) << what;
    for (int L = 1; L <= a.highestLevel(); L++) {
        EXPECT_MESH_VALID(*a.levelMesh(L));
        EXPECT_EQ(a.levelMesh(L)->vertices.count, b.levelMesh(L)->vertices.count) << what << " level " << L;
        EXPECT_EQ(a.levelMesh(L)->faces.count, b.levelMesh(L)->faces.count) << what << " level " << L;
        // A cage face without children would give the corner comparison nothing to look at, so
        // each one must have some at each level.
        for (int i = 0; i < a.faces.count; i++)
            EXPECT_GT(a.levels.childFaceCount(i, L), 0) << what << " level " << L << " face " << i;
    }
    expectSameChildCorners(a, b, what, true);
}

} // namespace

// Without displacement the shape that keeps its faces rebuilds only the levels around the
// faces that left; every level then stands as a full rebuild of what is left would.
TEST(ShapeBreakFaces, KeptShapeLevelsMatchAFullRebuild)
{
    struct Case {
        const char* name;
        std::vector<int> faces; // of a 5 x 5 grid
    };
    // The indices run row by row, five to a row: 12 is row 2, column 2, the middle, and 6 is row
    // 1, column 1, touching 12 at one corner only.
    const Case cases[] = {
        {"an inner face", {12}},
        {"a corner face", {0}},
        {"a border row", {20, 21, 22}},
        {"a two by two block", {6, 7, 11, 12}},
        {"faces meeting at a corner only", {6, 12}},
    };
    for (const Case& c : cases)
        for (int level = 1; level <= 2; level++) {
            const std::string what = std::string(c.name) + " at level " + std::to_string(level);
            // Two identical grids lose the same faces; a keeps the levels that breakFaces left it,
            // while b is rebuilt in full as the reference.
            Shape a, b;
            buildBumpyGrid(a, 5);
            buildBumpyGrid(b, 5);
            a.setShadingMode(ShadingSmooth);
            b.setShadingMode(ShadingSmooth);
            a.setDisplayLevel(level);
            b.setDisplayLevel(level);
            // Each shape needs a list of its own face pointers, since faces of another shape are
            // not broken off.
            GrowArray<Face*> fromA, fromB;
            for (int i : c.faces) {
                fromA.append(a.faces.data[i]);
                fromB.append(b.faces.data[i]);
            }
            Shape* brokenA = a.breakFaces(fromA);
            Shape* brokenB = b.breakFaces(fromB);
            ASSERT_TRUE(brokenA && brokenB) << what;
            EXPECT_MESH_VALID(a);
            EXPECT_MESH_VALID(*brokenA);
            // The rebuild comes first, so that the attributes and the refresh are applied to the
            // levels that are then compared.
            b.levels.rebuildAll();
            b.carryAttributesToLevels();
            b.refresh(true, true, -1);
            expectLevelsLike(a, b, what);
            EXPECT_EQ(level, a.displayLevel()) << what;
            EXPECT_EQ(level, brokenA->displayLevel()) << what;
            brokenA->recycle();
            brokenB->recycle();
        }
}
