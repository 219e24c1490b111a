/*
 * Builds meshes and a light in memory and hands them to a ShapeAdjuster directly, with no tool
 * manager or mouse events in between. A selection goes in through one of the set...Selection
 * calls, which fill the public lists of moving points, auxiliary points and direction vertices
 * that the tests then read back. captureStart records start values in arrays parallel to those
 * lists, and translate and setValue work from them. So most checks compare list contents by
 * address, and the counts of arrays that have to stay in step.
 */
#include "Tools/ShapeAdjuster.h"

#include "Base/Face.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"

#include "Tools/AdjusterHelpers.h"
#include "support/LevelSculpt.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

namespace {

using ShapeAdjusterLists = AdjusterTest;

// Each listed once, by address.
template <class T>
bool listedOnce(const GrowArray<T*>& list, const T* item)
{
    // Counting, unlike a contains test, fails both for a missing item and for one entered twice.
    int n = 0;
    for (const T* x : list)
        n += x == item;
    return n == 1;
}

} // namespace

TEST_F(ShapeAdjusterLists, TheFrameStartsOnTheWorldAxesAndResetKeepsItAsTheStartFrame)
{
    ShapeAdjuster frame;
    expectPoint(frame.origin(), 0, 0, 0);
    expectPoint(frame.xAxis(), 1, 0, 0);
    expectPoint(frame.yAxis(), 0, 1, 0);
    expectPoint(frame.zAxis(), 0, 0, 1);
    EXPECT_EQ(frame.autoOrientMode, 0);

    frame.autoOrientMode = 4;
    frame.setOrigin(Point3D(1, 2, 3));
    // The x axis has length 2 on purpose: it still reads (0, 2, 0) after the reset, so neither
    // call normalises it.
    frame.setAxes(Point3D(0, 2, 0), Point3D(-1, 0, 0), Point3D(0, 0, 1)); // copied as given
    // The reset keeps the current frame instead of going back to the world axes: the start origin
    // becomes (1, 2, 3), and the axes and autoOrientMode survive.
    frame.reset();
    expectPoint(frame.startOrigin(), 1, 2, 3);
    expectPoint(frame.yAxis(), -1, 0, 0);
    expectPoint(frame.xAxis(), 0, 2, 0);
    EXPECT_EQ(frame.autoOrientMode, 4);

    // The constructor takes the three axes first and the origin last.
    ShapeAdjuster placed(Point3D(0, 1, 0), Point3D(-1, 0, 0), Point3D(0, 0, 1), Point3D(5, 5, 5));
    expectPoint(placed.origin(), 5, 5, 5);
    expectPoint(placed.xAxis(), 0, 1, 0);
}

TEST_F(ShapeAdjusterLists, AnObjectBringsItsPivotAndMirrorPointAlongAndTurnsItsAxesAndMirrorNormal)
{
    Shape cube;
    buildCube(cube);
    GrowArray<Vertex*> points = allVertices(cube);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), points, false);

    // Eight corners plus the pivot and the mirror point. The vertices handed over come first in
    // their own order, so the object's own points sit at indices 8 and 9.
    ASSERT_EQ(frame.movingPoints.count, 10);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(frame.movingPoints[i], cube.vertices[i]);
    EXPECT_EQ(frame.movingPoints[8], &cube.pivot());
    EXPECT_EQ(frame.movingPoints[9], &cube.mirror.point);
    EXPECT_EQ(toVector(frame.auxiliaryPoints), (std::vector<Vertex*>{&cube.pivot(), &cube.mirror.point}));
    // Axis vertices and the mirror normal are directions, not places. They have a list of their
    // own and are absent from the ten moving points, so a move does not shift them as if they were
    // positions.
    EXPECT_EQ(toVector(frame.directionVertices),
              (std::vector<Vertex*>{&cube.axisX(), &cube.axisY(), &cube.axisZ(), &cube.mirror.normal}));
    EXPECT_EQ(toVector(frame.editedShapes), (std::vector<InnerShape*>{&cube}));
    EXPECT_EQ(toVector(frame.selectedObjects), (std::vector<Shape*>{&cube}));
    EXPECT_EQ(frame.displacedVertices.count, 0);
}

