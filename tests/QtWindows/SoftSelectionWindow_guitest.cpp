// Soft selection in the running main window: a 20 x 20 grid from the Create menu, its centre
// vertex selected, Selection > "Soft Selection" checks the entry, hands the weighted
// neighbours to the frame and draws them in colours fading with distance; the entry again
// unchecks it and puts every weight back.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/OptionsValue.h"
#include "Base/Vertex.h"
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
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "support/FreshHomeWindow.h"

#include <QApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>

namespace {

class SoftSelectionWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from there, so the window must not
        // be touched until this has been checked.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
    }

    qnMenuAction* action(int menuRef, int commandId)
    {
        return menuActionWithId(window->allMenus[menuRef], commandId);
    }
    void setOption(int group, const char* name, float value)
    {
        OptionsValue* item = managers->applicationManager->getOption(group, name);
        // A failed ASSERT leaves this helper alone and not the test that called it; the value is
        // then simply not set.
        ASSERT_NE(item, nullptr) << name;
        item->setFloat(value);
    }
    void setIntOption(int group, const char* name, int value)
    {
        int* item = managers->applicationManager->getIntOptionPointer(group, name);
        ASSERT_NE(item, nullptr) << name;
        *item = value;
    }

    // Command 32, through the resting manipulator as a user's menu choice goes.
    void enterVertexMode()
    {
        window->sceneController->doCommand(32, "", 0, 0, 0);
        ASSERT_EQ(managers->selectionManager->selectionMode, 0);
    }

};

} // namespace

