/*
 * Checks how a ShapeAdjuster moves the points handed to it: turning, scaling, shifting, and
 * setting a size, angle or distance. A test passes a selection, usually captures the start,
 * applies an operation and compares the points with positions worked out by hand. Operations such
 * as rotate, scale and translateFromStart recompute from the captured start, while translate,
 * addToValue and rotateBetween go on from the current state, so repeating a call means different
 * things. A vertex's weight sets its share of a move, and the frame's own origin and axes take
 * part in the turns and shifts.
 */
#include "Tools/ShapeAdjuster.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Shapes/Shape.h"

#include "Tools/AdjusterHelpers.h"
#include "support/LevelSculpt.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using FrameTransforms = AdjusterTest;

// The sine and cosine of 45 degrees, the coordinates of a unit vector turned halfway to a right
// angle.
constexpr float h = 0.70710678f;

bool isFinite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A frame moving the listed vertices of shape.
void select(ShapeAdjuster& frame, Shape& shape, std::initializer_list<Vertex*> points)
{
    // Passing false leaves the frame's origin and axes where they were, so tests can choose the
    // centre themselves. The capture comes after the hand-over, so the start holds these points.
    frame.setVertexSelection(listOf<Vertex>(points), listOf<Shape>({&shape}), false);
    frame.captureStart();
}

// The vertices of a three-vertex mesh without faces, each a moving point of its own.
struct ThreePoints {
    Shape shape;
    Vertex *a, *b, *c;
    ThreePoints(Point3D pa, Point3D pb, Point3D pc)
    {
        a = addVertex(shape, pa.x, pa.y, pa.z);
        b = addVertex(shape, pb.x, pb.y, pb.z);
        c = addVertex(shape, pc.x, pc.y, pc.z);
    }
};

} // namespace

// Turning by 90 degrees takes (1, 0, 0) to (0, -1, 0). The point of weight 0.5 turns by 45 degrees
// to (h, -h, 0), and the one on the axis stays.
TEST_F(FrameTransforms, RotationTurnsClockwiseAboutTheAxisTipByTheWeightedAngle)
{
    ThreePoints t(Point3D(1, 0, 0), Point3D(1, 0, 0), Point3D(0, 0, 1));
    t.b->weight = 0.5f;
    ShapeAdjuster frame;
    select(frame, t.shape, {t.a, t.b, t.c});
    frame.rotate(Point3D(0, 0, 0), Point3D(0, 0, 1), true, 90.0f);
    expectPoint(*t.a, 0, -1, 0, 1e-6f);
    expectPoint(*t.b, h, -h, 0, 1e-6f);
    expectPoint(*t.c, 0, 0, 1, 1e-6f);
    expectPoint(frame.xAxis(), 0, -1, 0, 1e-6f);
    expectPoint(frame.origin(), 0, 0, 0);
    // Absolute: a second step recomputes from the start.
    frame.rotate(Point3D(0, 0, 0), Point3D(0, 0, 1), false, 180.0f);
    // From the start, 180 degrees gives (-1, 0, 0), and half of it takes the soft point to (0, -1,
    // 0). Had the turn been added to the first one, the full point would stand at 270 degrees, on
    // (0, 1, 0).
    expectPoint(*t.a, -1, 0, 0, 1e-6f);
    expectPoint(*t.b, 0, -1, 0, 1e-6f);
}

TEST_F(FrameTransforms, RotatingAboutAFrameAxisUsesItsStartDirection)
{
    ThreePoints t(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1));
    ShapeAdjuster frame;
    select(frame, t.shape, {t.a});
    // The argument is the frame's own axis point, which the turn itself may move. Two calls with
    // 90 degrees end at (0, -1, 0) and not at (-1, 0, 0), because each starts again from the
    // captured state.
    frame.rotateAboutOrigin(*frame.zAxisPoint, 90.0f);
    frame.rotateAboutOrigin(*frame.zAxisPoint, 90.0f); // still about z: the axis was reset first
    expectPoint(*t.a, 0, -1, 0, 1e-6f);
    expectPoint(frame.zAxis(), 0, 0, 1, 1e-6f);
}

