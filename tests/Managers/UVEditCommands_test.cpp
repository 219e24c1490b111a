// The UV edit and layout commands through the dispatcher: their refusals, what each
// records and raises as one table, Undo and Redo of the sources' coordinates (also after
// the layout was rebuilt under the record), and the cases each command has of its own.
#include "Managers/SceneApplicationManager.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"

#include "support/UVCommandScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Joins the Google Test fixture with the scene helper, so every TEST_F body starts on a scene of
// its own. The nudge amounts are statics of TextureProxy and outlive that scene, which is why they
// are carried through the fixture separately.
class UVEditCommands : public ::testing::Test, public UVCommandScene {
public:
    // Read while the fixture is constructed, before a test body can overwrite the statics.
    float savedU = TextureProxy::nudgeUAmount;
    float savedRotate = TextureProxy::nudgeRotateAmount;
    void TearDown() override
    {
        // Google Test calls TearDown also when a failed ASSERT has left the body early, so a NaN
        // or infinite amount set by one test does not reach the next.
        TextureProxy::nudgeUAmount = savedU;
        TextureProxy::nudgeRotateAmount = savedRotate;
    }
};

// The proxy vertices that stand for the same mesh vertex as v, v excepted.
Vertex* twinOf(const TextureProxy* proxy, const Vertex* v)
{
    // Two layout vertices are twins when their sourceVertex pointers are equal; positions play no
    // part, so twins may lie far apart in UV space. The cast relies on the proxy's vertices being
    // ProxyVertex objects.
    const Vertex* model = static_cast<const ProxyVertex*>(v)->sourceVertex;
    for (Vertex* w : proxy->vertices)
        if (w != v && static_cast<ProxyVertex*>(w)->sourceVertex == model)
            return w;
    // Null tells the caller that v has no second copy in the layout. The merge case below uses
    // this as its loop test to find a vertex that was split.
    return nullptr;
}

// A proxy edge whose source edge is shared by two source faces but which borders its island.
Edge* sewableEdge(const TextureProxy* proxy)
{
    // The index i serves both lookups: sourceEdgeOf(i) must speak of the same edge as edges[i]. An
    // edge without a source is skipped. In a grid of two faces laid out face by face, the shared
    // middle edge has two source faces, but each of its layout copies has one, so the first copy
    // is returned.
    for (int i = 0; i < proxy->edges.count; i++) {
        const Edge* source = proxy->sourceEdgeOf(i);
        if (source && source->faces.count == 2 && proxy->edges[i]->faces.count == 1)
            return proxy->edges[i];
    }
    return nullptr;
}

// Finds an edge with a layout face on both sides, one that lies inside an island. With two faces
// in one island, that is the edge between them; null means every face stands apart.
Edge* innerEdge(const TextureProxy* proxy)
{
    for (Edge* e : proxy->edges)
        if (e->faces.count == 2)
            return e;
    return nullptr;
}

// Each proxy face corner sits where its source corner's coordinates say.
std::string proxyFollowsSource(const TextureProxy* proxy)
{
    // Relies on both faces of a pair listing their corners in the same order, as index k is used
    // on each. The result is a string, empty on success, so that a failed EXPECT_EQ against ""
    // prints which corner is off.
    for (const FacePair& pair : proxy->facePairs)
        for (int k = 0; k < pair.proxyFace->corners.count; k++) {
            const Vertex* v = pair.proxyFace->corners[k].vertex;
            const FaceCorner& c = pair.sourceFace->corners[k];
            if (std::fabs(v->x - c.u) > 1e-5f || std::fabs(v->y - c.v) > 1e-5f)
                return "corner " + std::to_string(k) + " of a face is off its source";
        }
    return "";
}

// Shoelace formula: the cross products of successive corners add up to twice the signed area. The
// unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, hence area 1. Taking the
// absolute value makes the winding irrelevant, so a mirrored face measures the same.
float uvArea(const Face* face)
{
    double a = 0;
    const int n = face->corners.count;
    for (int i = 0; i < n; i++) {
        const Vertex* p = face->corners[i].vertex;
        // The modulo joins the last corner to the first; without it the closing edge would be
        // missing from the sum.
        const Vertex* q = face->corners[(i + 1) % n].vertex;
        a += double(p->x) * q->y - double(q->x) * p->y;
    }
    return float(std::fabs(a) / 2);
}

} // namespace

