/*
 * Checks that attributes set on a cage (hidden flags, texture coordinates, materials) reach the
 * meshes of its subdivision levels, and that UV mirroring copies coordinates between partner
 * faces. The level tests build a small fixture, have setDisplayLevel create the levels, and read
 * the results back through childFaces, childEdges or vertexAtLevel. Flags set before the levels
 * exist must arrive with the build, while later changes go through a call such as propagateHidden
 * or removeMaterial. The mirroring test needs no levels and pairs its elements by hand.
 */
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

void setUV(FaceCorner& c, float u, float v)
{
    c.u = u;
    c.v = v;
    c.w = 0.0f;
}

void expectUV(const FaceCorner& c, float u, float v, const char* what)
{
    EXPECT_FLOAT_EQ(u, c.u) << what;
    EXPECT_FLOAT_EQ(v, c.v) << what;
}

// An empty run fails even when no child contradicts the flag, so a lookup that finds no children
// cannot pass for a correct one.
bool allChildrenHidden(Shape& s, Face* f, int level, bool hidden)
{
    int count = 0;
    Face** run = s.childFaces(f, level, &count);
    for (int k = 0; k < count; k++)
        if (run[k]->isHidden() != hidden)
            return false;
    return count > 0;
}

} // namespace

TEST(ShapeLevelAttributes, AHiddenVertexHidesItsFacesAndTheirChildren)
{
    Shape s;
    buildGrid(s, 3, 3);
    s.setDisplayLevel(2);
    // Vertices run row by row with 4 to a row, so (1, 1) is 1 * 4 + 1 = 5. It is a corner of four
    // of the nine faces, which leaves five visible.
    Vertex* centre = s.vertices.data[1 * 4 + 1];
    centre->setHidden(true);
    // The levels were built before the flag was set, so it has to be pushed down explicitly.
    s.propagateHidden();
    for (int f = 0; f < 9; f++) {
        const bool around = s.faces.data[f]->vertexIndex(centre) >= 0;
        EXPECT_EQ(around, s.faces.data[f]->isHidden()) << f;
        for (int level = 1; level <= 2; level++)
            EXPECT_TRUE(allChildrenHidden(s, s.faces.data[f], level, around)) << f << " at " << level;
    }
    // An edge is hidden only when each face on it is hidden: one between a hidden and a visible
    // face stays visible, and a border edge follows its single face.
    for (Edge* e : s.edges) {
        bool all = true;
        for (Face* f : e->faces)
            all = all && f->isHidden();
        EXPECT_EQ(all, e->isHidden());
        int count = 0;
        Edge** children = s.childEdges(e, 2, &count);
        // Each level halves an edge, so two levels give 2 * 2 = 4 children.
        ASSERT_EQ(4, count);
        EXPECT_EQ(all, children[3]->isHidden());
    }
    // A vertex whose edges all run between hidden faces is hidden, (1, 0) too; (3, 1)
    // keeps its three visible edges, counted in its mark.
    EXPECT_TRUE(centre->isHidden());
    EXPECT_TRUE(s.vertexAtLevel(centre, 2)->isHidden());
    // Vertex 1 is (1, 0). Its edges to (0, 0), (2, 0) and (1, 1) touch only the two hidden faces
    // beside it.
    EXPECT_TRUE(s.vertices.data[1]->isHidden());
    EXPECT_FALSE(s.vertices.data[7]->isHidden());
    EXPECT_EQ(3, s.vertices.data[7]->mark);
}

// A cage whose elements carry numbers that are not their places (a new shape made from
// copies of another's elements): the level lookups take an element's number for its place
// in the maps, so building a level numbers the cage first; the flags still reach the
// right children.
TEST(ShapeLevelAttributes, ACageWithStaleNumbersIsNumberedWhenALevelIsBuilt)
{
    Shape s;
    buildGrid(s, 3, 3);
    // Three kinds of wrong number: vertices count backwards, in range but naming another vertex (0
    // becomes 15); edges start at 100, past the 24 there are; faces all share -1.
    for (int i = 0; i < s.vertices.count; i++)
        s.vertices.data[i]->index = s.vertices.count - 1 - i;
    for (int i = 0; i < s.edges.count; i++)
        s.edges.data[i]->index = 100 + i;
    for (int i = 0; i < s.faces.count; i++)
        s.faces.data[i]->index = -1;
    Vertex* centre = s.vertices.data[1 * 4 + 1];
    centre->setHidden(true);
    // No propagateHidden here: the build alone must carry the flag down, and it can only do so
    // correctly after renumbering.
    s.setDisplayLevel(2);
    EXPECT_MESH_VALID(*s.levelMesh(2));
    for (int i = 0; i < s.vertices.count; i++)
        EXPECT_EQ(i, s.vertices.data[i]->index);
    for (int i = 0; i < s.edges.count; i++)
        EXPECT_EQ(i, s.edges.data[i]->index);
    for (int i = 0; i < s.faces.count; i++)
        EXPECT_EQ(i, s.faces.data[i]->index);
    for (int f = 0; f < 9; f++) {
        const bool around = s.faces.data[f]->vertexIndex(centre) >= 0;
        for (int level = 1; level <= 2; level++)
            EXPECT_TRUE(allChildrenHidden(s, s.faces.data[f], level, around)) << f << " at " << level;
    }
    EXPECT_TRUE(s.vertexAtLevel(centre, 2)->isHidden());
    EXPECT_FALSE(s.vertexAtLevel(s.vertices.data[7], 2)->isHidden());
}

