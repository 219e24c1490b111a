// Editing a layout: nudging, rotating, smoothing, breaking along new seams and merging
// UV points, each written back to the source.
#include "Shapes/TextureProxy.h"

#include "UVFixtures.h"

#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The layout vertices standing for one mesh vertex.
GrowArray<Vertex*> layoutVerticesOf(TextureProxy& p, const Vertex* m)
{
    GrowArray<Vertex*> out;
    // A mesh vertex has one layout point while its corners are joined and several once seams split
    // them. Callers that take just the first entry rely on a layout that is uncut there.
    for (Vertex* v : p.vertices)
        if (meshVertexOf(v) == m)
            out.append(v);
    return out;
}

TEST(UVEditing, NudgeMovesOnlyThisLayoutsPoints)
{
    ShapePtr src = gridSource(1, 1);
    ProxyPtr p = proxyOf(*src);
    ShapePtr otherSrc = gridSource(1, 1);
    ProxyPtr other = proxyOf(*otherSrc);
    GrowArray<Vertex*> list;
    list.append(p->vertices.data[2]);
    list.append(other->vertices.data[2]);
    const float before = p->vertices.data[2]->y;
    // The list also holds a point of another layout, which must be passed over. The flag gives the
    // direction: false subtracts the amount and true, used below for u, adds it.
    p->nudgeV(list, false, 1.0f);
    EXPECT_EQ(before - 1.0f, p->vertices.data[2]->y);
    EXPECT_EQ(before, other->vertices.data[2]->y);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    EXPECT_TRUE(sourceMatchesProxy(*other));

    const float u = p->vertices.data[2]->x;
    p->nudgeU(list, true, 0.25f);
    EXPECT_EQ(u + 0.25f, p->vertices.data[2]->x);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    EXPECT_MESH_VALID(*p);
}

