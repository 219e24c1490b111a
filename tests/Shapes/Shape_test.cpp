/*
 * Exercises Shape, a cage mesh that also owns a stack of subdivided level meshes, from
 * construction and pooling through refresh, smoothing, shading and freeing. Tests build the cage
 * with a fixture, add levels through subdivide, then read them with levelMesh, where level 0 is
 * the shape itself. After a cage edit, levels are judged against a second shape subdivided from
 * the same cage, so no expected coordinates are stored. The element pools and Shape's static
 * settings are shared between tests, so a test that changes a setting has to put it back.
 */
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Shape, NewShapeHoldsOnlyItselfAtLevelZero)
{
    Shape shape;
    EXPECT_EQ(1, shape.levels.levelCount());
    EXPECT_EQ(0, shape.highestLevel());
    EXPECT_EQ(0, shape.displayLevel());
    EXPECT_EQ(1, shape.toggleLevel);
    EXPECT_EQ(nullptr, shape.instanceMirror);
    EXPECT_EQ(0, shape.instanceMirrorAxis);
    EXPECT_FALSE(shape.drawImperfect);
    EXPECT_EQ(0, shape.dirtyFaces.count);
    EXPECT_EQ(0, shape.fastPositions.count);
    EXPECT_EQ(0, shape.fastNormals.count);
    EXPECT_EQ(0, shape.fastQuadIndices.count);
    EXPECT_FALSE(shape.levels.levelsDirty);
    EXPECT_EQ(&shape, shape.levels.baseMesh);
    // With no subdivision, the spare level record stands in for level 0 and points back at the
    // shape itself.
    EXPECT_EQ(&shape, shape.levels.spareLevel->mesh);
    EXPECT_EQ(1, shape.shapeKind());
    EXPECT_TRUE(shape.isEditable());
    EXPECT_FALSE(shape.isLevelMesh());
    EXPECT_EQ(GeometryInnerShape, shape.geometryType());
    EXPECT_EQ(0, shape.shadingMode());

    // The mirrored order keeps corner 0 first and walks the rest backwards, which reverses a
    // quad's winding.
    const int quadOrder[4] = {2, 1, 0, 3}, cornerOrder[4] = {0, 3, 2, 1};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(quadOrder[k], shape.levels.childQuadOrder[k]);
        EXPECT_EQ(cornerOrder[k], shape.levels.mirroredCornerOrder[k]);
    }
    Point3D planePoint(shape.instanceMirrorPlane.point), planeNormal(shape.instanceMirrorPlane.normal);
    EXPECT_EQ(0.0f, planePoint.length());
    EXPECT_EQ(1.0f, planeNormal.x);
}

TEST(Shape, LevelQueriesOutOfRangeFallBackToLevelZero)
{
    Shape shape;
    buildQuad(shape);
    EXPECT_EQ(&shape, shape.displayLevelMesh());
    // Only 0 is a real level here, since levelCount() is 1. The values -1, 1 and 5 check that both
    // ends of the range fall back instead of returning null.
    for (int level : {-1, 0, 1, 5}) {
        EXPECT_EQ(&shape, shape.levelMesh(level)) << level;
        EXPECT_EQ(shape.levels.spareLevel, shape.level(level)) << level;
    }
    GrowArray<InnerShape*> meshes;
    shape.collectLevelMeshes(meshes);
    ASSERT_EQ(1, meshes.count);
    EXPECT_EQ(&shape, meshes.data[0]);
}

TEST(Shape, DisplacementIsNeverAskedOfTheCage)
{
    Shape shape;
    buildQuad(shape);
    shape.vertices.data[0]->z = 3.0f;
    shape.vertices.data[1]->ensureDisplacement().set(0.0f, 0.0f, 1.0f);
    // The same displaced vertex gives two answers: Shape's own query disregards the cage, while
    // the InnerShape version it hides still finds the displacement.
    EXPECT_FALSE(shape.hasDisplacement());
    EXPECT_TRUE(shape.InnerShape::hasDisplacement());
}

