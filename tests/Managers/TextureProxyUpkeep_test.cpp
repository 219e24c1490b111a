// The texture proxy upkeep: when it runs, which shapes get a layout, which layouts leave,
// and which are rebuilt; also Paste's forced run.
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneApplicationManager.h"
#include "Shapes/Light.h"
#include "Shapes/TextureProxy.h"

#include "support/MeshFixtures.h"
#include "support/TextSceneFixture.h"
#include "support/UVCommandScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace {

class TextureProxyUpkeep : public ::testing::Test, public UVCommandScene {};

// Seams along x = 1 cut a 2 x 2 grid into two islands: its layout has 12 vertices, not 9.
void cutAlongMiddle(Shape* grid)
{
    for (Edge* e : grid->edges)
        if (e->end1->x == 1.0f && e->end2->x == 1.0f)
            e->setSeam(true);
    grid->bumpChangeCount();
}

} // namespace

TEST_F(TextureProxyUpkeep, WithoutAUVViewNoLayoutIsMadeUntilOneIsShown)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    afterCommand();
    EXPECT_TRUE(proxiesOf(cube).empty());
    showUVView();
    afterCommand(14);
    ASSERT_EQ(proxiesOf(cube).size(), 1u);
    EXPECT_EQ(checkAll(), "");
    // The layout holds the cube's own coordinates.
    TextureProxy* proxy = proxiesOf(cube)[0];
    EXPECT_EQ(proxy->facePairs.count, cube->faces.count);
}

TEST_F(TextureProxyUpkeep, ForcedItRunsWithoutAUVViewAndMakesNoLayoutForOtherKinds)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    add(makePointLight(Point3D(0, 2, 0)), "Light");
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(cube).size(), 1u);
    EXPECT_EQ(scene.objects.textureProxies.count, 1);
    // A second run finds nothing to do.
    scene.commands.updateTextureProxies(true);
    EXPECT_EQ(scene.objects.textureProxies.count, 1);
}

TEST_F(TextureProxyUpkeep, TheSecondOfTwoVisibleLayoutsOfOneShapeLeaves)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    TextureProxy* first = addLayout(grid);
    addLayout(grid);
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(grid).size(), 1u);
    EXPECT_EQ(proxiesOf(grid)[0], first);
}

TEST_F(TextureProxyUpkeep, ALayoutWhoseSourceLeftTheSceneLeaves)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    Shape* loose = makeGridShape(1, 1);
    TextureProxy* orphan = new TextureProxy(loose, ProxyPlanarRegions, nullptr);
    GrowArray<Shape*> list;
    list.append(orphan);
    scene.objects.addShapes(list);
    scene.commands.updateTextureProxies(true);
    EXPECT_FALSE(scene.objects.textureProxies.contains(orphan));
    EXPECT_EQ(proxiesOf(grid).size(), 1u);
    EXPECT_EQ(scene.objects.textureProxies.count, 1);
    loose->recycle();
}

TEST_F(TextureProxyUpkeep, OnlyAChangedShapesLayoutIsRebuilt)
{
    Shape* a = add(makeGridShape(2, 2), "A");
    Shape* b = add(makeGridShape(2, 2), "B");
    scene.commands.updateTextureProxies(true);
    TextureProxy* pa = proxiesOf(a)[0];
    TextureProxy* pb = proxiesOf(b)[0];
    Vertex* keptA = pa->vertices[0];
    // A new seam splits b's layout once b is rebuilt.
    cutAlongMiddle(b);
    showUVView();
    afterCommand();
    EXPECT_EQ(pa->vertices[0], keptA);
    EXPECT_EQ(pb->vertices.count, 12);
    EXPECT_EQ(checkAll(), "");
}

TEST_F(TextureProxyUpkeep, HiddenLayoutsCountButAreNotRebuilt)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    scene.commands.updateTextureProxies(true);
    TextureProxy* proxy = proxiesOf(grid)[0];
    proxy->setHidden(true);
    cutAlongMiddle(grid);
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(grid).size(), 1u);
    EXPECT_EQ(proxy->vertices.count, 9);
    // Shown again, it is brought up to date.
    proxy->setHidden(false);
    scene.commands.updateTextureProxies(true);
    EXPECT_EQ(proxy->vertices.count, 12);
}

TEST_F(TextureProxyUpkeep, ARebuiltLayoutLeavesNoHighlightBehind)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    scene.commands.updateTextureProxies(true);
    TextureProxy* proxy = proxiesOf(grid)[0];
    selectInUV(proxy, 0, [proxy] { proxy->vertices[4]->setSelected(true); });
    scene.selection.highlightShape = proxy;
    scene.selection.highlightVertex = proxy->vertices[0];
    grid->bumpChangeCount();
    scene.commands.updateTextureProxies(true);
    EXPECT_EQ(scene.selection.highlightVertex, nullptr);
    EXPECT_EQ(scene.selection.highlightShape, nullptr);
    for (Vertex* v : scene.selection.selectedVertices)
        EXPECT_TRUE(proxy->vertices.contains(v));
}