TEST_F(FrameTransforms, RotateXYZComposesTheThreeTurns)
{
    ThreePoints t(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1));
    ShapeAdjuster frame;
    select(frame, t.shape, {t.a, t.b, t.c});
    // The x turn of 0 does nothing, so y and z decide the result. The last turn uses the frame's z
    // as already turned: about world z, the first point would have stayed at (0, 0, 1).
    frame.rotateXYZ(0.0f, 90.0f, 90.0f);
    // About y: (1,0,0) -> (0,0,1) and the frame's z axis -> (-1,0,0); the second turn is
    // about that turned axis: (0,0,1) -> (0,-1,0), and (0,1,0) -> (0,0,1).
    expectPoint(frame.zAxis(), -1, 0, 0, 1e-6f);
    expectPoint(*t.a, 0, -1, 0, 1e-6f);
    expectPoint(*t.b, 0, 0, 1, 1e-6f);
}

TEST_F(FrameTransforms, ScalingMovesAPointByItsWeightedFactor)
{
    ThreePoints t(Point3D(2, 1, 1), Point3D(2, 1, 1), Point3D(2, 3, 1));
    t.b->weight = 0.5f;
    ShapeAdjuster frame;
    select(frame, t.shape, {t.a, t.b, t.c});
    frame.scale(Point3D(1, 1, 1), Point3D(1, 0, 0), false, 2.0f);
    // The distance from the centre along x is 1. Factor 2 gives 1 + 1 * 2 = 3, and weight 0.5
    // makes the factor 1.5, which gives 2.5.
    expectPoint(*t.a, 3, 1, 1);
    expectPoint(*t.b, 2.5f, 1, 1);
    expectPoint(*t.c, 3, 3, 1);
    frame.scale(Point3D(1, 1, 1), Point3D(1, 0, 0), true, 2.0f); // across: y and z scale
    // With the flag set, x is left alone and the other two directions scale. x is back at 2, since
    // scaling restarts from the captured points, and the third point's y becomes 1 + 2 * 2 = 5.
    expectPoint(*t.a, 2, 1, 1);
    expectPoint(*t.c, 2, 5, 1);
}

TEST_F(FrameTransforms, FlatteningPutsEveryFullyWeightedPointOnThePlaneThroughTheCentre)
{
    Shape grid;
    buildGrid(grid, 2, 2);
    for (Vertex* v : grid.vertices)
        v->z = 0.3f * v->x - 0.2f * v->y * v->y;
    // Vertex 4 lies at (1, 1) with z = 0.3 - 0.2 = 0.1. At weight 0.5 the factor 0 acts as 0.5, so
    // it gets halfway to the plane, to 0.175.
    grid.vertices[4]->weight = 0.5f;
    ShapeAdjuster frame;
    frame.setVertexSelection(allVertices(grid), listOf<Shape>({&grid}), false);
    // Factor 0 collapses the distance to the centre along z, so the points land on z = 0.25
    // whatever height they had.
    frame.scale(Point3D(0, 0, 0.25f), Point3D(0, 0, 1), false, 0.0f);
    for (int i = 0; i < grid.vertices.count; i++)
        if (i != 4) {
            EXPECT_FLOAT_EQ(grid.vertices[i]->z, 0.25f) << i;
        }
    EXPECT_NE(grid.vertices[4]->z, 0.25f);
    EXPECT_MESH_VALID(grid);
}

