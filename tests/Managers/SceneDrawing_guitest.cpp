// The frame in pixels and GL state: the clear colour around a cube seen in every viewport
// of the one- and four-view layouts, the overlay passes at their points of the frame, the
// UV 2D view giving shading and edge alpha back, at most eight lights, and the screenshot's
// row order.
#include "Managers/SceneDisplayManager.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/StatusReporter.h"
#include "Base/TarnColors.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingManagers.h"
#include "support/SceneFixtures.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// Draws frames into the back buffer of a real GL widget and checks them by reading single pixels,
// GL state or the calls logged by recording doubles. One display manager serves all the tests,
// while widget, scene and cube are made anew for each, so SetUp attaches the manager to the new
// scene and TearDown detaches it. A test usually picks a layout or camera, draws, maps a world
// point through the viewport to a pixel and compares colours, often with a second frame in which
// one object is hidden. Whatever a test changes in the manager or in static settings has to be put
// back.
const int W = 640, H = 480;
using Rgb = std::array<int, 3>;

// Made on first use and never deleted. Its layout, cameras and size carry over from one test to
// the next, which is why tests that change the camera end by choosing camera 7.
SceneDisplayManager& displayManager()
{
    static SceneDisplayManager* manager = new SceneDisplayManager;
    return *manager;
}

// GL counts y from the bottom edge, so (5, 5) lies near the lower left corner. The back buffer is
// read because that is where the frame is drawn, and the alpha byte is dropped.
Rgb backPixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

bool isClearColour(const Rgb& c)
{
    // (0.1, 0.1, 0.1) in eight bits.
    return std::all_of(c.begin(), c.end(), [](int v) { return v >= 25 && v <= 26; });
}

class SceneFrame : public ::testing::Test {
protected:
    QGLWidget widget;
    SceneFixture scene;
    SceneDisplayManager& dm = displayManager();
    Shape* cube = nullptr;
    GrowArray<SceneManager*> none;

    void SetUp() override
    {
        widget.resize(W, H);
        widget.show();
        // The context has to be current before anything below issues a GL call.
        widget.makeCurrent();
        ASSERT_TRUE(widget.context()->isValid());
        Face::createTessellator();
        scene.record.displayManager = &dm;
        dm.managers = &scene.record;
        dm.setViewLayout(0, true);
        dm.resize(W, H);
        cube = makeCubeShape(Point3D(0, 0, 0), 1.0f);
        scene.objects.addShape(cube);
        scene.selection.selectionMode = 4;
    }
    void TearDown() override
    {
        // Static, and switched on by some tests; reset here so that it is also undone when a test
        // stops early at a failed assertion.
        SceneDisplayManager::useCustomLighting = false;
        dm.setViewLayout(0, true);
        // The manager outlives the fixture, whose record it would otherwise still point to.
        dm.managers = nullptr;
        scene.objects.clearScene();
    }
};

} // namespace

TEST_F(SceneFrame, TheCubeShowsInEveryViewportOnTheClearColour)
{
    for (int layout : {0, 1}) {
        dm.setViewLayout(layout, true);
        dm.resize(W, H);
        dm.drawViewports(none);
        EXPECT_TRUE(isClearColour(backPixel(5, 5))) << "layout " << layout;
        EXPECT_TRUE(isClearColour(backPixel(W - 6, 5))) << "layout " << layout;
        for (Viewport* vp : dm.currentLayout->viewports) {
            // The cube is in model space, so UV views are not expected to show it.
            if (vp->camera->space != 0)
                continue;
            // The frame just inside the border: windowTextUI marks the current view only
            // when there is more than one.
            const bool marked = vp == dm.currentLayout->current && dm.currentLayout->count() > 1;
            const unsigned char* rgb = marked ? TarnColors::windowTextUI : TarnColors::darkUI;
            EXPECT_EQ(backPixel(vp->x + vp->width / 2, vp->y + 1), (Rgb{rgb[0], rgb[1], rgb[2]}))
                << "layout " << layout << " view " << vp->camera->name.cStr();
            // The origin is the cube's centre, so its pixel must be covered from any viewing
            // direction.
            Point3D s = vp->worldToScreen(Point3D(0, 0, 0));
            EXPECT_FALSE(isClearColour(backPixel(int(s.x), int(s.y))))
                << "layout " << layout << " view " << vp->camera->name.cStr();
        }
    }
}