TEST_F(ShapeAdjusterLists, ASubdividedObjectListsEveryLevelsPlanePointAndNormalOnce)
{
    Shape cube;
    buildCube(cube);
    cube.setDisplayLevel(1);
    ASSERT_EQ(cube.highestLevel(), 1);
    InnerShape* level = cube.levelMesh(1);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), false);
    // The cage and level 1 bring a pivot and a mirror point each, 2 + 2 = 4, on top of the eight
    // cage vertices.
    EXPECT_EQ(frame.movingPoints.count, 8 + 4);
    EXPECT_EQ(frame.auxiliaryPoints.count, 4);
    // Three axis vertices and the mirror normal of the cage, plus the mirror normal of level 1.
    // The level adds no axes of its own.
    EXPECT_EQ(frame.directionVertices.count, 5);
    EXPECT_TRUE(listedOnce(frame.directionVertices, &cube.mirror.normal));
    EXPECT_TRUE(listedOnce(frame.directionVertices, &level->mirror.normal));
    EXPECT_TRUE(listedOnce(frame.auxiliaryPoints, &level->pivot()));
    EXPECT_TRUE(listedOnce(frame.auxiliaryPoints, &level->mirror.point));
}

TEST_F(ShapeAdjusterLists, AnObjectsLevelPointsAreGatheredAgainWhenItsLevelMeshesWereReplaced)
{
    Shape cube;
    buildCube(cube);
    cube.setDisplayLevel(2);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), false);
    // Two points for each of three meshes: the cage, level 1 and level 2.
    ASSERT_EQ(frame.auxiliaryPoints.count, 6);

    // Released levels: their pivots and mirror points leave the lists before the capture
    // reads them.
    cube.setDisplayLevel(0);
    cube.clearHigherSubdivision();
    ASSERT_EQ(cube.highestLevel(), 0);
    // There is no new hand-over here, so the capture itself has to notice that the levels are gone
    // and gather the lists again.
    frame.captureStart();
    EXPECT_EQ(toVector(frame.auxiliaryPoints), (std::vector<Vertex*>{&cube.pivot(), &cube.mirror.point}));
    EXPECT_EQ(frame.movingPoints.count, 8 + 2);
    // Start positions are matched to moving points by index, so the two counts must agree after
    // the lists shrink.
    EXPECT_EQ(frame.startPositions.count, frame.movingPoints.count);
    EXPECT_EQ(frame.directionVertices.count, 4);

    // A level made after the hand-over: its pivot moves with the object too.
    cube.setDisplayLevel(1);
    InnerShape* level = cube.levelMesh(1);
    // This time no capture comes first: translate has to pick up the new level and give its points
    // start positions as well.
    frame.translate(Point3D(1, 0, 0));
    EXPECT_TRUE(listedOnce(frame.auxiliaryPoints, &level->pivot()));
    EXPECT_TRUE(listedOnce(frame.directionVertices, &level->mirror.normal));
    EXPECT_EQ(frame.startPositions.count, frame.movingPoints.count);
    expectPoint(frame.origin(), 1, 0, 0);
}

TEST_F(ShapeAdjusterLists, ALightBringsItsMirrorPointButNoPivot)
{
    Light light;
    ShapeAdjuster frame;
    // The vertex list is empty, so whatever the lists hold afterwards comes from the light itself.
    frame.setObjectSelection(listOf<Shape>({&light}), GrowArray<Vertex*>(), false);
    EXPECT_EQ(toVector(frame.movingPoints), (std::vector<Vertex*>{&light.mirror.point}));
    EXPECT_EQ(toVector(frame.auxiliaryPoints), (std::vector<Vertex*>{&light.mirror.point}));
    EXPECT_FALSE(frame.movingPoints.contains(&light.pivot()));
    EXPECT_EQ(frame.directionVertices.count, 4);
}

TEST_F(ShapeAdjusterLists, SoftSelectedPointsAreAddedOnlyWhenNotMovingYet)
{
    Shape grid;
    buildGrid(grid, 2, 1);
    Vertex* a = grid.vertices[0];
    Vertex* b = grid.vertices[1];
    Vertex* c = grid.vertices[2];
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({a, b}), listOf<Shape>({&grid}), false);
    // b and a are moving already and are skipped. Only c is appended, so the existing order holds,
    // and the selected vertices do not grow with it.
    frame.addMovingPoints(listOf<Vertex>({b, c, a}));
    EXPECT_EQ(toVector(frame.movingPoints), (std::vector<Vertex*>{a, b, c}));
    EXPECT_EQ(toVector(frame.selectedVertices), (std::vector<Vertex*>{a, b}));
}

