// Fitting into the unit square, packing islands, and evening out texel density.
#include "Shapes/UVLayout.h"

#include "Shapes/TextureProxy.h"
#include "UVFixtures.h"

#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Points owned by the test (plain vertices from the pool).
struct Points {
    // Keeps the vertices in the order they were added. The islands in these tests hold only
    // pointers to the same vertices, so Points is declared ahead of them and outlives them.
    GrowArray<Vertex*> list;
    Vertex* add(float x, float y, float z = 0.0f)
    {
        Vertex* v = new Vertex(x, y, z);
        list.append(v);
        return v;
    }
    // Recycles each vertex once through list, however many islands point at it, so a test must not
    // recycle its points itself.
    ~Points()
    {
        for (Vertex* v : list)
            v->recycle();
    }
};

// An island: the corners of a w x h rectangle at (x, y).
void addRectangle(Points& points, GrowArray<GrowArray<Vertex*>>& islands, float x, float y, float w, float h)
{
    // The island is appended empty and then filled in place through last(), its corners running
    // counterclockwise from the lower left.
    islands.append(GrowArray<Vertex*>());
    islands.last().append(points.add(x, y));
    islands.last().append(points.add(x + w, y));
    islands.last().append(points.add(x + w, y + h));
    islands.last().append(points.add(x, y + h));
}

// Starts from an inverted box (1e9 to -1e9), so the first vertex sets all four bounds. An empty
// island leaves the box inverted, and fmin and fmax pass over a NaN coordinate instead of
// spreading it.
void boxOf(const GrowArray<Vertex*>& island, float& x0, float& y0, float& x1, float& y1)
{
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (const Vertex* v : island) {
        x0 = std::fmin(x0, v->x);
        y0 = std::fmin(y0, v->y);
        x1 = std::fmax(x1, v->x);
        y1 = std::fmax(y1, v->y);
    }
}

// The larger extent, 2, is widened by one percent to 2.02 and scaled to 1. The centre (1, 0) goes
// to (0.5, 0.5), and the ends, 1 away from it, land at 0.5 -/+ 1 / 2.02, about 0.00495 and
// 0.99505. The missing height must not cause a division by zero: both points simply get y = 0.5.
TEST(UVLayout, FitCentresAndScalesWithTheMargin)
{
    Points p;
    Vertex* a = p.add(0, 0);
    Vertex* b = p.add(2, 0);
    fitPointsToUnitSquare(p.list);
    EXPECT_FLOAT_EQ(0.5f - 1.0f / 2.02f, a->x);
    EXPECT_FLOAT_EQ(0.5f + 1.0f / 2.02f, b->x);
    EXPECT_FLOAT_EQ(0.5f, a->y);
    EXPECT_FLOAT_EQ(0.5f, b->y);
}

TEST(UVLayout, FitLeavesSetsWithoutExtentWhereTheyAre)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float ax, ay, bx, by;
    } cases[] = {
        {3, 4, 3, 4},     // one position twice: no extent
        {3, 4, nan, 4},   // a coordinate that is not a number
        {-3e38f, 0, 3e38f, 0}, // an extent beyond float range
    };
    // In the third case both coordinates are finite, but their difference, 6e38, overflows a float
    // to infinity, so checking the points one by one would not catch it. The comparisons are exact
    // because a refused fit must not touch the points at all.
    for (const Case& c : cases) {
        Points p;
        Vertex* a = p.add(c.ax, c.ay);
        Vertex* b = p.add(c.bx, c.by);
        fitPointsToUnitSquare(p.list);
        EXPECT_EQ(c.ax, a->x);
        EXPECT_EQ(c.ay, a->y);
        // NaN is unequal to itself, so the second case needs isnan on both sides.
        EXPECT_TRUE(b->x == c.bx || (std::isnan(b->x) && std::isnan(c.bx)));
    }
    // A single point has no extent either, so it keeps its place instead of being moved to the
    // centre.
    Points one;
    Vertex* v = one.add(7, 8);
    fitPointsToUnitSquare(one.list);
    EXPECT_EQ(7.0f, v->x);
}