TEST(Shape, MadeFromAMeshCopiesItAndNumbersTheElements)
{
    InnerShape mesh;
    buildCube(mesh);
    mesh.setPivotPosition(Point3D(1.0f, 2.0f, 3.0f));
    Shape shape(mesh);
    ASSERT_EQ(8, shape.vertices.count);
    ASSERT_EQ(12, shape.edges.count);
    ASSERT_EQ(6, shape.faces.count);
    EXPECT_MESH_VALID(shape);
    // Different vertex addresses show that the shape owns its own elements and does not share
    // those of the source mesh.
    EXPECT_NE(mesh.vertices.data[0], shape.vertices.data[0]);
    EXPECT_EQ(2.0f, shape.pivot().y);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(i, shape.faces.data[i]->index);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(i, shape.edges.data[i]->index);
    EXPECT_EQ(1, shape.levels.levelCount());
    EXPECT_EQ(&shape, shape.displayLevelMesh());
}

TEST(Shape, PooledShapeGoesBackToItsPoolWithNothingLeft)
{
    Shape* shape = new Shape;
    ASSERT_TRUE(shape->isPooled());
    buildCube(*shape);
    Vertex* v = shape->vertices.data[0];
    // Counted after the shape was taken from the pool, so recycling it must raise the figure by
    // exactly one.
    const int freeBefore = Shape::shapePool.freeCount();
    shape->recycle();
    EXPECT_EQ(freeBefore + 1, Shape::shapePool.freeCount());
    // The old pointers are examined only where recycled elements can be recognised; elsewhere the
    // pool count is the only evidence.
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(v));
        EXPECT_TRUE(elementIsRecycled(shape));
    }
    // The next user constructs it afresh.
    Shape* again = new Shape;
    // Getting the same address back proves the slot was reused, so the empty counts below show
    // that construction reset it.
    EXPECT_EQ(shape, again);
    EXPECT_EQ(0, again->vertices.count);
    EXPECT_EQ(1, again->levels.levelCount());
    EXPECT_EQ(again, again->levels.spareLevel->mesh);
    again->recycle();
}

TEST(Shape, SmallSettingsAndTheirDefaults)
{
    EXPECT_EQ(10, Shape::max_subdivisions);
    EXPECT_TRUE(Shape::updateLevelsFromDisp);
    EXPECT_FALSE(Shape::updateBaseFromDisp);
    EXPECT_EQ(0, Shape::smoothShadeSubDLevel);
    EXPECT_FLOAT_EQ(0.01f, Shape::vertexMergeTolerance);
    EXPECT_EQ(0.0f, Shape::instanceMirrorTolerance);

    Shape shape;
    buildGrid(shape, 2, 1);
    shape.dirtyFaces.append(shape.faces.data[0]);
    shape.dirtyFaces.append(shape.faces.data[1]);
    shape.clearDirtyFaces();
    EXPECT_EQ(0, shape.dirtyFaces.count);
    // Clearing drops the count to 0 but keeps the storage for the next round of dirty faces.
    EXPECT_GE(shape.dirtyFaces.capacity, 2);
    shape.setDrawImperfect(true);
    EXPECT_TRUE(shape.drawImperfect);
    shape.onLocalRotate();
    shape.emptyHook();
    // A 2 by 1 grid has 3 x 2 = 6 vertices, so the two hooks above added and removed none.
    EXPECT_EQ(6, shape.vertices.count);
}

namespace {

void subdivide(Shape& shape, int times)
{
    for (int k = 0; k < times; k++)
        shape.levels.addLevel();
}

// A fresh shape built from the same cage positions and subdivided as far: what a level
// should hold after a refresh.
void expectLevelsMatchFreshBuild(Shape& shape, int upTo)
{
    // The cast selects construction from a plain mesh, which copies the cage alone and starts with
    // one level. Displacement on the levels is therefore absent from the fresh shape, so call this
    // helper before displacing any.
    Shape fresh(static_cast<const InnerShape&>(shape));
    subdivide(fresh, upTo);
    for (int L = 1; L <= upTo; L++) {
        InnerShape* a = shape.levelMesh(L);
        InnerShape* b = fresh.levelMesh(L);
        // A failed assertion leaves only this helper, not the calling test; it keeps the loop from
        // indexing past the shorter array.
        ASSERT_EQ(a->vertices.count, b->vertices.count);
        for (int i = 0; i < a->vertices.count; i++) {
            // Exact equality is intended: a refresh has to reproduce the result of a fresh
            // subdivision bit for bit, not merely come close.
            EXPECT_EQ(b->vertices.data[i]->x, a->vertices.data[i]->x) << "level " << L << " vertex " << i;
            EXPECT_EQ(b->vertices.data[i]->y, a->vertices.data[i]->y) << "level " << L << " vertex " << i;
            EXPECT_EQ(b->vertices.data[i]->z, a->vertices.data[i]->z) << "level " << L << " vertex " << i;
        }
    }
}

} // namespace