// Runs every id of the table against one and the same empty selection. A refusal has to show in
// the status text alone: no undo step, no changed scene and no moved coordinate.
TEST_F(UVEditCommands, EveryCommandRefusesAnEmptySelectionAndChangesNothing)
{
    struct Case {
        int id;
        const char* message;
    };
    // Several ids share a text, since the seam, nudge and pin commands each come in groups. The id
    // is streamed into every expectation to tell such rows apart on failure.
    const Case cases[] = {
        {73, "You must select at least two UV vertices to merge UV coordinates."},
        {285, "You must select at least one edge on the border of a UV island to move and sew UVs."},
        {286, "You must select at least one face to mirror UVs."},
        {268, "You must select at least one edge or shape for texture seam marking"},
        {258, "You must select at least one edge or shape for texture seam marking"},
        {269, "You must select at least one edge or shape for texture seam marking"},
        {287, "You must select at least one vertex to nudge UVs."},
        {290, "You must select at least one vertex to nudge UVs."},
        {291, "You must select at least one vertex to nudge UVs."},
        {294, "You must select at least one vertex to nudge UVs."},
        {281, "You must select vertices, edges, faces, or objects for scaling UVs."},
        {249, "You must select vertices, edges, faces, or objects for unwrapping UVs."},
        {282, "You must select at least one face or object for scaling UVs proportionally."},
        {280, "You must select faces or objects to arrange UVs in bounds."},
        {295, "You must select at least one UV object or face to export UV maps."},
        {257, "You must select at least one vertex to pin its UVs"},
        {266, "You must select at least one vertex to pin its UVs"},
    };
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    TextureProxy* proxy = addLayout(grid);
    const CornerUVs before = cornerUVs(grid);
    // UV space, object mode, nothing selected.
    selectInUV(proxy, 4, [] {});
    // selectInUV leaves the layout itself selected in object mode, which would count as a valid
    // target for several of these commands. It is deselected here, and the notification brings the
    // selection manager up to date.
    proxy->setSelected(false);
    scene.selection.notifySelectionChanged(true);
    for (const Case& c : cases) {
        // Flags and log are cleared per row, so what is read afterwards stems from this command.
        // The step count is not cleared: it stays 0 through the table only if no earlier row
        // recorded anything either.
        scene.commands.redrawRequested = false;
        scene.commands.sceneWasChanged = false;
        scene.window.log.clear();
        // A refusal is not a failure of the dispatcher: run gives back an empty string here too,
        // and the reason is read from status().
        EXPECT_EQ(run(c.id), "") << c.id;
        EXPECT_EQ(status(), c.message) << c.id;
        EXPECT_EQ(steps(), 0) << c.id;
        EXPECT_FALSE(scene.commands.sceneWasChanged) << c.id;
        EXPECT_EQ(cornerUVs(grid), before) << c.id;
    }
}

// Probes both sides of the merge precondition: one vertex is too few, and two selected edges do
// not stand in for their end vertices.
TEST_F(UVEditCommands, MergeRefusesOneVertexAndEdgeMode)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    TextureProxy* proxy = addLayout(grid, ProxyProjectPerFace);
    selectInUV(proxy, 0, [proxy] { proxy->vertices[0]->setSelected(true); });
    ASSERT_EQ(run(73), "");
    EXPECT_EQ(status(), "You must select at least two UV vertices to merge UV coordinates.");
    selectInUV(proxy, 1, [proxy] {
        proxy->edges[0]->setSelected(true);
        proxy->edges[1]->setSelected(true);
    });
    // Both refusals have the same text, so without clearing the log the second check could be met
    // by the first message.
    scene.window.log.clear();
    ASSERT_EQ(run(73), "");
    EXPECT_EQ(status(), "You must select at least two UV vertices to merge UV coordinates.");
    EXPECT_EQ(steps(), 0);
}

