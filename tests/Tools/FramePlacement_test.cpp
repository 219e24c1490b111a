/*
 * Checks where a ShapeAdjuster puts its origin and axes when it is handed objects, faces or
 * vertices, under the auto orient modes 0, 2, 3 and 4. The tests build a small mesh, prepare its
 * pivot, axes, normals or weights, choose the mode, pass the selection and read the frame back.
 * The mode must be set before the selection, since the frame is placed during that call. The
 * switches allowReposition and editMode belong to the class, not to one frame, so a changed value
 * reaches the other frames as well.
 */
#include "Tools/ShapeAdjuster.h"

#include "Base/Face.h"
#include "Shapes/Shape.h"

#include "Tools/AdjusterHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using FramePlacement = AdjusterTest;

// Local axes turned a quarter about Z: X along world Y, Y along world -X.
void turnAxes(Shape& s)
{
    // X cross Y is still Z with these values, so the axes stay right-handed and differ from the
    // world's by a turn, not a mirroring.
    s.axisX().set(0, 1, 0);
    s.axisY().set(-1, 0, 0);
    s.axisZ().set(0, 0, 1);
}

void expectWorldAxes(const ShapeAdjuster& f)
{
    expectPoint(f.xAxis(), 1, 0, 0, 1e-6f);
    expectPoint(f.yAxis(), 0, 1, 0, 1e-6f);
    expectPoint(f.zAxis(), 0, 0, 1, 1e-6f);
}

} // namespace

TEST_F(FramePlacement, WithRepositioningOffTheOriginStaysButTheAxesStillTurn)
{
    Shape grid;
    buildGrid(grid, 1, 1);
    for (Vertex* v : grid.vertices) { // the quad stood up in the x-z plane, facing -y
        // z takes the old y before y is cleared; the other order would flatten the quad to a line.
        // The refresh below then brings the normals in line with the moved vertices, which mode 3
        // reads.
        v->z = v->y;
        v->y = 0.0f;
    }
    grid.refresh(true, true, -1);
    ShapeAdjuster::allowReposition = false;
    ShapeAdjuster frame;
    frame.autoOrientMode = 3;
    frame.setFaceSelection(listOf<Face>({grid.faces[0]}), allVertices(grid), listOf<Shape>({&grid}), true);
    // The face's middle is (0.5, 0, 0.5), but the origin stays at zero. The y axis still turns to
    // the face normal.
    expectPoint(frame.origin(), 0, 0, 0);
    expectPoint(frame.yAxis(), 0, -1, 0, 1e-6f);
}

TEST_F(FramePlacement, ModeFourKeepsTheAxesAcrossSelectionChanges)
{
    Shape cube;
    buildCube(cube);
    turnAxes(cube);
    ShapeAdjuster frame;
    frame.autoOrientMode = 4;
    // These axes match neither the world's nor the cube's turned ones, so they can be found again
    // below just by being kept.
    frame.setAxes(Point3D(0, 0, 1), Point3D(1, 0, 0), Point3D(0, 1, 0));
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), true);
    frame.setVertexSelection(listOf<Vertex>({cube.vertices[0]}), listOf<Shape>({&cube}), true);
    expectPoint(frame.xAxis(), 0, 0, 1);
    expectPoint(frame.yAxis(), 1, 0, 0);
    expectPoint(frame.origin(), 0, 0, 0); // the origin does follow
}

// The box spans x from 0 to 10 and y from 0 to 2, which gives (5, 1, 0). Counting the soft point
// at -5 would move x to 2.5, and dropping the soft first point would move it to 1.
TEST_F(FramePlacement, TheFirstPointSeedsTheBoxEvenWhenSoftButOtherSoftPointsDoNotCount)
{
    Shape grid;
    buildGrid(grid, 3, 1);
    Vertex* soft = grid.vertices[0];
    soft->set(10, 0, 0);
    soft->weight = 0.5f;
    grid.vertices[1]->set(0, 0, 0);
    grid.vertices[2]->set(2, 2, 0);
    grid.vertices[3]->set(-5, 0, 0);
    grid.vertices[3]->weight = 0.5f;
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({soft, grid.vertices[1], grid.vertices[2], grid.vertices[3]}),
                             listOf<Shape>({&grid}), true);
    expectPoint(frame.origin(), 5, 1, 0);
}

TEST_F(FramePlacement, ObjectsOrientToTheirAxesAloneAndToTheWorldTogether)
{
    Shape a, b;
    buildCube(a);
    buildCube(b, Point3D(3, 0, 0));
    turnAxes(a);
    turnAxes(b);
    a.pivot().set(0, 0, 0);
    b.pivot().set(4, 2, 0);
    GrowArray<Vertex*> points = allVertices(a);
    for (Vertex* v : b.vertices)
        points.append(v);
    // In these three modes two objects get the world axes although both carry the same turned
    // ones. The origin lies midway between the pivots (0, 0, 0) and (4, 2, 0), at (2, 1, 0).
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        ShapeAdjuster frame;
        frame.autoOrientMode = mode;
        frame.setAxes(Point3D(0, 0, 1), Point3D(1, 0, 0), Point3D(0, 1, 0));
        frame.setObjectSelection(listOf<Shape>({&a, &b}), points, true);
        expectWorldAxes(frame);
        expectPoint(frame.origin(), 2, 1, 0);
        // The same frame, now given one object, has to drop the world axes and take that object's
        // own.
        frame.setObjectSelection(listOf<Shape>({&a}), allVertices(a), true);
        expectPoint(frame.xAxis(), 0, 1, 0);
        expectPoint(frame.yAxis(), -1, 0, 0);
    }
}

