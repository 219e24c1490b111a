// The UV layout object: naming and display bits, links between layout and source, the
// write-back of coordinates, seam marking, materials, the selection copies and recycling.
#include "Shapes/TextureProxy.h"

#include "Base/Material.h"
#include "Shapes/TextureLayoutSettings.h"
#include "UVFixtures.h"

#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureProxy, NamedAfterItsSourceWithTheSourcesDisplayBits)
{
    ShapePtr src = gridSource(1, 1);
    src->setShadingMode(ShadingSmooth);
    // The values are picked so that a copied bit can be told from a dropped one: the layout ends
    // with the source's shading and wire setting, while normals, live symmetry and selection stay
    // off although the source has all three on.
    src->setMode(ModeShowWire, false);
    src->setMode(ModeShowNormals, true);
    src->setMode(ModeLiveSymmetry, true);
    src->setSelected(true);
    ProxyPtr p = proxyOf(*src);
    EXPECT_STREQ("Generic UV Proxy", p->name.cStr());
    EXPECT_EQ(4, p->shapeKind());
    EXPECT_EQ(src.get(), p->source);
    EXPECT_EQ(ShadingSmooth, p->shadingMode());
    EXPECT_FALSE(p->hasMode(ModeShowWire));
    EXPECT_TRUE(p->hasMode(ModeShowTextures));
    EXPECT_FALSE(p->hasMode(ModeShowNormals));
    EXPECT_FALSE(p->hasMode(ModeLiveSymmetry));
    EXPECT_FALSE(p->isSelected());
    EXPECT_MESH_VALID(*p);

    ShapePtr unnamed = gridSource(1, 1);
    unnamed->name = "";
    ProxyPtr q = proxyOf(*unnamed);
    EXPECT_STREQ(" UV Proxy", q->name.cStr());
}

TEST(TextureProxy, SettingsHaveOneHomeWithTheShapeDrawingSettings)
{
    // Addresses are compared, not values. Two separate statics that start out equal would pass a
    // value test, yet a setting changed through one class would not reach the other.
    EXPECT_EQ(&TextureLayoutSettings::uvLayoutSpacing, &TextureProxy::uvLayoutSpacing);
    EXPECT_EQ(&TextureLayoutSettings::color_texSeam[0], &TextureProxy::color_texSeam[0]);
    EXPECT_FLOAT_EQ(5.0f, TextureProxy::uvPlanarRegionDegTol);
    EXPECT_FLOAT_EQ(45.0f, TextureProxy::nudgeRotateAmount);
    EXPECT_EQ(512, TextureProxy::imageExportWidth);
    EXPECT_FALSE(TextureProxy::liveUnwrapping);
}

TEST(TextureProxy, WriteBackIsExactIncludingHoleRings)
{
    ShapePtr src(new Shape);
    buildQuadWithHole(*src);
    setUVsFromPositions(*src);
    ProxyPtr p = proxyOf(*src);
    ASSERT_EQ(1, p->faces.count);
    ASSERT_EQ(1, p->faces.data[0]->holes.count);
    EXPECT_MESH_VALID(*p);
    // Positions that are not representable in a short decimal: exactness, not rounding.
    float t = 0.1f;
    // Each point gets its own coordinates, since t grows by 0.013 a step, so a corner written from
    // the wrong point would show. The hole ring's points are in the same vertex list and move with
    // the rest.
    for (Vertex* v : p->vertices) {
        v->set(v->x * 0.37f + t, v->y / 3.0f - t, t * 7.0f);
        t += 0.013f;
    }
    // Moving the points leaves the source's corners as they were. This call carries the new
    // positions to the source corners and also to the layout's own corners, which the last loop
    // reads on the hole ring.
    p->applyUVsToSource();
    EXPECT_TRUE(sourceMatchesProxy(*p));
    // The proxy's own corners carry the same coordinates.
    for (const FaceCorner& c : p->faces.data[0]->holes.data[0].corners)
        EXPECT_EQ(c.vertex->x, c.u);
}