TEST(ShapeLevelAttributes, ChildFacesTakeMidpointsAndTheAverageOfTheParent)
{
    Shape s;
    buildQuad(s);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++)
        setUV(s.faces.data[0]->corners.data[k], uv[k][0], uv[k][1]);
    s.setDisplayLevel(2);
    // Switched on after the levels exist, so the mode must reach a level mesh that is already
    // built.
    s.setShowTextures(true);
    EXPECT_TRUE(s.levelMesh(2)->hasMode(ModeShowTextures));
    int count = 0;
    Face** children = s.childFaces(s.faces.data[0], 1, &count);
    ASSERT_EQ(4, count);
    // Child 0 sits at the parent's corner 1, (1, 0). It starts at the average, then takes the
    // midpoint of corners 0 and 1, corner 1 itself, and the midpoint of corners 1 and 2.
    const FaceCorner* c = children[0]->corners.data;
    expectUV(c[0], 0.5f, 0.5f, "average");
    expectUV(c[1], 0.5f, 0.0f, "first midpoint");
    expectUV(c[2], 1.0f, 0.0f, "corner");
    expectUV(c[3], 1.0f, 0.5f, "second midpoint");
    // Level 2 continues from level 1: child 0 of level-1 child 0.
    Face** grand = s.childFaces(s.faces.data[0], 2, &count);
    ASSERT_EQ(16, count);
    // The average of child 0's corners: u is (0.5 + 0.5 + 1 + 1) / 4 = 0.75 and v is (0.5 + 0 + 0
    // + 0.5) / 4 = 0.25. Its corner 2 is that child's own corner 1, (0.5, 0).
    expectUV(grand[0]->corners.data[0], 0.75f, 0.25f, "level 2 average");
    expectUV(grand[0]->corners.data[2], 0.5f, 0.0f, "level 2 corner");
}

TEST(ShapeLevelAttributes, RemovingAMaterialGivesTheDefaultDownToTheLevels)
{
    Shape s;
    buildGrid(s, 2, 1);
    s.setDisplayLevel(1);
    Material* gone = reinterpret_cast<Material*>(&s); // only compared, never used
    s.faces.data[0]->material = gone;
    s.removeMaterial(gone);
    EXPECT_EQ(Face::defaultMaterial, s.faces.data[0]->material);
    int count = 0;
    Face** children = s.childFaces(s.faces.data[0], 1, &count);
    EXPECT_EQ(Face::defaultMaterial, children[3]->material);
}

TEST(ShapeLevelAttributes, MirroringUVsCopiesOntoPartnerCornersAndSkipsMismatches)
{
    // Left quad v(0..1), right quad v(1..2) of a 2 x 1 grid mirrored at x = 1, plus a
    // triangle pair and a two-corner pair, partners set by hand.
    Shape s;
    buildGrid(s, 2, 1);
    Vertex* const* v = s.vertices.data; // (i, j) is j * 3 + i
    // Columns 0 and 2 are partners and column 1, on the mirror line, is its own partner. For j = 1
    // that pairs v[3] with v[5] and v[4] with itself.
    for (int j = 0; j < 2; j++) {
        v[j * 3]->partner = v[j * 3 + 2];
        v[j * 3 + 2]->partner = v[j * 3];
        v[j * 3 + 1]->partner = v[j * 3 + 1];
    }
    Face* left = s.faces.data[0];
    Face* right = s.faces.data[1];
    left->partner = right;
    right->partner = left;
    Vertex* t0 = addVertex(s, 0, 2, 0);
    Vertex* t1 = addVertex(s, 2, 2, 0);
    Face* tl = addFace(s, {v[3], v[4], t0});
    // Mirroring reverses the winding, so the corners do not pair up by position: corners 0, 1, 2
    // of tl belong to corners 0, 2, 1 of tr.
    Face* tr = addFace(s, {v[5], t1, v[4]});
    t0->partner = t1;
    t1->partner = t0;
    tl->partner = tr;
    tr->partner = tl;
    Face* twoA = addFace(s, {v[0], v[1]});
    Face* twoB = addFace(s, {v[2], v[1]});
    twoA->partner = twoB;
    // A partner with another corner count.
    Face* odd = addFace(s, {v[0], v[1], t0});
    odd->partner = right;
    for (Face* f : s.faces)
        for (int k = 0; k < f->corners.count; k++)
            setUV(f->corners.data[k], 9.0f, 9.0f);
    // Each value names its source: u is the corner number and v is ten times the corner count, 40
    // for the quad, 30 for a triangle. The 9s mark corners that were not written.
    for (Face* f : {left, tl, twoA, odd})
        for (int k = 0; k < f->corners.count; k++)
            setUV(f->corners.data[k], float(k), float(10 * f->corners.count));

    Shape other;
    buildQuad(other);
    const int before = s.changeCount();
    // The last face belongs to another shape and must be passed over. The whole list counts as one
    // change.
    s.mirrorUVs(listOf({left, tl, twoA, odd, other.faces.data[0]}));
    EXPECT_EQ(before + 1, s.changeCount());
    for (Face* f : {left, tl}) {
        for (int j = 0; j < f->corners.count; j++) {
            Face* g = f->partner;
            const FaceCorner& to = g->corners.data[g->vertexIndex(f->corners.data[j].vertex->partner)];
            expectUV(to, float(j), float(10 * f->corners.count), f == left ? "quad" : "triangle");
        }
    }
    for (int k = 0; k < 2; k++)
        expectUV(twoB->corners.data[k], 9.0f, 9.0f, "two corners");
    // right got the left quad's coordinates, not the triangle's.
    expectUV(right->corners.data[right->vertexIndex(v[2])], 0.0f, 40.0f, "other corner count");
    expectUV(other.faces.data[0]->corners.data[0], 0.0f, 0.0f, "other shape");
}