TEST_F(ShapeAdjusterLists, ARegisteredPointAfterAVertexSelectionLeavesTheSelectedVerticesStill)
{
    Shape grid;
    buildGrid(grid, 2, 1);
    Vertex* a = grid.vertices[0];
    Vertex* b = grid.vertices[1];
    // A 2 x 1 grid has three vertices in a row, so index 4 is the middle of the upper row, at (1,
    // 1, 0).
    Vertex* c = grid.vertices[4];
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({a, b}), listOf<Shape>({&grid}), false);
    frame.addMovingPoint(c, Point3D(0, 0, 1));
    // The two selected vertices had no direction of their own. They get zero entries so that
    // directions stays parallel to movingPoints and c's direction lands at index 2.
    ASSERT_EQ(frame.directions.count, 3);
    expectPoint(frame.directions[0], 0, 0, 0);
    expectPoint(frame.directions[1], 0, 0, 0);
    expectPoint(frame.directions[2], 0, 0, 1);
    // A point goes to its start plus direction times value: c moves from (1, 1, 0) to (1, 1, 2),
    // while the zero directions hold a and b in place.
    frame.setValue(2.0f);
    expectPoint(*a, 0, 0, 0);
    expectPoint(*b, 1, 0, 0);
    expectPoint(*c, 1, 1, 2);
    EXPECT_EQ(frame.value, 2.0f);
    EXPECT_MESH_VALID(grid);
}

TEST_F(ShapeAdjusterLists, ElementHandOverFillsTheListOfItsKind)
{
    Shape grid;
    buildGrid(grid, 1, 1);
    Face* face = grid.faces[0];
    Edge* edge = grid.edges[0];
    ShapeAdjuster frame;
    frame.setElementSelection(face, listOf<Shape>({&grid}), true);
    EXPECT_EQ(toVector(frame.selectedFaces), (std::vector<Face*>{face}));
    EXPECT_EQ(frame.movingPoints.count, 4);
    // The middle of the unit face's four corners.
    expectPoint(frame.origin(), 0.5f, 0.5f, 0.0f);
    // A new hand-over replaces the earlier one, so the face list is empty again although this call
    // concerns an edge.
    frame.setElementSelection(edge, listOf<Shape>({&grid}), false);
    EXPECT_EQ(frame.selectedFaces.count, 0);
    EXPECT_EQ(toVector(frame.movingPoints), (std::vector<Vertex*>{edge->end1, edge->end2}));
    frame.setElementSelection(grid.vertices[2], listOf<Shape>({&grid}), false);
    EXPECT_EQ(toVector(frame.selectedVertices), (std::vector<Vertex*>{grid.vertices[2]}));
}

TEST_F(ShapeAdjusterLists, CapturingADisplacedObjectRecordsDisplacementVectorsOfItsLevelVertices)
{
    Shape cube;
    buildCube(cube);
    cube.setDisplayLevel(1);
    sculpt(cube, 1, 3);
    ASSERT_TRUE(cube.hasDisplacement());
    InnerShape* level = cube.levelMesh(1);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), false);
    // Cage vertices are listed along with those of level 1, which is why the loop below has to
    // tell the two kinds apart.
    ASSERT_EQ(frame.displacedVertices.count, cube.vertices.count + level->vertices.count);
    frame.captureStart();
    // The loop reads both arrays with one index, so unequal counts must stop the test here.
    ASSERT_EQ(frame.displacedStartValues.count, frame.displacedVertices.count);
    int displaced = 0, plain = 0;
    for (int i = 0; i < frame.displacedVertices.count; i++) {
        const Vertex* v = frame.displacedVertices[i];
        const Point3D& start = frame.displacedStartValues[i];
        // A vertex without a stencil belongs to the cage and records its position. A level vertex
        // records its displacement vector, or zero when it has none.
        if (v->stencil().count == 0) {
            expectPoint(start, P3{v->x, v->y, v->z}); // a cage vertex: its position
        } else if (v->displacement) {
            expectPoint(start, P3{v->displacement->x, v->displacement->y, v->displacement->z});
            // Adds 1 only for a vector with a nonzero component, since a displacement that exists
            // but is zero would prove nothing.
            displaced += v->displacement->x != 0.0f || v->displacement->y != 0.0f || v->displacement->z != 0.0f;
        } else {
            expectPoint(start, 0, 0, 0);
            plain++;
        }
    }
    // Without these two checks the loop could pass with one of its level branches never taken.
    EXPECT_GT(displaced, 0);
    EXPECT_GT(plain, 0);
}