// The box 2 wide and 1 high at (5, 5) must come out 1 wide and 2 high with its lower left corner
// at (0, 0), so both the turn and the move are checked.
TEST(UVLayout, WideIslandIsTurnedUprightAtTheOrigin)
{
    Points p;
    GrowArray<GrowArray<Vertex*>> islands;
    addRectangle(p, islands, 5, 5, 2, 1);
    layoutIslands(islands);
    float x0, y0, x1, y1;
    boxOf(islands.data[0], x0, y0, x1, y1);
    EXPECT_NEAR(0.0f, x0, 1e-6f);
    EXPECT_NEAR(0.0f, y0, 1e-6f);
    EXPECT_NEAR(1.0f, x1, 1e-6f);
    EXPECT_NEAR(2.0f, y1, 1e-6f);
}

TEST(UVLayout, FourEqualSquaresPackIntoATwoByTwoBlock)
{
    Points p;
    GrowArray<GrowArray<Vertex*>> islands;
    for (int i = 0; i < 4; i++)
        addRectangle(p, islands, float(3 * i), 0, 1, 1);
    layoutIslands(islands);
    // W = 2, spacing 0.02; equal heights keep their input order.
    const float at[4][2] = {{0, 0}, {1.02f, 0}, {0, 1.02f}, {1.02f, 1.02f}};
    // The squares start 3 apart, so these positions can only come from the packing. The second
    // begins at 1 + 0.02 = 1.02; the third opens a new row at the same distance above the first.
    for (int i = 0; i < 4; i++) {
        float x0, y0, x1, y1;
        boxOf(islands.data[i], x0, y0, x1, y1);
        EXPECT_NEAR(at[i][0], x0, 1e-5f) << i;
        EXPECT_NEAR(at[i][1], y0, 1e-5f) << i;
    }
}

// All four rectangles start on top of each other at the origin. The second, 0.5 x 3, is the
// tallest even after the 2 x 0.25 one is turned upright to height 2, so it must take the corner at
// (0, 0).
TEST(UVLayout, TallestIslandLeadsAndNothingOverlaps)
{
    Points p;
    GrowArray<GrowArray<Vertex*>> islands;
    addRectangle(p, islands, 0, 0, 1, 1);
    addRectangle(p, islands, 0, 0, 0.5f, 3);
    addRectangle(p, islands, 0, 0, 2, 0.25f);
    addRectangle(p, islands, 0, 0, 1, 1);
    layoutIslands(islands);
    float x0, y0, x1, y1;
    boxOf(islands.data[1], x0, y0, x1, y1);
    EXPECT_NEAR(0.0f, x0, 1e-6f);
    EXPECT_NEAR(0.0f, y0, 1e-6f);
    for (int i = 0; i < islands.count; i++)
        for (int j = i + 1; j < islands.count; j++) {
            float a0, b0, a1, b1, c0, d0, c1, d1;
            boxOf(islands.data[i], a0, b0, a1, b1);
            boxOf(islands.data[j], c0, d0, c1, d1);
            // Two boxes are apart when one ends before the other begins along x or along y; boxes
            // that merely touch count as apart.
            const bool apart = a1 <= c0 || c1 <= a0 || b1 <= d0 || d1 <= b0;
            EXPECT_TRUE(apart) << i << " " << j;
        }

    // An empty list of islands must be accepted; reaching the end of the test is the check.
    GrowArray<GrowArray<Vertex*>> none;
    layoutIslands(none);
}