// What each command records and raises, and that Undo and Redo take the sources'
// coordinates back and forth exactly, also when the layout was rebuilt (its vertices
// recycled) between the command and the Undo.
TEST(UVEditCommandOutcomes, OneStepTheirFlagsAndUndoAcrossARebuild)
{
    // One row of the outcome table: how to lay the grid out, how to select, and what the command
    // must leave behind.
    struct Case {
        const char* name;
        int id;
        int creation;
        // Makes the selection in UV space.
        std::function<void(UVCommandScene&, TextureProxy*)> select;
        // The first two are the exact values expected of redrawRequested and sceneWasChanged. A
        // true movesUVs demands that coordinates differ afterwards; false makes no claim about
        // them, and the row still goes through Undo and Redo.
        bool redraw, changed, movesUVs;
    };
    // Selections are functions rather than data because the layout they work on does not exist
    // until the loop has built it for the row.
    auto allVertices = [](UVCommandScene& s, TextureProxy* p) { s.selectAllUVVertices(p); };
    auto wholeProxy = [](UVCommandScene& s, TextureProxy* p) { s.selectInUV(p, 4, [] {}); };
    const Case cases[] = {
        {"merge", 73, ProxyProjectPerFace,
         [](UVCommandScene& s, TextureProxy* p) {
             // Once a is set the short circuit stops further calls of twinOf, so b keeps the twin
             // of a. While twinOf returns null, a stays unset and the search goes on. Per-face
             // projection is what gives the middle vertices of the grid two copies each.
             Vertex* a = nullptr;
             Vertex* b = nullptr;
             for (Vertex* v : p->vertices)
                 if (!a && (b = twinOf(p, v)))
                     a = v;
             s.selectInUV(p, 0, [a, b] {
                 a->setSelected(true);
                 b->setSelected(true);
             });
         },
         true, true, true},
        {"move and sew", 285, ProxyProjectPerFace,
         [](UVCommandScene& s, TextureProxy* p) {
             // The edge is looked up before selectInUV is called and captured by value, so the
             // selecting lambda needs neither the proxy nor a second search.
             Edge* e = sewableEdge(p);
             s.selectInUV(p, 1, [e] { e->setSelected(true); });
         },
         false, false, true},
        {"mirror", 286, ProxyPlanarRegions,
         [](UVCommandScene& s, TextureProxy* p) { s.selectInUV(p, 2, [p] { p->faces[0]->setSelected(true); }); },
         false, false, false},
        {"mark seams", 268, ProxyPlanarRegions,
         [](UVCommandScene& s, TextureProxy* p) {
             // Marking is tried on an edge inside an island, where a seam really cuts the layout.
             Edge* e = innerEdge(p);
             s.selectInUV(p, 1, [e] { e->setSelected(true); });
         },
         true, true, false},
        {"nudge", 287, ProxyPlanarRegions, allVertices, false, false, true},
        {"rotate", 291, ProxyPlanarRegions, allVertices, false, false, true},
        {"flip", 294, ProxyPlanarRegions, allVertices, false, false, true},
        {"scale to bounds", 281, ProxyPlanarRegions, allVertices, true, true, true},
        {"unwrap", 249, ProxyProjectXYZ, wholeProxy, true, true, true},
        {"scale proportionally", 282, ProxyProjectPerFace,
         [](UVCommandScene& s, TextureProxy* p) {
             s.selectInUV(p, 2, [p] {
                 p->faces[0]->setSelected(true);
                 p->faces[1]->setSelected(true);
             });
         },
         true, true, true},
        {"arrange", 280, ProxyProjectPerFace, wholeProxy, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for every row keeps the history empty at the start, so steps() == 1 below
        // counts this command alone.
        UVCommandScene s;
        Shape* grid = s.add(makeGridShape(2, 1), "Grid");
        // Uneven sizes, so that scaling and unwrapping have something to change.
        grid->vertices[0]->x -= 0.5f;
        // Vertex positions were written directly, so the shape is refreshed before the layout is
        // projected from it.
        grid->refresh(true, true, -1);
        TextureProxy* proxy = s.addLayout(grid, c.creation);
        // Proportional scaling needs faces whose UV sizes disagree with their real sizes. Points
        // beyond 0.6 move by 0.3, for example from 0.8 to 1.1, which stretches a face that reaches
        // across that line.
        if (c.id == 282)
            for (Vertex* v : proxy->vertices)
                if (v->x > 0.6f)
                    v->x += 0.3f;
        // Writes the layout's points into the source corners before the snapshot, so that `before`
        // is the state the command starts from and Undo must return to.
        proxy->applyUVsToSource();
        const UVCommandScene::CornerUVs before = UVCommandScene::cornerUVs(grid);
        c.select(s, proxy);
        s.scene.commands.redrawRequested = false;
        s.scene.commands.sceneWasChanged = false;
        s.scene.window.log.clear();
        ASSERT_EQ(s.run(c.id), "");
        ASSERT_EQ(s.checkAll(), "");
        // A refusal or an error would leave a line here, which catches a row whose selection did
        // not suit its command.
        EXPECT_TRUE(reportLines(s.scene.window).empty()) << s.status();
        EXPECT_EQ(s.steps(), 1);
        EXPECT_EQ(s.scene.commands.redrawRequested, c.redraw);
        EXPECT_EQ(s.scene.commands.sceneWasChanged, c.changed);
        const UVCommandScene::CornerUVs after = UVCommandScene::cornerUVs(grid);
        if (c.movesUVs) {
            EXPECT_NE(after, before);
        }

        // The layout is rebuilt under the record, as the upkeep does with a UV view shown.
        s.showUVView();
        // Raising the source's change count marks the layout as out of date, and the upkeep run by
        // afterCommand then rebuilds it. From here on the test asks proxiesOf for the layout and
        // no longer uses `proxy` or its elements.
        grid->bumpChangeCount();
        s.afterCommand();
        // Index 0 below depends on there being exactly one layout after the rebuild.
        ASSERT_EQ(s.proxiesOf(grid).size(), 1u);
        // Source coordinates are compared for equality, with no tolerance: the record must restore
        // stored values, not compute them back. The layout is checked after the upkeep has run,
        // and within a tolerance.
        s.scene.commands.undo();
        EXPECT_EQ(UVCommandScene::cornerUVs(grid), before);
        s.afterCommand();
        ASSERT_EQ(s.checkAll(), "");
        EXPECT_EQ(proxyFollowsSource(s.proxiesOf(grid)[0]), "");
        s.scene.commands.redo();
        EXPECT_EQ(UVCommandScene::cornerUVs(grid), after);
        s.afterCommand();
        EXPECT_EQ(proxyFollowsSource(s.proxiesOf(grid)[0]), "");
    }
}

// The expected mapping is u' = 2 * ox - u with v unchanged. With ox = 0.5, a corner at 0.2 goes to
// 0.8, and the second flip brings it back to 0.2. A tolerance is needed since the coordinates are
// computed twice, not restored.
TEST_F(UVEditCommands, FlipMirrorsUAboutTheFrameOriginAndTwiceIsTheIdentity)
{
    Shape* grid = add(makeGridShape(3, 2), "Grid");
    TextureProxy* proxy = addLayout(grid);
    selectAllUVVertices(proxy);
    const CornerUVs before = cornerUVs(grid);
    // Taken before the command runs, so the expectation rests on the frame the flip starts with.
    const float ox = scene.tools.frameOrigin().x;
    ASSERT_EQ(run(294), "");
    const CornerUVs once = cornerUVs(grid);
    // Fatal on a mismatch, because the loops below index both lists by the size of `before`.
    ASSERT_EQ(once.size(), before.size());
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_NEAR(std::get<0>(once[i]), 2 * ox - std::get<0>(before[i]), 1e-5f);
        EXPECT_NEAR(std::get<1>(once[i]), std::get<1>(before[i]), 1e-5f);
    }
    ASSERT_EQ(run(294), "");
    const CornerUVs twice = cornerUVs(grid);
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_NEAR(std::get<0>(twice[i]), std::get<0>(before[i]), 1e-5f);
        EXPECT_NEAR(std::get<1>(twice[i]), std::get<1>(before[i]), 1e-5f);
    }
}

