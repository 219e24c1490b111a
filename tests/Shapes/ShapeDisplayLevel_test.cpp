/*
 * Checks how a shape builds, shows, copies, clears and refines its subdivision levels, using cubes
 * and face-less lines as cages. The level a shape displays and the highest level it has built are
 * separate numbers, and most checks here compare the two after a call. The limits and displacement
 * switches are static members shared by every Shape, so tests that change them first create a
 * guard that restores them. Sculpted input comes from writing displacement vectors straight into a
 * level's vertices and then refreshing the shape.
 */
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

// Puts the level settings back when a test ends.
struct SettingsGuard {
    // The initializers read the statics when the guard is constructed, so it has to be declared
    // before a test assigns any of them.
    int maxLevels = Shape::max_subdivisions;
    int64_t faceLimit = Shape::levelFaceLimit;
    bool levels = Shape::updateLevelsFromDisp;
    bool base = Shape::updateBaseFromDisp;
    // Runs on every exit from the test body, including the early return of a failed ASSERT, so
    // changed limits don't reach the next test.
    ~SettingsGuard()
    {
        Shape::max_subdivisions = maxLevels;
        Shape::levelFaceLimit = faceLimit;
        Shape::updateLevelsFromDisp = levels;
        Shape::updateBaseFromDisp = base;
    }
};

void displaceLevel(Shape& s, int level)
{
    // The counter is raised before use, so the first vertex gets (0.01, 0.02, -0.015). The periods
    // 7, 5 and 3 give neighbours in the list different vectors, which makes a copy that mixes up
    // vertices show.
    int i = 0;
    for (Vertex* v : s.levelMesh(level)->vertices) {
        i++;
        v->ensureDisplacement().set(0.01f * float(i % 7), 0.02f * float(i % 5), -0.015f * float(i % 3));
    }
    // The vectors were written directly into the vertices, so the shape is refreshed before
    // anything reads its positions or normals.
    s.refresh(true, true, -1);
}

// Same topology and order: every level's displacement vectors equal, vertex by vertex.
void expectSameDisplacement(Shape& a, Shape& b, int top)
{
    for (int level = 1; level <= top; level++) {
        InnerShape* ma = a.levelMesh(level);
        InnerShape* mb = b.levelMesh(level);
        // If levelMesh handed back the shape itself, the loop would compare cages instead of
        // levels and prove nothing about them.
        ASSERT_NE(ma, &a);
        ASSERT_NE(mb, &b);
        ASSERT_EQ(ma->vertices.count, mb->vertices.count);
        for (int i = 0; i < ma->vertices.count; i++) {
            const FloatTriple* da = ma->vertices.data[i]->displacement;
            const FloatTriple* db = mb->vertices.data[i]->displacement;
            // A vertex without a displacement object counts as displaced by zero, so an absent
            // vector and an explicit zero vector compare equal.
            const Point3D pa = da ? Point3D(da->x, da->y, da->z) : Point3D(0, 0, 0);
            const Point3D pb = db ? Point3D(db->x, db->y, db->z) : Point3D(0, 0, 0);
            EXPECT_NEAR(0.0f, pa.distanceTo(pb), 1e-5f) << "level " << level << " vertex " << i;
        }
    }
}

// A line of n edges along x, as a shape without faces.
void buildLine(Shape& s, int n)
{
    Vertex* previous = addVertex(s, 0, 0, 0);
    for (int i = 1; i <= n; i++) {
        // The y coordinate alternates between 0 and 1, so the chain is a zigzag: three edges run
        // through (0,0), (1,1), (2,0) and (3,1).
        Vertex* next = addVertex(s, float(i), float(i % 2), 0);
        Edge* e = new Edge(previous, next);
        e->setBoundary(true);
        s.edges.append(e);
        previous = next;
    }
    // Edges were appended straight to the list, so the indices are assigned once the chain is
    // complete.
    s.renumberElements();
}

} // namespace