TEST_F(SceneFrame, EveryViewportLabelReachesTheWindow)
{
    RecordingApplicationWindow window;
    TarnApplicationWindow* before = StatusReporter::applicationWindow;
    // The window is reached through a static pointer, so the recorder is swapped in for this test
    // and the former one put back at the end.
    StatusReporter::applicationWindow = &window;
    for (int layout : {0, 1}) {
        dm.setViewLayout(layout, true);
        dm.resize(W, H);
        // Drops whatever the layout change and resize logged, leaving one frame's calls.
        window.log.clear();
        dm.drawViewports(none);
        std::vector<std::string> expected;
        for (Viewport* vp : dm.currentLayout->viewports)
            expected.push_back("text:" + std::to_string(vp->labelX) + "," + std::to_string(vp->labelY) + ":" +
                               vp->camera->name.cStr());
        std::vector<std::string> texts;
        for (const std::string& line : window.log)
            if (line.rfind("text:", 0) == 0)
                texts.push_back(line);
        EXPECT_EQ(texts, expected) << "layout " << layout;
    }
    StatusReporter::applicationWindow = before;
}

TEST_F(SceneFrame, OverlayPassesRunAtTheirPointsOfTheFrame)
{
    RecordingManagerSet doubles;
    GrowArray<SceneManager*> overlays;
    overlays.append(&doubles.selection);
    overlays.append(&doubles.tool);
    overlays.append(&doubles.application);
    for (int layout : {0, 1}) {
        dm.setViewLayout(layout, true);
        dm.resize(W, H);
        doubles.log.clear();
        dm.drawViewports(overlays);
        // The pass is the outer order and the list of managers the inner one. The four-view layout
        // expects the same nine entries as the single view, so a pass reaches each manager once
        // per frame and not once per viewport.
        const std::vector<std::string> expected = {
            "selection:drawSceneOverlay",   "tool:drawSceneOverlay",   "application:drawSceneOverlay",
            "selection:drawManipulators",   "tool:drawManipulators",   "application:drawManipulators",
            "selection:drawScreenOverlay",  "tool:drawScreenOverlay",  "application:drawScreenOverlay"};
        EXPECT_EQ(doubles.log, expected) << "layout " << layout;
    }
}

TEST_F(SceneFrame, InPerspectiveDepthDecidesBetweenGridAndCube)
{
    dm.setViewCamera(7);
    Viewport* vp = dm.currentViewport();
    // The x axis in front of the cube (on the eye's side) and through its middle.
    const Point3D eye = vp->camera->eyePoint();
    // The cube sits around the origin with size 1, so 2.5 along x is clear of it, on whichever
    // side the eye is.
    const Point3D front(eye.x >= 0 ? 2.5f : -2.5f, 0, 0);
    const Point3D f = vp->worldToScreen(front);
    const Point3D o = vp->worldToScreen(Point3D(0, 0, 0));
    cube->setHidden(true);
    dm.drawViewports(none);
    const Rgb axisInFront = backPixel(int(f.x), int(f.y));
    const Rgb axisInside = backPixel(int(o.x), int(o.y));
    // Both pixels must show the axis without the cube, or the comparisons below would prove
    // nothing.
    ASSERT_FALSE(isClearColour(axisInFront));
    ASSERT_FALSE(isClearColour(axisInside));
    cube->setHidden(false);
    dm.drawViewports(none);
    EXPECT_EQ(backPixel(int(f.x), int(f.y)), axisInFront) << "nothing hides the axis in front";
    EXPECT_NE(backPixel(int(o.x), int(o.y)), axisInside) << "the cube's face hides the axis inside it";
}

TEST_F(SceneFrame, UV2DGivesShadingAndEdgeAlphaBack)
{
    dm.setViewCamera(8);
    scene.objects.setSpace(1);
    Shape* layout = makeProxy(cube);
    scene.objects.addShape(layout);
    dm.currentViewport()->camera->space = 1;
    layout->setShadingMode(1);
    // The edge alpha is static, so a value left behind by the UV pass would change how other views
    // draw.
    const float edgeAlpha = InnerShape::edge_alpha;
    // Switched on so that the light check below means something: the UV view must not take up the
    // custom lights.
    SceneDisplayManager::useCustomLighting = true;
    dm.drawViewports(none);
    EXPECT_EQ(layout->shadingMode(), 1);
    EXPECT_EQ(InnerShape::edge_alpha, edgeAlpha);
    // The UV view keeps the default lights: only as many as there are.
    for (int i = dm.defaultLights.count; i < 8; i++)
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
    dm.setViewCamera(7);
}