// A layout can be shown subdivided like any object; Smooth then moves its cage points as
// at level 0, and the source's coordinates must follow them.
TEST_F(UVEditCommands, SmoothOfASubdividedLayoutWritesItsPointsToTheSource)
{
    Shape* grid = add(makeGridShape(3, 3), "Grid");
    TextureProxy* proxy = addLayout(grid);
    showUVView();
    // The layout is selected by hand as a whole object in UV space, since the next command acts on
    // the object and not on its points.
    scene.objects.setSpace(1);
    scene.selection.setSelectionMode(4);
    scene.selection.deselectAll();
    proxy->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(run(100), "");
    // Guards the premise: at display level 0 the rest would pass without testing a subdivided
    // layout.
    ASSERT_EQ(proxy->displayLevel(), 1);
    // The selection is made again at the new level, in vertex mode, before Smooth runs.
    selectAllUVVertices(proxy);
    const CornerUVs before = cornerUVs(grid);
    ASSERT_EQ(run(243), "");
    EXPECT_NE(cornerUVs(grid), before);
    EXPECT_EQ(proxyFollowsSource(proxy), "");
    // Undo goes through the dispatcher here. The layout is compared right afterwards with no
    // upkeep call between, so Undo itself has to bring both the source and the layout's points
    // back.
    ASSERT_EQ(run(68), "");
    EXPECT_EQ(cornerUVs(grid), before);
    EXPECT_EQ(proxyFollowsSource(proxy), "");
}

