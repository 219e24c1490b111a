// The topology brush in the running main window: the "Topology Tool" menu entry starts it
// over a large cube whose front face faces the view, six drags over that face (three across,
// three down) and Return on the view give a new object of nine vertices on the face's plane,
// twelve edges and four quads; the stroke being drawn shows dark red and the others black;
// Edit > Undo takes the object out, the strokes stay for the next start, and Delete All
// Strokes clears them.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/TopologyBrush.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class TopologyToolWindow : public FreshHomeWindowTest {
protected:
    int savedLimit = TopologyBrush::faceLimit;

    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
    }
    void TearDown() override
    {
        if (managers) {
            managers->toolManager->toolStack.clear();
            managers->toolManager->topologyBrush->clearStrokes();
        }
        TopologyBrush::faceLimit = savedLimit;
        FreshHomeWindowTest::TearDown();
    }

    // A left drag from one GL pixel to another in steps of a few pixels.
    void stroke(const QPoint& from, const QPoint& to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const int steps = 40;
        for (int i = 0; i <= steps; i++)
            send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // A cube of the given half size whose +z face passes through the middle of the view,
    // facing the camera.
    Shape* cubeFacingTheView(float half, Point3D& centre, Point3D& normal)
    {
        Viewport* v = view();
        const int cx = v->x + v->width / 2, cy = v->y + v->height / 2;
        const Point3D eye = v->unproject(cx, cy, 0.0f);
        const Point3D far = v->unproject(cx, cy, 1.0f);
        normal = (eye - far).normalized();
        centre = v->screenToWorld(Point3D(0, 0, 0), cx, cy);
        Shape* cube = makeCubeShape(Point3D(0, 0, -half), half);
        Matrix4D turn;
        rotationOnto(Point3D(0, 0, 1), normal, turn);
        for (Vertex* vx : cube->vertices)
            vx->set(turn.transformPoint(*vx) + centre);
        cube->refresh(true, true, -1);
        managers->objectManager->addShape(cube);
        return cube;
    }
};

} // namespace

TEST_F(TopologyToolWindow, SixStrokesAndReturnBuildFourQuadsOnTheFace)
{
    Point3D centre, normal;
    const float half = view()->pixelsToWorldLength(250, view()->screenToWorld(Point3D(0, 0, 0), 450, 350));
    Shape* cube = cubeFacingTheView(half, centre, normal);
    TopologyBrush* brush = managers->toolManager->topologyBrush;
    TopologyBrush::faceLimit = 4;

    trigger(CreateMenu, 239);
    ASSERT_TRUE(managers->toolManager->toolStack.contains(brush));
    const QPoint mid = pixelOf(centre);
    for (int k : {-1, 0, 1})
        stroke(mid + QPoint(-150, 60 * k), mid + QPoint(150, 60 * k));
    for (int k : {-1, 0, 1})
        stroke(mid + QPoint(60 * k, 150), mid + QPoint(60 * k, -150));
    ASSERT_EQ(6, brush->strokes.count);
    EXPECT_EQ(5, brush->currentStroke);

    // The stroke drawn last shows dark red over the face, the others black.
    const QRgb current = drawnPixel(mid + QPoint(60, -120));
    const QRgb other = drawnPixel(mid + QPoint(-120, -60));
    EXPECT_GT(qRed(current), 60);
    EXPECT_LT(qGreen(current), 30);
    EXPECT_LT(qRed(other), 30);
    EXPECT_LT(qGreen(other), 30);

    const int objects = managers->objectManager->objects.count;
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &ret);
    QKeyEvent retUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &retUp);
    EXPECT_FALSE(managers->toolManager->toolStack.contains(brush));
    ASSERT_EQ(objects + 1, managers->objectManager->objects.count);
    Shape* built = managers->objectManager->objects.last();
    EXPECT_EQ("", checkMeshInvariants(*built));
    EXPECT_EQ(9, built->vertices.count);
    EXPECT_EQ(12, built->edges.count);
    ASSERT_EQ(4, built->faces.count);
    for (const Face* f : built->faces)
        EXPECT_EQ(4, f->corners.count);
    for (const Vertex* v : built->vertices)
        EXPECT_NEAR(0.0f, Point3D::dot(*v - centre, normal), half * 1e-3f);
    EXPECT_EQ(6, brush->strokes.count);

    trigger(EditMenu, 68);
    EXPECT_EQ(objects, managers->objectManager->objects.count);
    EXPECT_TRUE(managers->objectManager->objects.contains(cube));
    EXPECT_EQ(6, brush->strokes.count);

    // The strokes are there for the next start; Delete All Strokes clears them.
    trigger(CreateMenu, 239);
    EXPECT_TRUE(managers->toolManager->toolStack.contains(brush));
    EXPECT_EQ(6, brush->strokes.count);
    managers->commandManager->commandDispatch(100073, "", 0, 0, 0);
    EXPECT_EQ(0, brush->strokes.count);
}