TEST(Shape, RecyclingASubdividedShapeReturnsEveryLevelMesh)
{
    Shape* shape = new Shape;
    buildCube(*shape);
    subdivide(*shape, 2);
    GrowArray<InnerShape*> meshes;
    shape->collectLevelMeshes(meshes);
    // The cage plus two added levels makes three, with the cage first.
    ASSERT_EQ(3, meshes.count);
    EXPECT_EQ(shape, meshes.data[0]);
    InnerShape* one = meshes.data[1];
    InnerShape* two = meshes.data[2];
    Vertex* levelVertex = two->vertices.data[0];
    Face* levelFace = one->faces.data[0];
    const int freeMeshes = InnerShape::innerShapePool.freeCount();
    shape->recycle();
    // Only the two level meshes are counted here; the Shape itself goes back to its own shapePool.
    EXPECT_EQ(freeMeshes + 2, InnerShape::innerShapePool.freeCount());
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(one));
        EXPECT_TRUE(elementIsRecycled(two));
        EXPECT_TRUE(elementIsRecycled(levelVertex));
        EXPECT_TRUE(elementIsRecycled(levelFace));
    }
    Shape* again = new Shape;
    ASSERT_EQ(shape, again);
    EXPECT_EQ(0, again->vertices.count + again->edges.count + again->faces.count);
    EXPECT_EQ(1, again->levels.levelCount());
    EXPECT_EQ(0, again->levels.baseFaceRecords.count);
    again->recycle();
}

TEST(Shape, DisplacementOnALevelCounts)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 2);
    EXPECT_FALSE(shape.hasDisplacement());
    shape.levelMesh(2)->vertices.data[3]->ensureDisplacement().set(0.0f, 0.1f, 0.0f);
    EXPECT_TRUE(shape.hasDisplacement());
}

TEST(Shape, RefreshBringsLevelsUpToTheDisplayLevelInStepWithTheCage)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 3);
    // Three levels exist but only two are displayed, which leaves level 3 as the witness that
    // refresh stops at the display level.
    shape.levels.displayLevel = 2;
    InnerShape* three = shape.levelMesh(3);
    // Positions are copied by value, because the vertices themselves could be moved by the
    // refresh.
    std::vector<Point3D> topBefore;
    for (const Vertex* v : three->vertices)
        topBefore.push_back(*v);

    shape.vertices.data[2]->set(0.3f, 1.7f, -0.4f);
    shape.vertices.data[6]->z += 0.25f;
    shape.refresh(true, true, -1);
    EXPECT_EQ(1.7f, shape.vertices.data[2]->y) << "the cage stays where it was put";
    expectLevelsMatchFreshBuild(shape, 2);
    for (int i = 0; i < three->vertices.count; i++)
        EXPECT_EQ(topBefore[size_t(i)].x, three->vertices.data[i]->x) << "level 3 is not shown";

    // Displacement rides on top of the evaluation.
    Vertex* displaced = shape.levelMesh(1)->vertices.data[10];
    displaced->ensureDisplacement().set(0.0f, 0.0f, 0.5f);
    shape.refresh(false, true, -1);
    // The stencil position is the undisplaced result, so the vertex should sit 0.5 above it in z.
    EXPECT_FLOAT_EQ(InnerShape::stencilPosition(*displaced).z + 0.5f, displaced->z);
}

