// The display operations that read the scene and the selection from their managers: the
// space follows the current view, the clipping planes take the object bounds, Focus
// Selection and Apply Material take the selection, and the fast-drawing switch takes the
// objects.
#include "Managers/SceneDisplayManager.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Managers/URchangeMaterials.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs display operations against a small scene and reads the outcome from the fields of the
// managers and shapes. SetUp links the display manager and the scene's record both ways, selects
// the single layout and puts the perspective camera 100 units from the origin on the z axis, so
// expected distances can be worked out by hand. A test then adds shapes, sets selection flags,
// tells the selection manager and calls the operation. Added shapes stay in the scene until
// TearDown, but materials are locals of the test body.
struct DisplayScene : ::testing::Test {
    SceneFixture scene;
    // What its constructor made (the cameras) lives for the whole run, as in the program.
    SceneDisplayManager* display = new SceneDisplayManager;
    Camera* camera = nullptr;

    void SetUp() override
    {
        scene.record.displayManager = display;
        scene.record.inListOrder[2] = display;
        display->setManagers(&scene.record);
        display->currentLayout = display->singleLayout;
        display->currentLayoutId = 0;
        display->singleLayout->viewports[0]->camera = display->perspectiveCamera;
        display->resize(800, 600);
        camera = display->perspectiveCamera;
        camera->eye = Vertex(0, 0, 100);
        camera->target = Vertex(0, 0, 0);
        camera->up = Vertex(0, 1, 0);
        camera->projection = 1;
        camera->fieldOfView = 20;
    }
    void TearDown() override
    {
        // The record still points at the display manager, so the scene is emptied while that
        // manager exists.
        scene.objects.clearScene();
        delete display;
    }
};

} // namespace

TEST_F(DisplayScene, TheEditingSpaceFollowsTheCurrentView)
{
    display->setViewCamera(8);
    EXPECT_EQ(scene.objects.space(), 1);
    display->setViewCamera(4);
    EXPECT_EQ(scene.objects.space(), 0);
    display->setViewCamera(9);
    EXPECT_EQ(scene.objects.space(), 1);
    // The single layout's view goes with it into the four-view layout, whose first view
    // is a model view.
    display->setViewLayout(1, false);
    // The expected space is read from the current viewport's camera, so the check holds whichever
    // view the new layout makes current.
    EXPECT_EQ(scene.objects.space(), display->currentViewport()->camera->space);
}

TEST_F(DisplayScene, ClippingPlanesHoldTheObjectBounds)
{
    // With the eye at z = 100 the cube's centre is 350 units away. The far plane must reach at
    // least one unit beyond that, and the near plane must stay in front of the eye.
    scene.objects.addShape(makeCubeShape(Point3D(0, 0, -250), 1.0f));
    display->updateClippingPlanes(Point3D(0, 0, 0));
    EXPECT_GE(camera->farClip, 351.0f);
    EXPECT_GT(camera->nearClip, 0.0f);
}

TEST_F(DisplayScene, FocusSelectionCentresTheSelectedVerticesElseTheVisibleObjects)
{
    Shape* cube = makeCubeShape(Point3D(4, 2, 0), 1.0f);
    Shape* hidden = makeCubeShape(Point3D(-40, 0, 0), 1.0f);
    scene.objects.addShape(cube);
    scene.objects.addShape(hidden);
    // If the hidden cube counted, the centre would fall at x = (4 - 40) / 2 = -18 instead of 4.
    hidden->setHidden(true);
    display->focusSelection();
    expectPoint(display->viewCenter, 4, 2, 0);

    scene.selection.setSelectionMode(0);
    cube->vertices[0]->setSelected(true);
    cube->vertices[7]->setSelected(true);
    // The flags were set on the vertices themselves, so the selection manager is told before
    // frameSelection relies on them.
    scene.selection.notifySelectionChanged(true);
    // Taken from the two vertices, so the expected point does not depend on how the cube numbers
    // its corners.
    Point3D mid = (*cube->vertices[0] + *cube->vertices[7]) * 0.5f;
    display->frameSelection();
    expectPoint(display->viewCenter, mid.x, mid.y, mid.z);
}

TEST_F(DisplayScene, ApplyMaterialTakesTheSelectedFaces)
{
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    Material red(1, 0, 0, 1);
    Material* before = cube->faces[2]->material;
    EXPECT_EQ(display->applyMaterial(&red), nullptr) << "nothing selected";
    scene.selection.setSelectionMode(2);
    cube->faces[2]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    std::unique_ptr<URchangeMaterials> record(display->applyMaterial(&red));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(cube->faces[2]->material, &red);
    EXPECT_EQ(cube->faces[1]->material, before);
    // Undo also takes the pointer to the local material off the cube, which outlives this body.
    record->undo();
    EXPECT_EQ(cube->faces[2]->material, before);
}

TEST_F(DisplayScene, ApplyMaterialCarriesTheMaterialToTheLayouts)
{
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    TextureProxy* proxy = makeProxy(cube);
    GrowArray<Shape*> proxies;
    proxies.append(proxy);
    scene.objects.addShapes(proxies);
    Material red(1, 0, 0, 1), blue(0, 0, 1, 1);
    cube->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    std::unique_ptr<URchangeMaterials> record(display->applyMaterial(&red));
    ASSERT_NE(record, nullptr);
    for (const FacePair& pair : proxy->facePairs)
        EXPECT_EQ(pair.proxyFace->material, &red);

    // In UV space the selected layout's faces take it, and its source follows.
    scene.objects.setSpace(1);
    // With the cube deselected, blue can reach its faces only by way of the layout.
    scene.selection.deselectAll();
    proxy->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    std::unique_ptr<URchangeMaterials> second(display->applyMaterial(&blue));
    ASSERT_NE(second, nullptr);
    for (const FacePair& pair : proxy->facePairs)
        EXPECT_EQ(pair.sourceFace->material, &blue);
    scene.objects.setSpace(0);
    // The cube lives until TearDown but red and blue end with this body, so its faces must not
    // keep pointing at them.
    for (Face* f : cube->faces)
        f->material = nullptr;
}

TEST_F(DisplayScene, ADragAboveTheLimitDrawsEveryObjectTheFastWay)
{
    Shape* big = makeGridShape(20, 10);
    Shape* small = makeCubeShape();
    scene.objects.addShape(big);
    scene.objects.addShape(small);
    int saved = SceneDisplayManager::imperfectFaceDrawLimit;
    // The grid has 20 * 10 = 200 faces and the cube 6, so together they are one over the limit;
    // with the grid hidden only 6 count.
    SceneDisplayManager::imperfectFaceDrawLimit = 205;
    EXPECT_TRUE(display->exceedsImperfectFaceLimit());
    big->setHidden(true);
    EXPECT_FALSE(display->exceedsImperfectFaceLimit()) << "hidden objects do not count";
    big->setHidden(false);

    display->beginRotateView(10, 20, Point3D());
    EXPECT_EQ(display->navigationMode, 0);
    EXPECT_EQ(display->pressX, 10);
    EXPECT_TRUE(big->drawImperfect);
    // The cube is far below the limit by itself: the scene's total decides, and then both objects
    // are switched.
    EXPECT_TRUE(small->drawImperfect);
    // Cleared so that the flag found set below can only come from endImperfectDrawing.
    display->redrawRequested = false;
    display->endImperfectDrawing();
    EXPECT_FALSE(big->drawImperfect);
    EXPECT_TRUE(display->redrawRequested);
    // The limit is static, so a changed value would carry over into later tests.
    SceneDisplayManager::imperfectFaceDrawLimit = saved;
}
