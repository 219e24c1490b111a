// Viewport rectangle, label position, layouts, the conversions between world points and
// window pixels on a known orthographic view, zero-size views, the reference-image fit and
// the label drawn through the main window's services.
#include "Managers/Viewport.h"

#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/Camera.h"
#include "Managers/ViewportLayout.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Looks down -z from z = 200 at the origin, showing 2 × orthoScale vertically.
// The cameras the tests make, freed when the run ends.
std::vector<std::unique_ptr<Camera>> madeCameras;

Camera* frontCamera(double orthoScale = 20)
{
    madeCameras.emplace_back(new Camera(Vertex(0, 0, 200), Vertex(0, 0, 0), Vertex(0, 1, 0), 0, true, 20,
                                        orthoScale, nullptr, GrowString("Front"), 2));
    return madeCameras.back().get();
}

} // namespace

TEST(Viewport, ResizeTurnsPercentagesIntoPixels)
{
    struct Case {
        float l, r, b, t;
        int w, h;
        int x, y, width, height;
    } cases[] = {
        {0, 100, 0, 100, 1000, 700, 0, 0, 1000, 700},
        {50, 100, 50, 100, 1000, 700, 500, 350, 500, 350},
        {0, 33.3f, 0, 50, 1001, 501, 0, 0, 333, 250},
        // Outside the window: origin clipped to 0, size cut at the window edge.
        {-10, 120, 90, 130, 200, 100, 0, 90, 200, 10},
        // A divider dragged past its neighbour: no negative size.
        {60, 40, 70, 20, 200, 100, 120, 70, 0, 0},
        // Before the first real resize the window is 0 x 0.
        {25, 75, 25, 75, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Viewport vp(nullptr, c.l, c.r, c.b, c.t);
        vp.resize(c.w, c.h);
        EXPECT_EQ(vp.x, c.x) << c.l;
        EXPECT_EQ(vp.y, c.y) << c.l;
        EXPECT_EQ(vp.width, c.width) << c.l;
        EXPECT_EQ(vp.height, c.height) << c.l;
    }
    // A new viewport stands in a 100 x 100 window.
    Viewport fresh(nullptr, 10, 60, 20, 90);
    EXPECT_EQ(fresh.x, 10);
    EXPECT_EQ(fresh.width, 50);
    EXPECT_EQ(fresh.height, 70);
}

TEST(Viewport, LabelCentredOnTheCameraName)
{
    Camera* camera = frontCamera();
    camera->name = GrowString("Perspective");
    Viewport vp(camera, 0, 40, 0, 100);
    vp.resize(1000, 600);
    EXPECT_EQ(vp.labelX, 200 - 27);
    EXPECT_EQ(vp.labelY, 600 - 15);
    Viewport noCamera(nullptr, 0, 40, 0, 100);
    noCamera.resize(1000, 600);
    EXPECT_EQ(noCamera.labelX, 200 - 25);
}

TEST(Viewport, ContainsBothEdgesAndBoundsCells)
{
    Viewport a(nullptr, 0, 50, 0, 100), b(nullptr, 50, 100, 0, 100);
    a.resize(400, 300);
    b.resize(400, 300);
    EXPECT_TRUE(a.contains(200, 150));
    EXPECT_TRUE(b.contains(200, 150));
    EXPECT_TRUE(a.contains(0, 0));
    EXPECT_TRUE(a.contains(200, 300));
    EXPECT_FALSE(a.contains(201, 150));
    EXPECT_FALSE(a.contains(-1, 150));
    int x0, y0, x1, y1;
    b.getPixelBounds(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 200);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 400);
    EXPECT_EQ(y1, 300);
    *b.percentBoundCell(0, 0) = 70;
    *b.percentBoundCell(1, 1) = 80;
    EXPECT_EQ(b.left, 70);
    EXPECT_EQ(b.top, 80);
    EXPECT_EQ(b.percentBound(0, 1), 100);
    EXPECT_EQ(b.percentBound(1, 0), 0);
}

TEST(ViewportLayout, CurrentAndLookups)
{
    ViewportLayout layout;
    EXPECT_EQ(layout.viewportAt(0), nullptr);
    EXPECT_EQ(layout.viewportAt(-1), nullptr);
    Viewport a(nullptr, 0, 50, 0, 100), b(nullptr, 50, 100, 0, 100), c(nullptr, 0, 100, 0, 50);
    layout.addViewport(&a);
    layout.addViewport(&b);
    layout.addViewport(&c);
    EXPECT_EQ(layout.count(), 3);
    EXPECT_EQ(layout.current, &c);
    EXPECT_EQ(layout.viewports.capacity, 4);
    layout.setCurrent(1);
    EXPECT_EQ(layout.current, &b);
    layout.setCurrent(3);
    layout.setCurrent(-1);
    EXPECT_EQ(layout.current, &b);
    EXPECT_EQ(layout.viewportAt(2), &c);
    EXPECT_EQ(layout.viewportAt(-1), &a);
    EXPECT_EQ(layout.viewportAt(3), &a);
    layout.resize(800, 600);
    EXPECT_EQ(b.x, 400);
    EXPECT_EQ(c.height, 300);
}

