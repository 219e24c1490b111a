// The surface tool in the running main window, with both start-up options on: a small grid
// facing the view is selected and a tilted cube beside it is not. The "Surface Tool" menu
// entry ghosts the cube (its pixels change) and turns surface snapping on; a press on the
// grid's border edge starts a strip whose edge shows red, and a click commits a quad whose far
// edge then shows red; Escape gives the cube its shading and the snapping its style back.
// Started again, a point pressed and dragged over the cube lands on the cube's surface.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/SurfaceTool.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

class SurfaceToolWindow : public FreshHomeWindowTest {
protected:
    const bool savedSnapping = SurfaceTool::startupSurfaceSnapping;
    const bool savedGhost = SurfaceTool::startupUnselectedToGhost;
    const int savedStyle = SceneToolManager::snappingStyle;

    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
        SurfaceTool::startupSurfaceSnapping = true;
        SurfaceTool::startupUnselectedToGhost = true;
    }
    void TearDown() override
    {
        if (managers)
            managers->toolManager->endActiveTools();
        SurfaceTool::startupSurfaceSnapping = savedSnapping;
        SurfaceTool::startupUnselectedToGhost = savedGhost;
        SceneToolManager::snappingStyle = savedStyle;
        FreshHomeWindowTest::TearDown();
    }

    void key(int which)
    {
        QKeyEvent down(QEvent::KeyPress, which, Qt::NoModifier);
        QApplication::sendEvent(window->glWidget, &down);
        QKeyEvent up(QEvent::KeyRelease, which, Qt::NoModifier);
        QApplication::sendEvent(window->glWidget, &up);
    }
    static bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
    // Some pixel of the square around the point is the strip's red.
    bool redAround(const QPoint& at, int half)
    {
        for (int dy = -half; dy <= half; dy++)
            for (int dx = -half; dx <= half; dx++)
                if (reddish(drawnPixel(at + QPoint(dx, dy))))
                    return true;
        return false;
    }
    static int difference(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
};

} // namespace

