// Sculpting in the running main window: Paint Displacement starts the tool, a left drag on
// the viewport widget raises the level under its path along the normal and nothing beyond
// the brush, the outline shows over the surface in the frame and moving on leaves no trace
// of the old outline, Edit > Undo takes the stroke back and the menu entry ends the tool.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "Tools/BrushCursor.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"
#include "support/FreshHomeWindow.h"
#include "support/SceneFixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {

class SculptingWindow : public FreshHomeWindowTest {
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
        if (managers)
            managers->toolManager->toolStack.clear();
        FreshHomeWindowTest::TearDown();
    }

    // A square of a freshly drawn frame, RGB, bottom row first.
    std::vector<unsigned char> drawnSquare(int x, int y, int side)
    {
        std::vector<unsigned char> out(size_t(side) * side * 3);
        window->glWidget->makeCurrent();
        window->sceneController->drawScene();
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, side, side, GL_RGB, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // A 32 x 32 grid facing the camera across the middle of the view, shown at level 1.
    Shape* gridFacingTheView(Point3D& centre, Point3D& normal, float& side)
    {
        Viewport* v = view();
        const int cx = v->x + v->width / 2, cy = v->y + v->height / 2;
        const Point3D eye = v->unproject(cx, cy, 0.0f);
        const Point3D far = v->unproject(cx, cy, 1.0f);
        normal = (eye - far).normalized();
        centre = v->screenToWorld(Point3D(0, 0, 0), cx, cy);
        side = v->pixelsToWorldLength(400, centre);
        Shape* grid = makeGridShape(32, 32);
        Matrix4D turn;
        rotationOnto(Point3D(0, 0, 1), normal, turn);
        for (Vertex* vx : grid->vertices) {
            Point3D p((vx->x / 32.0f - 0.5f) * side, (vx->y / 32.0f - 0.5f) * side, 0.0f);
            vx->set(turn.transformPoint(p) + centre);
        }
        grid->refresh(true, true, -1);
        managers->objectManager->addShape(grid);
        grid->setDisplayLevel(1);
        grid->refresh(true, true, -1);
        return grid;
    }
};

} // namespace

TEST_F(SculptingWindow, PaintDisplacementStrokeUndoAndEnd)
{
    Point3D centre, normal;
    float side = 0.0f;
    Shape* grid = gridFacingTheView(centre, normal, side);
    InnerShape* level = grid->displayLevelMesh();
    ASSERT_NE(level, static_cast<InnerShape*>(grid));
    DisplacementTool* tool = managers->toolManager->displacementTool;

    trigger(ModifyMenu, 250);
    ASSERT_TRUE(managers->toolManager->toolStack.contains(tool));
    ASSERT_FALSE(managers->toolManager->toolStack.count == 0);
    DisplacementBrush* brush = tool->activeBrush();
    const float radius = side / 10.0f;
    brush->setWorldRadius(radius);
    brush->setStrength(4.0f);
    brush->setOperation(0);
    tool->selectFunction();
    drawnPixel(QPoint(0, 0));

    // Hovering over the surface asks for a frame, which draws the translucent red outline
    // over the scene; moving away puts the pixels under the old outline back exactly.
    const QPoint mid = pixelOf(centre);
    const int rimPixels = int(brush->screenRadius(view(), &centre));
    const int sx = mid.x() - rimPixels - 20, sy = mid.y() - rimPixels - 20, sSide = 2 * rimPixels + 40;
    const std::vector<unsigned char> before = drawnSquare(sx, sy, sSide);
    managers->toolManager->clearNeedsRedraw();
    send(QEvent::MouseMove, mid, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(tool->cursor.active);
    const std::vector<unsigned char> outlined = drawnSquare(sx, sy, sSide);
    int reddened = 0;
    for (size_t i = 0; i < before.size(); i += 3)
        reddened += outlined[i] > before[i] && outlined[i + 1] <= before[i + 1];
    EXPECT_GT(reddened, 20);
    send(QEvent::MouseMove, QPoint(mid.x() + sSide + 40, mid.y()), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(before, drawnSquare(sx, sy, sSide));

    // A stroke across the middle: press, 20 drag steps, release.
    const QPoint from(mid.x() - 60, mid.y()), to(mid.x() + 60, mid.y());
    std::vector<Point3D> path;
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    path.push_back(tool->brushPosition());
    for (int i = 1; i <= 20; i++) {
        send(QEvent::MouseMove, from + (to - from) * i / 20, Qt::NoButton, Qt::LeftButton);
        path.push_back(tool->brushPosition());
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    int raised = 0;
    for (Vertex* v : level->vertices) {
        float nearest = 1e30f;
        for (const Point3D& p : path)
            nearest = std::min(nearest, p.distanceTo(InnerShape::stencilPosition(*v)));
        const Point3D d = v->displacement ? Point3D(*v->displacement) : Point3D(0, 0, 0);
        if (nearest > radius * 1.05f) {
            EXPECT_EQ(0.0f, d.length()) << "beyond the brush";
        } else if (nearest < radius * 0.5f) {
            EXPECT_GT(Point3D::dot(d, normal), 0.0f);
            EXPECT_NEAR(d.length(), Point3D::dot(d, normal), 1e-4f) << "along the normal";
            raised++;
        }
    }
    EXPECT_GT(raised, 10);

    trigger(EditMenu, 68);
    for (Vertex* v : level->vertices)
        if (v->displacement) {
            EXPECT_EQ(0.0f, Point3D(*v->displacement).length());
        }

    trigger(ModifyMenu, 250);
    EXPECT_FALSE(managers->toolManager->toolStack.contains(tool));
}

// A brush sized in the world: a zoom with the pointer resting over the surface shows
// the outline at the brush's size in the zoomed view, not at the size the view had before.
TEST_F(SculptingWindow, TheOutlineOfAWorldSizedBrushFollowsAZoomBeforeThePointerMoves)
{
    Point3D centre, normal;
    float side = 0.0f;
    gridFacingTheView(centre, normal, side);
    DisplacementTool* tool = managers->toolManager->displacementTool;
    trigger(ModifyMenu, 250);
    ASSERT_TRUE(managers->toolManager->toolStack.contains(tool));
    DisplacementBrush* brush = tool->activeBrush();
    brush->setWorldRadius(side / 10.0f);
    drawnPixel(QPoint(0, 0));

    const QPoint mid = pixelOf(centre);
    send(QEvent::MouseMove, mid, Qt::NoButton, Qt::NoButton);
    drawnPixel(QPoint(0, 0));
    const int before = tool->cursor.shownRadius;
    ASSERT_GT(before, 5);

    // The camera comes a third of the way closer, the pointer where it was.
    Camera* camera = view()->camera;
    camera->moveBy(normal * (-camera->distanceTo(centre) / 3.0f));
    drawnPixel(QPoint(0, 0));
    const int drawn = tool->cursor.shownRadius;
    // What the pointer moving on the same pixel measures in the zoomed view.
    send(QEvent::MouseMove, mid, Qt::NoButton, Qt::NoButton);
    const int measured = tool->cursor.shownRadius;
    ASSERT_GT(std::abs(measured - before), 5) << "the camera came closer";
    EXPECT_NEAR(drawn, measured, 1);
}
