// The scene lists: adding by kind, removing, clearing, the two boxes and the list queries.
#include "Managers/SceneObjectManager.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace {

// Compares corner by corner with EXPECT_FLOAT_EQ, which allows a few units of rounding. Failures
// do not stop the test, so one run reports every component that differs.
void expectBox(const Point3D& min, const Point3D& max, const Point3D& wantMin, const Point3D& wantMax)
{
    EXPECT_FLOAT_EQ(min.x, wantMin.x);
    EXPECT_FLOAT_EQ(min.y, wantMin.y);
    EXPECT_FLOAT_EQ(min.z, wantMin.z);
    EXPECT_FLOAT_EQ(max.x, wantMax.x);
    EXPECT_FLOAT_EQ(max.y, wantMax.y);
    EXPECT_FLOAT_EQ(max.z, wantMax.z);
}

} // namespace

TEST(SceneObjectManager, ALightGoesIntoObjectsLightsAndAllShapesInObjectModeWithNothingSelected)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    // The cube is selected and the mode is then moved to faces, so that adding the light has both
    // a mode to reset and a selection to clear.
    cube->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.selection.setSelectionMode(2);

    Light* light = makePointLight(Point3D(3.0f, 4.0f, 5.0f));
    scene.objects.addShape(light);

    EXPECT_TRUE(scene.objects.objects.contains(light));
    EXPECT_EQ(scene.objects.lights.count, 1);
    EXPECT_EQ(scene.objects.lights[0], light);
    EXPECT_TRUE(scene.objects.allShapes.contains(light));
    EXPECT_FALSE(scene.objects.textureProxies.contains(light));
    EXPECT_EQ(scene.selection.selectionMode, 4);
    EXPECT_EQ(scene.selection.selectedObjects.count, 0);
    EXPECT_FALSE(cube->isSelected());
    // The new object does not become selected by being added; it only replaces the old selection
    // with an empty one.
    EXPECT_FALSE(light->isSelected());
    EXPECT_TRUE(scene.objects.needsRedraw());
    scene.objects.clearScene();
}

TEST(SceneObjectManager, ARepeatedAddChangesNoListButDeselects)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    Light* light = makePointLight(Point3D(0, 0, 0));
    scene.objects.addShape(cube);
    scene.objects.addShape(light);
    cube->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);

    // Both shapes are already listed. The repeat must not add them again or move them, yet it
    // still goes through the selection step and drops the cube's selection.
    scene.objects.addShape(light);
    scene.objects.addShape(cube);

    EXPECT_EQ(scene.objects.allShapes.count, 2);
    EXPECT_EQ(scene.objects.objects.count, 2);
    EXPECT_EQ(scene.objects.lights.count, 1);
    EXPECT_EQ(scene.objects.objects[0], cube);
    EXPECT_EQ(scene.selection.selectedObjects.count, 0);
    EXPECT_FALSE(cube->isSelected());
    scene.objects.clearScene();
}

TEST(SceneObjectManager, AnObjectSelectedBeforeItIsAddedStaysSelected)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    ShapeInstance* instance = makeInstance(cube, Point3D(2, 0, 0));
    // The mark is set before the scene knows the instance, and no announcement follows. addShape
    // has to pick it up by itself, so that selectedObjects agrees with the shape's own flag.
    instance->setSelected(true);
    scene.objects.addShape(instance);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_EQ(scene.selection.selectedObjects[0], instance);
    scene.objects.clearScene();
}

TEST(SceneObjectManager, AddShapesListsWithoutTouchingTheSelection)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    scene.selection.setSelectionMode(2);
    Light* light = makePointLight(Point3D(1, 1, 1));
    // The light is listed twice and must be entered once, giving two shapes in all with the cube.
    // Unlike addShape, this call leaves the mode at 2, so callers that need object mode have to
    // set it.
    GrowArray<Shape*> list;
    list.append(light);
    list.append(light);
    scene.objects.addShapes(list);
    EXPECT_EQ(scene.selection.selectionMode, 2);
    EXPECT_EQ(scene.objects.allShapes.count, 2);
    EXPECT_EQ(scene.objects.lights.count, 1);
    scene.objects.clearScene();
}

