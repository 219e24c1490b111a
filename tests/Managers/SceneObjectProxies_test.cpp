// Texture proxies in the scene lists: where they are listed, what happens to them when
// their source leaves the scene with or without recycling (the pools poison what they
// recycle, so a write through a stale proxy or source fails the test), and the proxy
// upkeep operations.
#include "Managers/SceneObjectManager.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Managers/URdeleteShapes.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace {

// Lets a test name the shapes in the call, as addShapes and removeShapes take a GrowArray. It
// holds plain pointers and keeps duplicates, which some tests rely on.
GrowArray<Shape*> listOf(std::initializer_list<Shape*> shapes)
{
    GrowArray<Shape*> list;
    for (Shape* s : shapes)
        list.append(s);
    return list;
}

// Each test starts with two cubes and one proxy made from the first. The second cube has no proxy
// and serves as the shape that should stay unaffected.
class Proxies : public ::testing::Test {
protected:
    SceneFixture scene;
    Shape* cube = nullptr;
    Shape* other = nullptr;
    TextureProxy* proxy = nullptr;

    void SetUp() override
    {
        cube = makeCubeShape();
        other = makeCubeShape(Point3D(3, 0, 0));
        scene.objects.addShape(cube);
        scene.objects.addShape(other);
        proxy = makeProxy(cube);
        // The source is in the scene before its proxy is added.
        scene.objects.addShapes(listOf({proxy}));
    }
    void TearDown() override { scene.objects.clearScene(); }
};

} // namespace

TEST_F(Proxies, AProxyIsListedInUVSpaceOnly)
{
    scene.selection.setSelectionMode(2);
    EXPECT_TRUE(scene.objects.textureProxies.contains(proxy));
    EXPECT_TRUE(scene.objects.allShapes.contains(proxy));
    EXPECT_FALSE(scene.objects.objects.contains(proxy));
    EXPECT_EQ(scene.selection.selectionMode, 2) << "addShapes leaves the selection alone";
    GrowArray<Shape*> model = scene.objects.collectObjects(true, true);
    EXPECT_FALSE(model.contains(proxy));
    scene.objects.setSpace(1);
    GrowArray<Shape*> uv = scene.objects.collectObjects(true, true);
    ASSERT_EQ(uv.count, 1);
    EXPECT_EQ(uv[0], proxy);
    EXPECT_EQ(scene.objects.collectShapesOfKind(4, true, true).count, 1);
    // Back to model space before TearDown clears the scene.
    scene.objects.setSpace(0);
}

TEST_F(Proxies, UVBoundsComeFromTheProxies)
{
    // The range starts inverted, so the first vertex replaces both ends.
    float minU = 1e9f, maxU = -1e9f;
    for (Vertex* v : proxy->vertices) {
        minU = std::min(minU, v->x);
        maxU = std::max(maxU, v->x);
    }
    ASSERT_GT(proxy->vertices.count, 0);
    // The pivot counts along with the vertices, so it can widen the box beyond the layout itself.
    EXPECT_FLOAT_EQ(scene.objects.uvBoundsMin.x, std::min(minU, proxy->pivot().x));
    EXPECT_FLOAT_EQ(scene.objects.uvBoundsMax.x, std::max(maxU, proxy->pivot().x));
}

TEST_F(Proxies, ASourceTakenOutKeepsItsProxyInTheSceneAndBringsItBack)
{
    // The proxy leaves textureProxies, so UV space no longer shows it, but stays in allShapes.
    // That entry keeps it alive and lets addShape list it again when the source returns.
    scene.objects.removeShapes(listOf({cube}), false);
    EXPECT_FALSE(scene.objects.textureProxies.contains(proxy));
    EXPECT_TRUE(scene.objects.allShapes.contains(proxy));
    EXPECT_FALSE(elementIsRecycled(proxy));

    scene.objects.addShape(cube);
    EXPECT_TRUE(scene.objects.textureProxies.contains(proxy));
    EXPECT_EQ(scene.objects.textureProxies.count, 1);
    EXPECT_EQ(proxy->source, cube);
}