TEST_F(TextureProxyUpkeep, PasteGivesThePastedShapeItsLayoutAtOnce)
{
    Shape* cube = add(makeCubeShape(), "Cube");
    selectObjects({cube});
    ASSERT_EQ(run(0), "");
    ASSERT_EQ(run(1), "");
    ASSERT_EQ(objectCount(), 2);
    for (Shape* shape : scene.objects.objects)
        EXPECT_EQ(proxiesOf(shape).size(), 1u) << shape->name.cStr();
    EXPECT_EQ(checkAll(), "");
}

TEST_F(TextureProxyUpkeep, AfterACommandTheLayoutsOfTheSelectedObjectsAreShown)
{
    Shape* a = add(makeGridShape(1, 1), "A");
    Shape* b = add(makeGridShape(1, 1), "B");
    scene.commands.updateTextureProxies(true);
    showUVView();
    scene.objects.setSpace(0);
    selectObjects({b});
    afterCommand();
    EXPECT_TRUE(proxiesOf(a)[0]->isHidden());
    EXPECT_FALSE(proxiesOf(b)[0]->isHidden());
}

TEST_F(TextureProxyUpkeep, LayoutsMadeByACommandAreShownOrHiddenAfterThatCommand)
{
    Shape* a = add(makeGridShape(1, 1), "A");
    Shape* b = add(makeGridShape(1, 1), "B");
    showUVView();
    scene.objects.setSpace(0);
    selectObjects({b});
    afterCommand();
    ASSERT_EQ(proxiesOf(a).size(), 1u);
    ASSERT_EQ(proxiesOf(b).size(), 1u);
    EXPECT_EQ(checkAll(), "");
    EXPECT_TRUE(proxiesOf(a)[0]->isHidden());
    EXPECT_FALSE(proxiesOf(b)[0]->isHidden());
    EXPECT_TRUE(proxiesOf(b)[0]->isSelected());

    // With nothing selected a single layout stays on screen, right after the command too.
    Shape* c = add(makeGridShape(1, 1), "C");
    Shape* d = add(makeGridShape(1, 1), "D");
    scene.selection.deselectAll();
    scene.selection.notifySelectionChanged(true);
    afterCommand();
    ASSERT_EQ(proxiesOf(c).size(), 1u);
    ASSERT_EQ(proxiesOf(d).size(), 1u);
    EXPECT_EQ(checkAll(), "");
    int shown = 0;
    for (Shape* proxy : scene.objects.textureProxies)
        shown += proxy->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
}

// With no UV view on screen the unforced upkeep stays idle, so an Undo leaves the layout
// as the command left it; the next UV command must act on the restored coordinates.
TEST_F(TextureProxyUpkeep, WithoutAUVViewAUVCommandAfterUndoActsOnTheRestoredLayout)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(grid).size(), 1u);
    scene.objects.setSpace(0);
    selectVertices(grid, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const CornerUVs before = cornerUVs(grid);
    ASSERT_EQ(run(287), "");
    afterCommand(287);
    const CornerUVs once = cornerUVs(grid);
    ASSERT_NE(once, before);

    scene.commands.undo();
    afterCommand();
    ASSERT_EQ(cornerUVs(grid), before);
    // The old layout would move every point a second step.
    ASSERT_EQ(run(287), "");
    EXPECT_EQ(checkAll(), "");
    EXPECT_EQ(cornerUVs(grid), once);
    afterCommand(287);
    scene.commands.undo();
    EXPECT_EQ(cornerUVs(grid), before);
}

// Any change since the layout was built counts, a cut along new seams too: the command acts
// on the layout split at the seams, not on the one made before.
TEST_F(TextureProxyUpkeep, WithoutAUVViewAUVCommandActsOnTheLayoutOfTheCurrentShape)
{
    Shape* grid = add(makeGridShape(2, 2), "Grid");
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(grid).size(), 1u);
    ASSERT_EQ(proxiesOf(grid)[0]->vertices.count, 9);
    cutAlongMiddle(grid);
    scene.objects.setSpace(0);
    selectObjects({grid});
    ASSERT_EQ(run(281), "");
    EXPECT_EQ(checkAll(), "");
    ASSERT_EQ(proxiesOf(grid).size(), 1u);
    EXPECT_EQ(proxiesOf(grid)[0]->vertices.count, 12);
    EXPECT_EQ(steps(), 1);
}