TEST(SceneObjectManager, RemovingWithoutRecycleHandsTheShapeBackIntact)
{
    SceneFixture scene;
    Shape* a = makeCubeShape();
    Shape* b = makeCubeShape(Point3D(3, 0, 0));
    scene.objects.addShape(a);
    scene.objects.addShape(b);
    GrowArray<Shape*> list;
    list.append(a);
    // With false the shape only leaves the lists. It stays a valid mesh that the caller now holds,
    // and that must be either added again, as here, or recycled.
    scene.objects.removeShapes(list, false);
    EXPECT_FALSE(scene.objects.allShapes.contains(a));
    EXPECT_FALSE(scene.objects.objects.contains(a));
    EXPECT_EQ(scene.objects.objects.count, 1);
    EXPECT_FALSE(elementIsRecycled(a));
    EXPECT_EQ(checkMeshInvariants(*a), "");

    scene.objects.addShape(a);
    EXPECT_EQ(scene.objects.objects.count, 2);
    // A shape that returns goes to the end: b moved up to index 0 when a left, so a is now at
    // index 1.
    EXPECT_EQ(scene.objects.objects[1], a);
    scene.objects.clearScene();
}

// A selected object, or selected faces of it, recycled by the removal: the announcement
// that follows must not read the recycled shape or its elements (the pools poison them).
TEST(SceneObjectManager, RecyclingASelectedShapeLeavesNoStaleSelection)
{
    // Object, face and vertex mode in turn, because each keeps its selection in a different list
    // that could hold on to the recycled shape.
    for (int mode : {4, 2, 0}) {
        SCOPED_TRACE(mode);
        SceneFixture scene;
        Shape* keep = makeCubeShape();
        Shape* gone = makeCubeShape(Point3D(3, 0, 0));
        scene.objects.addShape(keep);
        scene.objects.addShape(gone);
        // The shape is selected as an object before the mode changes, so in the element modes
        // there is an object selection as well as a face or vertex selection to clean up.
        gone->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        scene.selection.setSelectionMode(mode);
        if (mode == 2)
            gone->faces[1]->setSelected(true);
        if (mode == 0)
            gone->vertices[3]->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        // The highlight is a pair of plain pointers, set here by hand. Removal has to null them,
        // since they would otherwise point into recycled memory.
        scene.selection.highlightShape = gone;
        scene.selection.highlightFace = gone->faces[0];

        GrowArray<Shape*> list;
        list.append(gone);
        // A duplicate in the removal list must not recycle the shape a second time.
        list.append(gone);
        scene.objects.removeShapes(list, true);

        // Whether a recycled element can be recognised depends on the build, so this check is made
        // only where it can be. The pointer and count checks below hold in every build.
        if (recycledElementsDetectable()) {
            EXPECT_TRUE(elementIsRecycled(gone));
        }
        EXPECT_EQ(scene.selection.highlightShape, nullptr);
        EXPECT_EQ(scene.selection.highlightFace, nullptr);
        EXPECT_FALSE(scene.selection.selectedObjects.contains(gone));
        EXPECT_EQ(scene.selection.selectedFaces.count, 0);
        EXPECT_EQ(scene.selection.selectedEdges.count, 0);
        // More selection work after the removal. Any pointer to the recycled shape still held by
        // the selection manager would be followed here.
        scene.selection.deselectAll();
        scene.selection.setSelectionMode(1);
        scene.objects.clearScene();
    }
}

TEST(SceneObjectManager, ClearSceneEmptiesEveryListAndKeepsBothBoxes)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape(Point3D(5, 6, 7), 1.0f);
    Light* light = makePointLight(Point3D(-2, 0, 0));
    scene.objects.addShape(cube);
    scene.objects.addShape(light);
    Material* m1 = new Material(1, 0, 0, 1);
    scene.objects.materials.append(m1);
    // The same material twice, appended directly to the list. clearScene must free it once.
    scene.objects.materials.append(m1);
    scene.objects.materials.append(new Material(0, 1, 0, 1));
    scene.objects.groups.append(new Group);
    scene.selection.setSelectionMode(2);
    cube->faces[0]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // Copies taken before clearing. The boxes are expected to keep these values and not to fall
    // back to the starting box of ten.
    Point3D min = scene.objects.modelBoundsMin, max = scene.objects.modelBoundsMax;
    Point3D uvMin = scene.objects.uvBoundsMin, uvMax = scene.objects.uvBoundsMax;

    scene.objects.clearScene();

    EXPECT_EQ(scene.objects.allShapes.count, 0);
    EXPECT_EQ(scene.objects.objects.count, 0);
    EXPECT_EQ(scene.objects.lights.count, 0);
    EXPECT_EQ(scene.objects.textureProxies.count, 0);
    EXPECT_EQ(scene.objects.materials.count, 0);
    EXPECT_EQ(scene.objects.groups.count, 0);
    // The list gives up its storage as well, not only its count.
    EXPECT_EQ(scene.objects.allShapes.data, nullptr);
    EXPECT_EQ(scene.selection.selectionMode, 4);
    EXPECT_EQ(scene.selection.selectedFaces.count, 0);
    EXPECT_EQ(scene.selection.selectedVertices.count, 0);
    // Clearing counts as a change to the scene, so the flag has to be raised even though nothing
    // is left to show.
    EXPECT_TRUE(scene.objects.sceneChanged());
    expectBox(scene.objects.modelBoundsMin, scene.objects.modelBoundsMax, min, max);
    expectBox(scene.objects.uvBoundsMin, scene.objects.uvBoundsMax, uvMin, uvMax);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(cube));
        EXPECT_TRUE(elementIsRecycled(light));
    }
}