TEST_F(Proxies, ARecycledSourceTakesItsProxyWithIt)
{
    // The highlight is on the proxy although only the cube is removed. Recycling the source must
    // clear pointers to the proxy too.
    scene.selection.highlightShape = proxy;
    scene.selection.highlightFace = proxy->faces[0];
    scene.objects.removeShapes(listOf({cube}), true);
    EXPECT_EQ(scene.selection.highlightShape, nullptr);
    EXPECT_EQ(scene.selection.highlightFace, nullptr);
    EXPECT_FALSE(scene.objects.allShapes.contains(proxy));
    EXPECT_FALSE(scene.objects.textureProxies.contains(proxy));
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(proxy));
        EXPECT_TRUE(elementIsRecycled(cube));
    }
    // The upkeep walks the proxies left: none writes into the recycled source.
    scene.objects.syncProxyMaterials(other);
    scene.objects.updateBounds();
}

TEST_F(Proxies, ADeleteRecordKeepsTheLayoutThroughUndoAndRedoAndDropsItWithTheSource)
{
    UndoManager history;
    // The record is created before the removal and added to the history after it. It then holds
    // the one shape that left the scene.
    URdeleteShapes* record = new URdeleteShapes(&scene.objects, true);
    scene.objects.removeShapes(listOf({cube}), false);
    history.add(record);
    ASSERT_EQ(record->heldShapes.count, 1);
    EXPECT_EQ(record->heldShapes[0], cube) << "the proxy did not leave the scene";

    history.undo();
    EXPECT_TRUE(scene.objects.textureProxies.contains(proxy));
    history.redo();
    EXPECT_FALSE(scene.objects.textureProxies.contains(proxy));
    EXPECT_TRUE(scene.objects.allShapes.contains(proxy));

    // The delete is in its done state after the redo, so the record holds the cube while the cube
    // is out of the scene. Dropping the record recycles it, and the proxy must then leave
    // allShapes as well.
    history.clear();
    EXPECT_FALSE(scene.objects.allShapes.contains(proxy));
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(cube));
        EXPECT_TRUE(elementIsRecycled(proxy));
    }
    scene.objects.syncProxyMaterials(other);
}

TEST_F(Proxies, DeleteTextureProxiesRecyclesEachListedProxyOnce)
{
    TextureProxy* second = makeProxy(other);
    scene.objects.addShapes(listOf({second}));
    // The proxy is listed twice on purpose: the second entry must not recycle it again. The proxy
    // of the other cube stays listed.
    scene.objects.deleteTextureProxies(listOf({proxy, proxy}));
    EXPECT_FALSE(scene.objects.allShapes.contains(proxy));
    EXPECT_EQ(scene.objects.textureProxies.count, 1);
    EXPECT_EQ(scene.objects.textureProxies[0], second);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(proxy));
    }
}

TEST_F(Proxies, FindProxySourceLinksTheObjectThatOwnsTheSourceFaces)
{
    // Only the link is cut. The stored face pairs remain, and the search finds the owner by way of
    // the source faces in them.
    proxy->setSource(nullptr);
    EXPECT_TRUE(scene.objects.findProxySource(proxy));
    EXPECT_EQ(proxy->source, cube);

    // A layout of faces that no scene object owns.
    Shape* loose = makeCubeShape();
    TextureProxy* orphan = makeProxy(loose);
    orphan->setSource(nullptr);
    EXPECT_FALSE(scene.objects.findProxySource(orphan));
    EXPECT_EQ(orphan->source, nullptr);
    // Its source recycled: the stored faces are not read.
    loose->recycle();
    // The pairs still point at the recycled faces, so the search may compare those pointers but
    // not follow them.
    EXPECT_FALSE(scene.objects.findProxySource(orphan));
    // The orphan was not added to the scene, so TearDown would not recycle it.
    orphan->recycle();
}

TEST_F(Proxies, SyncProxyMaterialsCopiesTheSourceMaterialsOntoItsProxiesOnly)
{
    TextureProxy* second = makeProxy(other);
    scene.objects.addShapes(listOf({second}));
    // This material lives on the stack and is not listed in the scene. The faces that use it are
    // reset below, before it goes out of scope.
    Material red(1, 0, 0, 1);
    for (Face* f : cube->faces)
        f->material = &red;
    // The other cube gets red as well. Its proxy would therefore turn red too if the sync were not
    // limited to the given source.
    for (Face* f : other->faces)
        f->material = &red;
    scene.objects.syncProxyMaterials(cube);
    for (const FacePair& pair : proxy->facePairs)
        EXPECT_EQ(pair.proxyFace->material, &red);
    for (const FacePair& pair : second->facePairs)
        EXPECT_NE(pair.proxyFace->material, &red);
    for (Face* f : cube->faces)
        f->material = nullptr;
    for (Face* f : other->faces)
        f->material = nullptr;
    for (const FacePair& pair : proxy->facePairs)
        pair.proxyFace->material = nullptr;
}