TEST(ShapeDisplayLevel, CopiesBringDisplacementAlongAtDisplayLevelZero)
{
    SettingsGuard guard;
    Shape::updateLevelsFromDisp = true;
    Shape::updateBaseFromDisp = false;
    Shape plain;
    buildCube(plain);
    plain.setDisplayLevel(2);
    Shape plainCopy(plain);
    // Without displacement the copy carries only the six-face cage, although the source shows
    // level 2.
    EXPECT_EQ(0, plainCopy.highestLevel());
    EXPECT_EQ(6, plainCopy.faces.count);

    Shape sculpted;
    buildCube(sculpted);
    sculpted.setDisplayLevel(2);
    displaceLevel(sculpted, 2);
    Shape copy(sculpted);
    EXPECT_EQ(2, copy.highestLevel());
    // The copied levels exist but are not shown: the copy starts at its cage.
    EXPECT_EQ(0, copy.displayLevel());
    EXPECT_TRUE(copy.hasDisplacement());
    expectSameDisplacement(sculpted, copy, 2);
    EXPECT_MESH_VALID(copy);
}

TEST(ShapeDisplayLevel, CopyingDisplacementBuildsMissingLevels)
{
    Shape source;
    buildCube(source);
    source.setDisplayLevel(2);
    displaceLevel(source, 1);
    displaceLevel(source, 2);
    // The cast selects construction from the InnerShape part, which brings the cage without
    // levels, as the next assertion confirms.
    Shape target(static_cast<const InnerShape&>(source));
    ASSERT_EQ(0, target.highestLevel());
    // Runs parallel to source.faces: entry i names the shape that owns face i, here the same shape
    // six times.
    GrowArray<Shape*> shapes;
    for (int i = 0; i < source.faces.count; i++)
        shapes.append(&source);
    target.copyDisplacementFrom(source.faces, shapes, target.faces);
    EXPECT_EQ(2, target.highestLevel());
    EXPECT_EQ(0, target.displayLevel());
    expectSameDisplacement(source, target, 2);
    // Lists of different lengths: nothing.
    Shape untouched(static_cast<const InnerShape&>(source));
    // Leaves five owners for six faces, so the lists no longer pair up and the call must build no
    // level.
    shapes.count--;
    untouched.copyDisplacementFrom(source.faces, shapes, untouched.faces);
    EXPECT_EQ(0, untouched.highestLevel());
}

TEST(ShapeDisplayLevel, SetDisplayLevelStopsAtTheMaximum)
{
    SettingsGuard guard;
    Shape::max_subdivisions = 10;
    Shape line;
    // A single edge keeps ten levels cheap, since edges double per level to 1024; a cube would
    // reach 6 * 4^10 faces, over six million.
    buildLine(line, 1);
    line.setDisplayLevel(12);
    EXPECT_EQ(10, line.displayLevel());
    EXPECT_EQ(10, line.highestLevel());
    EXPECT_FALSE(line.subdivide());
    line.setDisplayLevel(4);
    EXPECT_EQ(4, line.displayLevel());
    // Stepping down only changes what is shown; the levels above stay built.
    EXPECT_EQ(10, line.highestLevel());
}

TEST(ShapeDisplayLevel, ToggleReturnsToTheRememberedLevel)
{
    Shape s;
    buildCube(s);
    s.toggleCurrentSubdivision();
    EXPECT_EQ(1, s.displayLevel());
    s.setDisplayLevel(3);
    s.toggleCurrentSubdivision();
    EXPECT_EQ(0, s.displayLevel());
    // Toggling down to the cage stores the level being left, and the next toggle goes back to 3
    // instead of 1.
    EXPECT_EQ(3, s.toggleLevel);
    s.toggleCurrentSubdivision();
    EXPECT_EQ(3, s.displayLevel());
}

TEST(ShapeDisplayLevel, RefiningACubeAtLevelOneMakesThatLevelTheCage)
{
    Shape s;
    buildCube(s);
    s.setDisplayLevel(1);
    s.refineControlMesh();
    // One subdivision of a cube gives 6 * 4 = 24 faces, 8 + 12 + 6 = 26 vertices (old corners,
    // edge points, face points) and 2 * 12 + 6 * 4 = 48 edges.
    EXPECT_EQ(24, s.faces.count);
    EXPECT_EQ(26, s.vertices.count);
    EXPECT_EQ(48, s.edges.count);
    EXPECT_EQ(0, s.highestLevel());
    EXPECT_EQ(0, s.displayLevel());
    EXPECT_FALSE(s.isSubdividedQuadMesh());
    for (const Vertex* v : s.vertices) {
        // As cage vertices they must no longer carry weights or displacement relative to a coarser
        // level.
        EXPECT_EQ(0, v->stencil().count);
        EXPECT_EQ(nullptr, v->displacement);
    }
    for (int i = 0; i < s.faces.count; i++)
        EXPECT_EQ(i, s.faces.data[i]->index);
    EXPECT_MESH_VALID(s);
    // And it subdivides again like any cage.
    EXPECT_TRUE(s.subdivide());
    EXPECT_EQ(96, s.levelMesh(1)->faces.count);
}