TEST(SceneObjectManager, BoundsStartAtTenAndAnEmptyListKeepsItsBox)
{
    SceneFixture scene;
    expectBox(scene.objects.modelBoundsMin, scene.objects.modelBoundsMax, Point3D(-10, -10, -10),
              Point3D(10, 10, 10));
    // With no shapes there is nothing to fit. The refit must leave the box as it is, not write an
    // inverted or zero box into it.
    scene.objects.updateBounds();
    expectBox(scene.objects.modelBoundsMin, scene.objects.modelBoundsMax, Point3D(-10, -10, -10),
              Point3D(10, 10, 10));
    expectBox(scene.objects.uvBoundsMin, scene.objects.uvBoundsMax, Point3D(-10, -10, -10), Point3D(10, 10, 10));
}

// The cube covers 0 to 2 on each axis. The light at height 5 raises only the top, giving 2, 5, 2
// as the maximum. Its target, 50 lower, would pull the minimum down to -45 if it counted.
TEST(SceneObjectManager, BoundsCoverVerticesAndPivotsAndALightOnlyByItsPosition)
{
    SceneFixture scene;
    scene.objects.addShape(makeCubeShape(Point3D(1, 1, 1), 1.0f));
    Light* spot = new Light(LightSpot, Point3D(0, 5, 0), nullptr);
    spot->setTargetOffset(Point3D(0, -50, 0));
    scene.objects.addShape(spot);
    expectBox(scene.objects.modelBoundsMin, scene.objects.modelBoundsMax, Point3D(0, 0, 0), Point3D(2, 5, 2));

    GrowArray<Point3D> corners;
    scene.objects.appendBoundsCorners(0, corners);
    ASSERT_EQ(corners.count, 8);
    // The corner index is read as bits: 1 picks the maximum x, 2 the maximum y, 4 the maximum z.
    // Corner 5 is 4 + 1, so it is (2, 0, 2).
    for (int k = 0; k < 8; k++) {
        EXPECT_FLOAT_EQ(corners[k].x, (k & 1) ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(corners[k].y, (k & 2) ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(corners[k].z, (k & 4) ? 2.0f : 0.0f);
    }
    // Space 1 gives the UV box, and its corners are appended after the eight already there. Entry
    // 8 is its minimum corner and entry 15 its maximum, both still at the starting values because
    // the scene has no proxies.
    scene.objects.appendBoundsCorners(1, corners);
    ASSERT_EQ(corners.count, 16);
    EXPECT_FLOAT_EQ(corners[8].x, -10.0f);
    EXPECT_FLOAT_EQ(corners[15].z, 10.0f);
    scene.objects.clearScene();
}

TEST(SceneObjectManager, ALoneFarInstanceIsAZeroBoxAtItsPivot)
{
    SceneFixture scene;
    Shape* master = makeCubeShape(Point3D(0, 0, 0), 2.0f);
    // The master stays outside the scene, so the instance is the only shape to fit. It counts by
    // its pivot alone, without the master's vertices, and the result replaces the starting box
    // instead of growing it.
    ShapeInstance* instance = makeInstance(master, Point3D(100, 50, -20));
    scene.objects.addShape(instance);
    expectBox(scene.objects.modelBoundsMin, scene.objects.modelBoundsMax, Point3D(100, 50, -20),
              Point3D(100, 50, -20));
    scene.objects.clearScene();
    // The master was not added, so clearScene does not recycle it. It goes after the instance that
    // refers to it.
    master->recycle();
}

TEST(SceneObjectManager, CollectQueriesFilterHiddenAndModeWordLockedShapes)
{
    SceneFixture scene;
    Shape* plain = makeCubeShape();
    Shape* hidden = makeCubeShape();
    Shape* locked = makeCubeShape();
    Light* light = makePointLight(Point3D(0, 0, 0));
    ShapeInstance* instance = makeInstance(plain, Point3D(4, 0, 0));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (Shape* s : {plain, hidden, locked, static_cast<Shape*>(light), static_cast<Shape*>(instance)})
        scene.objects.addShape(s);
    hidden->setHidden(true);
    locked->setMode(ModeLocked, true);

    struct Case {
        bool hidden, locked;
        int count;
    };
    // Of the five shapes one is hidden and one is locked, and no shape is both. Leaving out either
    // kind gives 4 and leaving out both gives 3.
    for (const Case& c : {Case{true, true, 5}, Case{false, true, 4}, Case{true, false, 4}, Case{false, false, 3}}) {
        GrowArray<Shape*> got = scene.objects.collectObjects(c.hidden, c.locked);
        EXPECT_EQ(got.count, c.count) << c.hidden << c.locked;
        EXPECT_EQ(got.contains(hidden), c.hidden);
        EXPECT_EQ(got.contains(locked), c.locked);
        EXPECT_EQ(scene.objects.collectAllShapes(c.hidden, c.locked).count, c.count);
    }
    GrowArray<Shape*> shapes = scene.objects.collectShapesOfKind(1, false, false);
    ASSERT_EQ(shapes.count, 1);
    EXPECT_EQ(shapes[0], plain);
    // Kind 1 covers the three cubes and not the light or the instance, which fall under kinds 2
    // and 3 with one shape each. Kind 4 is for texture proxies and finds none here, and kind 0
    // matches no shape.
    EXPECT_EQ(scene.objects.collectShapesOfKind(1, true, true).count, 3);
    EXPECT_EQ(scene.objects.collectShapesOfKind(2, false, false).count, 1);
    EXPECT_EQ(scene.objects.collectShapesOfKind(3, false, false).count, 1);
    EXPECT_EQ(scene.objects.collectShapesOfKind(4, true, true).count, 0);
    EXPECT_EQ(scene.objects.collectShapesOfKind(0, true, true).count, 0);

    // UV space collects the texture proxies, of which there are none.
    scene.objects.setSpace(1);
    EXPECT_EQ(scene.objects.space(), 1);
    EXPECT_EQ(scene.objects.collectObjects(true, true).count, 0);
    // After the switch the selection manager is asked for its space, since it has to agree with
    // the object manager about which shapes are in play.
    scene.objects.switchSpace(0);
    EXPECT_EQ(scene.selection.currentSpace(), 0);
    scene.objects.clearScene();
}

// The box refit ends with the display manager's clipping planes: an object added far
// behind the target is inside the depth range at once, with no view command.
TEST(SceneObjectManager, AddingAFarObjectRefitsTheClippingPlanes)
{
    SceneFixture scene;
    // Lives for the run, as in the program: its cameras and layouts are never freed.
    static SceneDisplayManager* display = new SceneDisplayManager;
    // The link is needed in both directions: the object manager reaches the display through the
    // record, and the display reaches the scene through its managers pointer.
    scene.record.displayManager = display;
    display->managers = &scene.record;
    display->resize(800, 600);
    Camera* camera = display->currentViewport()->camera;
    camera->eye = Vertex(0, 0, 10);
    camera->target = Vertex(0, 0, 0);
    camera->up = Vertex(0, 1, 0);
    camera->projection = 1;
    scene.objects.addShape(makeCubeShape());
    // Shows that the near cube alone gives a short depth range, so the check after the second cube
    // can only pass through a new fit.
    ASSERT_LT(camera->farClip, 900.0f);

    scene.objects.addShape(makeCubeShape(Point3D(0.0f, 0.0f, -1000.0f), 0.5f));
    // The eye is at z 10 and the cube's centre at z -1000, which is 1010 apart. Its far side is
    // another 0.5 away, so the far plane must reach at least 1010.5.
    EXPECT_GE(camera->farClip, 1010.5f);
    EXPECT_GT(camera->nearClip, 0.0f);

    scene.objects.clearScene();
    // The display outlives the fixture whose record it points to. Both links are cut so that
    // neither side keeps a pointer to the other after the test.
    scene.record.displayManager = nullptr;
    display->managers = nullptr;
}