TEST_F(FramePlacement, AVertexFacingUpInNormalModeGetsTheWorldAxes)
{
    Shape grid;
    buildGrid(grid, 1, 1);
    Vertex* v = grid.vertices[3];
    // The normal is set by hand and no refresh follows, since recomputing would overwrite it. It
    // already points along world y, where the frame's y goes, so no tilt is left.
    v->normal.set(0, 1, 0);
    ShapeAdjuster frame;
    frame.autoOrientMode = 3;
    frame.setAxes(Point3D(0, 0, 1), Point3D(1, 0, 0), Point3D(0, 1, 0));
    frame.setVertexSelection(listOf<Vertex>({v}), listOf<Shape>({&grid}), true);
    expectWorldAxes(frame);
    expectPoint(frame.origin(), 1, 1, 0);
}

TEST_F(FramePlacement, TwoFacesInNormalModeTakeTheirAverageNormalAndTheSecondFacesFirstEdge)
{
    Shape cube;
    buildCube(cube);
    cube.refresh(true, true, -1);
    Face* top = cube.faces[1];   // +z
    Face* front = cube.faces[2]; // -y
    ShapeAdjuster frame;
    frame.autoOrientMode = 3;
    GrowArray<Vertex*> points;
    collectFaceVertices(listOf<Face>({top, front}), points);
    frame.setFaceSelection(listOf<Face>({top, front}), points, listOf<Shape>({&cube}), true);
    // The normals (0, 0, 1) and (0, -1, 0) add up to (0, -1, 1), whose length is the root of 2.
    // Normalised, that is (0, -h, h).
    const float h = std::sqrt(0.5f);
    expectPoint(frame.yAxis(), 0, -h, h, 1e-6f);
    const Point3D edge = *front->corners[1].vertex - *front->corners[0].vertex;
    // The x axis has to be perpendicular both to the averaged normal and to the second face's
    // first edge. These checks fix its line but not its sign.
    EXPECT_NEAR(Point3D::dot(frame.xAxis(), frame.yAxis()), 0.0f, 1e-6f);
    EXPECT_NEAR(Point3D::dot(frame.xAxis(), edge), 0.0f, 1e-6f);
    EXPECT_NEAR(frame.xAxis().length(), 1.0f, 1e-6f);
    EXPECT_NEAR(frame.zAxis().length(), 1.0f, 1e-6f);
}

TEST_F(FramePlacement, EditModeNeedsAnEditedShapeAndLeavingItHandsTheFrameToTheObject)
{
    ShapeAdjuster empty;
    // This frame was given no selection, so the request is refused and the shared flag stays off.
    empty.setEditMode(true);
    EXPECT_FALSE(ShapeAdjuster::editMode);

    Shape cube;
    buildCube(cube);
    ShapeAdjuster frame;
    frame.setObjectSelection(listOf<Shape>({&cube}), allVertices(cube), true);
    frame.setEditMode(true);
    ASSERT_TRUE(ShapeAdjuster::editMode);
    const Point3D before = positionOf(cube.vertices[7]);
    frame.translateFromStart(Point3D(1, 2, 3));
    // The turn starts from the frame as already moved, so the shift to (1, 2, 3) survives. Turning
    // clockwise by 90 degrees about z takes x to (0, -1, 0) and y to (1, 0, 0).
    frame.rotate(frame.origin(), Point3D(0, 0, 1), true, 90.0f);
    expectPoint(*cube.vertices[7], P3{before.x, before.y, before.z}); // only the frame moved
    expectPoint(frame.xAxis(), 0, -1, 0, 1e-6f);
    // Leaving the mode writes the frame's origin and axes into the cube's pivot and axes. Until
    // then the changes exist in the frame alone.
    frame.setEditMode(false);
    EXPECT_FALSE(ShapeAdjuster::editMode);
    expectPoint(cube.pivot(), 1, 2, 3);
    expectPoint(cube.axisY(), 1, 0, 0, 1e-6f);
    expectPoint(cube.axisX(), 0, -1, 0, 1e-6f);
    expectPoint(cube.axisZ(), 0, 0, 1, 1e-6f);
    EXPECT_MESH_VALID(cube);
}

TEST_F(FramePlacement, PlacingTheFrameOnAFaceKeepsTheSelection)
{
    Shape grid;
    buildGrid(grid, 2, 1);
    ShapeAdjuster frame;
    frame.setVertexSelection(listOf<Vertex>({grid.vertices[0]}), listOf<Shape>({&grid}), true);
    frame.placeFrameOnElement(grid.faces[1]);
    expectPoint(frame.origin(), 1.5f, 0.5f, 0.0f);
    EXPECT_EQ(toVector(frame.movingPoints), (std::vector<Vertex*>{grid.vertices[0]}));
    EXPECT_EQ(frame.selectedFaces.count, 0);
    // The frame sits on face 1, yet vertex 0 is what moves. Vertex 1 is a corner of that face and
    // stays, so placing the frame did not change what it drags.
    frame.translateFromStart(Point3D(0, 0, 1));
    expectPoint(*grid.vertices[0], 0, 0, 1);
    expectPoint(*grid.vertices[1], 1, 0, 0);
}