TEST_F(FrameTransforms, NegativeValuesSlideAlongTheSecondDirectionsOnlyWhenSliding)
{
    for (bool sliding : {false, true}) {
        SCOPED_TRACE(sliding);
        ThreePoints t(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(2, 0, 0));
        ShapeAdjuster frame;
        if (sliding) {
            // The first direction serves positive values and the second negative ones. At -1 the
            // second is multiplied by -1, so (1, 0, 0) takes the point to (-1, 0, 0).
            frame.addSlidingPoint(t.a, Point3D(0, 1, 0), Point3D(1, 0, 0));
            frame.addSlidingPoint(t.b, Point3D(0, 1, 0), Point3D(0, 0, 1));
        } else {
            frame.addMovingPoint(t.a, Point3D(0, 1, 0));
            frame.addMovingPoint(t.b, Point3D(0, 1, 0));
        }
        frame.setValue(-1.0f);
        if (sliding) {
            expectPoint(*t.a, -1, 0, 0);
            expectPoint(*t.b, 1, 0, -1);
        } else {
            expectPoint(*t.a, 0, -1, 0);
            expectPoint(*t.b, 1, -1, 0);
        }
        // A set value replaces the old one and is measured from the start position: y becomes 0.5,
        // not -0.5. The addition that follows builds on it and gives 0.75.
        frame.setValue(0.5f);
        expectPoint(*t.a, 0, 0.5f, 0);
        frame.addToValue(0.25f);
        expectPoint(*t.a, 0, 0.75f, 0);
        EXPECT_EQ(frame.value, 0.75f);
    }
}

TEST_F(FrameTransforms, MovesFollowTheWeightsAndLocalMovesTheStartAxes)
{
    ThreePoints t(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(2, 0, 0));
    t.b->weight = 0.5f;
    // The frame's x points along world y and its y along world -x, so a local move and a world
    // move by the same numbers give different results.
    ShapeAdjuster frame(Point3D(0, 1, 0), Point3D(-1, 0, 0), Point3D(0, 0, 1), Point3D(0, 0, 0));
    select(frame, t.shape, {t.a, t.b});
    frame.translateFromStart(Point3D(2, 0, 0));
    // Half of the shift by 2 is added to x = 1.
    expectPoint(*t.b, 2, 0, 0);
    frame.translate(Point3D(0, 2, 0));
    // This move adds to the previous one, so the full point has both shifts and the soft one half
    // of each.
    expectPoint(*t.a, 2, 2, 0);
    expectPoint(*t.b, 2, 1, 0);
    frame.moveOriginToLocal(Point3D(1, 0, 0)); // along the frame's x: world y
    // The earlier shifts are gone, because this move is measured from the start: one unit along
    // the frame's x leads to (0, 1, 0).
    expectPoint(*t.a, 0, 1, 0);
    expectPoint(frame.origin(), 0, 1, 0);
    frame.moveOriginTo(Point3D(0, 0, 4));
    // The origin goes from its start at zero to z = 4. The soft point follows by half, to z = 2,
    // with x back at its start value 1.
    expectPoint(*t.b, 1, 0, 2);
}

