#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

TEST(ShapeEditing, TwoConsecutiveTwoCornerFacesLeaveEveryListUnrecycled)
{
    Shape s;
    buildGrid(s, 2, 1, false);
    Vertex* const* v = s.vertices.data;
    Vertex* lone = addVertex(s, 1, 2, 0);
    Face* onBorder = addFace(s, {v[0], v[1]});
    Face* spike = addFace(s, {v[4], lone});
    s.finishTopology();
    ASSERT_MESH_VALID(s);
    Edge* border = s.findEdge(v[0], v[1]);
    Edge* spikeEdge = s.findEdge(v[4], lone);
    ASSERT_TRUE(border && spikeEdge);

    GrowArray<Face*> out;
    const int before = s.changeCount();
    EXPECT_TRUE(s.removeDegenerateFaces(out));
    EXPECT_GT(s.changeCount(), before);
    ASSERT_EQ(2, out.count);
    EXPECT_EQ(onBorder, out.data[0]);
    EXPECT_EQ(spike, out.data[1]);
    EXPECT_EQ(2, s.faces.count);
    for (const Edge* e : s.edges) {
        EXPECT_FALSE(e->faces.contains(onBorder));
        EXPECT_FALSE(e->faces.contains(spike));
    }
    // The spike's edge and tip went with it; the border edge stays, a boundary again.
    EXPECT_FALSE(s.edges.contains(spikeEdge));
    EXPECT_FALSE(s.vertices.contains(lone));
    EXPECT_TRUE(s.edges.contains(border));
    EXPECT_TRUE(border->isBoundary());
    EXPECT_EQ(6, s.vertices.count);
    // Not recycled: still readable (a recycled element is poisoned under the sanitizer).
    EXPECT_EQ(2, onBorder->corners.count);
    EXPECT_EQ(lone, spikeEdge->end2 == lone ? spikeEdge->end2 : spikeEdge->end1);
    EXPECT_MESH_VALID(s);
    for (Face* f : out)
        f->recycle();
    spikeEdge->recycle();
    lone->recycle();
}

TEST(ShapeEditing, ReplacingAVertexSpreadsThroughItsFan)
{
    // A fan of many triangles round one centre: the replacement reaches all of them.
    constexpr int Spokes = 20000;
    Shape s;
    Vertex* centre = addVertex(s, 0, 0, 0);
    Vertex* first = addVertex(s, 1, 0, 0);
    Vertex* previous = first;
    for (int k = 1; k < Spokes; k++) {
        Vertex* next = addVertex(s, float(k), 1, 0);
        addFace(s, {centre, previous, next});
        previous = next;
    }
    s.finishTopology();
    Vertex* fresh = addVertex(s, 0, 0, 1);
    s.replaceVertexAcrossFaces(s.faces.data[Spokes / 2], centre, fresh);
    for (const Face* f : s.faces)
        EXPECT_EQ(-1, f->vertexIndex(centre));
    for (const Edge* e : s.edges)
        EXPECT_FALSE(e->hasEnd(centre));
}

TEST(ShapeEditing, ReplacingAVertexStopsWhereTheFanIsCut)
{
    // Two quads sharing only the vertex (1, 1) of a 2 x 2 grid with faces 1 and 2 removed:
    // no edge joins them, so the other face keeps the old vertex.
    Shape s;
    buildGrid(s, 2, 2, false);
    Face* keep = s.faces.data[3];
    s.faces.data[1]->recycle();
    s.faces.data[2]->recycle();
    s.faces.data[1] = keep;
    s.faces.count = 2;
    s.finishTopology();
    Vertex* shared = s.vertices.data[4];
    Vertex* fresh = addVertex(s, 1, 1, 1);
    s.replaceVertexAcrossFaces(s.faces.data[0], shared, fresh);
    EXPECT_EQ(-1, s.faces.data[0]->vertexIndex(shared));
    EXPECT_NE(-1, keep->vertexIndex(shared));
}
