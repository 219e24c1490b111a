// The knife, splitting an edge with its mirror, filling a drawn loop as a hole, and
// remaking a line from a subdivided curve.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A knife quad standing on the line through (x0, y0) and (x1, y1) in the z = 0 plane,
// reaching from z = -1 to z = 1.
void cutAlongLine(Shape& s, float x0, float y0, float x1, float y1)
{
    // The corners go round the quad's outline. The quad ends at the two given points, so edges
    // beyond them are not cut, although they lie on the same line.
    s.cutAlongQuad(Point3D(x0, y0, 1), Point3D(x0, y0, -1), Point3D(x1, y1, -1), Point3D(x1, y1, 1));
}

// Comparing vertex pairs finds two vertices at one place. The edge loop is still needed for an
// edge that has the same vertex at both ends, which no pair would show.
void expectNoCoincidentVertices(const InnerShape& s)
{
    for (int i = 0; i < s.vertices.count; i++)
        for (int j = i + 1; j < s.vertices.count; j++)
            EXPECT_GT(s.vertices.data[i]->distanceTo(*s.vertices.data[j]), 1e-5f) << i << " " << j;
    for (const Edge* e : s.edges)
        EXPECT_GT(e->end1->distanceTo(*e->end2), 1e-5f);
}

// A line shape through the points, its edges chained in order (no faces).
void buildLine(Shape& s, const std::vector<Point3D>& points)
{
    // The first point has no predecessor and adds no edge, so n points give an open chain of n - 1
    // edges.
    Vertex* previous = nullptr;
    for (const Point3D& p : points) {
        Vertex* v = addVertex(s, p.x, p.y, p.z);
        if (previous)
            addEdge(s, previous, v);
        previous = v;
    }
}

} // namespace

// ---- Knife

TEST(ShapeKnife, AcrossAQuadSplitsItInTwo)
{
    // The cut crosses the bottom and top sides. Two crossings give 4 + 2 = 6 vertices; two split
    // sides and the chord between the crossings give 4 + 2 + 1 = 7 edges. New vertices are
    // appended, so the chord joins 4 and 5.
    Shape s;
    buildQuad(s);
    cutAlongLine(s, 0.5f, -1.0f, 0.5f, 2.0f);
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(6, s.vertices.count);
    EXPECT_EQ(2, s.faces.count);
    EXPECT_EQ(7, s.edges.count);
    EXPECT_EQ(2, s.countFacesWithSides(4));
    EXPECT_NE(nullptr, s.findEdge(s.vertices.data[4], s.vertices.data[5]));
}

// The knife stops at y = 0.5, inside the face, and crosses just the bottom side. With a single
// crossing there is no chord: the face stays whole and gains a fifth corner.
TEST(ShapeKnife, AcrossOneEdgeSplitsOnlyThatEdge)
{
    Shape s;
    buildQuad(s);
    cutAlongLine(s, 0.5f, -1.0f, 0.5f, 0.5f);
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(5, s.vertices.count);
    EXPECT_EQ(1, s.faces.count);
    EXPECT_EQ(5, s.faces.data[0]->corners.count);
    expectPoint(*s.vertices.data[4], 0.5f, 0.0f, 0.0f);
}

// The change count rises even when nothing is cut, so it can't tell a caller whether the knife hit
// the mesh.
TEST(ShapeKnife, MissingChangesNothingButTheCount)
{
    Shape s;
    buildQuad(s);
    const int before = s.changeCount();
    cutAlongLine(s, 5.0f, -1.0f, 5.0f, 2.0f);
    EXPECT_GT(s.changeCount(), before);
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(4, s.vertices.count);
    EXPECT_EQ(1, s.faces.count);
}

