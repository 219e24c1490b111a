// The display manager's cameras, grids, layouts, default light, UV square and buffers after
// construction, start-up, the camera-view and layout commands and the UV views.
#include "Managers/SceneDisplayManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One manager for the whole suite: it lives for the run, as in the program.
SceneDisplayManager& freshManager()
{
    // Built on the first call and never deleted, so whatever one test changes is still there for
    // the next. That is why the lines below undo what the tests here alter.
    static SceneDisplayManager* manager = nullptr;
    if (!manager)
        manager = new SceneDisplayManager;
    SceneDisplayManager& m = *manager;
    // Back to the state after construction.
    m.currentLayout = m.singleLayout;
    // Both ids are set by hand: setViewLayout(0, false) is no reset, since with the single layout
    // already shown it goes to the alternate one.
    m.currentLayoutId = 0;
    m.alternateLayoutId = 1;
    // setViewCamera and showUVViews put other cameras into viewports, so the ones they can touch
    // get their cameras back. A new test that changes another viewport must add it here.
    m.singleLayout->viewports[0]->camera = m.perspectiveCamera;
    m.verticalSplitLayout->viewports[0]->camera = m.perspectiveCamera;
    m.threeViewRightLayout->viewports[0]->camera = m.perspectiveCamera;
    m.threeViewRightLayout->viewports[1]->camera = m.uv2DCamera;
    m.threeViewRightLayout->viewports[2]->camera = m.uv3DCamera;
    // A layout keeps its own current viewport, and the layout table test expects it to be the
    // first.
    for (ViewportLayout* l : {m.singleLayout, m.fourViewLayout, m.verticalSplitLayout, m.horizontalSplitLayout,
                              m.threeViewRightLayout, m.threeViewLeftLayout})
        l->setCurrent(0);
    m.lastMouseX = m.lastMouseY = 0;
    m.redrawRequested = m.sceneWasChanged = false;
    // Has to follow the change of layout, because it computes the rectangles of the current one. A
    // resize can raise sceneWasChanged again, so a test that looks at that flag clears it first.
    m.resize(1000, 800);
    return m;
}

// Returns a std::string so that EXPECT_EQ compares the text and not two pointers.
std::string nameOf(const Camera* c) { return c->name.cStr(); }

} // namespace