// A layout face of three corners paired with a source face of four.
TEST(TextureProxy, PairWithDifferentCornerCountsIsLeftUntouched)
{
    ShapePtr src = gridSource(1, 1);
    Face* quad = src->faces.data[0];
    // One edge starts as a seam and its neighbour does not, so the end of the test can see a bit
    // wrongly cleared as well as one wrongly set.
    quad->corners.data[0].edge->setSeam(true);
    ProxyPtr p(new TextureProxy);
    p->setSource(src.get());
    // The triangle lies at 5 to 6, outside the unit quad, so even a single coordinate written to
    // the quad would break the comparison with its corner positions below.
    Vertex* a = addVertex(*p, 5, 5, 5);
    Vertex* b = addVertex(*p, 6, 5, 5);
    Vertex* c = addVertex(*p, 6, 6, 5);
    addFace(*p, {a, b, c});
    p->finishTopology();
    // The pair is added by hand because this layout was not built from its source. facePairs ties
    // a layout face to a source face, and here it joins two faces whose corners cannot be matched
    // one to one.
    p->facePairs.append(FacePair{p->faces.data[0], quad});
    p->renumberElements();
    ASSERT_MESH_VALID(*p);

    p->applyUVsToSource();
    for (const FaceCorner& k : quad->corners) {
        EXPECT_EQ(k.vertex->x, k.u);
        EXPECT_EQ(k.vertex->y, k.v);
    }
    p->markSourceSeams();
    EXPECT_TRUE(quad->corners.data[0].edge->isSeam());
    EXPECT_FALSE(quad->corners.data[1].edge->isSeam());
}

TEST(TextureProxy, SeamlessClosedLayoutClearsEverySeamBit)
{
    // Every corner at (0, 0, 0): one layout vertex per cube vertex, a closed layout.
    ShapePtr src = cubeSource();
    ProxyPtr p = proxyOf(*src);
    ASSERT_EQ(8, p->vertices.count);
    // The seams are set after the layout is made, so they disagree with it. A closed layout has no
    // border edge, which means markSourceSeams has to clear old bits and not just add new ones.
    for (Edge* e : src->edges)
        e->setSeam(true);
    // The shape has an EdgeSeam bit of its own beside those of its edges. It is set by hand too,
    // since it must go when no edge is left as a seam.
    src->setFlag2(EdgeSeam, true);
    p->markSourceSeams();
    EXPECT_EQ(0, seamCount(*src));
    EXPECT_EQ(0, seamCount(*p));
    EXPECT_FALSE(src->flags2 & EdgeSeam);
}

TEST(TextureProxy, OpenLayoutMarksItsBordersAsSeams)
{
    ShapePtr src = gridSource(2, 1);
    // Making the layout is enough to mark the seams; the test makes no call for it. Of the grid's
    // seven edges the middle one has a face on each side in the layout and stays unmarked, which
    // leaves six.
    ProxyPtr p = proxyOf(*src);
    EXPECT_EQ(6, seamCount(*src)); // the grid's boundary
    EXPECT_TRUE(src->flags2 & EdgeSeam);
    EXPECT_EQ(6, seamCount(*p));
}

TEST(TextureProxy, LookupsOutsideTheLayoutAreNull)
{
    ShapePtr src = gridSource(2, 2);
    ProxyPtr p = proxyOf(*src);
    // An index equal to the count is the first one past the end and must give null like a negative
    // one, while face 3, the last of four, still resolves.
    EXPECT_EQ(nullptr, p->sourceFaceOf(-1));
    EXPECT_EQ(nullptr, p->sourceFaceOf(p->facePairs.count));
    EXPECT_EQ(src->faces.data[3], p->sourceFaceOf(3));
    EXPECT_EQ(nullptr, p->sourceEdgeOf(-1));
    EXPECT_EQ(nullptr, p->sourceEdgeOf(p->edges.count));
    // Every edge of the layout names the source edge it stands for.
    for (int i = 0; i < p->edges.count; i++) {
        const Edge* s = p->sourceEdgeOf(i);
        ASSERT_NE(nullptr, s);
        // A layout edge may run the opposite way to its source edge. The expectation finds which
        // source end the layout's end1 stands for and wants the other one at end2, so both
        // directions pass.
        EXPECT_EQ(meshVertexOf(p->edges.data[i]->end1) == s->end1 ? s->end2 : s->end1,
                  meshVertexOf(p->edges.data[i]->end2));
    }
    // The added edge bounds no face and stands for no source edge, although both its ends are
    // points of the layout. Renumbering comes before the lookup because the lookup goes by index.
    Edge* loose = addEdge(*p, p->vertices.data[0], p->vertices.data[4]);
    p->renumberElements();
    EXPECT_EQ(nullptr, p->sourceEdgeOf(loose->index));
}