TEST_F(SceneFrame, UV2DBlendsProxyFacesInTheFaceColourAtAlphaPointSixOverTheGrid)
{
    cube->setHidden(true);
    Shape* square = makeGridShape(1, 1);
    scene.objects.addShape(square);
    dm.setViewCamera(8);
    scene.objects.setSpace(1);
    Shape* layout = makeProxy(square);
    scene.objects.addShape(layout);
    Viewport* vp = dm.currentViewport();
    vp->camera->space = 1;
    // The average of the vertices is the middle of the single square, away from its edges, so the
    // pixel shows only face and background.
    float centre[2] = {0, 0};
    for (Vertex* v : layout->vertices) {
        centre[0] += v->x / float(layout->vertices.count);
        centre[1] += v->y / float(layout->vertices.count);
    }
    const Point3D s = vp->worldToScreen(Point3D(centre[0], centre[1], 0));
    // The face colour is shared by all layouts. Pure red makes the blend easy to predict; the
    // fourth component is saved too but left unchanged.
    const float saved[4] = {TextureProxy::color_texFace[0], TextureProxy::color_texFace[1],
                            TextureProxy::color_texFace[2], TextureProxy::color_texFace[3]};
    TextureProxy::color_texFace[0] = 1.0f;
    TextureProxy::color_texFace[1] = 0.0f;
    TextureProxy::color_texFace[2] = 0.0f;

    // The first frame leaves the layout out, to learn the colour its faces will be blended over.
    layout->setHidden(true);
    dm.drawViewports(none);
    const Rgb under = backPixel(int(s.x), int(s.y));
    layout->setHidden(false);
    dm.drawViewports(none);
    const Rgb over = backPixel(int(s.x), int(s.y));
    // The faces are half-transparent: 0.6 of the face colour over 0.4 of the grid below.
    const Rgb faceColour{255, 0, 0};
    // Over a clear-colour pixel of 25, red comes to 153 + 10 = 163 and green and blue to 10. The
    // tolerance of 2 absorbs eight-bit rounding.
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(over[i], 0.6 * faceColour[i] + 0.4 * under[i], 2.0) << "channel " << i;
    EXPECT_NE(over, faceColour);

    for (int i = 0; i < 4; i++)
        TextureProxy::color_texFace[i] = saved[i];
    dm.setViewCamera(7);
}

TEST_F(SceneFrame, AtMostEightLightsAreEnabled)
{
    // Nine lights are one more than the eight that GL guarantees; the frame must still be drawn
    // with the first eight on.
    for (int k = 0; k < 9; k++)
        scene.objects.addShape(makePointLight(Point3D(float(k), 5, 5)));
    SceneDisplayManager::useCustomLighting = true;
    dm.drawViewports(none);
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
}

TEST_F(SceneFrame, ScreenshotRowZeroIsTheBottomRow)
{
    glDrawBuffer(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, so the second clear paints only the four lowest rows red
    // and leaves the rest blue.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, W, 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glFinish();

    // The screenshot redraws first; the recording window draws nothing, so the picture
    // above is what it reads.
    RecordingApplicationWindow window;
    SceneApplicationManager app(&window, GrowString(""));
    scene.record.applicationManager = &app;
    app.managers = &scene.record;
    Image image;
    dm.captureScreenImage(&image);
    EXPECT_EQ(window.redraws, 1);
    // The application manager is a local, so the record lets go of it before the assertions below,
    // which can leave the test early.
    scene.record.applicationManager = nullptr;
    ASSERT_EQ(image.width, W);
    ASSERT_EQ(image.height, H);
    const unsigned char* bottom = image.pixels();
    // Rows are packed without gaps, so the last one starts after H - 1 full rows: 479 * 640
    // pixels.
    const unsigned char* top = image.pixels() + size_t(H - 1) * W * image.bytesPerPixel;
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[2], 0);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 255);
    if (image.bytesPerPixel == 4) {
        EXPECT_EQ(bottom[3], 255);
    }

    // Set directly to stand for a window without area; the capture must then give an image without
    // pixels. The resize at the end restores the shared manager's size.
    dm.windowWidth = dm.windowHeight = 0;
    Image empty;
    dm.captureScreenImage(&empty);
    EXPECT_EQ(empty.width * empty.height, 0);
    dm.resize(W, H);
}

TEST_F(SceneFrame, InTopTheGridStaysUnderTheCube)
{
    dm.setViewCamera(4);
    Viewport* vp = dm.currentViewport();
    Point3D s = vp->worldToScreen(Point3D(0, 0, 0));
    const int x = int(s.x), y = int(s.y);
    // Without the cube the grid's axis lines run through the origin's pixel.
    cube->setHidden(true);
    dm.drawViewports(none);
    const Rgb gridOnly = backPixel(x, y);
    EXPECT_FALSE(isClearColour(gridOnly));
    // With it, the origin's pixel shows the cube's top like its neighbours, no grid line.
    cube->setHidden(false);
    dm.drawViewports(none);
    // Four pixels right and four up is off both axis lines but still on the cube's flat top, so
    // equal colours mean no line shows through.
    EXPECT_EQ(backPixel(x, y), backPixel(x + 4, y + 4));
    EXPECT_NE(backPixel(x, y), gridOnly);
    dm.setViewCamera(7);
}