TEST_F(FrameTransforms, SizeAngleAndDistanceMeasures)
{
    // Size: one point measures 0; an object's pivot and mirror point do not count.
    Shape cube;
    buildCube(cube);
    // Either of these points would stretch the z extent far beyond the cube's 1 if it were
    // counted.
    cube.pivot().set(0, 0, 10);
    cube.mirror.point.set(0, 0, -10);
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({cube.vertices[0]}), listOf<Shape>({&cube}), false);
    EXPECT_EQ(frame.selectionSize(Point3D(0, 0, 1)), 0.0f);
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), false);
    // The direction has length 2 but the answer is still 1, so the axis is normalised before
    // measuring.
    EXPECT_FLOAT_EQ(frame.selectionSize(Point3D(0, 0, 2)), 1.0f);
    // The three sizes of one walk are those measured axis by axis.
    const Point3D axes[3] = {Point3D(1, 0, 0), Point3D(0, 3, 0), Point3D(1, 1, 0)};
    float sizes[3] = {-1, -1, -1};
    frame.selectionSizes(axes, sizes);
    for (int a = 0; a < 3; a++)
        EXPECT_FLOAT_EQ(sizes[a], frame.selectionSize(axes[a])) << a;
    // Along the diagonal of x and y, a unit cube reaches from one corner to the opposite one,
    // which is the root of 2.
    EXPECT_FLOAT_EQ(sizes[2], std::sqrt(2.0f));

    // Angles: two edges at a right angle, two faces at a right angle, two coplanar faces.
    Shape grid;
    buildGrid(grid, 2, 1);
    Vertex* corner = grid.vertices[0];
    Edge* along = grid.findEdge(corner, grid.vertices[1]);
    Edge* up = grid.findEdge(corner, grid.vertices[3]);
    // The vertex list is empty, so the angle has to come from the edges themselves. The same holds
    // for the two face selections below.
    frame.setEdgeSelection(listOf<Edge>({along, up}), listOf<Vertex>({}), listOf<Shape>({&grid}), false);
    EXPECT_FLOAT_EQ(frame.selectionAngle(), 90.0f);
    frame.setFaceSelection(listOf<Face>({cube.faces[1], cube.faces[2]}), listOf<Vertex>({}), listOf<Shape>({&cube}),
                           false);
    EXPECT_FLOAT_EQ(frame.selectionAngle(), 90.0f);
    frame.setFaceSelection(listOf<Face>({grid.faces[0], grid.faces[1]}), listOf<Vertex>({}), listOf<Shape>({&grid}),
                           false);
    // Two faces lying flat side by side measure 180 degrees although their normals are parallel.
    // The angle is the one between the faces, not between the normals.
    EXPECT_FLOAT_EQ(frame.selectionAngle(), 180.0f);

    // Distance: consecutive vertices summed.
    frame.setVertexSelection(listOf<Vertex>({grid.vertices[0], grid.vertices[2], grid.vertices[5]}),
                             listOf<Shape>({&grid}), false);
    // From (0, 0) to (2, 0) is 2, and on to (2, 1) is 1. The sum follows the order of the list,
    // not the straight line between its ends.
    EXPECT_FLOAT_EQ(frame.selectionDistance(), 3.0f);
}

TEST_F(FrameTransforms, SettingTheAngleOfThreePointsMovesOnlyTheThird)
{
    ThreePoints t(Point3D(1, 0, 0), Point3D(0, 0, 0), Point3D(0, 1, 0));
    ShapeAdjuster frame;
    select(frame, t.shape, {t.a, t.b, t.c});
    // The second point is the hinge, and the angle starts at 90 degrees. The third point turns
    // about the hinge, so its distance of 1 from there must survive both changes.
    frame.setSelectionAngle(45.0f);
    expectPoint(*t.a, 1, 0, 0);
    expectPoint(*t.b, 0, 0, 0);
    EXPECT_NEAR(frame.selectionAngle(), 45.0f, 1e-4f);
    frame.setSelectionAngle(120.0f);
    EXPECT_NEAR(frame.selectionAngle(), 120.0f, 1e-4f);
    EXPECT_NEAR(t.c->length(), 1.0f, 1e-6f);
}

TEST_F(FrameTransforms, SettingTheDistanceOfParallelFacesMovesOnlyTheSecondAlongTheFirstsNormal)
{
    Shape cube;
    buildCube(cube);
    cube.refresh(true, true, -1);
    Face* bottom = cube.faces[0]; // normal -z, the top lies the other way
    Face* top = cube.faces[1];
    GrowArray<Vertex*> points;
    collectFaceVertices(listOf<Face>({bottom, top}), points);
    ShapeAdjuster frame;
    frame.setFaceSelection(listOf<Face>({bottom, top}), points, listOf<Shape>({&cube}), false);
    frame.captureStart();
    EXPECT_FLOAT_EQ(frame.selectionDistance(), 1.0f);
    // The first face's normal points down while the second face lies above it. The gap has to grow
    // to the side where the second face already is, to z = 3, and must not follow the normal's
    // sign.
    frame.setSelectionDistance(3.0f);
    // Bit 4 of the index marks the upper vertices, 4 to 7. The lower four are moving points as
    // well, yet they have to stay at 0.
    for (int k = 0; k < 8; k++)
        EXPECT_FLOAT_EQ(cube.vertices[k]->z, k & 4 ? 3.0f : 0.0f) << k;
    EXPECT_MESH_VALID(cube);
}

