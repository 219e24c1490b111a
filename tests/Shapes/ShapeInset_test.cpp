// Inset scale: which border vertices move, their directions and factors, and that the
// amount is the distance each border edge line moves.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/RecordingEditFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

Shape* newGrid(int cols, int rows)
{
    Shape* s = new Shape;
    buildGrid(*s, cols, rows);
    s->renumberElements();
    s->refresh(true, true, -1);
    return s;
}

// The direction registered for v; fails the test when v was not registered.
Point3D directionOf(const RecordingEditFrame& frame, const Vertex* v)
{
    const int i = frame.movingPoints.indexOf(const_cast<Vertex*>(v));
    EXPECT_GE(i, 0);
    return i >= 0 ? frame.directions.data[i] : Point3D(0, 0, 0);
}

void expectDirection(const Point3D& d, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(d.x, x, 1e-5f) << what;
    EXPECT_NEAR(d.y, y, 1e-5f) << what;
    EXPECT_NEAR(d.z, z, 1e-5f) << what;
}

// The grid vertex (i, j) of a grid cols wide.
Vertex* at(Shape& s, int cols, int i, int j) { return s.vertices.data[j * (cols + 1) + i]; }

} // namespace

TEST(ShapeInset, AQuadCornerTakesTheBisectorWhicheverEdgeComesFirst)
{
    for (bool reversed : {false, true}) {
        Shape* s = new Shape;
        buildQuad(*s);
        if (reversed)
            for (int i = 0, j = s->edges.count - 1; i < j; i++, j--)
                std::swap(s->edges.data[i], s->edges.data[j]);
        s->renumberElements();
        s->refresh(true, true, -1);
        const std::string what = reversed ? "edges reversed" : "edges in order";
        RecordingEditFrame frame;
        s->insetFaces(listOf({s->faces.data[0]}), &frame);
        EXPECT_MESH_VALID(*s);
        ASSERT_EQ(frame.movingPoints.count, 4) << what;
        ASSERT_EQ(frame.editedShapes.count, 1);
        expectDirection(directionOf(frame, s->vertices.data[0]), -1, -1, 0, what);
        expectDirection(directionOf(frame, s->vertices.data[2]), 1, 1, 0, what);
        // An amount t moves every side out by t.
        frame.setValue(0.25f);
        Point3D lo, hi;
        s->faces.data[0]->bounds(lo, hi);
        expectDirection(lo, -0.25f, -0.25f, 0, what);
        expectDirection(hi, 1.25f, 1.25f, 0, what);
        s->recycle();
    }
}

TEST(ShapeInset, TwoQuadsSlideTheSharedEdgeEndsAlongIt)
{
    Shape* s = newGrid(2, 1);
    RecordingEditFrame frame;
    s->insetFaces(listOf({s->faces.data[0], s->faces.data[1]}), &frame);
    ASSERT_EQ(frame.movingPoints.count, 6);
    expectDirection(directionOf(frame, at(*s, 2, 1, 0)), 0, -1, 0, "bottom of the shared edge");
    expectDirection(directionOf(frame, at(*s, 2, 1, 1)), 0, 1, 0, "top of the shared edge");
    expectDirection(directionOf(frame, at(*s, 2, 0, 0)), -1, -1, 0, "corner");
    expectDirection(directionOf(frame, at(*s, 2, 2, 1)), 1, 1, 0, "corner");
    s->recycle();
}

TEST(ShapeInset, AThreeByThreeBlockKeepsItsInnerVerticesStill)
{
    Shape* s = newGrid(5, 5);
    GrowArray<Face*> block;
    for (int j = 1; j <= 3; j++)
        for (int i = 1; i <= 3; i++)
            block.append(s->faces.data[j * 5 + i]);
    RecordingEditFrame frame;
    s->insetFaces(block, &frame);
    EXPECT_EQ(frame.movingPoints.count, 12);
    for (int j = 2; j <= 3; j++)
        for (int i = 2; i <= 3; i++)
            EXPECT_LT(frame.movingPoints.indexOf(at(*s, 5, i, j)), 0);
    // A border vertex between two corners slides straight out along its inner edge.
    expectDirection(directionOf(frame, at(*s, 5, 2, 1)), 0, -1, 0, "bottom side");
    expectDirection(directionOf(frame, at(*s, 5, 4, 3)), 1, 0, 0, "right side");
    expectDirection(directionOf(frame, at(*s, 5, 1, 1)), -1, -1, 0, "corner");
    frame.setValue(-0.25f);
    // Inset: the block's sides move in by 0.25.
    EXPECT_NEAR(at(*s, 5, 1, 1)->x, 1.25f, 1e-5f);
    EXPECT_NEAR(at(*s, 5, 3, 1)->y, 1.25f, 1e-5f);
    EXPECT_NEAR(at(*s, 5, 4, 2)->x, 3.75f, 1e-5f);
    s->recycle();
}

TEST(ShapeInset, NothingMovesForAClosedMeshOrAnotherShapesFaces)
{
    Shape* cube = new Shape;
    buildCube(*cube);
    cube->renumberElements();
    cube->refresh(true, true, -1);
    RecordingEditFrame frame;
    GrowArray<Face*> all(cube->faces);
    cube->insetFaces(all, &frame);
    EXPECT_EQ(frame.movingPoints.count, 0);
    EXPECT_EQ(frame.editedShapes.count, 1);

    Shape* grid = newGrid(2, 2);
    RecordingEditFrame other;
    grid->insetFaces(listOf({cube->faces.data[0]}), &other);
    EXPECT_EQ(other.movingPoints.count, 0);
    EXPECT_MESH_VALID(*grid);
    EXPECT_MESH_VALID(*cube);
    cube->recycle();
    grid->recycle();
}

TEST(ShapeInset, AVertexWithTwoInnerEdgesTakesTheBisectorOutOfTheRegion)
{
    // Three faces of a 2 x 2 grid: the centre has two border and two inner edges (mark -7),
    // a reflex corner of the region; out of it is toward the unlisted face.
    Shape* s = newGrid(2, 2);
    RecordingEditFrame frame;
    s->insetFaces(listOf({s->faces.data[0], s->faces.data[1], s->faces.data[2]}), &frame);
    expectDirection(directionOf(frame, at(*s, 2, 1, 1)), 1, 1, 0, "centre");
    s->recycle();
}

TEST(ShapeInset, AStraightBorderCornerStaysFinite)
{
    // One face with a corner on a straight side: (1, 0) lies between (0, 0) and (2, 0).
    Shape* s = new Shape;
    Vertex* a = addVertex(*s, 0, 0, 0);
    Vertex* b = addVertex(*s, 1, 0, 0);
    Vertex* c = addVertex(*s, 2, 0, 0);
    Vertex* d = addVertex(*s, 2, 1, 0);
    Vertex* e = addVertex(*s, 0, 1, 0);
    addFace(*s, {a, b, c, d, e});
    s->finishTopology();
    s->renumberElements();
    s->refresh(true, true, -1);
    RecordingEditFrame frame;
    s->insetFaces(listOf({s->faces.data[0]}), &frame);
    expectDirection(directionOf(frame, b), 0, -1, 0, "straight corner");
    expectDirection(directionOf(frame, a), -1, -1, 0, "corner");
    for (const Point3D& p : frame.directions)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    s->recycle();
}