// Row i is compared with cameras[i], so the rows must stand in the order in which the manager
// holds its cameras. A camera added there needs a row at the same place and a new count.
TEST(SceneDisplayManager, CamerasAndGridsFollowTheTable)
{
    SceneDisplayManager& m = freshManager();
    struct Row {
        const char* name;
        P3 eye, target, up;
        // 1 stands in the rows of the two perspective cameras, 0 in those of the orthographic
        // ones.
        int projection;
        bool fixed;
        double fov, ortho;
        // kind is the number that setViewCamera takes, for example 4 for Top. space is 1 for the
        // two UV cameras and 0 for those that look at the model.
        int kind, space;
    } rows[] = {
        {"Perspective", {9, 9, 9}, {0, 0, 0}, {0, 1, 0}, 1, false, 20, 10, 7, 0},
        {"UV 3D", {2, -2, 2}, {0.5f, 0.5f, 0}, {0, 0, 1}, 1, false, 20, 10, 9, 1},
        {"UV 2D", {0.5f, 0.5f, 200}, {0.5f, 0.5f, 0}, {0, 1, 0}, 0, true, 1, 1, 8, 1},
        {"Top", {0, 200, 0}, {0, 0, 0}, {0, 0, -1}, 0, true, 20, 20, 4, 0},
        {"Free Ortho", {100, 100, 100}, {0, 0, 0}, {0, 1, 0}, 0, false, 20, 20, 6, 0},
        {"Bottom", {0, -200, 0}, {0, 0, 0}, {0, 0, -1}, 0, true, 20, 20, 5, 0},
        {"Right", {200, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, 1, 0},
        {"Left", {-200, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, 0, 0},
        {"Front", {0, 0, 200}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, 2, 0},
        {"Back", {0, 0, -200}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, 3, 0},
    };
    // An ASSERT, because the loop below indexes ten cameras and must not run on a shorter list.
    ASSERT_EQ(m.cameras.count, 10);
    for (int i = 0; i < 10; i++) {
        const Camera* c = m.cameras[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(nameOf(c), rows[i].name);
        expectPoint(c->eyePoint(), rows[i].eye);
        expectPoint(Point3D(c->target.x, c->target.y, c->target.z), rows[i].target);
        expectPoint(Point3D(c->up.x, c->up.y, c->up.z), rows[i].up);
        EXPECT_EQ(c->projection, rows[i].projection);
        EXPECT_EQ(c->fixedView, rows[i].fixed);
        EXPECT_EQ(c->orthoScale, rows[i].ortho);
        EXPECT_EQ(c->viewKind, rows[i].kind);
        EXPECT_EQ(c->space, rows[i].space);
        ASSERT_NE(c->grid, nullptr);
        EXPECT_EQ(c->grid->isTextureGrid, rows[i].space == 1);
        // startUp and applyFieldOfView write the static perspectiveFieldOfView into these two
        // cameras. Since the manager is shared, their value depends on which tests ran before, so
        // the 20 in their rows is left unchecked.
        if (rows[i].name != std::string("Perspective") && rows[i].name != std::string("UV 3D")) {
            EXPECT_EQ(c->fieldOfView, rows[i].fov);
        }
    }
    // The two UV cameras share the texture grid; every other camera has its own.
    EXPECT_EQ(m.uv2DCamera->grid, m.uv3DCamera->grid);
    // The middle of the unit UV square, which is also the point both UV cameras look at.
    expectPoint(m.uv2DCamera->grid->origin, 0.5f, 0.5f, 0);
    for (int i = 0; i < 10; i++)
        for (int k = i + 1; k < 10; k++)
            if (!(m.cameras[i]->space == 1 && m.cameras[k]->space == 1)) {
                // Of the 45 pairs only UV 3D with UV 2D is passed over, which leaves 44 that must
                // differ.
                EXPECT_NE(m.cameras[i]->grid, m.cameras[k]->grid) << i << " " << k;
            }
    // A grid lies across its camera's line of sight: Front looks along Z, so its axes are X and Y,
    // while Right looks along X and has Z as its first axis.
    expectPoint(m.frontCamera->grid->axisU, 1, 0, 0);
    expectPoint(m.frontCamera->grid->axisV, 0, 1, 0);
    expectPoint(m.rightCamera->grid->axisU, 0, 0, 1);
    expectPoint(m.topCamera->grid->axisV, 0, 0, 1);
}

TEST(SceneDisplayManager, LayoutsFollowTheTable)
{
    SceneDisplayManager& m = freshManager();
    struct VP {
        Camera* camera;
        // Left, right, bottom and top in percent of the window, measured from the bottom left
        // corner. Top's 50, 100, 0, 50 in a 1000 x 800 window covers x from 500 to 1000 and y from
        // 0 to 400.
        float l, r, b, t;
    };
    struct Row {
        ViewportLayout* layout;
        int id;
        // The order counts: the viewport at index 0 is the current one at the start and the one
        // that showUVViews fills with the model camera.
        std::vector<VP> viewports;
    } rows[] = {
        {m.singleLayout, 0, {{m.perspectiveCamera, 0, 100, 0, 100}}},
        {m.fourViewLayout,
         1,
         {{m.perspectiveCamera, 0, 50, 50, 100},
          {m.leftCamera, 0, 50, 0, 50},
          {m.topCamera, 50, 100, 0, 50},
          {m.rightCamera, 50, 100, 50, 100}}},
        {m.verticalSplitLayout, 2, {{m.perspectiveCamera, 0, 50, 0, 100}, {m.uv2DCamera, 50, 100, 0, 100}}},
        {m.horizontalSplitLayout, 3, {{m.perspectiveCamera, 0, 100, 0, 50}, {m.topCamera, 0, 100, 50, 100}}},
        {m.threeViewRightLayout,
         4,
         {{m.perspectiveCamera, 0, 60, 0, 100}, {m.uv2DCamera, 60, 100, 0, 50}, {m.uv3DCamera, 60, 100, 50, 100}}},
        {m.threeViewLeftLayout,
         5,
         {{m.perspectiveCamera, 40, 100, 0, 100}, {m.uv2DCamera, 0, 40, 0, 50}, {m.uv3DCamera, 0, 40, 50, 100}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.layout->layoutId, row.id);
        // Stops the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(row.layout->count(), int(row.viewports.size()));
        EXPECT_EQ(row.layout->current, row.layout->viewports[0]);
        for (int i = 0; i < row.layout->count(); i++) {
            const Viewport* v = row.layout->viewports[i];
            EXPECT_EQ(v->camera, row.viewports[i].camera);
            EXPECT_EQ(v->left, row.viewports[i].l);
            EXPECT_EQ(v->right, row.viewports[i].r);
            EXPECT_EQ(v->bottom, row.viewports[i].b);
            EXPECT_EQ(v->top, row.viewports[i].t);
        }
    }
}

TEST(SceneDisplayManager, LightSquareAndBuffersAfterConstruction)
{
    SceneDisplayManager& m = freshManager();
    EXPECT_EQ(m.currentViewport(), m.singleLayout->viewports[0]);
    // 5 is the idle mode, to which a mouse release returns. freshManager does not reset it, so no
    // test on this manager may leave a drag open.
    EXPECT_EQ(m.navigationMode, 5);
    ASSERT_NE(m.defaultLight, nullptr);
    // The list holds the same light that defaultLight points to, not a second one.
    ASSERT_EQ(m.defaultLights.count, 1);
    EXPECT_EQ(m.defaultLights[0], m.defaultLight);
    EXPECT_EQ(m.defaultLight->type, LightDirectional);
    EXPECT_FLOAT_EQ(m.defaultLight->diffuse[0], 0.9f);
    EXPECT_FLOAT_EQ(m.defaultLight->ambient[1], 0.05f);
    EXPECT_FLOAT_EQ(m.defaultLight->specular[2], 1.0f);

    ASSERT_NE(m.uvBackground, nullptr);
    ASSERT_EQ(m.uvBackground->faces.count, 1);
    const Face* f = m.uvBackground->faces[0];
    ASSERT_EQ(f->corners.count, 4);
    // Corners in order round the square. Position and texture coordinate have to agree corner by
    // corner, so that a UV point (u, v) is drawn at (u, v, 0).
    const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        expectPoint(Point3D(f->corners[i].vertex->x, f->corners[i].vertex->y, f->corners[i].vertex->z), square[i][0],
                    square[i][1], 0);
        EXPECT_EQ(f->corners[i].u, square[i][0]);
        EXPECT_EQ(f->corners[i].v, square[i][1]);
    }
    EXPECT_EQ(f->material, m.uvBackgroundMaterial);

    ASSERT_NE(m.pickBuffer, nullptr);
    EXPECT_EQ(m.pickBuffer->width, 500);
    EXPECT_EQ(m.pickBuffer->height, 300);
    EXPECT_EQ(m.glSelectBufferSize, 100000);
    EXPECT_NE(m.glSelectBuffer, nullptr);
}

// A manager deleted gives its elements back (the default lights, copies made from scene
// lights included, and the UV square): one left in a pool keeps a whole chunk from the
// system.
TEST(SceneDisplayManager, ADeletedManagerLeavesNoElementInThePools)
{
    // Counts the elements in use in all six pools. Returned as a vector, they can be compared in
    // one step.
    auto inUse = [] {
        return std::vector<size_t>{Vertex::vertexPool.inUseCount(), Edge::edgePool.inUseCount(),
                                   Face::facePool.inUseCount(),     InnerShape::innerShapePool.inUseCount(),
                                   Shape::shapePool.inUseCount(),   Light::lightPool.inUseCount()};
    };
    // The first pass covers the light made by the constructor, the second the lights that replace
    // it.
    for (int sceneLights : {0, 2}) {
        SCOPED_TRACE(sceneLights);
        // The starting point is measured and not taken as zero, because the shared manager above
        // and other tests may hold elements of their own.
        const std::vector<size_t> before = inUse();
        auto* m = new SceneDisplayManager;
        GrowArray<Light*> lights;
        for (int i = 0; i < sceneLights; i++)
            lights.append(new Light());
        if (sceneLights > 0) {
            m->makeSceneLightsDefault(lights);
            ASSERT_EQ(m->defaultLights.count, sceneLights);
        }
        // The test gives back its own lights first, so that what is still in use above the
        // starting count belongs to the manager alone.
        for (Light* light : lights)
            light->recycle();
        // Shows that the manager does take elements from the pools. Without this the equality
        // after the delete would hold even if nothing had been counted.
        EXPECT_NE(inUse(), before);
        delete m;
        EXPECT_EQ(inUse(), before);
    }
}

TEST(SceneDisplayManager, StartUpGivesBothPerspectiveCamerasTheFieldOfView)
{
    SceneDisplayManager& m = freshManager();
    // The field of view is static and so shared by every manager; it is kept here to be put back
    // at the end.
    float saved = SceneDisplayManager::perspectiveFieldOfView;
    SceneDisplayManager::perspectiveFieldOfView = 33.0f;
    // Turned on beforehand so that the check below proves that startUp turns it off.
    SceneDisplayManager::useCustomLighting = true;
    m.startUp();
    EXPECT_EQ(m.perspectiveCamera->fieldOfView, 33.0);
    EXPECT_EQ(m.uv3DCamera->fieldOfView, 33.0);
    // UV 2D is orthographic and keeps its own value.
    EXPECT_EQ(m.uv2DCamera->fieldOfView, 1.0);
    EXPECT_FALSE(SceneDisplayManager::useCustomLighting);
    SceneDisplayManager::perspectiveFieldOfView = saved;
    // Restoring the static value alone would leave 33 in the two cameras of the shared manager.
    // This call carries the restored value into them.
    m.applyFieldOfView();
}

TEST(SceneDisplayManager, SetViewCameraPicksByViewKind)
{
    SceneDisplayManager& m = freshManager();
    const char* expected[] = {"Left",       "Right",       "Front", "Back",  "Top",        "Bottom",
                              "Free Ortho", "Perspective", "UV 2D", "UV 3D", "Perspective", "Perspective"};
    // The first ten are the view kinds of the camera table. 12 and -1 belong to no camera and must
    // end at Perspective; 12 comes straight after UV 3D, so there the fallback has to make a real
    // switch.
    const int views[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, -1};
    for (int i = 0; i < 12; i++) {
        // Cleared on every pass, or the request left by the previous view would satisfy the check.
        m.redrawRequested = false;
        m.setViewCamera(views[i]);
        EXPECT_EQ(nameOf(m.currentViewport()->camera), expected[i]) << views[i];
        EXPECT_TRUE(m.redrawRequested);
    }
}

TEST(SceneDisplayManager, SingleViewTogglesWithTheViewUnderThePointer)
{
    SceneDisplayManager& m = freshManager();
    m.setViewLayout(1, false);
    EXPECT_EQ(m.currentLayout, m.fourViewLayout);
    EXPECT_EQ(m.currentLayoutId, 1);
    // Top is bottom right of the 1000 x 800 window.
    m.lastMouseX = 750;
    m.lastMouseY = 200;
    // (750, 200) lies at 75 percent across and 25 percent up, inside Top's 50 to 100 by 0 to 50.
    EXPECT_EQ(m.viewportUnderPointer()->camera, m.topCamera);
    m.setViewLayout(0, false);
    EXPECT_EQ(m.currentLayout, m.singleLayout);
    // The current viewport of the four was still Perspective, so the camera was taken from the
    // pointer position and not from the current viewport.
    EXPECT_EQ(m.currentViewport()->camera, m.topCamera);
    EXPECT_EQ(m.currentViewport()->width, 1000);
    // Asking for the single view while it is already shown leads back to the four views.
    m.setViewLayout(0, false);
    EXPECT_EQ(m.currentLayout, m.fourViewLayout);
    EXPECT_EQ(m.currentLayoutId, 1);
}

TEST(SceneDisplayManager, SingleViewFirstGoesToTheAlternateLayout)
{
    SceneDisplayManager& m = freshManager();
    // No other layout has been shown since the reset, so the id comes from alternateLayoutId,
    // which freshManager sets to 1.
    m.setViewLayout(0, false);
    EXPECT_EQ(m.currentLayoutId, 1);
    EXPECT_EQ(m.currentLayout, m.fourViewLayout);
    m.setViewLayout(0, true);
    EXPECT_EQ(m.currentLayoutId, 0);
    // With the single layout as its own alternate there is nothing to toggle to, and the layout
    // stays.
    m.alternateLayoutId = 0;
    m.setViewLayout(0, false);
    EXPECT_EQ(m.currentLayoutId, 0);
    EXPECT_EQ(m.currentLayout, m.singleLayout);
}

TEST(SceneDisplayManager, LayoutIdsChooseTheirLayouts)
{
    SceneDisplayManager& m = freshManager();
    ViewportLayout* byId[] = {m.singleLayout,          m.fourViewLayout,       m.verticalSplitLayout,
                              m.horizontalSplitLayout, m.threeViewRightLayout, m.threeViewLeftLayout};
    // Starts at 1 because id 0 toggles and has its own tests. The single layout still fills slot
    // 0, so that index and id agree.
    for (int id = 1; id <= 5; id++) {
        m.sceneWasChanged = false;
        m.setViewLayout(id, false);
        EXPECT_EQ(m.currentLayout, byId[id]);
        EXPECT_EQ(m.currentLayoutId, id);
        EXPECT_EQ(m.currentLayout->layoutId, id);
        EXPECT_TRUE(m.sceneWasChanged);
        // The new layout's rectangles are those of the stored window size.
        const Viewport* v = m.currentLayout->viewports[0];
        EXPECT_GT(v->width, 0);
    }
}

TEST(SceneDisplayManager, VerticalSplitKeepsModelSpaceButShowsAUVView)
{
    SceneDisplayManager& m = freshManager();
    EXPECT_FALSE(m.showsUVView());
    m.setViewLayout(2, false);
    EXPECT_EQ(m.currentViewport()->camera, m.perspectiveCamera);
    EXPECT_EQ(m.currentViewport()->camera->space, 0);
    // The current camera is in model space, so the answer must come from the other viewport of the
    // layout, which holds UV 2D.
    EXPECT_TRUE(m.showsUVView());
}

TEST(SceneDisplayManager, ShowUVViewsOpensTheThreeViewLayout)
{
    SceneDisplayManager& m = freshManager();
    // Puts Top into the single viewport, to show that showUVViews carries over the camera in use
    // and does not fall back to Perspective.
    m.setViewCamera(4);
    m.showUVViews();
    EXPECT_EQ(m.currentLayoutId, 4);
    ASSERT_EQ(m.currentLayout->count(), 3);
    EXPECT_EQ(m.currentLayout->viewports[0]->camera, m.topCamera);
    EXPECT_EQ(m.currentLayout->viewports[1]->camera, m.uv2DCamera);
    EXPECT_EQ(m.currentLayout->viewports[2]->camera, m.uv3DCamera);
    // Already shown: the layout stays.
    m.setViewLayout(2, false);
    // The vertical split contains UV 2D, which is enough to count as showing a UV view.
    m.showUVViews();
    EXPECT_EQ(m.currentLayoutId, 2);
    // showUVViews has written Top into this layout, which outlives the test.
    m.threeViewRightLayout->viewports[0]->camera = m.perspectiveCamera;
}

TEST(SceneDisplayManager, ResizeStoresTheWindowAndLaysOutTheLayout)
{
    SceneDisplayManager& m = freshManager();
    m.setViewLayout(1, false);
    m.sceneWasChanged = false;
    m.resize(640, 480);
    EXPECT_EQ(m.windowWidth, 640);
    EXPECT_EQ(m.windowHeight, 480);
    EXPECT_TRUE(m.sceneWasChanged);
    const Viewport* right = m.fourViewLayout->viewports[3];
    // Right covers 50 to 100 percent both ways: half of 640 is 320 and half of 480 is 240.
    // Rectangles left from 1000 x 800 would give 500 and 400.
    EXPECT_EQ(right->x, 320);
    EXPECT_EQ(right->y, 240);
}
