// The move manipulator in the running main window: it rests on the stack from the start,
// so a selection-mode entry acts; a new cube shows the arrows at its centre, the hovered X
// arrow turns white, dragging it moves the cube along X, Undo puts it back, and the menu's
// rotate entry switches to the rotate manipulator with its ring. Show Manipulator hides them.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Vertex.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "Tools/RotateManipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"
#include "support/FreshHomeWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class ManipulatorWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
    }
    void TearDown() override
    {
        SceneToolManager::showingManips = true;
        FreshHomeWindowTest::TearDown();
    }

    QPoint framePixel(Manipulator* m, const Point3D& local)
    {
        return pixelOf(m->frameMatrix().transformPoint(local));
    }
};

} // namespace

TEST_F(ManipulatorWindow, TheArrowsMoveANewCubeAlongXAndUndoPutsItBack)
{
    SceneToolManager* tools = managers->toolManager;
    ASSERT_EQ(tools->toolStack.count, 1);
    EXPECT_EQ(tools->toolStack[0], static_cast<Tool*>(tools->translateManipulator));
    EXPECT_EQ(tools->manipulatorKind, 0);

    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    // The selection-mode entries act with the resting manipulator.
    trigger(SelectionModeMenu, 34);
    EXPECT_EQ(managers->selectionManager->selectionMode, 2);
    trigger(SelectionModeMenu, 35);
    EXPECT_EQ(managers->selectionManager->selectionMode, 4);
    if (!cube->isSelected()) {
        cube->setSelected(true);
        managers->selectionManager->notifySelectionChanged(true);
    }
    ASSERT_TRUE(tools->shapeAdjuster->hasMovingPoints());
    std::vector<Point3D> before;
    for (Vertex* v : cube->vertices)
        before.push_back(*v);

    TranslateManipulator* m = tools->translateManipulator;
    drawnPixel(QPoint(0, 0));
    const QPoint arrow = framePixel(m, Point3D(0.84f, 0, 0));
    const QRgb idle = drawnPixel(arrow);
    EXPECT_GT(qRed(idle), qGreen(idle) + 40);
    send(QEvent::MouseMove, arrow, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(m->currentHandle(), 0);
    const QRgb hovered = drawnPixel(arrow);
    EXPECT_GT(qGreen(hovered), qGreen(idle) + 40);
    EXPECT_NEAR(qRed(hovered), qGreen(hovered), 10);
    EXPECT_NEAR(qGreen(hovered), qBlue(hovered), 10);

    // Press, 60 pixels right, release: the cube follows along X.
    const QPoint end = arrow + QPoint(60, 0);
    send(QEvent::MouseButtonPress, arrow, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 6; i++)
        send(QEvent::MouseMove, arrow + QPoint(10 * i, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    Point3D from, to;
    ASSERT_TRUE(dragPlaneHit(view(), arrow.x(), arrow.y(), m->planePoint0, m->planePoint1, m->planePoint2, from));
    ASSERT_TRUE(dragPlaneHit(view(), end.x(), end.y(), m->planePoint0, m->planePoint1, m->planePoint2, to));
    const float expected = to.x - from.x;
    ASSERT_GT(expected, 0.1f);
    for (int i = 0; i < cube->vertices.count; i++) {
        const Point3D d = *cube->vertices[i] - before[size_t(i)];
        EXPECT_NEAR(d.x, expected, 0.01f * expected);
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);
        EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    }

    trigger(EditMenu, 68);
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_NEAR((*cube->vertices[i] - before[size_t(i)]).length(), 0.0f, 1e-6f);

    // The rotate entry: kind 2 and its ring around the frame.
    trigger(ManipulatorToolMenu, 54);
    EXPECT_EQ(tools->manipulatorKind, 2);
    ASSERT_EQ(tools->toolStack.count, 1);
    EXPECT_EQ(tools->toolStack[0], static_cast<Tool*>(tools->rotateManipulator));
    drawnPixel(QPoint(0, 0));
    const QPoint centre = pixelOf(tools->shapeAdjuster->origin());
    // Somewhere on the ring's circle (radius 80 pixels) a pixel shows its colour.
    auto ringShows = [&] {
        int shown = 0;
        drawnPixel(QPoint(0, 0));
        for (int k = 0; k < 24; k++) {
            const double t = (k + 0.5) * M_PI / 12.0;
            for (int r = 78; r <= 82; r++) {
                const QPoint p = centre + QPoint(int(std::lround(r * std::cos(t))), int(std::lround(r * std::sin(t))));
                window->glWidget->makeCurrent();
                unsigned char px[4] = {0, 0, 0, 0};
                glReadPixels(p.x(), p.y(), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
                if (px[0] > 180 && px[1] > 110 && px[2] < 90) {
                    shown++;
                    break;
                }
            }
        }
        return shown;
    };
    EXPECT_GE(ringShows(), 12);

    // Display > Show Manipulator off: no ring.
    trigger(DisplayMenu, 123);
    EXPECT_FALSE(SceneToolManager::showingManips);
    EXPECT_EQ(ringShows(), 0);
}
