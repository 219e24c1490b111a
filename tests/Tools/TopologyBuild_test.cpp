// The topology brush's build from strokes laid out by hand in the plane z = 0: crossings
// to vertices, runs between them to edges, cycles to faces, and the strokes given back as
// they were.
#include "Tools/TopologyBrush.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Builds with a brush of its own, without a scene or tool manager. The destructor doubles as a
// leak check: after the built shape and the strokes are given back, the vertex pool must be at the
// count it had at the start, so each test in the fixture also tests ownership.
class TopologyBuildTest : public ::testing::Test {
protected:
    TopologyBrush brush;
    int savedLimit = TopologyBrush::faceLimit;
    float savedOffset = TopologyBrush::offset;
    float savedTolerance = TopologyBrush::mergeTolerance;
    bool savedAuto = TopologyBrush::autoTolerance;
    size_t verticesBefore = Vertex::vertexPool.inUseCount();
    // The fixture owns the last built shape and recycles it at the end. A test that recycles it
    // earlier must set this back to null.
    Shape* built = nullptr;

    TopologyBuildTest()
    {
        TopologyBrush::faceLimit = 4;
        TopologyBrush::offset = 0.0f;
        TopologyBrush::mergeTolerance = 0.01f;
        TopologyBrush::autoTolerance = false;
    }
    ~TopologyBuildTest() override
    {
        // The shape and the strokes must both be released before the pool is counted, since both
        // hold vertices from it.
        if (built)
            built->recycle();
        brush.clearStrokes();
        // Every point the build inserted and every vertex it made went somewhere.
        EXPECT_EQ(verticesBefore, Vertex::vertexPool.inUseCount());
        TopologyBrush::faceLimit = savedLimit;
        TopologyBrush::offset = savedOffset;
        TopologyBrush::mergeTolerance = savedTolerance;
        TopologyBrush::autoTolerance = savedAuto;
    }

    // A stroke through the points, sampled every step along each leg.
    int stroke(std::initializer_list<Point3D> corners, float step = 0.25f)
    {
        GrowArray<Vertex*> points;
        const std::vector<Point3D> list(corners);
        for (size_t i = 0; i + 1 < list.size(); i++) {
            const Point3D a = list[i], b = list[i + 1];
            // Rounds to a whole number of steps, and at least one, so a leg shorter than the step
            // still contributes its start. A leg of length 4 at step 0.25 gives 16 points.
            const int n = std::max(1, int(std::lround(a.distanceTo(b) / step)));
            // Stops short of the leg's end, because the next leg starts there; a corner is
            // therefore not doubled. The last corner is added after the loop, so a single leg of
            // length 4 gives 17 points, and a single corner gives a stroke of one point.
            for (int k = 0; k < n; k++)
                points.append(new Vertex(a + (b - a) * (float(k) / float(n))));
        }
        points.append(new Vertex(list.back()));
        // The result of append less one serves as the new stroke's index, which close takes.
        return brush.strokes.append(points) - 1;
    }
    // Shares the first Vertex instead of copying it, the form the brush gives a stroke on a
    // closing press.
    void close(int s) { brush.strokes[s].append(brush.strokes[s][0]); }
    // Three strokes across and three down over [0, 4] x [0, 4], crossing at 1, 2, 3.
    void weave()
    {
        for (float t : {1.0f, 2.0f, 3.0f}) {
            stroke({Point3D(0, t, 0), Point3D(4, t, 0)});
            stroke({Point3D(t, 0, 0), Point3D(t, 4, 0)});
        }
    }
    // Keeps the shape in the fixture for the helpers and the destructor, and checks the mesh on
    // each build, including those expected to be empty.
    Shape* build()
    {
        built = brush.buildShape();
        EXPECT_MESH_VALID(*built);
        return built;
    }
    static int facesWithSides(const Shape* shape, int sides)
    {
        int n = 0;
        for (const Face* f : shape->faces)
            n += f->corners.count == sides;
        return n;
    }
    // The crossings of the weave are 1 apart, so with a reach of 0.2 one vertex cannot answer for
    // two of them.
    bool hasVertexAt(const Point3D& p, float within = 0.2f) const
    {
        for (const Vertex* v : built->vertices)
            if (v->distanceTo(p) < within)
                return true;
        return false;
    }
};