TEST(ShapeKnife, ThroughAVertexUsesTheVertexOnce)
{
    // The line through the grid's centre (1, 1) with slope 0.5 crosses the left border at
    // (0, 0.5), the right border at (2, 1.5), and the four edges at the centre at their ends.
    Shape s;
    buildGrid(s, 2, 2);
    // Rows of a 2 x 2 grid hold three vertices, so the centre (1, 1) is 1 * 3 + 1 = 4.
    Vertex* centre = s.vertices.data[4];
    cutAlongLine(s, -2.0f, -0.5f, 4.0f, 2.5f);
    EXPECT_MESH_VALID(s);
    expectNoCoincidentVertices(s);
    // Only the two border crossings are new: 9 + 2 = 11 vertices. Two of the four faces are
    // halved, giving 6, and 12 edges gain two from splits and two from chords, giving 16. A second
    // vertex at the centre would raise these counts.
    EXPECT_EQ(11, s.vertices.count);
    EXPECT_EQ(6, s.faces.count);
    EXPECT_EQ(16, s.edges.count);
    EXPECT_TRUE(s.vertices.contains(centre));
    // Both chords end at the centre.
    int chords = 0;
    // The chords' far ends are 1 away from the centre in x and 0.5 in y. Grid edges at the centre
    // differ from it in one coordinate only, so these ranges leave them out.
    for (const Edge* e : s.edges)
        if (e->hasEnd(centre) && std::fabs(e->otherEnd(centre)->x - 1.0f) > 0.5f &&
            std::fabs(e->otherEnd(centre)->y - 1.0f) > 0.25f && std::fabs(e->otherEnd(centre)->y - 1.0f) < 0.75f)
            chords++;
    EXPECT_EQ(2, chords);
}

// ---- Splitting an edge with its mirror

