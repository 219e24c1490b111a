// The UV commands and the display modes from the real main window's menus: the UV 2D view
// gives a grid its layout, Flip UVs mirrors the grid's coordinates about the frame origin
// and Undo takes them back, and Wireframe Mode leaves a face's inside to the background.
#include "Base/Face.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <vector>

namespace {

class UVCommandsMenu : public FreshHomeWindowTest {
protected:
    bool savedGrids = SceneDisplayManager::showGrids;
    void TearDown() override
    {
        SceneDisplayManager::showGrids = savedGrids;
        FreshHomeWindowTest::TearDown();
    }
    std::vector<float> sourceU(const Shape* shape)
    {
        std::vector<float> out;
        for (const Face* f : shape->faces)
            for (const FaceCorner& c : f->corners)
                out.push_back(c.u);
        return out;
    }
};

} // namespace

TEST_F(UVCommandsMenu, FlipInTheUVViewThenUndoThenWireframeInThePerspectiveView)
{
    ASSERT_TRUE(showExposed(800, 600));
    SceneDisplayManager::showGrids = false;
    Shape* grid = makeGridShape(4, 4);
    for (Face* f : grid->faces)
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x / 4;
            c.v = c.vertex->y / 4;
        }
    grid->name = "Grid";
    managers->objectManager->addShape(grid);

    choose(260);
    ASSERT_EQ(managers->objectManager->textureProxies.count, 1);
    TextureProxy* proxy = static_cast<TextureProxy*>(managers->objectManager->textureProxies[0]);
    EXPECT_EQ(proxy->source, grid);
    EXPECT_EQ(checkMeshInvariants(*proxy), "");
    ASSERT_EQ(managers->objectManager->space(), 1);

    // Every UV vertex of the layout selected.
    choose(35);
    choose(14);
    choose(32);
    choose(14);
    ASSERT_EQ(managers->selectionManager->selectedVertices.count, proxy->vertices.count);
    const std::vector<float> before = sourceU(grid);
    const float centre = managers->toolManager->frameOrigin().x;
    choose(294);
    const std::vector<float> flipped = sourceU(grid);
    ASSERT_EQ(flipped.size(), before.size());
    for (size_t i = 0; i < before.size(); i++)
        EXPECT_NEAR(flipped[i], 2 * centre - before[i], 1e-5f) << i;
    choose(68);
    EXPECT_EQ(sourceU(grid), before);

    // Back in the perspective view: wireframe leaves the inside of a face to the background.
    choose(30);
    ASSERT_EQ(managers->objectManager->space(), 0);
    choose(180);
    choose(35);
    choose(188);
    const QPoint inside = pixelOf(Point3D(1.5f, 1.5f, 0.0f));
    const QRgb filled = settledPixel(inside);
    // What lies behind the grid there.
    grid->setHidden(true);
    const QRgb background = settledPixel(inside);
    grid->setHidden(false);
    ASSERT_NE(filled, background) << "the face does not cover the pixel";
    choose(80);
    EXPECT_EQ(grid->shadingMode(), ShadingWireframe);
    EXPECT_EQ(settledPixel(inside), background);
    // Somewhere across the edge at x = 2 a wire is drawn.
    bool wire = false;
    const QPoint onEdge = pixelOf(Point3D(2.0f, 1.5f, 0.0f));
    for (int dx = -2; dx <= 2 && !wire; dx++)
        wire = settledPixel(onEdge + QPoint(dx, 0)) != background;
    EXPECT_TRUE(wire);
}