TEST_F(SurfaceToolWindow, GhostsTheOtherObjectDrawsTheStripRedAndPutsPointsOnTheSurface)
{
    SceneToolManager* tools = managers->toolManager;
    SceneSelectionManager* selection = managers->selectionManager;
    Viewport* v = view();
    const int cx = v->x + v->width / 2, cy = v->y + v->height / 2;
    const Point3D middle = v->screenToWorld(Point3D(0, 0, 0), cx, cy);
    const Point3D toEye = (v->unproject(cx, cy, 0.0f) - v->unproject(cx, cy, 1.0f)).normalized();

    // The grid: 2 x 2 squares of 60 pixels left of the middle, facing the view.
    Shape* grid = makeGridShape(2, 2);
    const int gridLeft = cx - 300, gridBottom = cy - 60;
    for (Vertex* p : grid->vertices)
        p->set(v->screenToWorld(middle, gridLeft + int(p->x * 60.0f), gridBottom + int(p->y * 60.0f)));
    grid->refresh(true, true, -1);
    managers->objectManager->addShape(grid);

    // The cube: right of the middle, nearer the eye than the grid, turned 35 degrees about
    // the view's vertical so that its faces are not parallel to the screen.
    const Point3D cubeCentre = v->screenToWorld(middle, cx + 150, cy) + toEye * v->pixelsToWorldLength(100, middle);
    const float half = v->pixelsToWorldLength(90, middle);
    Shape* cube = makeCubeShape(Point3D(0, 0, 0), half);
    // The cube's axes: the screen's right and the way to the eye turned about the screen's
    // vertical, so that its +z face turns away from the screen.
    const float angle = 35.0f * 3.14159265f / 180.0f;
    const Point3D right = (v->screenToWorld(middle, cx + 10, cy) - middle).normalized();
    Point3D axes[3];
    axes[0] = right * std::cos(angle) + toEye * std::sin(angle);
    axes[2] = toEye * std::cos(angle) - right * std::sin(angle);
    axes[1] = Point3D::cross(axes[2], axes[0]).normalized();
    for (Vertex* p : cube->vertices)
        p->set(cubeCentre + axes[0] * p->x + axes[1] * p->y + axes[2] * p->z);
    cube->refresh(true, true, -1);
    managers->objectManager->addShape(cube);

    grid->setSelected(true);
    selection->notifySelectionChanged(true);
    ASSERT_EQ(selection->selectedObjects.count, 1);
    const QPoint onCube = pixelOf(cubeCentre);
    const QRgb shaded = drawnPixel(onCube);

    trigger(CreateMenu, 275);
    ASSERT_TRUE(tools->toolStack.contains(tools->surfaceTool));
    SurfaceTool* tool = tools->surfaceTool;
    EXPECT_EQ(SceneToolManager::snappingStyle, 3) << "surface snapping on";
    EXPECT_GT(difference(drawnPixel(onCube), shaded), 30) << "the unselected cube ghosted";

    // A press and release on the grid's bottom middle edge (a border edge) starts a strip.
    const QPoint bottomEdge(gridLeft + 90, gridBottom);
    send(QEvent::MouseMove, bottomEdge, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(selection->highlightEdge, nullptr) << "the edge under the pointer";
    send(QEvent::MouseButtonPress, bottomEdge, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, bottomEdge, Qt::LeftButton, Qt::NoButton);
    ASSERT_NE(tool->baseEdge, nullptr);
    EXPECT_EQ(tool->baseEdge->faces.count, 1);
    // The pointer moves below the grid: the far edge follows; the base edge shows red.
    const QPoint below(gridLeft + 90, gridBottom - 50);
    send(QEvent::MouseMove, below, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(redAround(bottomEdge + QPoint(-15, 0), 1)) << "the strip's base edge in red";

    // A click there commits the quad; the strip goes on from its far edge, in red.
    const int faces = grid->faces.count;
    send(QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(checkMeshInvariants(*grid), "");
    ASSERT_EQ(grid->faces.count, faces + 1);
    ASSERT_NE(tool->baseEdge, nullptr);
    const QPoint farMiddle = pixelOf((*tool->baseEdge->end1 + *tool->baseEdge->end2) * 0.5f);
    EXPECT_LT(farMiddle.y(), gridBottom - 20) << "the new base edge is the quad's far edge";
    send(QEvent::MouseMove, farMiddle + QPoint(0, -40), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(redAround(farMiddle + QPoint(-15, 0), 2)) << "the far edge in red";

    // Escape: the cube's shading and the snapping style come back.
    key(Qt::Key_Escape);
    EXPECT_FALSE(tools->toolStack.contains(tool));
    EXPECT_EQ(SceneToolManager::snappingStyle, savedStyle);
    EXPECT_LE(difference(drawnPixel(onCube), shaded), 6) << "the cube shaded as before";

    // Started again: a point pressed over the cube and dragged lands on its surface.
    trigger(CreateMenu, 275);
    ASSERT_TRUE(tools->toolStack.contains(tool));
    const QPoint over = onCube + QPoint(-30, 20);
    send(QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, over, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, over + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, over + QPoint(8, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(tool->points.count, 1);
    const Point3D p = *tool->points[0];
    // In the cube's own axes the point lies on one of its faces.
    const Point3D local(Point3D::dot(p - cubeCentre, axes[0]), Point3D::dot(p - cubeCentre, axes[1]),
                        Point3D::dot(p - cubeCentre, axes[2]));
    const float reach = std::max(std::fabs(local.x), std::max(std::fabs(local.y), std::fabs(local.z)));
    EXPECT_NEAR(reach, half, half * 0.02f) << "on the cube's surface";
    // And under the pointer.
    const QPoint shown = pixelOf(p);
    EXPECT_LE(std::abs(shown.x() - (over.x() + 8)), 2);
    EXPECT_LE(std::abs(shown.y() - over.y()), 2);
    send(QEvent::MouseButtonRelease, over + QPoint(8, 0), Qt::LeftButton, Qt::NoButton);
    key(Qt::Key_Escape);
    EXPECT_FALSE(tools->toolStack.contains(tool));
}