TEST_F(FrameTransforms, SettingTheDistanceOfEdgesAndPointsScalesTheGaps)
{
    Shape grid;
    buildGrid(grid, 1, 2);
    Edge* e0 = grid.findEdge(grid.vertices[0], grid.vertices[1]);
    Edge* e1 = grid.findEdge(grid.vertices[2], grid.vertices[3]);
    Edge* e2 = grid.findEdge(grid.vertices[4], grid.vertices[5]);
    GrowArray<Vertex*> points = allVertices(grid);
    ShapeAdjuster frame;
    frame.setEdgeSelection(listOf<Edge>({e0, e1, e2}), points, listOf<Shape>({&grid}), false);
    EXPECT_FLOAT_EQ(frame.selectionDistance(), 2.0f);
    // The edges lie at y = 0, 1 and 2, so the gaps sum to 2. Asking for 4 doubles each gap and
    // gives 0, 2 and 4, with the first edge held in place.
    frame.setSelectionDistance(4.0f);
    EXPECT_FLOAT_EQ(grid.vertices[2]->y, 2.0f);
    EXPECT_FLOAT_EQ(grid.vertices[4]->y, 4.0f);
    EXPECT_FLOAT_EQ(grid.vertices[0]->y, 0.0f);
    EXPECT_MESH_VALID(grid);

    ThreePoints t(Point3D(1, 1, 1), Point3D(2, 1, 1), Point3D(2, 3, 1));
    select(frame, t.shape, {t.a, t.b, t.c});
    // The gaps are 1 and 2, which sum to 3, so 6 doubles them. The last point ends 2 along x and 4
    // along y from the first, at (3, 5, 1).
    frame.setSelectionDistance(6.0f);
    expectPoint(*t.a, 1, 1, 1);
    expectPoint(*t.c, 3, 5, 1);
}

TEST_F(FrameTransforms, AligningAnAxisTurnsTheSelectionAboutTheOrigin)
{
    ThreePoints t(Point3D(2, 0, 0), Point3D(0, 0, 0), Point3D(0, 0, 0));
    ShapeAdjuster frame;
    // Set before the selection is handed over, because select captures the start and the turn uses
    // its origin. The point's offset (1, 0, 0) turns to (0, 1, 0), which puts it at (1, 1, 0).
    frame.setOrigin(Point3D(1, 0, 0));
    select(frame, t.shape, {t.a});
    frame.alignAxis(0, Point3D(0, 1, 0));
    expectPoint(frame.xAxis(), 0, 1, 0, 1e-6f);
    expectPoint(*t.a, 1, 1, 0, 1e-6f);
}

