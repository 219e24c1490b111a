// Move and Sew: the island across a seam moved onto the chosen border and joined to it.
#include "Shapes/TextureProxy.h"

#include "UVFixtures.h"

#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

namespace {

// The layout edge standing for the source edge, seen from the given proxy face.
Edge* layoutEdgeIn(const TextureProxy& p, int faceIndex, const Edge* sourceEdge)
{
    const Face* s = p.facePairs.data[faceIndex].sourceFace;
    const int k = s->edgeIndex(sourceEdge);
    return k < 0 ? nullptr : p.facePairs.data[faceIndex].proxyFace->corners.data[k].edge;
}

// A 2 x 1 grid cut along its middle edge, the right face moved, turned and mirrored away
// in UV space.
struct CutGrid {
    ShapePtr src = gridSource(2, 1);
    Edge* middle = nullptr;
    ProxyPtr proxy;

    CutGrid()
    {
        for (Edge* e : src->edges)
            if (e->faces.count == 2)
                middle = e;
        middle->setSeam(true);
        // Right face: (x, y) -> (10 - y, 3 + (x - 1)): a quarter turn, well apart.
        for (FaceCorner& c : src->faces.data[1]->corners) {
            c.u = 10.0f - c.vertex->y;
            c.v = 3.0f + (c.vertex->x - 1.0f);
        }
        proxy = proxyOf(*src);
        proxy->refresh(true, false, -1);
    }
};

TEST(UVSewing, SewingMovesTheOtherIslandOntoTheChosenBorder)
{
    CutGrid g;
    ASSERT_EQ(2, islandCount(*g.proxy));
    GrowArray<Edge*> list;
    list.append(layoutEdgeIn(*g.proxy, 0, g.middle));
    g.proxy->moveAndSewEdges(list);
    ASSERT_MESH_VALID(*g.proxy);
    EXPECT_EQ(1, islandCount(*g.proxy));
    EXPECT_EQ(6, g.proxy->vertices.count);
    EXPECT_FALSE(g.middle->isSeam());
    // The right face now continues the left one: its coordinates are its positions.
    for (const FaceCorner& c : g.src->faces.data[1]->corners) {
        EXPECT_NEAR(c.vertex->x, c.u, 1e-5f);
        EXPECT_NEAR(c.vertex->y, c.v, 1e-5f);
    }
    EXPECT_TRUE(sourceMatchesProxy(*g.proxy));
}

TEST(UVSewing, OneFaceEdgeMovesNothingAndTheLayoutStays)
{
    ShapePtr src = gridSource(2, 1);
    ProxyPtr p = proxyOf(*src);
    GrowArray<Edge*> list;
    for (Edge* e : p->edges)
        if (e->faces.count == 1) {
            list.append(e);
            break;
        }
    p->moveAndSewEdges(list);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(6, p->vertices.count);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    for (const Face* f : src->faces)
        for (const FaceCorner& c : f->corners) {
            EXPECT_EQ(c.vertex->x, c.u);
            EXPECT_EQ(c.vertex->y, c.v);
        }
}

TEST(UVSewing, TwoSidesOfASeamInOneIslandAreJoinedInPlace)
{
    // A tube cut open along one line of edges: one island with the cut on both sides.
    ShapePtr src(new Shape);
    buildCylinderStrip(*src, 4, 1);
    const int segments = 4;
    Edge* cut = nullptr;
    for (Edge* e : src->edges)
        if ((e->end1 == src->vertices.data[0] && e->end2 == src->vertices.data[segments]) ||
            (e->end2 == src->vertices.data[0] && e->end1 == src->vertices.data[segments]))
            cut = e;
    ASSERT_NE(nullptr, cut);
    // Unrolled: u runs round the tube, 0 .. 4, the last face's closing corners at 4.
    for (int f = 0; f < src->faces.count; f++)
        for (FaceCorner& c : src->faces.data[f]->corners) {
            int i = src->vertices.indexOf(c.vertex) % segments;
            if (i == 0 && f == segments - 1)
                i = segments;
            c.u = float(i);
            c.v = c.vertex->z;
        }
    cut->setSeam(true);
    ProxyPtr p = proxyOf(*src);
    ASSERT_MESH_VALID(*p);
    ASSERT_EQ(1, islandCount(*p));
    ASSERT_EQ(10, p->vertices.count);
    GrowArray<Edge*> list;
    list.append(layoutEdgeIn(*p, 0, cut));
    p->moveAndSewEdges(list);
    ASSERT_MESH_VALID(*p);
    EXPECT_FALSE(cut->isSeam());
    EXPECT_EQ(8, p->vertices.count); // joined regardless of coordinates
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

} // namespace
