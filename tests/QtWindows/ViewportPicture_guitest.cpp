// What the main window's viewport shows and picks in a new user's first minutes, read back
// from the window system (what is on screen, not what a GL buffer holds) and from the
// managers: sculpting draws its brush outline over the normal picture in every layout and
// leaves no trail; the first click after a wheel zoom picks from the zoomed picture; the
// view labels look the same after a value manipulator's drag as before it; the grid shows
// the colours its settings give.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Managers/WorkGrid.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "Tools/AppendEdgesTool.h"
#include "Tools/DisplacementTool.h"
#include "Tools/ManipulatorSettings.h"
#include "Tools/SceneToolManager.h"
#include "support/FreshHomeWindow.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Started as the program starts, from its data: the user's keys, mouse bindings and the
// move manipulator on the tool stack.
class ViewportPicture : public SeededHomeWindowTest {
protected:
    void SetUp() override
    {
        SeededHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
        if (managers->toolManager->toolStack.count == 0)
            choose(53); // W: the move manipulator, as at every start
    }
    void TearDown() override
    {
        if (managers)
            managers->toolManager->toolStack.clear();
        SeededHomeWindowTest::TearDown();
    }

    // What the window system shows of the view now, after the pending events ran. The
    // window is raised first: other test windows on the display would cover it, and what
    // they cover is repainted on exposure.
    QImage shown()
    {
        window->raise();
        for (int i = 0; i < 3; i++)
            QApplication::processEvents();
        window->glWidget->makeCurrent();
        glFinish();
        QWindow* handle = window->glWidget->windowHandle();
        QScreen* screen = handle ? handle->screen() : QGuiApplication::primaryScreen();
        return screen->grabWindow(window->glWidget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The picture once it no longer changes from one look to the next.
    QImage settledShown()
    {
        QImage picture = shown();
        waitUntil([&] {
            const QImage previous = picture;
            picture = shown();
            return picture == previous;
        });
        return picture;
    }

    // The share of pixels whose colour differs by more than a few levels in any channel.
    static double differingShare(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 1.0;
        long long differing = 0;
        for (int y = 0; y < a.height(); y++) {
            const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); x++)
                if (std::abs(qRed(p[x]) - qRed(q[x])) > 3 || std::abs(qGreen(p[x]) - qGreen(q[x])) > 3 ||
                    std::abs(qBlue(p[x]) - qBlue(q[x])) > 3)
                    differing++;
        }
        return double(differing) / double(a.width() * a.height());
    }

    QPoint viewCentre()
    {
        Viewport* v = view();
        return QPoint(v->x + v->width / 2, v->y + v->height / 2);
    }

    void click(const QPoint& at)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void wheel(const QPoint& gl, int notches)
    {
        qtTarnGLWidget* widget = window->glWidget;
        const QPoint at = widgetPoint(gl);
        for (int i = 0; i < std::abs(notches); i++) {
            QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(0, 0),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(widget, &event);
            // The wheel's binding runs its command from the event loop.
            QApplication::processEvents();
        }
    }