TEST(ShapeDisplayLevel, RefiningALineLeavesItsListsInChainOrder)
{
    Shape line;
    buildLine(line, 3);
    line.setDisplayLevel(1);
    line.refineControlMesh();
    ASSERT_EQ(6, line.edges.count);
    ASSERT_EQ(7, line.vertices.count);
    for (int k = 0; k < line.edges.count; k++) {
        const Edge* e = line.edges.data[k];
        // Edge k must join vertices k and k + 1, so the six edges walk the seven vertices from one
        // end to the other.
        EXPECT_TRUE(e->joins(line.vertices.data[k], line.vertices.data[k + 1])) << k;
    }
    EXPECT_MESH_VALID(line);
}

TEST(ShapeDisplayLevel, ClearingHigherLevelsKeepsTheDisplayLevel)
{
    Shape s;
    buildCube(s);
    s.setDisplayLevel(4);
    // Leaves levels 3 and 4 built but above the displayed one, which are the levels to be cleared.
    s.setDisplayLevel(2);
    ASSERT_EQ(4, s.highestLevel());
    s.clearHigherSubdivision();
    EXPECT_EQ(2, s.highestLevel());
    EXPECT_EQ(2, s.displayLevel());
}

TEST(ShapeDisplayLevel, EnsureLevelCountStopsAtALoweredMaximum)
{
    SettingsGuard guard;
    Shape s;
    buildCube(s);
    s.ensureLevelCount(2);
    EXPECT_EQ(2, s.highestLevel());
    // Unlike subdivide, ensureLevelCount builds levels without moving the display.
    EXPECT_EQ(0, s.displayLevel());
    Shape::max_subdivisions = 1;
    Shape t;
    buildCube(t);
    t.ensureLevelCount(3);
    EXPECT_EQ(1, t.highestLevel());
    EXPECT_EQ(0, t.displayLevel());
}

TEST(ShapeDisplayLevel, SubdividingOverTheFaceBudgetBuildsNothing)
{
    SettingsGuard guard;
    Shape::levelFaceLimit = 100;
    Shape s;
    buildCube(s);
    EXPECT_TRUE(s.subdivide()); // 24 faces
    EXPECT_TRUE(s.subdivide()); // 96
    EXPECT_FALSE(s.subdivide()); // 384 would exceed the budget
    EXPECT_EQ(2, s.highestLevel());
    EXPECT_EQ(2, s.displayLevel());
    // Asking for level 5 runs into the same budget, so it adds nothing beyond level 2.
    s.setDisplayLevel(5);
    EXPECT_EQ(2, s.highestLevel());
    // Levels that exist are shown again whatever the budget.
    s.setDisplayLevel(0);
    EXPECT_TRUE(s.subdivide());
    EXPECT_EQ(1, s.displayLevel());
}

TEST(ShapeDisplayLevel, PropagatingDisplacementToTheBaseNeedsItsSetting)
{
    SettingsGuard guard;
    Shape::updateLevelsFromDisp = true;
    // Each pass uses a fresh cube, so the base setting is the only difference between the two
    // runs.
    for (bool base : {false, true}) {
        Shape::updateBaseFromDisp = base;
        Shape s;
        buildCube(s);
        s.setDisplayLevel(1);
        displaceLevel(s, 1);
        // A copy of the position by value, since the vertex itself may move in the next call.
        const Point3D corner(*s.vertices.data[0]);
        s.propagateDisplacementToBase();
        const float moved = s.vertices.data[0]->distanceTo(corner);
        if (base)
            EXPECT_GT(moved, 0.0f);
        else
            EXPECT_EQ(0.0f, moved);
    }
}