TEST_F(FrameTransforms, OppositeDirectionsHalfTurnAndAHalfTurnedCubeIsNotInsideOut)
{
    Shape cube;
    buildCube(cube, Point3D(0, 0, 0));
    cube.refresh(true, true, -1);
    const double volume = enclosedVolume(cube);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), true);
    frame.captureStart();
    // The cross product of opposite directions is zero and gives no axis to turn about, so some
    // perpendicular has to be chosen. The test therefore fixes y but asks of x just unit length.
    frame.alignAxis(1, Point3D(0, -1, 0));
    expectPoint(frame.yAxis(), 0, -1, 0, 1e-6f);
    EXPECT_NEAR(frame.xAxis().length(), 1.0f, 1e-6f);
    // Simply negating one axis would mirror the cube and reverse its faces. The unchanged volume
    // and the orientation check tell a real half turn from that.
    EXPECT_NEAR(enclosedVolume(cube), volume, 1e-5);
    EXPECT_EQ(orientationFault(cube), "");
    EXPECT_MESH_VALID(cube);

    // The incremental turn between opposite vectors also half-turns.
    frame.captureStart();
    frame.rotateBetween(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(-1, 0, 0));
    EXPECT_NEAR(enclosedVolume(cube), volume, 1e-5);
    // The cube is centred on the origin, so after a half turn its corners still lie at x = 0.5 or
    // -0.5.
    for (const Vertex* v : cube.vertices)
        EXPECT_NEAR(std::fabs(v->x), 0.5f, 1e-6f);
}

TEST_F(FrameTransforms, RotateBetweenTurnsIncrementallyFromWhereThePointsAre)
{
    ThreePoints t(Point3D(1, 0, 0), Point3D(0, 0, 0), Point3D(0, 0, 0));
    ShapeAdjuster frame;
    select(frame, t.shape, {t.a});
    frame.rotateBetween(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(0, 1, 0));
    expectPoint(*t.a, 0, 1, 0, 1e-6f);
    // The same pair of directions turns the point by another 90 degrees, from (0, 1, 0) to (-1, 0,
    // 0). Working from the start would have left it where it was.
    frame.rotateBetween(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(0, 1, 0));
    expectPoint(*t.a, -1, 0, 0, 1e-6f);
    frame.rotateBetween(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(0, 0, 0)); // no target: stays
    expectPoint(*t.a, -1, 0, 0, 1e-6f);
}

TEST_F(FrameTransforms, DegenerateInputsLeaveEverythingFinite)
{
    // A zero axis turns nothing.
    {
        ThreePoints t(Point3D(1, 2, 3), Point3D(0, 0, 0), Point3D(0, 0, 0));
        ShapeAdjuster frame;
        select(frame, t.shape, {t.a, t.b});
        frame.rotate(Point3D(0, 0, 0), Point3D(0, 0, 0), false, 180.0f);
        expectPoint(*t.a, 1, 2, 3);
        expectPoint(frame.xAxis(), 1, 0, 0);
    }
    // Collinear points have no plane for their angle.
    {
        ThreePoints t(Point3D(-1, 0, 0), Point3D(0, 0, 0), Point3D(1, 0, 0));
        ShapeAdjuster frame;
        select(frame, t.shape, {t.a, t.b, t.c});
        // The angle itself can still be measured. Setting it needs an axis perpendicular to both
        // arms, which arms on one line do not define, so the third point stays.
        EXPECT_FLOAT_EQ(frame.selectionAngle(), 180.0f);
        frame.setSelectionAngle(90.0f);
        expectPoint(*t.c, 1, 0, 0);
    }
    // A selection flat along the axis has no size to scale to.
    {
        ThreePoints t(Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(2, 1, 0));
        ShapeAdjuster frame;
        select(frame, t.shape, {t.a, t.b, t.c});
        // The extent along z is 0, so the ratio of wanted to present size would be a division by
        // zero. The points have to stay as they are.
        frame.setSelectionSize(Point3D(0, 0, 0), Point3D(0, 0, 1), 2.0f);
        for (const Vertex* v : {t.a, t.b, t.c})
            EXPECT_TRUE(isFinite(*v));
        expectPoint(*t.c, 2, 1, 0);
        frame.setSelectionSize(Point3D(0, 0, 0), Point3D(1, 0, 0), 4.0f);
        // Along x the extent is 2, so a size of 4 means factor 2, and x = 2 becomes 4. The refused
        // request before it has left nothing behind.
        expectPoint(*t.c, 4, 1, 0);
    }
    // A zero-length edge has no distance; points all in one place have none either.
    {
        Shape mesh;
        Vertex* a = addVertex(mesh, 0, 0, 0);
        Vertex* b = addVertex(mesh, 0, 0, 0);
        Vertex* c = addVertex(mesh, 0, 1, 0);
        Vertex* d = addVertex(mesh, 1, 1, 0);
        // Both ends lie at the same place, so this edge has no direction to measure along. The
        // distance reads 0, and setting it must not move the other edge either.
        Edge* point = addEdge(mesh, a, b);
        Edge* line = addEdge(mesh, c, d);
        ShapeAdjuster frame;
        frame.setEdgeSelection(listOf<Edge>({point, line}), listOf<Vertex>({a, b, c, d}), listOf<Shape>({&mesh}),
                               false);
        EXPECT_EQ(frame.selectionDistance(), 0.0f);
        frame.setSelectionDistance(2.0f);
        expectPoint(*c, 0, 1, 0);
        expectPoint(*d, 1, 1, 0);
        EXPECT_MESH_VALID(mesh);
    }
}