    // The last column of the GL row y, counted from the left, whose freshly drawn colour is
    // far from the view's background: the right end of the object's silhouette there.
    int rightEdgeOfObject(int y)
    {
        Viewport* v = view();
        const std::vector<unsigned char> row = drawnRectangle(QRect(v->x, y, v->width, 1));
        const unsigned char* ground = &row[4 * 4];
        int edge = -1;
        // Inside the view's frame lines.
        for (int x = 4; x < v->width - 4; x++) {
            const unsigned char* c = &row[size_t(x) * 4];
            if (std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) + std::abs(c[2] - ground[2]) > 60)
                edge = v->x + x;
        }
        return edge;
    }

    // The GL rectangle's pixels of a freshly drawn frame, bottom row first.
    std::vector<unsigned char> drawnRectangle(const QRect& r)
    {
        window->glWidget->makeCurrent();
        window->sceneController->drawScene();
        glReadBuffer(GL_BACK);
        glFinish();
        std::vector<unsigned char> pixels(size_t(r.width()) * size_t(r.height()) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(r.x(), r.y(), r.width(), r.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

} // namespace

TEST_F(ViewportPicture, TheSceneStaysUnderTheBrushOutlineInEveryLayoutWithoutTrails)
{
    choose(105); // Create > Sphere
    choose(47);
    choose(47);
    // The tool deselects everything itself: deselected first, the start changes no colour.
    choose(188);
    DisplacementTool* tool = managers->toolManager->displacementTool;
    const struct {
        int layoutCommand;
        const char* name;
    } layouts[] = {{92, "single view"}, {91, "4 views"}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        choose(layout.layoutCommand);
        const QImage before = settledShown();

        trigger(ModifyMenu, 250); // Paint Displacement
        ASSERT_TRUE(managers->toolManager->toolStack.contains(tool));
        const QPoint mid = viewCentre();
        const QPoint aside = mid + QPoint(view()->width / 5, view()->height / 8);
        const QRect whole(0, 0, window->glWidget->width(), window->glWidget->height());
        send(QEvent::MouseMove, aside, Qt::NoButton, Qt::NoButton);
        const QImage outlined = settledShown();
        const std::vector<unsigned char> frameAside = drawnRectangle(whole);
        // Back over the sphere and aside again: the frame is the one before.
        send(QEvent::MouseMove, mid, Qt::NoButton, Qt::NoButton);
        settledShown();
        send(QEvent::MouseMove, aside, Qt::NoButton, Qt::NoButton);
        settledShown();

        // Read from the screen, which other test windows on the display may partly cover:
        // the bound is loose, the fault it catches blacked out nearly every pixel.
        const double changed = differingShare(before, outlined);
        EXPECT_GT(changed, 0.0) << "the outline shows";
        EXPECT_LT(changed, 0.3) << "the scene, grid and labels stay drawn under the outline";
        EXPECT_EQ(frameAside, drawnRectangle(whole)) << "no outline is left behind";

        trigger(ModifyMenu, 250); // ends the tool
        ASSERT_FALSE(managers->toolManager->toolStack.contains(tool));
    }
}

TEST_F(ViewportPicture, TheFirstClickAfterAWheelZoomPicksFromTheZoomedPicture)
{
    choose(108); // Create > Cube
    choose(47);
    choose(47);
    choose(34);  // face mode
    choose(265); // no manipulator: only the cube is drawn along the row measured
    ASSERT_EQ(1, managers->objectManager->objects.count);
    SceneSelectionManager* selection = managers->selectionManager;
    const QPoint mid = viewCentre();
    const int row = mid.y();
    choose(180); // Frame Selection: the cube fills the view
    const int edgeBefore = rightEdgeOfObject(row);
    ASSERT_GT(edgeBefore, mid.x());
    // A hover over the cube renders the picking picture of the view as it is.
    send(QEvent::MouseMove, mid, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseMove, QPoint(edgeBefore - 3, row), Qt::NoButton, Qt::NoButton);

    for (const int notches : {-6, 6}) {
        SCOPED_TRACE(notches);
        const int edgeFrom = rightEdgeOfObject(row);
        wheel(mid, notches);
        const int edgeTo = rightEdgeOfObject(row);
        // Between the silhouette's old and new right ends, farther from both than a click
        // reaches: on the cube only when it grew.
        ASSERT_GT(std::abs(edgeTo - edgeFrom), 2 * SceneSelectionManager::highlightRadius + 6) << "the wheel zooms";
        const QPoint between((edgeFrom + edgeTo) / 2, row);
        const bool onTheCube = edgeTo > edgeFrom;
        selection->deselectAll();
        click(between);
        EXPECT_EQ(onTheCube ? 1 : 0, selection->selectedFaces.count);
    }
}

// The pointer rests on the cube near its right end while the wheel zooms out, and the click
// comes at once, without a move: the hover highlight was found in the picture of the old
// view and must not stand for what is under the pointer now.
TEST_F(ViewportPicture, AClickWithoutAMoveAfterAWheelZoomSelectsWhatIsUnderThePointerNow)
{
    choose(108); // Create > Cube
    choose(34);  // face mode
    choose(265); // no manipulator
    choose(180); // Frame Selection: the cube fills the view
    SceneSelectionManager* selection = managers->selectionManager;
    const QPoint mid = viewCentre();
    const int row = mid.y();
    const int edgeBefore = rightEdgeOfObject(row);
    ASSERT_GT(edgeBefore, mid.x());
    const QPoint resting(edgeBefore - 3, row);
    send(QEvent::MouseMove, resting, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(selection->highlightFace, nullptr);
    wheel(resting, -6);
    ASSERT_LT(rightEdgeOfObject(row), resting.x() - 2 * SceneSelectionManager::highlightRadius - 6) << "the wheel zooms out";
    send(QEvent::MouseButtonPress, resting, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, resting, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(0, selection->selectedFaces.count);
}

// A point tool keeps a picture of its own for finding the selected object's vertices: after
// a wheel zoom the pointer over a corner finds that corner, not what the old view had there.
TEST_F(ViewportPicture, APointToolFindsVerticesInTheZoomedView)
{
    choose(108); // Create > Cube, selected
    choose(180); // Frame Selection: a zoom moves the corners far
    choose(71);  // Edge Tool: vertex mode on the cube
    ASSERT_TRUE(managers->toolManager->toolStack.contains(managers->toolManager->appendEdgesTool));
    Shape* cube = managers->objectManager->objects[0];
    SceneSelectionManager* selection = managers->selectionManager;
    const QPoint mid = viewCentre();
    // The corner drawn farthest from the middle of the view: on the silhouette, never hidden,
    // and the one a zoom moves most.
    Vertex* corner = nullptr;
    int farthest = -1;
    for (Vertex* v : cube->vertices) {
        const int distance = (pixelOf(*v) - mid).manhattanLength();
        if (distance > farthest) {
            farthest = distance;
            corner = v;
        }
    }
    ASSERT_NE(corner, nullptr);
    send(QEvent::MouseMove, pixelOf(*corner), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(selection->highlightVertex, corner);

    for (const int notches : {-6, 6}) {
        SCOPED_TRACE(notches);
        const QPoint before = pixelOf(*corner);
        wheel(mid, notches);
        const QPoint after = pixelOf(*corner);
        ASSERT_GT((after - before).manhattanLength(), 2 * SceneSelectionManager::highlightRadius + 6) << "the wheel zooms";
        send(QEvent::MouseMove, after, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(selection->highlightVertex, corner);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &escape);
}

TEST_F(ViewportPicture, ViewLabelsLookTheSameAfterAValueManipulatorDrag)
{
    choose(108); // Create > Cube
    choose(34);  // face mode
    const QPoint mid = viewCentre();
    click(mid);
    ASSERT_EQ(1, managers->selectionManager->selectedFaces.count);
    Viewport* v = view();
    // The label "Perspective" at the top of the view.
    const QRect label(v->x + 2, v->y + v->height - 24, v->width - 4, 22);
    settledShown();
    const std::vector<unsigned char> before = drawnRectangle(label);

    // Modify > Extrude, then a drag on the handle: each frame of the drag, drawn as the
    // window draws it, shows the amount in the manipulator's label.
    choose(37);
    send(QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 12; i++) {
        send(QEvent::MouseMove, mid + QPoint(7 * i, 0), Qt::NoButton, Qt::LeftButton);
        shown();
    }
    send(QEvent::MouseButtonRelease, mid + QPoint(84, 0), Qt::LeftButton, Qt::NoButton);
    settledShown();
    EXPECT_EQ(before, drawnRectangle(label));
}

// The grid of a new scene is drawn in the colours its settings give: each line's colour at
// the grid's alpha over the view's background. With the settings a first start has, that
// is two levels of grey above the background (read back: background 26, lines 28, axes
// (41, 23, 23) and (23, 23, 41)); a higher alpha makes the same lines plainly visible.
TEST_F(ViewportPicture, TheGridIsDrawnInTheColoursOfItsSettings)
{
    const float savedAlpha = WorkGrid::universalAlpha;
    auto level = [](float value) { return int(std::lround(255.0f * value)); };
    for (const float alpha : {savedAlpha, 0.5f}) {
        SCOPED_TRACE(alpha);
        WorkGrid::universalAlpha = alpha;
        Viewport* v = view();
        const std::vector<unsigned char> pixels = drawnRectangle(QRect(v->x + 4, v->y + 4, v->width - 8, v->height - 30));
        std::map<int, int> counts;
        for (size_t i = 0; i < pixels.size(); i += 4)
            counts[pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]]++;
        auto seen = [&](int r, int g, int b) {
            int n = 0;
            for (int dr = -1; dr <= 1; dr++)
                for (int dg = -1; dg <= 1; dg++)
                    for (int db = -1; db <= 1; db++) {
                        auto it = counts.find((r + dr) << 16 | (g + dg) << 8 | (b + db));
                        n += it == counts.end() ? 0 : it->second;
                    }
            return n;
        };
        const float* back = Viewport::background_color;
        const float* back2 = Viewport::background_color_2;
        const float ground[3] = {0.6f * back[0] + 0.4f * back2[0], 0.6f * back[1] + 0.4f * back2[1],
                                 0.6f * back[2] + 0.4f * back2[2]};
        auto over = [&](const float* colour, int c) { return level(alpha * colour[c] + (1.0f - alpha) * ground[c]); };
        EXPECT_GT(seen(level(ground[0]), level(ground[1]), level(ground[2])), int(pixels.size() / 4 / 2))
            << "the background";
        EXPECT_GT(seen(over(WorkGrid::lineColor, 0), over(WorkGrid::lineColor, 1), over(WorkGrid::lineColor, 2)), 500)
            << "the grid lines";
        const float* x = ManipulatorSettings::color_manipX;
        EXPECT_GT(seen(over(x, 0), over(x, 1), over(x, 2)), 50) << "the X axis";
    }
    WorkGrid::universalAlpha = savedAlpha;
}
