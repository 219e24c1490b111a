// The highlight pass in pixels: a highlighted edge shows through the face in front of it,
// a highlighted face does not, nothing shows with highlighting switched off, and the pass
// leaves depth test and lighting on.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

#include "support/GLReadBack.h"
#include "support/GLOffscreen.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

const int W = 64, H = 64;
using Rgb = std::array<int, 3>;

class HighlightPass : public ::testing::Test {
protected:
    QGLWidget widget;
    std::unique_ptr<GLOffscreen> offscreen;
    SceneFixture scene;
    Shape* behind = nullptr;
    Edge* edge = nullptr;
    bool savedShow = true;

    void SetUp() override
    {
        offscreen.reset(new GLOffscreen(widget, W, H));
        ASSERT_TRUE(offscreen->isValid());
        Face::createTessellator();
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, 0, H, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);

        // A square at depth -1 (behind), its bottom edge along pixel row 10.
        behind = new Shape;
        Vertex* a = addVertex(*behind, 10.5f, 10.5f, -1.0f);
        Vertex* b = addVertex(*behind, 50.5f, 10.5f, -1.0f);
        Vertex* c = addVertex(*behind, 50.5f, 50.5f, -1.0f);
        Vertex* d = addVertex(*behind, 10.5f, 50.5f, -1.0f);
        addFace(*behind, {a, b, c, d});
        behind->finishTopology();
        behind->refresh(true, true, -1);
        scene.objects.addShape(behind);
        edge = behind->findEdge(a, b);
        ASSERT_NE(edge, nullptr);
        savedShow = SceneSelectionManager::showHighlighting;
    }

    void TearDown() override
    {
        SceneSelectionManager::showHighlighting = savedShow;
        scene.selection.clearHighlight();
        scene.objects.clearScene();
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

} // namespace

TEST_F(HighlightPass, AHighlightedEdgeBehindAFaceShowsInTheHighlightColour)
{
    drawFrontFace();
    ASSERT_EQ(pixel(30, 10), (Rgb{0, 0, 255}));
    scene.selection.highlightShape = behind;
    scene.selection.highlightEdge = edge;
    scene.selection.drawSceneOverlay();

    // The edge is blended at 0.6 over the blue face.
    const float* h = InnerShape::color_highlight;
    Rgb got = pixel(30, 10);
    Rgb want = {int(std::lround(255 * (0.6 * h[0]))), int(std::lround(255 * (0.6 * h[1]))),
                int(std::lround(255 * (0.6 * h[2] + 0.4)))};
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[size_t(k)], want[size_t(k)], 2) << k;
    EXPECT_EQ(pixel(30, 30), (Rgb{0, 0, 255})) << "only the edge";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(HighlightPass, AHighlightedFaceKeepsTheDepthTest)
{
    drawFrontFace();
    scene.selection.highlightShape = behind;
    scene.selection.highlightFace = behind->faces[0];
    scene.selection.drawSceneOverlay();
    EXPECT_EQ(pixel(30, 30), (Rgb{0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(HighlightPass, NothingIsDrawnWithHighlightingOff)
{
    drawFrontFace();
    SceneSelectionManager::showHighlighting = false;
    scene.selection.highlightShape = behind;
    scene.selection.highlightEdge = edge;
    scene.selection.drawSceneOverlay();
    EXPECT_EQ(pixel(30, 10), (Rgb{0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // The substitution does not depend on the drawing.
    scene.selection.setSelectionMode(1);
    scene.selection.highlightShape = behind;
    scene.selection.highlightEdge = edge;
    EXPECT_EQ(scene.selection.targetEdges().count, 1);
}