TEST_F(FrameTransforms, TurningADisplacedObjectTurnsItsLevelsRigidly)
{
    Shape cube;
    buildCube(cube, Point3D(0, 0, 0));
    cube.setDisplayLevel(1);
    sculpt(cube, 1, 5);
    // The pointer is taken before the turn and used after it, so the test relies on the turn
    // moving the vertices of this same mesh in their existing order.
    InnerShape* level = cube.levelMesh(1);
    std::vector<Point3D> before;
    for (const Vertex* v : level->vertices)
        before.push_back(positionOf(v));
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), true);
    frame.captureStart();
    frame.rotate(frame.origin(), Point3D(0, 0, 1), false, 90.0f);
    // Turning clockwise by 90 degrees about z takes (x, y) to (y, -x). The sculpted vertices have
    // to follow this exactly like the base cube, which shows that the displacement turned with it.
    for (size_t i = 0; i < before.size(); i++)
        expectPoint(*level->vertices[int(i)], P3{before[i].y, -before[i].x, before[i].z}, 1e-5f);
    expectPoint(cube.axisX(), 0, -1, 0, 1e-6f);
    // The mirror plane belongs to the object, so its normal turns along with the axes.
    expectPoint(cube.mirror.normal, 0, -1, 0, 1e-6f);
    EXPECT_MESH_VALID(cube);
    EXPECT_MESH_VALID(*level);
}

TEST_F(FrameTransforms, AStepWithoutACaptureStartsFromTheHandOverFrameAndPositions)
{
    ThreePoints t(Point3D(1, 0, 0), Point3D(3, 0, 0), Point3D(0, 0, 0));
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({t.a, t.b}), listOf<Shape>({&t.shape}), true);
    expectPoint(frame.origin(), 2, 0, 0);
    // No captureStart was called, so the hand-over itself must have set the start. The second
    // shift replaces the first: the origin ends at y = 2, not 3.
    frame.translateFromStart(Point3D(0, 1, 0));
    frame.translateFromStart(Point3D(0, 2, 0));
    expectPoint(frame.origin(), 2, 2, 0);
    expectPoint(*t.a, 1, 2, 0);
    // Handing the points over again makes their moved positions the new start. About (2, 2, 0),
    // the half turn takes (1, 2, 0) to (3, 2, 0), and the 90 degree step before it does not add to
    // it.
    frame.setVertexSelection(listOf<Vertex>({t.a, t.b}), listOf<Shape>({&t.shape}), true);
    frame.rotate(frame.origin(), Point3D(0, 0, 1), false, 90.0f);
    frame.rotate(frame.origin(), Point3D(0, 0, 1), false, 180.0f);
    expectPoint(frame.xAxis(), -1, 0, 0, 1e-6f);
    expectPoint(*t.a, 3, 2, 0, 1e-6f);
}
