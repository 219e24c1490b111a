#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(&shape, shape.levels.spareLevel->mesh);
    EXPECT_EQ(1, shape.shapeKind());
    EXPECT_TRUE(shape.isEditable());
    EXPECT_FALSE(shape.isLevelMesh());
    EXPECT_EQ(GeometryInnerShape, shape.geometryType());
    EXPECT_EQ(0, shape.shadingMode());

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
    const int freeBefore = Shape::shapePool.freeCount();
    shape->recycle();
    EXPECT_EQ(freeBefore + 1, Shape::shapePool.freeCount());
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(v));
        EXPECT_TRUE(elementIsRecycled(shape));
    }
    // The next user constructs it afresh.
    Shape* again = new Shape;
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
    EXPECT_GE(shape.dirtyFaces.capacity, 2);
    shape.setDrawImperfect(true);
    EXPECT_TRUE(shape.drawImperfect);
    shape.onLocalRotate();
    shape.emptyHook();
    EXPECT_EQ(6, shape.vertices.count);
}