// Covers an edit that spans two layouts. If the turn were applied to all points once for each
// layout, two layouts would mean two half turns.
TEST_F(UVEditCommands, RotationTurnsEachProxysPointsOnceWhenTwoProxiesAreEdited)
{
    Shape* a = add(makeGridShape(1, 1), "A");
    Shape* b = add(makeGridShape(1, 1), "B");
    TextureProxy* pa = addLayout(a);
    TextureProxy* pb = addLayout(b);
    // selectInUV takes a single proxy, so the steps are written out: both layouts are selected as
    // objects first, and only then is vertex mode entered and their points selected. Each change
    // is followed by a notification.
    scene.objects.setSpace(1);
    scene.selection.setSelectionMode(4);
    scene.selection.deselectAll();
    pa->setSelected(true);
    pb->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.selection.setSelectionMode(0);
    for (TextureProxy* p : {pa, pb})
        for (Vertex* v : p->vertices)
            v->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // One of the two shapes is enough as a witness, as a doubled turn would bring its corners back
    // too.
    const CornerUVs before = cornerUVs(a);
    // Two half turns would leave the points where they were.
    ASSERT_EQ(run(294), "");
    EXPECT_NE(cornerUVs(a), before);
    // Both layouts belong to a single record, so one Undo covers the whole edit.
    EXPECT_EQ(steps(), 1);
}

TEST_F(UVEditCommands, ANonFiniteNudgeMovesNothingAndRecordsNothing)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    TextureProxy* proxy = addLayout(grid);
    selectAllUVVertices(proxy);
    const CornerUVs before = cornerUVs(grid);
    // Neither value can be caught by a range test alone: every ordered comparison with NaN is
    // false, and infinity is larger than any bound one might scale by.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Both statics are set because the ids below include nudging (287) as well as rotating
        // (291), which read different amounts. TearDown puts them back.
        TextureProxy::nudgeUAmount = bad;
        TextureProxy::nudgeRotateAmount = bad;
        for (int id : {287, 289, 291, 292}) {
            scene.window.log.clear();
            ASSERT_EQ(run(id), "");
            EXPECT_NE(status().find("finite"), std::string::npos) << id;
        }
    }
    // Checked once after all 2 x 4 = 8 runs; a move or a step from any of them would still be
    // present.
    EXPECT_EQ(cornerUVs(grid), before);
    EXPECT_EQ(steps(), 0);
}

// The seam state is kept twice, on each edge and as one flag on the shape that tells whether it
// has seams at all. The test follows both through a toggle and an unmarking.
TEST_F(UVEditCommands, SeamToggleInvertsEachEdgeAndTheLastSeamTakesTheShapesFlag)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    // Brings both places to "no seam" by hand, so the outcome does not depend on how the cube was
    // made.
    cube->setFlag2(EdgeSeam, false);
    for (Edge* e : cube->edges)
        e->setSeam(false);
    cube->edges[0]->setSeam(true);
    // One seamed and one plain edge separate inverting from setting: (on, off) must become (off,
    // on), where a common new state would make the two equal. The shape keeps its flag, as edge 1
    // still is a seam.
    selectEdges(cube, {0, 1});
    ASSERT_EQ(run(258), "");
    EXPECT_FALSE(cube->edges[0]->isSeam());
    EXPECT_TRUE(cube->edges[1]->isSeam());
    EXPECT_TRUE(cube->flags2 & EdgeSeam);
    // Edge 1 now carries the last seam, so taking it off must also clear the shape's flag.
    selectEdges(cube, {1});
    ASSERT_EQ(run(269), "");
    EXPECT_FALSE(cube->edges[1]->isSeam());
    EXPECT_FALSE(cube->flags2 & EdgeSeam);
    EXPECT_EQ(steps(), 2);
    // Takes back the second step alone, so edge 1 is a seam again.
    scene.commands.undo();
    EXPECT_TRUE(cube->edges[1]->isSeam());
}

// Marking the first seam changes the edge and the shape's flag together. The record has to carry
// both, or Undo would leave a shape that claims seams it does not have.
TEST_F(UVEditCommands, UndoAndRedoOfMarkingGiveTheShapesSeamFlagBack)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    cube->setFlag2(EdgeSeam, false);
    for (Edge* e : cube->edges)
        e->setSeam(false);
    selectEdges(cube, {0});
    ASSERT_EQ(run(268), "");
    ASSERT_TRUE(cube->edges[0]->isSeam());
    ASSERT_TRUE(cube->flags2 & EdgeSeam);
    EXPECT_EQ(checkAll(), "");
    scene.commands.undo();
    EXPECT_FALSE(cube->edges[0]->isSeam());
    EXPECT_FALSE(cube->flags2 & EdgeSeam);
    EXPECT_EQ(checkAll(), "");
    scene.commands.redo();
    EXPECT_TRUE(cube->edges[0]->isSeam());
    EXPECT_TRUE(cube->flags2 & EdgeSeam);
    EXPECT_EQ(checkAll(), "");
}