TEST(Viewport, ConversionsOnAnOrthographicView)
{
    // 400 x 200 pixels over 80 x 40 world units: 0.2 units a pixel, centre at (250, 150).
    Viewport vp(frontCamera(), 0, 100, 0, 100);
    vp.resize(400, 200);
    vp.x = 50;
    vp.y = 50;
    Point3D s = vp.worldToScreen(Point3D(2, -4, 0));
    expectPoint(s, 260, 130, s.z, 1e-3f);
    EXPECT_GT(s.z, 0.0f);
    EXPECT_LT(s.z, 1.0f);
    expectPoint(vp.unproject(260, 130, s.z), 2, -4, 0, 1e-3f);
    expectPoint(vp.screenToWorld(Point3D(7, 7, 3), 250, 150), 0, 0, 3, 1e-3f);
    EXPECT_NEAR(vp.pixelsToWorldLength(10, Point3D(0, 0, 0)), 2.0f, 1e-4);
    EXPECT_NEAR(vp.pixelsToWorldLength(-10, Point3D(0, 0, 0)), 2.0f, 1e-4);
    int pixels = vp.worldLengthToPixels(Point3D(0, 0, 0), 2.0f);
    EXPECT_TRUE(pixels == 10 || pixels == 9) << pixels;
    EXPECT_EQ(vp.worldLengthToPixels(Point3D(0, 0, 0), 4.1f), 20);

    // The ray through a pixel meets the plane z = 1 under the pixel, and a plane holding
    // the view direction not at all.
    expectPoint(vp.screenToPlane(260, 130, Point3D(0, 0, 1), Point3D(1, 0, 1), Point3D(0, 1, 1)), 2, -4, 1, 1e-3f);
    expectPoint(vp.screenToPlane(260, 130, Point3D(0, 0, 0), Point3D(0, 0, 1), Point3D(0, 1, 0)), 0, 0, 0, 0);
}

TEST(Viewport, ZeroSizeConversionsAnswerTheOrigin)
{
    Viewport vp(frontCamera(), 0, 100, 0, 100);
    vp.resize(0, 0);
    EXPECT_EQ(vp.width, 0);
    expectPoint(vp.worldToScreen(Point3D(1, 2, 3)), 0, 0, 0, 0);
    expectPoint(vp.unproject(10, 10, 0.5f), 0, 0, 0, 0);
    expectPoint(vp.screenToWorld(Point3D(1, 2, 3), 5, 5), 0, 0, 0, 0);
    expectPoint(vp.screenToPlane(5, 5, Point3D(0, 0, 1), Point3D(1, 0, 1), Point3D(0, 1, 1)), 0, 0, 0, 0);
    EXPECT_EQ(vp.pixelsToWorldLength(10, Point3D(1, 1, 1)), 0.0f);
    EXPECT_EQ(vp.worldLengthToPixels(Point3D(1, 1, 1), 3.0f), 0);
    Point3D corners[4];
    EXPECT_FALSE(vp.fitReferenceCorners(1.0f, corners));
}

TEST(Viewport, ReferenceImageKeepsItsAspectCentred)
{
    Viewport vp(frontCamera(), 0, 100, 0, 100);
    vp.resize(400, 200);
    Point3D corners[4];
    ASSERT_TRUE(vp.fitReferenceCorners(2.0f, corners));
    // Same aspect as the view: the whole view, corners in order (x0,y0) (x0,y1) (x1,y1) (x1,y0).
    expectPoint(corners[0], -40, -20, 0, 1e-3f);
    expectPoint(corners[1], -40, 20, 0, 1e-3f);
    expectPoint(corners[2], 40, 20, 0, 1e-3f);
    expectPoint(corners[3], 40, -20, 0, 1e-3f);
    // Half as wide: 100-pixel bars on both sides.
    ASSERT_TRUE(vp.fitReferenceCorners(1.0f, corners));
    expectPoint(corners[0], -20, -20, 0, 1e-3f);
    expectPoint(corners[2], 20, 20, 0, 1e-3f);
}

namespace {

class RecordingTextWindow : public TarnApplicationWindow {
public:
    struct Text {
        int x, y;
        std::string text;
        float rgb[3];
    };
    std::vector<Text> texts;
    void drawViewportText(int x, int y, const GrowString& text, const float rgb[3]) override
    {
        texts.push_back(Text{x, y, text.cStr(), {rgb[0], rgb[1], rgb[2]}});
    }
};

} // namespace

TEST(Viewport, LabelGoesThroughTheMainWindow)
{
    TarnApplicationWindow* before = StatusReporter::applicationWindow;
    RecordingTextWindow window;
    StatusReporter::setApplicationWindow(&window);
    Viewport vp(frontCamera(), 50, 100, 0, 100);
    vp.resize(600, 400);
    vp.drawLabel();
    StatusReporter::setApplicationWindow(before);
    ASSERT_EQ(window.texts.size(), 1u);
    EXPECT_EQ(window.texts[0].text, "Front");
    EXPECT_EQ(window.texts[0].x, 300 + 150 - 12);
    EXPECT_EQ(window.texts[0].y, 400 - 15);
    EXPECT_EQ(window.texts[0].rgb[0], Viewport::text_color[0]);
    EXPECT_EQ(window.texts[0].rgb[2], Viewport::text_color[2]);
}
