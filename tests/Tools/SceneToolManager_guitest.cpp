// The tool manager's scene passes in pixels and in order: the snap highlight shows through
// the surface in front of it and leaves depth test and lighting on; persistent tools draw
// only in the manipulator pass, the others only in the scene overlay.
#include "Tools/SceneToolManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"
#include "ToolScene.h"

#include "support/GLReadBack.h"
#include "support/GLOffscreen.h"
#include "support/MeshFixtures.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

const int W = 64, H = 64;
using Rgb = std::array<int, 3>;
using Log = std::vector<std::string>;

class ToolPasses : public ::testing::Test {
protected:
    QGLWidget widget;
    std::unique_ptr<GLOffscreen> offscreen;
    std::unique_ptr<ToolScene> scene;
    Shape* behind = nullptr;
    Edge* edge = nullptr;

    void SetUp() override
    {
        offscreen.reset(new GLOffscreen(widget, W, H));
        ASSERT_TRUE(offscreen->isValid());
        scene.reset(new ToolScene);
        Face::createTessellator();
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel, and larger z is nearer the viewer, so the square at -1 lies
        // behind what is drawn at a higher z.
        glOrtho(0, W, 0, H, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);

        // A square at depth -1 (behind), its bottom edge along pixel row 10.
        behind = new Shape;
        // The half offsets put the corners on pixel centres: y = 10.5 is the middle of row 10, so
        // reading the edge there does not hang on rounding between two rows.
        Vertex* a = addVertex(*behind, 10.5f, 10.5f, -1.0f);
        Vertex* b = addVertex(*behind, 50.5f, 10.5f, -1.0f);
        Vertex* c = addVertex(*behind, 50.5f, 50.5f, -1.0f);
        Vertex* d = addVertex(*behind, 10.5f, 50.5f, -1.0f);
        addFace(*behind, {a, b, c, d});
        behind->finishTopology();
        behind->refresh(true, true, -1);
        scene->objects.addShape(behind);
        edge = behind->findEdge(a, b);
        ASSERT_NE(edge, nullptr);
    }

    void TearDown() override
    {
        // The scene goes first, while the offscreen target it drew into still exists.
        scene.reset();
        offscreen.reset();
    }

    static void drawFrontFace() { drawBlueFrontSquare(W, H); }

    static Rgb pixel(int x, int y)
    {
        glFinish();
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgb{p[0], p[1], p[2]};
    }
};

TEST_F(ToolPasses, ASnappedEdgeBehindAFaceShowsInTheHighlightColour)
{
    drawFrontFace();
    // Pixel (30, 10) lies on the edge, which runs from x = 10.5 to 50.5; blue here proves that the
    // face hides it before the overlay is drawn.
    ASSERT_EQ(pixel(30, 10), (Rgb{0, 0, 255}));
    scene->tools.snapHighlightElement = edge;
    scene->tools.snapHighlightMesh = behind;
    scene->tools.drawSceneOverlay();

    // The highlight is blended at 0.6 over the blue face.
    const float* h = InnerShape::color_highlight;
    Rgb got = pixel(30, 10);
    // The face is pure blue, so its remaining 0.4 share adds to the third channel alone: 0.4 * 255
    // = 102 on top of 0.6 of the highlight's blue. The tolerance of 2 below allows for rounding.
    Rgb want = {int(std::lround(255 * (0.6 * h[0]))), int(std::lround(255 * (0.6 * h[1]))),
                int(std::lround(255 * (0.6 * h[2] + 0.4)))};
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[size_t(k)], want[size_t(k)], 2) << k;
    EXPECT_EQ(pixel(30, 30), (Rgb{0, 0, 255})) << "only the edge";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(ToolPasses, NoSnapHighlightWithoutItsMesh)
{
    drawFrontFace();
    // The element is set but the mesh is not, and the pass must then leave the pixel blue.
    scene->tools.snapHighlightElement = edge;
    scene->tools.drawSceneOverlay();
    EXPECT_EQ(pixel(30, 10), (Rgb{0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(ToolPasses, PersistentToolsDrawOnlyInTheManipulatorPass)
{
    struct Case {
        bool showing;
        bool hidden;
        Log manipulators;
    };
    // Manipulators need showing on and hidden off; the third row shows that hiding wins over
    // showing.
    const Case cases[] = {
        {true, false, {"M:draw()"}},
        {false, false, {}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        scene->log.clear();
        scene->tools.toolStack.clear();
        // M and A are stacked anew for each case, and M alone is made persistent, so the letter in
        // the log tells which kind of tool drew.
        auto s = scene->stack("MA");
        s[0]->persistent = true;
        SceneToolManager::showingManips = c.showing;
        scene->tools.hideManipulators = c.hidden;
        scene->tools.drawManipulators();
        EXPECT_EQ(scene->log, c.manipulators) << c.showing << c.hidden;
        // Without this the overlay's log would still hold M's entry from the pass before.
        scene->log.clear();
        // The other tools draw whatever the manipulators' switches say.
        scene->tools.drawSceneOverlay();
        EXPECT_EQ(scene->log, Log({"A:draw()"})) << c.showing << c.hidden;
    }
}

} // namespace