TEST_F(UVEditCommands, MarkedSeamsFollowLiveSymmetry)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    for (Edge* e : grid->edges)
        e->setSeam(false);
    // About the plane x = 0.
    for (Vertex* v : grid->vertices)
        v->x -= 1.0f;
    grid->refresh(true, true, -1);
    // Set up after the shift and the refresh, so partners are found on the final positions.
    scene.selection.setupSymmetry(grid, nullptr);
    ASSERT_TRUE(grid->isSymmetryOn());
    // The left border edge (x = -1) and its mirror image.
    int left = -1;
    // The exact float comparison works because the border's coordinate after the shift is exactly
    // -1; both ends must match, which leaves out the edges running along x.
    for (int i = 0; i < grid->edges.count; i++) {
        Edge* e = grid->edges[i];
        if (e->end1->x == -1.0f && e->end2->x == -1.0f)
            left = i;
    }
    ASSERT_GE(left, 0);
    Edge* right = grid->symmetryPartnerEdge(grid->edges[left]);
    // These preconditions give the last check its meaning. The partner must exist, must not be the
    // edge itself, as it would be for an edge lying on the mirror plane, and must start without a
    // seam.
    ASSERT_NE(right, nullptr);
    ASSERT_NE(right, grid->edges[left]);
    ASSERT_FALSE(right->isSeam());
    // Just the left edge is selected, so a seam on the right one can come only from symmetry.
    selectEdges(grid, {left});
    ASSERT_EQ(run(268), "");
    EXPECT_TRUE(grid->edges[left]->isSeam());
    EXPECT_TRUE(right->isSeam());
}

TEST_F(UVEditCommands, MarkingSeamsRebuildsTheLayoutSplitAtTheSeam)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    TextureProxy* proxy = addLayout(grid);
    const int before = proxy->vertices.count;
    Edge* e = innerEdge(proxy);
    selectInUV(proxy, 1, [e] { e->setSelected(true); });
    ASSERT_EQ(run(268), "");
    EXPECT_EQ(checkAll(), "");
    // Both ends of the middle edge lie on the island's border, so cutting along it doubles each of
    // them. A grid of two faces in one island goes from 3 x 2 = 6 vertices to 8.
    EXPECT_EQ(proxy->vertices.count, before + 2);
    // The selection names no element of the old layout.
    for (Edge* selected : scene.selection.selectedEdges)
        EXPECT_TRUE(proxy->edges.contains(selected));
}

TEST_F(UVEditCommands, ScaleToBoundsOfOneProxyFitsTheUnitSquare)
{
    Shape* grid = add(makeGridShape(3, 2), "Grid");
    TextureProxy* proxy = addLayout(grid);
    // Pushes the layout well out of the unit square and enlarges it: u from 0..1 would land on
    // 3..8 and v on -7..-2, so both shrinking and moving are needed to pass.
    for (Vertex* v : proxy->vertices) {
        v->x = v->x * 5 + 3;
        v->y = v->y * 5 - 7;
    }
    proxy->applyUVsToSource();
    selectInUV(proxy, 4, [] {});
    ASSERT_EQ(run(281), "");
    // Starting with lo far above and hi far below the coordinates lets the first vertex set both.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (Vertex* v : proxy->vertices) {
        lo[0] = std::min(lo[0], v->x);
        lo[1] = std::min(lo[1], v->y);
        hi[0] = std::max(hi[0], v->x);
        hi[1] = std::max(hi[1], v->y);
    }
    EXPECT_GE(lo[0], 0.0f);
    EXPECT_GE(lo[1], 0.0f);
    EXPECT_LE(hi[0], 1.0f);
    EXPECT_LE(hi[1], 1.0f);
    EXPECT_NEAR((lo[0] + hi[0]) / 2, 0.5f, 1e-4f);
    EXPECT_NEAR((lo[1] + hi[1]) / 2, 0.5f, 1e-4f);
    // Only the longer side must fill most of the square. The shorter may stay smaller, as it does
    // when the proportions of the layout are kept.
    EXPECT_GT(std::max(hi[0] - lo[0], hi[1] - lo[1]), 0.8f);
    EXPECT_EQ(proxyFollowsSource(proxy), "");
}

// Proportional scaling balances faces against each other. A single face has nothing to be balanced
// against, so its area must come out unchanged, although the command still records its step.
TEST_F(UVEditCommands, ScaleProportionallyOfOneFaceKeepsItsSize)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    TextureProxy* proxy = addLayout(grid, ProxyProjectPerFace);
    Face* face = proxy->faces[0];
    const float area = uvArea(face);
    selectInUV(proxy, 2, [face] { face->setSelected(true); });
    ASSERT_EQ(run(282), "");
    EXPECT_EQ(steps(), 1);
    EXPECT_NEAR(uvArea(face), area, 1e-5f);
}