TEST(UVEditing, RotatingAFullTurnLeavesThePoints)
{
    ShapePtr src = gridSource(2, 2);
    ProxyPtr p = proxyOf(*src);
    GrowArray<Vertex*> all(p->vertices);
    GrowArray<Point3D> before;
    for (Vertex* v : all)
        before.append(Point3D(v->x, v->y, v->z));
    // The angle is in degrees. The points are compared with a tolerance because a rotation by 360
    // degrees in floating point need not return exactly the same values.
    p->rotateUVs(all, Point3D(0, 0, 1), Point3D(0.3f, 0.7f, 0), 360.0f);
    for (int i = 0; i < all.count; i++) {
        EXPECT_NEAR(before.data[i].x, all.data[i]->x, 1e-5f);
        EXPECT_NEAR(before.data[i].y, all.data[i]->y, 1e-5f);
    }
    // A quarter turn about (1, 1): (0, 0) goes to (2, 0) or (0, 2).
    p->rotateUVs(all, Point3D(0, 0, 1), Point3D(1, 1, 0), 90.0f);
    const Vertex* origin = p->vertices.data[0];
    // The sum is 2 for either sense of rotation, so the test does not fix which way a positive
    // angle turns.
    EXPECT_NEAR(2.0f, origin->x + origin->y, 1e-5f);
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

TEST(UVEditing, SmoothingWritesBack)
{
    ShapePtr src = gridSource(2, 2);
    ProxyPtr p = proxyOf(*src);
    Vertex* centre = layoutVerticesOf(*p, src->vertices.data[4]).data[0];
    // The point is moved without writing back, so the source is out of step until smooth runs. The
    // match below can then only come from smooth's own write-back; where the point ends up is not
    // tested.
    centre->set(1.4f, 0.6f, 0.0f);
    GrowArray<Vertex*> list;
    list.append(centre);
    p->smooth(list, 1, 0.0f);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    EXPECT_MESH_VALID(*p);
}

TEST(UVEditing, BreakingAFacesEdgesMakesItAnIsland)
{
    ShapePtr src = gridSource(3, 3);
    ProxyPtr p = proxyOf(*src);
    Face* middle = p->faces.data[4];
    GrowArray<Edge*> four;
    for (const FaceCorner& c : middle->corners)
        four.append(c.edge);
    EXPECT_EQ(0, p->breakEdges(four));
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(2, islandCount(*p));
    // Each corner of the middle face splits in two, one point for the island and one for the ring
    // around it. The seams further down add up the same way: 12 on the grid's border and 4 round
    // the face.
    EXPECT_EQ(16 + 4, p->vertices.count);
    for (const FaceCorner& c : src->faces.data[4]->corners)
        EXPECT_TRUE(c.edge->isSeam());
    EXPECT_EQ(12 + 4, seamCount(*src));
    EXPECT_TRUE(sourceMatchesProxy(*p));

    // The same through the face: its border edges.
    ShapePtr src2 = gridSource(3, 3);
    ProxyPtr q = proxyOf(*src2);
    GrowArray<Face*> one;
    one.append(q->faces.data[4]);
    EXPECT_EQ(nullptr, static_cast<Shape*>(q.get())->breakFaces(one)); // through the shape's operation
    ASSERT_MESH_VALID(*q);
    EXPECT_EQ(2, islandCount(*q));
}

TEST(UVEditing, BreakingAnInteriorVertexSeparatesItsFourCorners)
{
    // In both cases the centre becomes four points, three more than before. In the larger grid the
    // neighbours at the far ends of the cuts stay whole. In the 2 by 2 grid those four neighbours
    // lie on the border and split too, giving 9 + 3 + 4 = 16, four points for each island.
    struct Case {
        int size, vertex, vertices, islands;
    } cases[] = {
        {4, 12, 25 + 3, 1}, // the cuts end inside the grid: still one island
        {2, 4, 9 + 3 + 4, 4}, // the cuts reach the border: four islands
    };
    for (const Case& c : cases) {
        ShapePtr src = gridSource(c.size, c.size);
        ProxyPtr p = proxyOf(*src);
        Vertex* centre = src->vertices.data[c.vertex];
        GrowArray<Vertex*> list = layoutVerticesOf(*p, centre);
        p->breakVertices(list);
        ASSERT_MESH_VALID(*p);
        EXPECT_EQ(4, layoutVerticesOf(*p, centre).count);
        EXPECT_EQ(c.vertices, p->vertices.count);
        int seamsAtCentre = 0;
        for (Edge* e : src->edges)
            seamsAtCentre += e->isSeam() && e->hasEnd(centre);
        EXPECT_EQ(4, seamsAtCentre);
        EXPECT_EQ(c.islands, islandCount(*p));
        EXPECT_TRUE(sourceMatchesProxy(*p));
    }
}

TEST(UVEditing, MergingTwoPointsMovesTheFirstOntoTheSecond)
{
    ShapePtr src = gridSource(2, 1);
    ProxyPtr p = proxyOf(*src);
    Vertex* a = p->vertices.data[0];
    Vertex* b = p->vertices.data[5];
    GrowArray<Vertex*> list;
    list.append(a);
    list.append(b);
    // Copied before the merge, so the expected position does not depend on what becomes of b. The
    // order of the list matters: the first point takes the place of the second, with no averaging.
    const Point3D target(b->x, b->y, b->z);
    p->mergeWithinDistance(list, 0.0f); // no distance test for two points
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(target.x, p->vertices.data[0]->x);
    EXPECT_EQ(target.y, p->vertices.data[0]->y);
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

// The u of a source corner at the mesh vertex.
float sourceUAt(const Shape& src, const Vertex* m)
{
    for (const Face* f : src.faces)
        for (const FaceCorner& c : f->corners)
            if (c.vertex == m)
                return c.u;
    // NaN is near no number, so a mesh vertex without a corner fails the caller's comparison
    // instead of passing by chance.
    return NAN;
}

TEST(UVEditing, MergingClustersFromTheirFirstPoint)
{
    struct Case {
        // Distances are measured from the first point of a cluster, not from link to link. With
        // spacing 0.006 the second point is within 0.01 and both move to 5.003; the third is 0.006
        // from the second but 0.012 from the first, and stays at 5.012.
        const char* what;
        float spacing;
        int moved; // the first points that move to their average
    } cases[] = {
        {"three within the tolerance of the first", 0.004f, 3},
        {"a chain 0.006 apart: the third is 0.012 from the first", 0.006f, 2},
        {"all too far apart", 0.02f, 0},
    };
    for (const Case& c : cases) {
        ShapePtr src = gridSource(3, 1);
        ProxyPtr p = proxyOf(*src);
        // The first three bottom-row points on a line near (5, 5); the source follows.
        GrowArray<Vertex*> list;
        for (int i = 0; i < 3; i++) {
            Vertex* v = layoutVerticesOf(*p, src->vertices.data[i]).data[0];
            v->set(5.0f + c.spacing * float(i), 5.0f, 0.0f);
            list.append(v);
        }
        // In the chain case a point counted twice would show: the average would be 5.004 instead
        // of 5.003, far beyond the tolerance of 1e-6.
        list.append(list.data[1]); // listed twice: counted once
        p->applyUVsToSource();
        p->mergeWithinDistance(list, 0.01f);
        ASSERT_MESH_VALID(*p) << c.what;
        float expected = 0.0f;
        for (int i = 0; i < c.moved; i++)
            expected += 5.0f + c.spacing * float(i);
        // With no moved points the divisor is 1, which avoids dividing zero by zero; the value is
        // then not used.
        expected /= float(c.moved > 0 ? c.moved : 1);
        for (int i = 0; i < 3; i++) {
            const float want = i < c.moved ? expected : 5.0f + c.spacing * float(i);
            EXPECT_NEAR(want, sourceUAt(*src, src->vertices.data[i]), 1e-6f) << c.what << ", point " << i;
        }
        EXPECT_TRUE(sourceMatchesProxy(*p)) << c.what;
    }
}

TEST(UVEditing, MergingAcrossASeamJoinsTheIslands)
{
    ShapePtr src = gridSource(2, 1);
    for (FaceCorner& c : src->faces.data[1]->corners)
        c.u += 0.005f; // the right face a hair apart
    // The layout is made after the shift. The shared edge now has u 1 on the left and 1.005 on the
    // right, so its two points come out double and the faces form separate islands.
    ProxyPtr p = proxyOf(*src);
    ASSERT_EQ(2, islandCount(*p));
    GrowArray<Vertex*> all(p->vertices);
    p->mergeWithinDistance(all, 0.01f);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(1, islandCount(*p));
    // The four points along the shared edge have become two, leaving 6 of 8. The edge is no longer
    // a border, so its seam is gone and the 6 around the outside remain.
    EXPECT_EQ(6, p->vertices.count);
    EXPECT_EQ(6, seamCount(*src));
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

TEST(UVEditing, MergingManyPointsUsesExactPositionsForZeroTolerance)
{
    ShapePtr src = gridSource(20, 20);
    ProxyPtr p = proxyOf(*src);
    // Every point of a column onto one position, twice over: columns merge, rows do not.
    for (Vertex* v : p->vertices)
        v->set(v->x, 0.0f, 0.0f);
    // A separate list, because merging changes the layout's own. It holds 441 points, 21 in each
    // of 21 columns, and the columns lie 1 apart.
    GrowArray<Vertex*> all(p->vertices);
    p->mergeWithinDistance(all, 0.0f);
    ASSERT_MESH_VALID(*p);
    // The loop reads the layout's list again, as the merge may have dropped points still held in
    // the copy. Exact equality works since averaging equal whole numbers of this size loses
    // nothing.
    for (Vertex* v : p->vertices)
        EXPECT_EQ(meshVertexOf(v)->x, v->x);
}

} // namespace