// Two separate unit quads, the second drawn at half the UV size of the first.
ShapePtr twoQuads()
{
    ShapePtr s(new Shape);
    for (int q = 0; q < 2; q++) {
        const float x = 3.0f * q;
        Vertex* a = addVertex(*s, x, 0, 0);
        Vertex* b = addVertex(*s, x + 1, 0, 0);
        Vertex* c = addVertex(*s, x + 1, 1, 0);
        Vertex* d = addVertex(*s, x, 1, 0);
        addFace(*s, {a, b, c, d});
    }
    s->finishTopology();
    setUVsFromPositions(*s);
    // Runs after setUVsFromPositions, which writes every corner and would undo it. The second quad
    // spans x 3 to 4, so u runs from 2 to 2.5 and v from 0 to 0.5: UV area 0.25 on a surface of 1.
    for (FaceCorner& c : s->faces.data[1]->corners) {
        c.u = 2.0f + (c.vertex->x - 3.0f) * 0.5f;
        c.v = c.vertex->y * 0.5f;
    }
    s->renumberElements();
    return s;
}

TEST(UVLayout, ProportionalScalingMatchesTheFirstIslandsDensity)
{
    ShapePtr src = twoQuads();
    ProxyPtr p = proxyOf(*src);
    ShapePtr other = gridSource(1, 1);
    ProxyPtr q = proxyOf(*other);
    GrowArray<Face*> list(p->faces);
    // A face of another proxy is mixed into the list. The call on p must leave it alone, which the
    // last check compares with the position saved before scaling.
    list.append(q->faces.data[0]);
    const float otherBefore = q->vertices.data[2]->x;
    p->scaleUVsProportionally(list);
    ASSERT_MESH_VALID(*p);
    EXPECT_NEAR(1.0f, p->faces.data[0]->area(), 1e-6f);
    // The first island has density 1 and the second 0.25, so the second grows by sqrt(1 / 0.25) =
    // 2 in each direction and its width of 0.5 becomes 1.
    EXPECT_NEAR(1.0f, p->faces.data[1]->area(), 1e-5f);
    // Scaled about its centre (2.25, 0.25).
    float x0, y0, x1, y1;
    GrowArray<Vertex*> second;
    p->faces.data[1]->collectVertices(second, false);
    boxOf(second, x0, y0, x1, y1);
    EXPECT_NEAR(1.75f, x0, 1e-5f);
    EXPECT_NEAR(2.75f, x1, 1e-5f);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    EXPECT_EQ(otherBefore, q->vertices.data[2]->x);
}