TEST_F(TopologyBuildTest, OneCrossingGivesOneVertexAndNoEdge)
{
    stroke({Point3D(0, 1, 0), Point3D(2, 1, 0)});
    stroke({Point3D(1, 0, 0), Point3D(1, 2, 0)});
    build();
    ASSERT_EQ(1, built->vertices.count);
    // An edge needs two crossings on the same stroke, and here each stroke has just one.
    EXPECT_EQ(0, built->edges.count);
    EXPECT_EQ(0, built->faces.count);
    EXPECT_LT(built->vertices[0]->distanceTo(Point3D(1, 1, 0)), 0.3f);
}

TEST_F(TopologyBuildTest, ThreeStrokesCrossingPairwiseGiveATriangleOfEdges)
{
    // The strokes meet at (1, 0), (3, 0) and (2, 2). Each carries two of these points and so gives
    // one edge.
    stroke({Point3D(0, 0, 0), Point3D(4, 0, 0)});
    stroke({Point3D(0.5f, -1, 0), Point3D(2.5f, 3, 0)});
    stroke({Point3D(3.5f, -1, 0), Point3D(1.5f, 3, 0)});
    build();
    EXPECT_EQ(3, built->vertices.count);
    EXPECT_EQ(3, built->edges.count);
}

// The limit is the largest number of sides a face may have. The weave's cycles have four, so a
// limit of 4 gives four quads and 3 gives none, while vertices and edges stay the same.
struct WeaveCase {
    int faceLimit;
    int quads;
};

class TopologyWeaveTest : public TopologyBuildTest, public ::testing::WithParamInterface<WeaveCase> {};