TEST_F(UVEditCommands, UnwrapWithOnlyAHighlightedVertexUnwrapsTheIslandUnderThePointer)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    TextureProxy* proxy = addLayout(grid, ProxyProjectPerFace);
    // Both islands skewed; only the highlighted one is unwrapped.
    for (Vertex* v : proxy->vertices)
        v->x += v->y * 0.7f;
    proxy->applyUVsToSource();
    Face* under = proxy->faces[0];
    Face* other = proxy->faces[1];
    // Stores copies of the positions, not vertex pointers, which would follow the move and make
    // every difference zero.
    std::vector<Point3D> otherBefore;
    for (const FaceCorner& c : other->corners)
        otherBefore.push_back(*c.vertex);
    std::vector<Point3D> underBefore;
    for (const FaceCorner& c : under->corners)
        underBefore.push_back(*c.vertex);
    // Vertex mode with nothing selected: the highlight set next is the command's only hint at
    // which island is meant.
    selectInUV(proxy, 0, [] {});
    scene.selection.highlightShape = proxy;
    scene.selection.highlightVertex = under->corners[0].vertex;
    ASSERT_EQ(run(249), "");
    EXPECT_EQ(steps(), 1);
    // One moved corner is enough, since unwrapping may leave some in place. The other island is
    // held to the stricter rule that each corner stays within 1e-6.
    bool moved = false;
    for (int i = 0; i < under->corners.count; i++)
        moved = moved || (*under->corners[i].vertex - underBefore[size_t(i)]).length() > 1e-4f;
    EXPECT_TRUE(moved);
    for (int i = 0; i < other->corners.count; i++)
        EXPECT_LT((*other->corners[i].vertex - otherBefore[size_t(i)]).length(), 1e-6f);
    // Takes back the highlight pointers set by hand, which name elements of this test's layout.
    scene.selection.clearHighlight();
}

TEST_F(UVEditCommands, PinsAreOneUndoStepThatSurvivesARebuild)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    TextureProxy* proxy = addLayout(grid);
    Vertex* v = proxy->vertices[0];
    selectInUV(proxy, 0, [v] { v->setSelected(true); });
    ASSERT_EQ(run(257), "");
    EXPECT_TRUE(v->flags2 & VertexPinned);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(scene.commands.isModified());
    // The layout rebuilt: the pin is kept on the new vertex, and Undo finds it there.
    const Vertex* model = static_cast<ProxyVertex*>(v)->sourceVertex;
    // Called directly rather than through the upkeep. The layout's vertices may be new objects
    // afterwards, so v is not used again until it has been looked up through its source vertex.
    proxy->rebuildFromSource(nullptr, true, false);
    // Counts pinned layout vertices of that one model vertex; each comparison adds 0 or 1. It
    // reads proxy->vertices anew on every call, so it stays valid across rebuilds.
    auto pinnedCount = [proxy, model] {
        int n = 0;
        for (Vertex* w : proxy->vertices)
            n += static_cast<ProxyVertex*>(w)->sourceVertex == model && (w->flags2 & VertexPinned);
        return n;
    };
    ASSERT_EQ(pinnedCount(), 1);
    scene.commands.undo();
    EXPECT_EQ(pinnedCount(), 0);
    scene.commands.redo();
    EXPECT_EQ(pinnedCount(), 1);
    for (Vertex* w : proxy->vertices)
        if (static_cast<ProxyVertex*>(w)->sourceVertex == model)
            v = w;
    // The toggle takes it off again; unpinning what is unpinned records nothing.
    selectInUV(proxy, 0, [v] { v->setSelected(true); });
    ASSERT_EQ(run(266), "");
    EXPECT_FALSE(v->flags2 & VertexPinned);
    EXPECT_EQ(steps(), 2);
    // The vertex is already free, so the count stays at 2: the pin and the toggle.
    ASSERT_EQ(run(267), "");
    EXPECT_EQ(steps(), 2);
}