// The second island's surface is a triangle, a quad standing in a tilted plane, a bent quad
// (whose area depends on the diagonal) or a pentagon; its coordinates are its x and y at
// half size. After scaling, its UV area over its surface area is the first island's, with
// every area as Face::area gives it.
TEST(UVLayout, ProportionalScalingMeasuresEveryKindOfFaceAsFaceAreaDoes)
{
    struct Corner {
        float x, y, z;
    };
    struct Case {
        const char* name;
        std::vector<Corner> corners;
    };
    const Case cases[] = {
        {"triangle", {{3, 0, 0}, {5, 0, 0}, {3, 1, 0}}},
        {"tilted quad", {{3, 0, 0}, {4, 0, 1}, {4, 1, 1}, {3, 1, 0}}},
        {"bent quad", {{3, 0, 0}, {5, 0, 0}, {5, 2, 0}, {3, 2, 1.5f}}},
        {"pentagon", {{3, 0, 0}, {4, 0, 0}, {4.5f, 1, 0}, {3.5f, 2, 0}, {2.5f, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePtr src(new Shape);
        Vertex* a = addVertex(*src, 0, 0, 0);
        Vertex* b = addVertex(*src, 1, 0, 0);
        Vertex* d = addVertex(*src, 1, 1, 0);
        Vertex* e = addVertex(*src, 0, 1, 0);
        addFace(*src, {a, b, d, e});
        GrowArray<Vertex*> ring;
        for (const Corner& k : c.corners)
            ring.append(addVertex(*src, k.x, k.y, k.z));
        // The number of corners differs from case to case, so the face is built from the ring and
        // appended directly. finishTopology then has to follow, before the proxy is made.
        Face* second = new Face(ring);
        src->faces.append(second);
        src->finishTopology();
        setUVsFromPositions(*src);
        for (FaceCorner& k : second->corners) {
            k.u = 3.0f + (k.vertex->x - 3.0f) * 0.5f;
            k.v = k.vertex->y * 0.5f;
        }
        src->renumberElements();
        ProxyPtr p = proxyOf(*src);
        // The two faces must be separate islands, or they would be scaled together and keep their
        // difference in density.
        ASSERT_EQ(2, islandCount(*p));
        const float surface0 = src->faces.data[0]->area(), surface1 = second->area();
        // Read before scaling, so that the check below can show that the first island kept its
        // size.
        const float uv0 = p->faces.data[0]->area();
        GrowArray<Face*> list(p->faces);
        p->scaleUVsProportionally(list);
        ASSERT_MESH_VALID(*p);
        EXPECT_NEAR(uv0, p->faces.data[0]->area(), 1e-6f);
        // For the tilted quad the surface is sqrt(2), about 1.414, while its UV area starts at 1 x
        // 0.25 = 0.25. With the first island at density 1, it must end at about 1.414. The
        // tolerance grows with the surface.
        EXPECT_NEAR(surface1 * uv0 / surface0, p->faces.data[1]->area(), 1e-5f * surface1);
        EXPECT_TRUE(sourceMatchesProxy(*p));
    }
}

TEST(UVLayout, ProportionalScalingLeavesIslandsWithoutAreaAlone)
{
    ShapePtr src = twoQuads();
    // The first island collapsed to a point: no density to match, nothing moves.
    for (FaceCorner& c : src->faces.data[0]->corners)
        c.u = c.v = 0.25f;
    // The proxy takes its vertices from the source's coordinates, so the collapse has to be
    // written to the source first.
    ProxyPtr p = proxyOf(*src);
    GrowArray<Face*> list(p->faces);
    p->scaleUVsProportionally(list);
    for (Vertex* v : p->vertices) {
        EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
    }
    // Still 0.5 x 0.5: a reference density of zero must neither shrink this island to nothing nor
    // produce infinities.
    EXPECT_NEAR(0.25f, p->faces.data[1]->area(), 1e-6f);

    // A collapsed second island keeps its place while the others follow the first.
    ShapePtr again = twoQuads();
    for (FaceCorner& c : again->faces.data[1]->corners)
        c.u = c.v = 5.0f;
    ProxyPtr r = proxyOf(*again);
    GrowArray<Face*> all(r->faces);
    r->scaleUVsProportionally(all);
    // Read from the source and compared exactly, so the write-back must not disturb the collapsed
    // island either.
    for (const FaceCorner& c : again->faces.data[1]->corners)
        EXPECT_EQ(5.0f, c.u);
}

TEST(UVLayout, ArrangeAndFitPutsEveryIslandInsideTheSquare)
{
    ShapePtr src = cubeSource();
    ProxyPtr p = proxyOf(*src, ProxyProjectPerFace);
    // Stretches the layout unevenly and pushes it out of the unit square: u from 0..1 to -3..7, v
    // to 2..6. The arranging below therefore has real work to do.
    for (Vertex* v : p->vertices)
        v->set(v->x * 10.0f - 3.0f, v->y * 4.0f + 2.0f, v->z);
    GrowArray<Face*> all(p->faces);
    arrangeUVsInBounds(all);
    p->applyUVsToSource();
    for (Vertex* v : p->vertices) {
        EXPECT_GE(v->x, 0.0f);
        EXPECT_LE(v->x, 1.0f);
        EXPECT_GE(v->y, 0.0f);
        EXPECT_LE(v->y, 1.0f);
    }
    // No applyUVsToSource follows this call, so the final check passes only if the fit itself
    // writes the new positions back to the source.
    p->fitToUnitSquare();
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

} // namespace