TEST(Shape, SmoothingASubdividedShapeMovesTheCageAndTheLevelsFollow)
{
    Shape shape;
    buildGrid(shape, 2, 2);
    subdivide(shape, 2);
    // A 2 by 2 grid has 3 x 3 vertices, which puts the centre at index 4.
    Vertex* centre = shape.vertices.data[4];
    centre->z = 1.0f;
    GrowArray<Vertex*> list;
    list.append(centre);
    shape.smooth(list, 1, 0.0f);
    EXPECT_NEAR(0.8f, centre->z, 1e-6f);
    EXPECT_EQ(1.0f, centre->x);
    // No refresh is requested in this test, so smooth() has to bring both levels up to date
    // itself.
    expectLevelsMatchFreshBuild(shape, 2);
    EXPECT_GT(shape.vertexAtLevel(centre, 2)->z, 0.0f);
}

TEST(Shape, ShadingModeGoesToTheCageAndItsEffectiveFormToTheLevels)
{
    const int savedLevel = Shape::smoothShadeSubDLevel;
    struct Case {
        int smoothFrom, mode, cageMode, levelMode;
    };
    // With three levels, a threshold of 2 turns flat into smooth on every level, level 1 included,
    // so it is not compared with each level's own number. Zero leaves flat alone, as does 4, which
    // three levels do not reach. Fast and wireframe pass through unchanged.
    for (Case c : {Case{2, ShadingFlat, ShadingFlat, ShadingSmooth}, Case{0, ShadingFlat, ShadingFlat, ShadingFlat},
                   Case{4, ShadingFlat, ShadingFlat, ShadingFlat}, Case{2, ShadingFast, ShadingFast, ShadingFast},
                   Case{2, ShadingWireframe, ShadingWireframe, ShadingWireframe}}) {
        Shape::smoothShadeSubDLevel = c.smoothFrom;
        Shape shape;
        buildCube(shape);
        // Set through the base class before any levels exist, so the cage has a known mode for
        // previousShadingMode() to report later.
        shape.InnerShape::setShadingMode(ShadingGhosted);
        subdivide(shape, 3);
        shape.setShadingMode(c.mode);
        EXPECT_EQ(c.cageMode, shape.shadingMode());
        EXPECT_EQ(ShadingGhosted, shape.previousShadingMode());
        for (int L = 1; L <= 3; L++)
            EXPECT_EQ(c.levelMode, shape.levelMesh(L)->shadingMode()) << "from " << c.smoothFrom << " level " << L;
        // The closing refresh prepared the shown level's normals for the effective mode.
        const Vertex* v = shape.levelMesh(3)->vertices.data[0];
        // The equality checks both directions: smooth modes need a usable normal, and the others
        // must not have had one prepared.
        EXPECT_EQ(InnerShape::isSmoothMode(c.levelMode), Point3D(v->normal).length() > 0.5f);
    }
    // The checks above do not return early on failure, so this restore is reached and later tests
    // see the original setting.
    Shape::smoothShadeSubDLevel = savedLevel;
}

TEST(Shape, RenumberingReachesEveryLevel)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 2);
    shape.faces.swap(0, 5);
    // Index 100 is in range: a cube's 6 faces become 24 and then 96, giving 96 x 4 / 2 = 192 edges
    // at level 2.
    shape.levelMesh(2)->edges.swap(3, 100);
    shape.renumberElements();
    EXPECT_EQ(0, shape.faces.data[0]->index);
    EXPECT_EQ(5, shape.faces.data[5]->index);
    EXPECT_EQ(3, shape.levelMesh(2)->edges.data[3]->index);
    EXPECT_EQ(100, shape.levelMesh(2)->edges.data[100]->index);
}

TEST(Shape, FreeingVertexDataEmptiesEveryLevelsFaceLists)
{
    Shape shape;
    buildCube(shape);
    subdivide(shape, 1);
    shape.rebuildVertexFaceLists();
    shape.levelMesh(1)->rebuildVertexFaceLists();
    // Guards against an empty pass: the lists must hold something before their release means
    // anything.
    ASSERT_GT(shape.levelMesh(1)->vertices.data[0]->faces().count, 0);
    shape.freeVertexData();
    // Capacity is tested, not count, because the storage itself must be given up, unlike in
    // clearDirtyFaces().
    EXPECT_EQ(0, shape.vertices.data[0]->faces().capacity);
    EXPECT_EQ(0, shape.levelMesh(1)->vertices.data[0]->faces().capacity);
}