// Crease Edges in UV space creases the layout's edges, not the model's. The upkeep then
// makes the layout anew and recycles its edges; Undo and Redo find the edge again through
// the source corner it stands for.
TEST_F(UVEditCommands, LayoutCreaseIsUndoneAndRedoneOnTheRebuiltLayout)
{
    Shape* grid = add(makeGridShape(2, 1), "Grid");
    TextureProxy* proxy = addLayout(grid);
    Edge* creased = innerEdge(proxy);
    ASSERT_TRUE(creased);
    const Face* sourceFace = nullptr;
    int corner = -1;
    // Records the edge as a pair of source face and corner index, which outlives the layout's own
    // objects. The test on sourceFace ends the inner loop at the first match and keeps later pairs
    // from replacing it.
    for (const FacePair& pair : proxy->facePairs)
        for (int k = 0; k < pair.proxyFace->corners.count && !sourceFace; k++)
            if (pair.proxyFace->corners[k].edge == creased) {
                sourceFace = pair.sourceFace;
                corner = k;
            }
    ASSERT_TRUE(sourceFace);
    // Searches the current layout on each call, so the edge is never held across a rebuild. Null
    // stands for a missing or doubled layout, or for a source face without a partner, and callers
    // assert on it before using the edge.
    auto layoutEdge = [&]() -> Edge* {
        const std::vector<TextureProxy*> layouts = proxiesOf(grid);
        if (layouts.size() != 1)
            return nullptr;
        for (const FacePair& pair : layouts[0]->facePairs)
            if (pair.sourceFace == sourceFace)
                return pair.proxyFace->corners[corner].edge;
        return nullptr;
    };
    auto modelCreases = [grid] {
        int n = 0;
        for (const Edge* e : grid->edges)
            n += e->isCreased();
        return n;
    };

    selectInUV(proxy, 1, [creased] { creased->setSelected(true); });
    ASSERT_EQ(run(63), "");
    ASSERT_EQ(checkAll(), "");
    EXPECT_TRUE(creased->isCreased());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(modelCreases(), 0);

    // The layout rebuilt under the record, as the upkeep does after an edit of its source.
    showUVView();
    grid->bumpChangeCount();
    afterCommand();
    ASSERT_TRUE(layoutEdge());
    struct Step {
        bool redo;
        bool creasedAfter;
    };
    // The final Undo after the Redo shows that the record can still find its edge once the layout
    // has been through further upkeep.
    for (const Step& step : {Step{false, false}, Step{true, true}, Step{false, false}}) {
        if (step.redo)
            scene.commands.redo();
        else
            scene.commands.undo();
        // The upkeep may renew the layout after each step, so the edge is looked up after it has
        // run.
        afterCommand();
        ASSERT_EQ(checkAll(), "");
        ASSERT_TRUE(layoutEdge());
        EXPECT_EQ(layoutEdge()->isCreased(), step.creasedAfter) << (step.redo ? "redo" : "undo");
        EXPECT_EQ(modelCreases(), 0);
    }
}

// A closed layout island (a cube projected whole, no seam, no border) has nowhere to be
// cut open: Unwrap says so and leaves every coordinate and the history as they were, be
// the island chosen whole or through one of its vertices. The same cube opened by one
// deleted face unwraps.
TEST_F(UVEditCommands, UnwrapOfAClosedIslandAsksForSeamsAndChangesNothing)
{
    struct Case {
        const char* what;
        bool wholeProxy;
        bool opened;
    };
    const Case cases[] = {
        {"whole proxy", true, false},
        {"one vertex", false, false},
        {"opened cube, whole proxy", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row builds its own scene in place of the fixture's, so the step count starts from
        // 0.
        UVCommandScene s;
        Shape* cube = s.add(makeCubeShape(), "Cube");
        if (c.opened) {
            // Removing one of the six faces leaves a border of four edges, which gives the
            // flattening an open rim. The refresh follows because the mesh was changed directly.
            GrowArray<Face*> gone;
            gone.append(cube->faces[0]);
            cube->deleteFaces(gone);
            cube->refresh(true, true, -1);
        }
        TextureProxy* proxy = s.addLayout(cube, ProxyProjectXYZ);
        // Makes the source agree with the layout first, so any later difference is the work of
        // Unwrap.
        proxy->applyUVsToSource();
        ASSERT_EQ(s.checkAll(), "");
        const UVCommandScene::CornerUVs before = UVCommandScene::cornerUVs(cube);
        if (c.wholeProxy)
            s.selectInUV(proxy, 4, [] {});
        else
            s.selectInUV(proxy, 0, [proxy] { proxy->vertices[0]->setSelected(true); });
        s.scene.window.log.clear();
        ASSERT_EQ(s.run(249), "");
        ASSERT_EQ(s.checkAll(), "");
        if (c.opened) {
            // The opened cube is the counterpart: it must record and move something, and then
            // skips the refusal checks below.
            EXPECT_EQ(s.steps(), 1);
            EXPECT_NE(UVCommandScene::cornerUVs(cube), before);
            continue;
        }
        EXPECT_EQ(s.status(), "Mark seams first: a closed surface cannot be flattened without them.");
        EXPECT_EQ(s.steps(), 0);
        EXPECT_EQ(UVCommandScene::cornerUVs(cube), before);
    }
}