namespace {

// Every face as its corners' places and coordinates, the faces in sorted order (a reread
// scene may list them in another order).
using FaceRecord = std::vector<std::array<float, 5>>;
std::vector<FaceRecord> faceRecords(const Shape* shape)
{
    std::vector<FaceRecord> out;
    for (const Face* face : shape->faces) {
        FaceRecord record;
        for (const FaceCorner& c : face->corners)
            record.push_back({c.vertex->x, c.vertex->y, c.vertex->z, c.u, c.v});
        out.push_back(record);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// A layout built, then faces deleted and extruded with no UV view shown: the layout still
// names the faces as they were. Each save stores the layout of the shape as it is now, so
// every face reads back with the coordinates it had.
TEST_F(TextureProxyUpkeep, ASaveAfterEditsWithoutAUVViewStoresTheLayoutOfTheShapeAsItIsNow)
{
    TemporaryFolder folder;
    for (const char* name : {"box.tna", "box.tnb"}) {
        SCOPED_TRACE(name);
        Shape* box = add(makeCubeShape(), "Box");
        int k = 0;
        for (Face* face : box->faces)
            for (FaceCorner& c : face->corners) {
                c.u = 0.01f * float(k);
                c.v = 0.5f + 0.007f * float(k++);
            }
        box->bumpChangeCount();
        selectObjects({box});
        ASSERT_EQ(run(47), "") << "shown subdivided";
        // The layout as a UV view shown now would make it; none is shown from here on.
        scene.commands.updateTextureProxies(true);
        ASSERT_EQ(proxiesOf(box).size(), 1u);
        selectFaces(box, {0, 1});
        ASSERT_EQ(run(10), "");
        afterCommand(10);
        selectFaces(box, {2});
        ASSERT_EQ(run(37), "");
        afterCommand(37);
        const std::vector<FaceRecord> before = faceRecords(box);

        const std::string path = folder.file(name);
        ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
        ASSERT_EQ(proxiesOf(box).size(), 1u);
        EXPECT_EQ(proxiesOf(box)[0]->facePairs.count, box->faces.count);
        EXPECT_EQ(faceRecords(box), before) << "saving changes nothing of the shape";
        scene.reset();
        ASSERT_TRUE(scene.application.openScene(GrowString(path.c_str()), false));
        Shape* reread = nullptr;
        for (Shape* object : scene.objects.objects)
            if (object->shapeKind() == 1)
                reread = object;
        ASSERT_NE(reread, nullptr);
        const std::vector<FaceRecord> after = faceRecords(reread);
        ASSERT_EQ(after.size(), before.size());
        // The text format keeps six decimals.
        for (size_t i = 0; i < before.size(); i++) {
            ASSERT_EQ(after[i].size(), before[i].size()) << "face " << i;
            for (size_t k = 0; k < before[i].size(); k++)
                for (int c = 0; c < 5; c++)
                    EXPECT_NEAR(after[i][k][c], before[i][k][c], 1e-5f) << "face " << i << " corner " << k;
        }
        EXPECT_EQ(checkAll(), "");
        scene.reset();
    }
}

// A hidden layout (its shape unselected while a UV view showed) is left as it was after
// commands; an Extrude undone, then a Delete that drops the redo, recycles faces it pairs.
// Each save brings it up to date first, hidden as it is: no writer reads those faces.
TEST_F(TextureProxyUpkeep, ASaveBringsAHiddenLayoutUpToDateWithItsShape)
{
    TemporaryFolder folder;
    for (const char* name : {"box.tnb", "box.tna", "box.obj"}) {
        SCOPED_TRACE(name);
        Shape* box = add(makeCubeShape(), "Box");
        selectObjects({box});
        selectFaces(box, {2});
        ASSERT_EQ(run(37), "");
        afterCommand(37);
        scene.commands.updateTextureProxies(true);
        ASSERT_EQ(proxiesOf(box).size(), 1u);
        TextureProxy* layout = proxiesOf(box)[0];
        layout->setHidden(true);
        ASSERT_EQ(run(68), "");
        afterCommand(68);
        selectFaces(box, {0});
        ASSERT_EQ(run(10), "");
        afterCommand(10);

        ASSERT_TRUE(saveSceneFile(folder.file(name).c_str(), scene.record, false));
        ASSERT_EQ(proxiesOf(box).size(), 1u);
        EXPECT_TRUE(layout->isHidden());
        EXPECT_TRUE(layout->isCurrent());
        const std::unordered_set<const Face*> faces(box->faces.begin(), box->faces.end());
        EXPECT_EQ(layout->facePairs.count, box->faces.count);
        for (const FacePair& pair : layout->facePairs)
            EXPECT_EQ(faces.count(pair.sourceFace), 1u);
        EXPECT_EQ(checkAll(), "");
        scene.reset();
    }
}

// Undo of a topology change counts as a change: a layout built on the changed shape is
// rebuilt by the next forced run, not kept with face pairs naming faces that left.
TEST_F(TextureProxyUpkeep, AnUndoneEditMakesTheLayoutStaleForTheNextRun)
{
    Shape* box = add(makeCubeShape(), "Box");
    selectFaces(box, {0});
    ASSERT_EQ(run(37), "");
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(box).size(), 1u);
    ASSERT_EQ(proxiesOf(box)[0]->facePairs.count, box->faces.count);
    scene.commands.undo();
    ASSERT_EQ(box->faces.count, 6);
    scene.commands.updateTextureProxies(true);
    ASSERT_EQ(proxiesOf(box).size(), 1u);
    TextureProxy* layout = proxiesOf(box)[0];
    ASSERT_EQ(layout->facePairs.count, 6);
    for (const FacePair& pair : layout->facePairs)
        EXPECT_TRUE(box->faces.contains(pair.sourceFace));
    EXPECT_EQ(checkAll(), "");
}

namespace {

std::vector<bool> seamsOf(const Shape* shape)
{
    std::vector<bool> out;
    for (const Edge* e : shape->edges)
        out.push_back(e->isSeam());
    return out;
}

// A 2 x 2 grid whose last face's coordinates are moved off the others': its layout falls
// apart there though no edge is marked.
Shape* gridWithLooseFace()
{
    Shape* grid = makeGridShape(2, 2);
    Face* f = grid->faces[3];
    for (FaceCorner& c : f->corners)
        c.u += 5.0f;
    grid->bumpChangeCount();
    return grid;
}

} // namespace

// The upkeep pushes no undo step, so a layout made or rebuilt by it must leave its shape's
// seams (and seams-present bit) as they were: before, the borders of the layout became
// seams and undo could never give back the seams the shape had.
TEST_F(TextureProxyUpkeep, ALayoutMadeOrRebuiltLeavesItsShapesSeamsAsTheyWere)
{
    struct Case {
        const char* what;
        bool holed;
        bool rebuildAfterwards;
    };
    const Case cases[] = {{"made for a shown UV view", false, false},
                          {"rebuilt after the shape changed", false, true},
                          {"made for a face with a hole", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape* shape = nullptr;
        if (c.holed) {
            shape = new Shape();
            buildQuadWithHole(*shape);
            shape->refresh(true, true, -1);
            add(shape, "Holed");
        } else {
            shape = add(gridWithLooseFace(), "Grid");
        }
        const std::vector<bool> seams = seamsOf(shape);
        const bool anySeam = shape->flags2 & EdgeSeam;
        showUVView();
        afterCommand();
        ASSERT_EQ(proxiesOf(shape).size(), 1u);
        if (c.rebuildAfterwards) {
            shape->faces[0]->corners[0].v += 0.25f;
            shape->bumpChangeCount();
            afterCommand();
        }
        EXPECT_EQ(seamsOf(shape), seams);
        EXPECT_EQ(bool(shape->flags2 & EdgeSeam), anySeam);
        // The layout is split at the loose coordinates all the same.
        if (!c.holed) {
            EXPECT_GT(proxiesOf(shape)[0]->vertices.count, 9);
        }
        EXPECT_EQ(checkAll(), "");
        scene.objects.removeShapes(scene.objects.objects, true);
        scene.commands.updateTextureProxies(true);
    }
}

// Mark UV Seams joins its layout across every unmarked edge; the layout's borders, which
// the upkeep no longer marks, are marked inside the command's own step first, so a loose
// face is not sewn back, and one Undo gives back the seams and coordinates exactly.
TEST_F(TextureProxyUpkeep, MarkUVSeamsSewsNoUnmarkedBorderAndOneUndoGivesEverythingBack)
{
    Shape* grid = add(gridWithLooseFace(), "Grid");
    showUVView();
    afterCommand();
    ASSERT_EQ(proxiesOf(grid).size(), 1u);
    const CornerUVs uvs = cornerUVs(grid);
    const std::vector<bool> seams = seamsOf(grid);
    const int layoutVertices = proxiesOf(grid)[0]->vertices.count;
    scene.objects.setSpace(0);
    selectEdges(grid, {0});
    ASSERT_EQ(run(268), "");
    afterCommand(268);
    EXPECT_TRUE(grid->edges[0]->isSeam());
    EXPECT_EQ(cornerUVs(grid), uvs) << "no island was sewn";
    EXPECT_GE(proxiesOf(grid)[0]->vertices.count, layoutVertices);
    EXPECT_EQ(checkAll(), "");
    ASSERT_EQ(run(68), "");
    afterCommand(68);
    EXPECT_EQ(seamsOf(grid), seams);
    EXPECT_EQ(cornerUVs(grid), uvs);
    EXPECT_EQ(checkAll(), "");
}
