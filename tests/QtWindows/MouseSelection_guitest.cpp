// Selecting with the mouse in the running main window: a click on a cube's face selects
// that face, an area drag shows its rectangle and selects the visible faces, Grow Selection
// adds the neighbours and Undo Selection takes them back.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/ViewportInputCodes.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

class MouseSelectionWindow : public RestingToolWindowTest {
protected:
    void SetUp() override
    {
        RestingToolWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The left press, no modifier, sends Select Visible New.
        InputBindings* bindings = managers->applicationManager->inputBindings();
        ASSERT_NE(bindings, nullptr);
        const int left = pressButtonCode(Qt::LeftButton);
        for (int slot = 0; slot < InputBindings::mouseSlotCount; slot++) {
            const int saved = bindings->mouseBindings[slot];
            bindings->mouseBindings[slot] = 9010;
            if (managers->applicationManager->findMouseBinding(left, 0) == 9010)
                break;
            bindings->mouseBindings[slot] = saved;
        }
        ASSERT_EQ(managers->applicationManager->findMouseBinding(left, 0), 9010);
    }

    Viewport* view() { return managers->displayManager->currentLayout->current; }
    Point3D screenOf(const Point3D& p) { return view()->worldToScreen(p); }
    // GL window pixels (bottom row first) to widget positions.
    QPoint widgetPoint(int x, int y) { return QPoint(x, window->glWidget->height() - 1 - y); }

    Point3D centreOf(const Face* f)
    {
        Point3D c(0.0f, 0.0f, 0.0f);
        for (const FaceCorner& corner : f->corners)
            c = c + *corner.vertex;
        return c * (1.0f / float(f->corners.count));
    }
    // Seen from the front: the projected ring winds counter-clockwise.
    bool facesTheView(const Face* f)
    {
        double area = 0.0;
        for (int i = 0; i < f->corners.count; i++) {
            const Point3D a = screenOf(*f->corners[i].vertex);
            const Point3D b = screenOf(*f->corners[(i + 1) % f->corners.count].vertex);
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        return area > 0.0;
    }
    // Mouse events as the window system delivers them to the viewport widget.
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        qtTarnGLWidget* gl = window->glWidget;
        QMouseEvent event(type, at, gl->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(gl, &event);
    }
    void click(const QPoint& at)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    void drag(const QPoint& from, const QPoint& to, const std::function<void()>& midway)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const int steps = 8;
        for (int i = 1; i <= steps; i++) {
            send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
            if (i == steps / 2)
                midway();
        }
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    int selectedCount(Shape* s)
    {
        int n = 0;
        for (Face* f : s->faces)
            n += f->isSelected();
        return n;
    }
};

} // namespace

TEST_F(MouseSelectionWindow, ClickAreaDragGrowAndUndo)
{
    SceneSelectionManager* sel = managers->selectionManager;
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    window->sceneController->doCommand(34, "", 0, 0, 0);
    ASSERT_EQ(sel->selectionMode, 2);
    drawnPixel(QPoint(0, 0));

    // The face nearest the eye is seen whole: a click on its centre.
    Face* front = nullptr;
    float nearest = 2.0f;
    for (Face* f : cube->faces) {
        const float depth = screenOf(centreOf(f)).z;
        if (depth < nearest) {
            nearest = depth;
            front = f;
        }
    }
    ASSERT_NE(front, nullptr);
    const Point3D c = screenOf(centreOf(front));
    click(widgetPoint(int(std::lround(c.x)), int(std::lround(c.y))));
    EXPECT_TRUE(front->isSelected());
    EXPECT_EQ(selectedCount(cube), 1);
    EXPECT_TRUE(cube->isSelected());

    // Area style; a drag from outside the cube's picture across all of it.
    window->sceneController->doCommand(186, "", 0, 0, 0);
    ASSERT_EQ(sel->dragSelectionStyle, 0);
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (Vertex* v : cube->vertices) {
        const Point3D s = screenOf(*v);
        x0 = std::min(x0, int(s.x));
        y0 = std::min(y0, int(s.y));
        x1 = std::max(x1, int(s.x) + 1);
        y1 = std::max(y1, int(s.y) + 1);
    }
    x0 -= 20;
    y0 -= 20;
    x1 += 20;
    y1 += 20;
    // The rectangle's left side is drawn a pixel left of the press column (the smaller of
    // the pair moves); the colour there is the box colour at half strength over the scene.
    // A row the half-way rectangle spans (from the press at the top to half way down).
    const int my = y1 - (y1 - y0) / 4;
    const QRgb under = drawnPixel(QPoint(x0 - 1, my));
    bool borderSeen = false;
    drag(widgetPoint(x0, y1), widgetPoint(x1, y0), [&] {
        const float* box = SceneSelectionManager::color_selection_box;
        for (int column = x0 - 2; column <= x0 && !borderSeen; column++) {
            const QRgb seen = drawnPixel(QPoint(column, my));
            auto expect = [&](float b, int scene) { return int(std::lround(0.5f * 255.0f * b + 0.5f * scene)); };
            borderSeen = std::abs(qRed(seen) - expect(box[0], qRed(under))) <= 3 &&
                         std::abs(qGreen(seen) - expect(box[1], qGreen(under))) <= 3 &&
                         std::abs(qBlue(seen) - expect(box[2], qBlue(under))) <= 3;
        }
    });
    EXPECT_TRUE(borderSeen);
    for (Face* f : cube->faces)
        EXPECT_EQ(f->isSelected(), facesTheView(f));
    EXPECT_GE(selectedCount(cube), 2);

    // A single face, then Grow Selection and Undo Selection.
    window->sceneController->doCommand(185, "", 0, 0, 0);
    click(widgetPoint(int(std::lround(c.x)), int(std::lround(c.y))));
    ASSERT_EQ(selectedCount(cube), 1);
    trigger(SelectionMenu, 235);
    EXPECT_EQ(selectedCount(cube), 5);
    trigger(EditMenu, 233);
    EXPECT_EQ(selectedCount(cube), 1);
    EXPECT_TRUE(front->isSelected());
}