TEST(TextureProxy, FaceSelectionToSourceRespectsHiddenAndLocked)
{
    ShapePtr src = gridSource(3, 1);
    ProxyPtr p = proxyOf(*src);
    Face* hidden = src->faces.data[0];
    Face* locked = src->faces.data[1];
    Face* plain = src->faces.data[2];
    hidden->setHidden(true);
    // One source face is hidden, one locked and one plain, while all three layout faces are
    // selected alike, so the different results come from the state of the source faces alone.
    locked->setFlag2(GeomLocked, true);
    for (Face* f : p->faces)
        f->setSelected(true);
    p->setSelected(true);
    p->copyFaceSelectionToSource();
    EXPECT_FALSE(hidden->isSelected());
    EXPECT_FALSE(locked->isSelected());
    EXPECT_TRUE(plain->isSelected());
    EXPECT_TRUE(src->isSelected());

    // Deselection reaches hidden and locked faces; the object stays selected.
    hidden->setSelected(true);
    locked->setSelected(true);
    for (Face* f : p->faces)
        f->setSelected(false);
    // The layout object is deselected along with its faces, yet the source object stays selected:
    // the face copy passes on an object's selection but not its loss. copyObjectSelectionToSource,
    // in the next test, does clear it.
    p->setSelected(false);
    p->copyFaceSelectionToSource();
    EXPECT_FALSE(hidden->isSelected());
    EXPECT_FALSE(locked->isSelected());
    EXPECT_FALSE(plain->isSelected());
    EXPECT_TRUE(src->isSelected());
}

TEST(TextureProxy, ObjectSelectionFollowsBothWaysUnlessLocked)
{
    ShapePtr src = gridSource(1, 1);
    ProxyPtr p = proxyOf(*src);
    src->setSelected(true);
    p->copyObjectSelectionFromSource();
    EXPECT_TRUE(p->isSelected());
    p->setSelected(false);
    p->copyObjectSelectionToSource();
    EXPECT_FALSE(src->isSelected());
    // The source is unselected at this point, so without the lock the last copy would select it.
    src->setMode(ModeLocked, true);
    p->setSelected(true);
    p->copyObjectSelectionToSource();
    EXPECT_FALSE(src->isSelected());
}

