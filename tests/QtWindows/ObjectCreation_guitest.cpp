// Creating objects in the running main window: Create > Cube draws a selected unit cube,
// Undo takes it away, a changed option remakes it, Add Light shows a light.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/OptionsValue.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"
#include "support/GLReadBack.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Objects are made through the running window's menus and checked both in the object manager's
// lists and, for the cube, in the pixels the view draws. Light::globalVisibility is static and Add
// Light turns it on, so its value is saved before each test and put back before the base fixture
// is torn down.
class ObjectCreationWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
        savedLights = Light::globalVisibility;
    }
    void TearDown() override
    {
        Light::globalVisibility = savedLights;
        FreshHomeWindowTest::TearDown();
    }

    bool savedLights = false;
};

} // namespace

TEST_F(ObjectCreationWindow, CreateCubeDrawsASelectedCubeAndUndoTakesItAway)
{
    SceneObjectManager* objects = managers->objectManager;
    const QPoint centre = pixelOf(Point3D(0.0f, 0.5f, 0.0f));
    // The sampled point has to lie inside the view, or the colour comparisons below would say
    // nothing about the cube.
    ASSERT_TRUE(QRect(0, 0, window->glWidget->width(), window->glWidget->height()).contains(centre));
    // The empty scene's colour there, once the view draws the same frame twice running
    // (the first frames may come before the view has its size).
    QRgb background = drawnPixel(centre);
    ASSERT_TRUE(waitUntil([&] {
        const QRgb previous = background;
        background = drawnPixel(centre);
        // The mask drops the alpha byte, so two black frames in a row do not count as settled. The
        // last colour read stays in background for the comparisons after Create and Undo.
        return background == previous && (background & 0xffffff) != 0;
    }));

    trigger(CreateMenu, 108);

    ASSERT_EQ(objects->objects.count, 1);
    Shape* cube = objects->objects[0];
    EXPECT_STREQ(cube->name.cStr(), "Cube");
    EXPECT_TRUE(cube->isSelected());
    EXPECT_EQ(managers->selectionManager->selectionMode, 4);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Cube");
    EXPECT_NE(drawnPixel(centre), background) << "the cube is drawn over the background";

    trigger(EditMenu, 68);
    EXPECT_EQ(objects->objects.count, 0);
    // The exact colour is expected back, so nothing in this test may move the view between the
    // samples.
    EXPECT_EQ(drawnPixel(centre), background);
}

TEST_F(ObjectCreationWindow, AChangedWidthRemakesTheCube)
{
    trigger(CreateMenu, 108);
    // The option is filed under id 164, although command 108 made the cube. Command 100051 follows
    // the new value and has the cube remade with it.
    OptionsValue* width = managers->applicationManager->getOption(164, "Width");
    ASSERT_NE(width, nullptr);
    width->setFloat(3.0f);
    window->sceneController->doCommand(100051, "", 0, 0, 0);

    SceneObjectManager* objects = managers->objectManager;
    // Still one object: the remade cube takes the old one's place. It is fetched only now, so no
    // pointer from before the command is used.
    ASSERT_EQ(objects->objects.count, 1);
    Shape* cube = objects->objects[0];
    // The limits start reversed so that the first vertex sets both. Their difference is the width
    // wherever the cube stands.
    float minX = 1e9f, maxX = -1e9f;
    for (Vertex* v : cube->vertices) {
        minX = std::fmin(minX, v->x);
        maxX = std::fmax(maxX, v->x);
    }
    EXPECT_FLOAT_EQ(maxX - minX, 3.0f);
    EXPECT_TRUE(cube->isSelected());
}

TEST_F(ObjectCreationWindow, AddLightShowsALight)
{
    // Switched off first, so that finding it on afterwards proves the command did it.
    Light::globalVisibility = false;
    trigger(DisplayMenu, 192);
    ASSERT_EQ(managers->objectManager->lights.count, 1);
    EXPECT_TRUE(managers->objectManager->lights[0]->isSelected());
    EXPECT_TRUE(Light::globalVisibility);
}