TEST(ShapeSplitEdge, WithoutSymmetryPointsAreTheirOwnPartners)
{
    Shape s;
    buildQuad(s);
    // The split takes this vertex into the shape, so the test does not recycle it.
    Vertex* p = new Vertex(0.5f, 0.0f, 0.0f);
    s.splitEdgeWithMirror(s.findEdge(s.vertices.data[0], s.vertices.data[1]), listOf({p}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(5, s.vertices.count);
    EXPECT_EQ(p, p->partner);
    EXPECT_EQ(5, s.faces.data[0]->corners.count);
}

// The split edge runs from x = -1 to 0, and its mirror edge from 0 to 1 gets a vertex made by the
// call. That makes 6 + 2 = 8 vertices, with the two new ones linked to each other both ways.
TEST(ShapeSplitEdge, LiveSymmetrySplitsTheMirrorEdgeAndLinksThePoints)
{
    Shape s;
    buildMirroredGrid(s, 2, 1); // x from -1 to 1
    Vertex* p = new Vertex(-0.5f, 0.0f, 0.0f);
    s.splitEdgeWithMirror(s.findEdge(s.vertices.data[0], s.vertices.data[1]), listOf({p}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(8, s.vertices.count);
    ASSERT_TRUE(p->partner && p->partner != p);
    EXPECT_EQ(p, p->partner->partner);
    expectPoint(*p->partner, 0.5f, 0.0f, 0.0f);
    EXPECT_TRUE(s.vertices.contains(p->partner));
    EXPECT_EQ(5, s.faces.data[0]->corners.count);
    EXPECT_EQ(5, s.faces.data[1]->corners.count);
}

// The edge between the two middle vertices lies on x = 0 and is its own mirror image. Splitting it
// a second time would put two vertices at one place, so only one is added and it is its own
// partner.
TEST(ShapeSplitEdge, EdgeOnTheMirrorPlaneHasNoMirrorEdge)
{
    Shape s;
    buildMirroredGrid(s, 2, 1);
    Vertex* p = new Vertex(0.0f, 0.5f, 0.0f);
    s.splitEdgeWithMirror(s.findEdge(s.vertices.data[1], s.vertices.data[4]), listOf({p}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(7, s.vertices.count);
    EXPECT_EQ(p, p->partner);
}

// ---- Filling a drawn loop as a hole

TEST(ShapeHoleFace, ClockwiseLoopIsFilledFacingTheHost)
{
    Shape s;
    buildQuad(s);
    s.refresh(true, false, -1);
    Face* host = s.faces.data[0];
    // Clockwise seen from +z, the side the host faces; the vertices are new to the shape.
    std::vector<Vertex*> loop = {new Vertex(0.25f, 0.25f, 0), new Vertex(0.25f, 0.75f, 0),
                                 new Vertex(0.75f, 0.75f, 0), new Vertex(0.75f, 0.25f, 0)};
    GrowArray<Vertex*> list;
    for (Vertex* v : loop)
        list.append(v);
    s.insertFaceAsHole(list, host);
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(8, s.vertices.count);
    // Four edges for the host and four for the loop: no edge joins the hole to the outer ring.
    EXPECT_EQ(8, s.edges.count);
    ASSERT_EQ(2, s.faces.count);
    ASSERT_EQ(1, host->holes.count);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(loop[k], host->holes.data[0].corners.data[k].vertex);
    // The hole keeps the loop's order, as checked above, while the filler must face +z like the
    // host. A clockwise loop would face -z, so the filler runs through it the other way round.
    Face* filler = s.faces.data[1];
    expectPoint(filler->normal, 0, 0, 1);
    expectPoint(host->normal, 0, 0, 1);
    // Exactly four edges have one face, the outer sides. The loop's edges have two, the host
    // through its hole and the filler.
    EXPECT_EQ(0, s.countEdgesWithFaces(1) - 4);
}

// Each case breaks one rule on a fresh grid, and a refusal must leave vertices, edges, faces and
// holes as they were. The change count still rises.
TEST(ShapeHoleFace, RefusedLoopsChangeOnlyTheCount)
{
    struct Case {
        const char* name;
        int loopKind;
    };
    for (const Case& c : {Case{"two points", 0}, Case{"foreign host", 1}, Case{"host ring vertex", 2},
                          Case{"joined by an edge", 3}, Case{"repeated vertex", 4}}) {
        Shape s;
        buildGrid(s, 2, 1);
        Shape other;
        buildQuad(other);
        Face* host = s.faces.data[0];
        GrowArray<Vertex*> loop;
        Vertex* a = new Vertex(0.25f, 0.25f, 0);
        Vertex* b = new Vertex(0.5f, 0.75f, 0);
        Vertex* d = new Vertex(0.75f, 0.25f, 0);
        switch (c.loopKind) {
        case 0:
            loop = listOf({a, b});
            break;
        case 1:
            loop = listOf({a, b, d});
            host = other.faces.data[0];
            break;
        case 2:
            loop = listOf({a, b, s.vertices.data[0]});
            break;
        case 3:
            // These two vertices belong to the second face, not to the host's ring, so it is the
            // existing edge between them that gets the loop refused.
            loop = listOf({s.vertices.data[2], s.vertices.data[5], a}); // (2,0)-(2,1) is an edge
            break;
        default:
            // Four entries pass a test for at least three, but only three of them are different.
            loop = listOf({a, b, a, d});
            break;
        }
        const int before = s.changeCount();
        s.insertFaceAsHole(loop, host);
        EXPECT_GT(s.changeCount(), before) << c.name;
        EXPECT_MESH_VALID(s) << c.name;
        EXPECT_EQ(6, s.vertices.count) << c.name;
        EXPECT_EQ(7, s.edges.count) << c.name;
        EXPECT_EQ(2, s.faces.count) << c.name;
        EXPECT_EQ(0, host->holes.count) << c.name;
        // A refused loop is not taken over by the shape, so its vertices still belong to the test.
        a->recycle();
        b->recycle();
        d->recycle();
    }
}

// ---- Remaking a line

TEST(ShapeRemakeLine, StraightRunKeepsItsEnds)
{
    // The direction does not turn at any of the four middle points, so all of them are dropped and
    // one edge is left.
    Shape s;
    std::vector<Point3D> points;
    for (int i = 0; i < 6; i++)
        points.push_back(Point3D(float(i), 0, 0));
    buildLine(s, points);
    Shape* line = s.remakeSubdividedLine(7.0f);
    ASSERT_TRUE(line);
    EXPECT_MESH_VALID(*line);
    ASSERT_EQ(2, line->vertices.count);
    ASSERT_EQ(1, line->edges.count);
    EXPECT_EQ(0, line->faces.count);
    const Edge* e = line->edges.data[0];
    // The edge runs backwards, from the later vertex to the earlier one.
    EXPECT_EQ(line->vertices.data[1], e->end1);
    EXPECT_EQ(line->vertices.data[0], e->end2);
    EXPECT_FLOAT_EQ(2.5f, line->pivot().x);
    EXPECT_EQ(6, s.vertices.count);
    // The result is a new shape that the caller must recycle; the source line keeps its six
    // points.
    line->recycle();
}

TEST(ShapeRemakeLine, ArcKeepsEverySecondPointAndZeroToleranceKeepsAll)
{
    // 17 points on a circle: the direction turns 5.625 degrees at each middle point.
    const double step = 5.625 / 57.29577951308232;
    std::vector<Point3D> points;
    for (int i = 0; i < 17; i++)
        points.push_back(Point3D(float(std::cos(i * step)), float(std::sin(i * step)), 0));
    struct Case {
        float tolerance;
        int kept;
    };
    // One turn of 5.625 is within 7, but two make 11.25, which is not. The turn therefore adds up
    // from the last kept point, and points 0, 2, 4 to 16 stay, nine in all. Judging each point
    // alone would drop every middle one. With tolerance 0 any turn is too much, so all 17 stay.
    for (const Case& c : {Case{7.0f, 9}, Case{0.0f, 17}}) {
        Shape s;
        buildLine(s, points);
        Shape* line = s.remakeSubdividedLine(c.tolerance);
        EXPECT_MESH_VALID(*line);
        EXPECT_EQ(c.kept, line->vertices.count) << c.tolerance;
        EXPECT_EQ(c.kept - 1, line->edges.count) << c.tolerance;
        if (c.kept == 9)
            for (int k = 0; k < 9; k++)
                expectPoint(*line->vertices.data[k], P3{points[2 * k].x, points[2 * k].y, 0.0f}, 1e-6f);
        line->recycle();
    }
}

// The kept points are copies of level points: the new line's elements are numbered by their
// own places, not their sources'.
TEST(ShapeRemakeLine, TheNewLineIsNumbered)
{
    const double step = 5.625 / 57.29577951308232;
    std::vector<Point3D> points;
    for (int i = 0; i < 17; i++)
        points.push_back(Point3D(float(std::cos(i * step)), float(std::sin(i * step)), 0));
    Shape s;
    buildLine(s, points);
    // At this level the kept points come from scattered places in the source, so indices carried
    // over with the copies would not match the new positions.
    s.setDisplayLevel(2);
    Shape* line = s.remakeSubdividedLine(7.0f);
    EXPECT_MESH_VALID(*line);
    // A line of just two points would hardly test the numbering.
    ASSERT_GT(line->vertices.count, 2);
    for (int i = 0; i < line->vertices.count; i++)
        EXPECT_EQ(i, line->vertices.data[i]->index);
    for (int i = 0; i < line->edges.count; i++)
        EXPECT_EQ(i, line->edges.data[i]->index);
    line->recycle();
}

// There is no middle point to judge; both ends are kept, in their order.
TEST(ShapeRemakeLine, TwoPointsGiveOneEdge)
{
    Shape s;
    buildLine(s, {Point3D(0, 0, 0), Point3D(1, 2, 3)});
    Shape* line = s.remakeSubdividedLine(7.0f);
    EXPECT_MESH_VALID(*line);
    EXPECT_EQ(2, line->vertices.count);
    EXPECT_EQ(1, line->edges.count);
    expectPoint(*line->vertices.data[1], 1, 2, 3);
    line->recycle();
}