TEST_F(SoftSelectionWindow, TheMenuEntryWeighsDrawsAndPutsBack)
{
    // A 2 x 2 grid of 20 x 20 sections: 0.1 between neighbours.
    setOption(176, "Width", 2.0f);
    // The four options have to be set before the Create command, which reads them as it builds the
    // grid. A width of 2 over 20 sections gives the spacing of 0.1, and 20 sections need 21 lines
    // of vertices each way, 441 in all.
    setOption(176, "Depth", 2.0f);
    setIntOption(176, "Width Sections", 20);
    setIntOption(176, "Depth Sections", 20);
    trigger(CreateMenu, 107);
    SceneObjectManager* objects = managers->objectManager;
    SceneSelectionManager* selection = managers->selectionManager;
    ASSERT_EQ(objects->objects.count, 1);
    Shape* grid = objects->objects[0];
    ASSERT_EQ(grid->vertices.count, 21 * 21);

    enterVertexMode();
    ASSERT_EQ(selection->selectionMode, 0);
    // The centre vertex: the one nearest the middle of the grid's box.
    Point3D low(*grid->vertices[0]), high(*grid->vertices[0]);
    // The box starts from the first vertex, so no invented limits are needed and a flat axis keeps
    // a zero height.
    for (Vertex* v : grid->vertices) {
        low.set(std::fmin(low.x, v->x), std::fmin(low.y, v->y), std::fmin(low.z, v->z));
        high.set(std::fmax(high.x, v->x), std::fmax(high.y, v->y), std::fmax(high.z, v->z));
    }
    const Point3D middle((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    Vertex* centre = nullptr;
    // An even number of sections puts a vertex right at the middle; the strict comparison keeps
    // the first one on a tie.
    for (Vertex* v : grid->vertices)
        if (!centre || SceneSelectionManager::pointDistance(*v, middle) < SceneSelectionManager::pointDistance(*centre, middle))
            centre = v;
    centre->setSelected(true);
    // setSelected marks just the vertex, so the selection manager has to be told before the
    // command uses the selection.
    selection->notifySelectionChanged(true);

    // Radius 4 spacings, the default S curve: the vertex two spacings away weighs 0.5.
    setIntOption(161, "Type", 1);
    // A radius of 0.4 puts the vertex at 0.2 halfway out, where the S curve gives 0.5.
    setOption(161, "Radius", 0.4f);
    setOption(161, "Falloff", 1.0f);
    qnMenuAction* entry = action(SelectionMenu, 160);
    ASSERT_NE(entry, nullptr);
    // The entry shows its state as the menu opens.
    entry->updateChecked();
    EXPECT_FALSE(entry->isChecked());
    trigger(SelectionMenu, 160);
    EXPECT_TRUE(selection->softSelectionEnabled);
    entry->updateChecked();
    EXPECT_TRUE(entry->isChecked());

    Vertex* half = nullptr;
    // On this grid a straight distance of 0.2 occurs only two spacings along an axis; the diagonal
    // neighbours lie at 0.141 and 0.283, well outside the tolerance.
    for (Vertex* v : grid->vertices)
        if (std::fabs(SceneSelectionManager::pointDistance(*v, *centre) - 0.2f) < 1e-3f) {
            half = v;
            break;
        }
    ASSERT_NE(half, nullptr);
    EXPECT_NEAR(half->weight, 0.5f, 0.02f);
    ShapeAdjuster* frame = managers->toolManager->shapeAdjuster;
    EXPECT_TRUE(frame->movingPoints.contains(half));
    // Counting the centre, 45 vertices lie closer than four spacings, so 20 is a loose floor that
    // doesn't depend on how the rim is treated.
    EXPECT_GT(frame->movingPoints.count, 20);

    // The point drawn there: halfway between the far colour and the near one.
    const QPoint at = pixelOf(*half);
    // A point outside the widget has no pixel to read, so the colour check would mean nothing.
    ASSERT_TRUE(QRect(0, 0, window->glWidget->width(), window->glWidget->height()).contains(at));
    const QRgb drawn = drawnPixel(at);
    const float w = half->weight;
    // Each channel is a straight mix by weight: at w = 0.5, a near value of 1 and a far value of 0
    // give 127.5. The margin of 3 allows for rounding.
    for (int c = 0; c < 3; c++) {
        const float expected =
            255.0f * (w * InnerShape::color_softselNear[c] + (1.0f - w) * InnerShape::color_softselFar[c]);
        const int got = c == 0 ? qRed(drawn) : c == 1 ? qGreen(drawn) : qBlue(drawn);
        EXPECT_NEAR(got, expected, 3.0f) << c;
    }

    trigger(SelectionMenu, 160);
    EXPECT_FALSE(selection->softSelectionEnabled);
    entry->updateChecked();
    EXPECT_FALSE(entry->isChecked());
    // Only the selected centre still moves with the frame. The weights are compared exactly, since
    // they must be put back to 1 and not merely come close.
    EXPECT_EQ(frame->movingPoints.count, 1);
    for (Vertex* v : grid->vertices)
        EXPECT_EQ(v->weight, 1.0f);
}

TEST_F(SoftSelectionWindow, TheOverlayPutsTheGLStateBack)
{
    trigger(CreateMenu, 107);
    SceneSelectionManager* selection = managers->selectionManager;
    enterVertexMode();
    Shape* grid = managers->objectManager->objects[0];
    // One selected vertex gives the overlay something to weigh and draw.
    grid->vertices[0]->setSelected(true);
    selection->notifySelectionChanged(true);
    managers->applicationManager->sendCommand(160, "", 0, 0, 0);
    ASSERT_TRUE(selection->softSelectionEnabled);

    // GL state belongs to the current context, so the widget's own must be current before any of
    // the calls below.
    window->glWidget->makeCurrent();
    // Both lighting states are tried, because a draw that simply switched lighting on at its end
    // would pass with true alone.
    for (bool lighting : {true, false}) {
        lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        // GL_GREATER and a size of 2 differ from GL's defaults, GL_LESS and 1, so putting back
        // defaults instead of the caller's values would show.
        glDepthFunc(GL_GREATER);
        glPointSize(2.0f);
        selection->drawSoftSelection();
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depth);
        GLfloat size = 0.0f;
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(depth, GL_GREATER);
        EXPECT_EQ(bool(glIsEnabled(GL_LIGHTING)), lighting);
        EXPECT_EQ(size, 2.0f);
    }
    // The odd values are taken out again before the command switches soft selection off, so later
    // drawing in this window isn't done with a reversed depth test.
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHTING);
    glPointSize(1.0f);
    managers->applicationManager->sendCommand(160, "", 0, 0, 0);
}