TEST(TextureProxy, EdgeAndVertexSelectionCrossBetweenSpaces)
{
    ShapePtr src = gridSource(2, 1);
    ProxyPtr p = proxyOf(*src);
    // The shared middle edge of the source, selected in UV space.
    Face* pf = p->faces.data[0];
    Face* sf = src->faces.data[0];
    const int k = 1; // corner (1,0) -> (1,1)
    pf->corners.data[k].edge->setSelected(true);
    p->copyEdgeSelectionToSource();
    EXPECT_TRUE(sf->corners.data[k].edge->isSelected());
    // The middle edge is a single edge shared by both source faces, so one selected layout edge
    // must give exactly one selected source edge.
    EXPECT_EQ(1, [&] {
        int n = 0;
        for (Edge* e : src->edges)
            n += e->isSelected();
        return n;
    }());

    // Both sides are cleared first; otherwise the edge selected in the first half could pass for a
    // result of the copy in the other direction.
    src->deselectEdges();
    p->deselectEdges();
    src->faces.data[1]->corners.data[2].edge->setSelected(true);
    p->copyEdgeSelectionFromSource();
    EXPECT_TRUE(p->faces.data[1]->corners.data[2].edge->isSelected());

    Vertex* mv = src->vertices.data[4];
    mv->setSelected(true);
    // The lock does not keep the mesh vertex from showing as selected in the layout. The layout is
    // uncut, so the vertex has one point there and the count below is 1.
    mv->setFlag2(GeomLocked, true);
    p->copyVertexSelectionFromSource();
    int selected = 0;
    for (Vertex* v : p->vertices) {
        selected += v->isSelected();
        EXPECT_EQ(meshVertexOf(v) == mv, v->isSelected());
    }
    EXPECT_EQ(1, selected);
    // Back to the source: the locked mesh vertex may be deselected, never selected.
    for (Vertex* v : p->vertices)
        v->setSelected(!v->isSelected());
    p->copyVertexSelectionToSource();
    EXPECT_FALSE(mv->isSelected());
    EXPECT_TRUE(src->vertices.data[0]->isSelected());
}

TEST(TextureProxy, SelectionCopiesWithoutSourceDoNothing)
{
    ProxyPtr p(new TextureProxy);
    // All four edges of the quad are borders, which a layout with a source would mark as seams.
    // Without a source the selection and the seam count both have to stay as they are.
    buildQuad(*p);
    p->vertices.data[0]->setSelected(true);
    p->copyVertexSelectionToSource();
    p->copyFaceSelectionFromSource();
    p->markSourceSeams();
    EXPECT_TRUE(p->vertices.data[0]->isSelected());
    EXPECT_EQ(0, seamCount(*p));
}

TEST(TextureProxy, MaterialsCopyBothWays)
{
    ShapePtr src = gridSource(2, 1);
    ProxyPtr p = proxyOf(*src);
    Material m, n;
    p->faces.data[1]->material = &m;
    p->copyMaterialsToSource();
    EXPECT_EQ(&m, src->faces.data[1]->material);
    src->faces.data[0]->material = &n;
    // This copy covers both pairs. Face 1 keeps m only because the earlier copy had already put m
    // on its source face.
    p->copyMaterialsFromSource();
    EXPECT_EQ(&n, p->faces.data[0]->material);
    EXPECT_EQ(&m, p->faces.data[1]->material);
}

TEST(TextureProxy, RecycledProxyIsEmptyAndBackInItsPool)
{
    ShapePtr src = gridSource(2, 2);
    // A raw pointer is used because the test gives the proxy back itself through recycle; an
    // owning pointer would release it a second time.
    TextureProxy* p = new TextureProxy(src.get(), ProxyFromSourceUVs, nullptr);
    ASSERT_EQ(4, p->facePairs.count);
    ASSERT_TRUE(p->isPooled());
    // Kept from before clear, since afterwards the layout no longer lists the point and its state
    // can only be read through this pointer.
    Vertex* v = p->vertices.data[0];
    p->clear();
    EXPECT_EQ(0, p->faces.count);
    EXPECT_EQ(0, p->vertices.count);
    EXPECT_EQ(0, p->facePairs.count);
    EXPECT_EQ(src.get(), p->source);
    EXPECT_STREQ("Generic UV Proxy", p->name.cStr());
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(v));
    }

    // Taken just before recycle, so the one extra free entry is the proxy itself. Until then it is
    // alive and still holds its source and name, as clear empties only the geometry and the pairs.
    const int freeBefore = TextureProxy::textureProxyPool.freeCount();
    p->recycle();
    EXPECT_EQ(freeBefore + 1, TextureProxy::textureProxyPool.freeCount());
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(p));
    }
}

TEST(TextureProxy, ConstructionBumpsTheSourcesChangeCount)
{
    ShapePtr src = gridSource(1, 1);
    const int before = src->changeCount();
    ProxyPtr p = proxyOf(*src);
    EXPECT_GT(src->changeCount(), before);
}

} // namespace