TEST_P(TopologyWeaveTest, AThreeByThreeWeaveGivesNineVerticesTwelveEdges)
{
    TopologyBrush::faceLimit = GetParam().faceLimit;
    weave();
    build();
    EXPECT_EQ(9, built->vertices.count);
    EXPECT_EQ(12, built->edges.count);
    EXPECT_EQ(GetParam().quads, built->faces.count);
    EXPECT_EQ(GetParam().quads, facesWithSides(built, 4));
    for (float x : {1.0f, 2.0f, 3.0f})
        for (float y : {1.0f, 2.0f, 3.0f})
            EXPECT_TRUE(hasVertexAt(Point3D(x, y, 0))) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(FaceLimits, TopologyWeaveTest, ::testing::Values(WeaveCase{4, 4}, WeaveCase{3, 0}));

TEST_F(TopologyBuildTest, EndsWithinTheToleranceBecomeOneVertex)
{
    TopologyBrush::mergeTolerance = 0.05f;
    // The strokes do not cross; their ends are 0.02 apart, inside the tolerance of 0.05, and that
    // alone must make a vertex.
    stroke({Point3D(0, 0, 0), Point3D(1, 0, 0)});
    stroke({Point3D(1.02f, 0, 0), Point3D(2, 1, 0)});
    build();
    ASSERT_EQ(1, built->vertices.count);
    EXPECT_LT(built->vertices[0]->distanceTo(Point3D(1, 0, 0)), 0.05f);
}

TEST_F(TopologyBuildTest, AClosedStrokeGetsItsClosingEdge)
{
    // A triangle loop, each side crossed once by a short stroke of its own.
    const int loop = stroke({Point3D(0, 0, 0), Point3D(4, 0, 0), Point3D(2, 3, 0)});
    stroke({Point3D(2, -0.5f, 0), Point3D(2, 0.5f, 0)});
    stroke({Point3D(3.5f, 1.5f, 0), Point3D(2.5f, 1.5f, 0)});
    stroke({Point3D(0.5f, 1.5f, 0), Point3D(1.5f, 1.5f, 0)});
    // Closing adds the side from (2, 3) back to (0, 0), which the last short stroke crosses at (1,
    // 1.5). The third edge then runs from that crossing through the shared point to the one at (2,
    // 0).
    close(loop);
    build();
    EXPECT_EQ(3, built->vertices.count);
    EXPECT_EQ(3, built->edges.count);
}

TEST_F(TopologyBuildTest, AnOpenStrokeGetsNoClosingEdge)
{
    // The last point lies on the line of the third side but stops about 0.36 short of the start,
    // far beyond the tolerance. All three crossings remain, yet nothing joins the last one to the
    // first.
    stroke({Point3D(0, 0, 0), Point3D(4, 0, 0), Point3D(2, 3, 0), Point3D(0.2f, 0.3f, 0)});
    stroke({Point3D(2, -0.5f, 0), Point3D(2, 0.5f, 0)});
    stroke({Point3D(3.5f, 1.5f, 0), Point3D(2.5f, 1.5f, 0)});
    stroke({Point3D(0.5f, 1.5f, 0), Point3D(1.5f, 1.5f, 0)});
    build();
    EXPECT_EQ(3, built->vertices.count);
    EXPECT_EQ(2, built->edges.count);
}

TEST_F(TopologyBuildTest, TwoCrossingsOfTheSameStrokesCollapse)
{
    stroke({Point3D(0, 0, 0), Point3D(4, 0, 0)});
    // The second stroke goes down through the first at x = 1 and comes back up at x = 3, so the
    // same two strokes meet twice.
    stroke({Point3D(1, 1, 0), Point3D(1, -1, 0), Point3D(3, -1, 0), Point3D(3, 1, 0)});
    build();
    EXPECT_EQ(1, built->vertices.count);
    EXPECT_EQ(0, built->edges.count);
}

TEST_F(TopologyBuildTest, AutoToleranceFollowsTheStrokesBoundsAndStays)
{
    TopologyBrush::autoTolerance = true;
    TopologyBrush::mergeTolerance = 0.5f;
    weave();
    build();
    // The box of all six strokes, [0, 4] x [0, 4] x [0, 0], grown by the old tolerance.
    const double side = 4.0 + 2 * 0.5;
    // The sides are 5, 5 and 1, as the flat box also grows by 0.5 each way in z. The diagonal is
    // the root of 51, about 7.14, and dividing by 301.5 gives a tolerance of about 0.0237.
    const double diagonal = std::sqrt(side * side * 2 + 1.0 * 1.0);
    EXPECT_FLOAT_EQ(float(diagonal / (6 * 0.25 + 300)), TopologyBrush::mergeTolerance);
    EXPECT_EQ(9, built->vertices.count);
}

TEST_F(TopologyBuildTest, WithoutStrokesTheShapeIsEmptyAndTheToleranceStays)
{
    TopologyBrush::autoTolerance = true;
    TopologyBrush::mergeTolerance = 0.25f;
    // A stroke of one point and an empty one are both too short to use. The build drops them, and
    // with no strokes left the automatic tolerance has no bounds to follow and keeps its value.
    stroke({Point3D(0, 0, 0)});
    brush.strokes.append(GrowArray<Vertex*>());
    build();
    EXPECT_EQ(0, built->vertices.count);
    EXPECT_EQ(0, brush.strokes.count);
    EXPECT_EQ(0.25f, TopologyBrush::mergeTolerance);
}

TEST_F(TopologyBuildTest, TheStrokesKeepExactlyTheirPoints)
{
    weave();
    stroke({Point3D(5, 5, 0)}); // dropped as too short
    // Pointers and positions are recorded separately: the pointers show that the points inserted
    // at crossings were taken out again, the positions that no original point was moved.
    std::vector<std::vector<Vertex*>> before;
    std::vector<std::vector<Point3D>> positions;
    // Only the six woven strokes are recorded, since the seventh will be gone after the build.
    for (int s = 0; s < 6; s++) {
        before.emplace_back(brush.strokes[s].begin(), brush.strokes[s].end());
        positions.emplace_back();
        for (Vertex* p : brush.strokes[s])
            positions.back().push_back(*p);
    }
    build();
    ASSERT_EQ(6, brush.strokes.count);
    for (int s = 0; s < 6; s++) {
        ASSERT_EQ(before[s], std::vector<Vertex*>(brush.strokes[s].begin(), brush.strokes[s].end()));
        for (size_t i = 0; i < before[s].size(); i++)
            EXPECT_EQ(0.0f, brush.strokes[s][int(i)]->distanceTo(positions[s][i]));
    }
    // A second build from the same strokes gives the same mesh.
    built->recycle();
    // The shape has just been recycled, so the pointer is cleared to keep the destructor from
    // recycling it again should the next build not finish.
    built = nullptr;
    build();
    EXPECT_EQ(9, built->vertices.count);
    EXPECT_EQ(4, built->faces.count);
}

TEST_F(TopologyBuildTest, OffsetMovesEveryVertexAlongItsNormal)
{
    TopologyBrush::offset = 0.1f;
    weave();
    build();
    ASSERT_EQ(9, built->vertices.count);
    for (const Vertex* v : built->vertices) {
        // The strokes lie in z = 0, so the height is the offset alone. The sign is left open here
        // because the normals may face either way; the next check ties it to each vertex's own
        // normal.
        EXPECT_NEAR(0.1f, std::fabs(v->z), 1e-5f);
        EXPECT_NEAR(v->normal.z * 0.1f, v->z, 1e-5f);
    }
}

TEST_F(TopologyBuildTest, PointsThatAreNotNumbersLeaveTheStrokes)
{
    weave();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Spoils one point of a good stroke: the point must go while the stroke and its crossings
    // stay. The stroke added next has no usable point and must go whole.
    brush.strokes[0].append(new Vertex(nan, 1.0f, 0.0f));
    stroke({Point3D(nan, 0, 0), Point3D(0, nan, 0)});
    build();
    EXPECT_EQ(9, built->vertices.count);
    EXPECT_EQ(6, brush.strokes.count);
}

// The first three fields are the values set before the build, the Read ones what the settings must
// hold after it.
struct SettingsCase {
    int faceLimit;
    float tolerance, offset;
    int faceLimitRead;
    float toleranceRead, offsetRead;
};

class TopologySettingsTest : public TopologyBuildTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(TopologySettingsTest, ValuesFromAFileAreBroughtIntoRange)
{
    const SettingsCase c = GetParam();
    TopologyBrush::faceLimit = c.faceLimit;
    TopologyBrush::mergeTolerance = c.tolerance;
    TopologyBrush::offset = c.offset;
    // There are no strokes, so this shows that the settings are corrected even when there is
    // nothing to build.
    build();
    EXPECT_EQ(c.faceLimitRead, TopologyBrush::faceLimit);
    EXPECT_EQ(c.toleranceRead, TopologyBrush::mergeTolerance);
    EXPECT_EQ(c.offsetRead, TopologyBrush::offset);
}

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Face limits are held to 3 through 64, so -7 becomes 3 and 1000 becomes 64. A tolerance of zero
// is kept, but a negative or non-finite one becomes 0.01. An offset may have either sign, and a
// non-finite one becomes 0.
INSTANTIATE_TEST_SUITE_P(Group240, TopologySettingsTest,
                         ::testing::Values(SettingsCase{4, 0.02f, 0.5f, 4, 0.02f, 0.5f},
                                           SettingsCase{-7, 0.0f, -0.5f, 3, 0.0f, -0.5f},
                                           SettingsCase{1000, -1.0f, inf, 64, 0.01f, 0.0f},
                                           SettingsCase{64, nan, nan, 64, 0.01f, 0.0f},
                                           SettingsCase{3, inf, -inf, 3, 0.01f, 0.0f}));

TEST(TopologyBoxes, OverlapWhenGrownByT)
{
    const Point3D o(0, 0, 0), one(1, 1, 1);
    // The gap in x is 0.5, so 0.6 bridges it and 0.4 does not. The allowance counts once for the
    // pair: growing both boxes by 0.4 would have closed the gap.
    EXPECT_TRUE(TopologyBrush::boxesOverlap(o, one, Point3D(1.5f, 0, 0), Point3D(2, 1, 1), 0.6f));
    EXPECT_FALSE(TopologyBrush::boxesOverlap(o, one, Point3D(1.5f, 0, 0), Point3D(2, 1, 1), 0.4f));
    // These boxes coincide in x and y and are 2 apart in z, so a gap on one axis is enough to
    // separate them.
    EXPECT_FALSE(TopologyBrush::boxesOverlap(o, one, Point3D(0, 0, -3), Point3D(1, 1, -2), 0.5f));
    // Starting from 9 shows that an empty stroke has its bounds written as zero and not left
    // untouched.
    Point3D minimum(9, 9, 9), maximum(9, 9, 9);
    TopologyBrush::strokeBounds(GrowArray<Vertex*>(), minimum, maximum);
    EXPECT_EQ(0.0f, minimum.distanceTo(o));
    EXPECT_EQ(0.0f, maximum.distanceTo(o));
}

} // namespace
