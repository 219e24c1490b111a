// The polygon tool in the running main window: with a 4 x 4 grid selected, the "Polygon
// Tool" menu entry shows the add-polygon cursor; four clicks beside the grid draw green
// points joined by a blue line over a stippled green preview, a right click adds the face
// to the grid, Edit > Undo takes it away again, and the tool stays until Escape.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Face.h"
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
#include "Tools/AppendPolygonTool.h"
#include "Tools/SceneToolManager.h"
#include "Tools/SplitTool.h"
#include "Tools/Tool.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Seeded from the built program's data, so the tool cursors are there to show.
class PolygonToolWindow : public SeededHomeWindowTest {
protected:
    void SetUp() override
    {
        SeededHomeWindowTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // code would go on to a window that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
    }

    // The move comes first, with no button down, so that the tool has seen the pointer at this
    // place before the press. On release the set of held buttons is already empty, as Qt reports
    // it.
    void click(const QPoint& gl, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseMove, gl, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, gl, button, button);
        send(QEvent::MouseButtonRelease, gl, button, Qt::NoButton);
    }
    // Scales each channel from 0..1 to 0..255 with rounding and allows a difference of 2: 0.5
    // becomes 128 and matches 126 to 130. Alpha is not compared.
    static bool near(QRgb c, const float* rgba)
    {
        return std::abs(qRed(c) - int(rgba[0] * 255.0f + 0.5f)) <= 2 &&
               std::abs(qGreen(c) - int(rgba[1] * 255.0f + 0.5f)) <= 2 &&
               std::abs(qBlue(c) - int(rgba[2] * 255.0f + 0.5f)) <= 2;
    }
    // Some pixel of the square around the point has the colour.
    bool colourAround(const QPoint& at, int half, const float* rgba)
    {
        // Searches a square of 2 * half + 1 pixels a side, 9 pixels for half = 1 and 25 for half =
        // 2, since rounding can put a line one pixel off and a stipple leaves gaps.
        for (int dy = -half; dy <= half; dy++)
            for (int dx = -half; dx <= half; dx++)
                if (near(drawnPixel(at + QPoint(dx, dy)), rgba))
                    return true;
        return false;
    }
};

TEST_F(PolygonToolWindow, FourClicksAndARightClickAddAFaceThatUndoTakesAway)
{
    SceneSelectionManager* selection = managers->selectionManager;
    SceneToolManager* tools = managers->toolManager;
    Shape* grid = makeGridShape(4, 4);
    // Moves the grid left and down to leave room on its right for the new face. The refresh has to
    // follow, as the vertices are changed directly.
    for (Vertex* v : grid->vertices)
        v->set(*v - Point3D(3.0f, 2.0f, 0.0f));
    grid->refresh(true, true, -1);
    managers->objectManager->addShape(grid);
    grid->setSelected(true);
    selection->notifySelectionChanged(true);
    ASSERT_EQ(selection->selectedObjects.count, 1);

    choose(72);
    ASSERT_TRUE(tools->toolStack.contains(tools->appendPolygonTool));
    // The cursor images come from the built program's data, so the shape is checked only where
    // that folder is found.
    if (!builtProgramFolder().isEmpty()) {
        EXPECT_EQ(window->glWidget->cursor().shape(), Qt::BitmapCursor) << "the add-polygon cursor";
    }

    // Four points right of the grid, inside the current view.
    int right = 0, top = 0, bottom = 1 << 20;
    // Finds the grid's extent in the viewport. Screen y grows upwards here, so top takes the
    // largest value, and bottom starts at 1 << 20, above any real pixel, to be lowered by the
    // minimum.
    for (Vertex* v : grid->vertices) {
        const Point3D s = view()->worldToScreen(*v);
        right = std::max(right, int(s.x));
        top = std::max(top, int(s.y));
        bottom = std::min(bottom, int(s.y));
    }
    const int middle = (top + bottom) / 2;
    // A square of 100 pixels that starts 40 to the right of the grid, its corners in order around
    // it. With right = 500 and middle = 350 it spans 540 to 640 and 300 to 400, and corners 0 and
    // 2 are opposite.
    const QPoint corners[4] = {{right + 40, middle - 50}, {right + 140, middle - 50}, {right + 140, middle + 50},
                               {right + 40, middle + 50}};
    int x0, y0, x1, y1;
    view()->getPixelBounds(&x0, &y0, &x1, &y1);
    // A corner outside the viewport would make the clicks miss, so a changed view or window size
    // is reported here and not as a missing point later.
    for (const QPoint& p : corners)
        ASSERT_TRUE(p.x() > x0 && p.x() < x1 && p.y() > y0 && p.y() < y1) << p.x() << ", " << p.y();
    for (const QPoint& p : corners)
        click(p);
    AppendPolygonTool* tool = tools->appendPolygonTool;
    ASSERT_EQ(tool->points.count, 4);
    EXPECT_EQ(tool->createdPoints.count, 4);

    // What the user sees: the points, the outline between them, the stippled preview.
    EXPECT_TRUE(colourAround(corners[2], 1, Tool::color_appended_points)) << "a green point";
    EXPECT_TRUE(colourAround((corners[0] + corners[1]) / 2, 1, Tool::color_appended_line)) << "a blue side";
    const QPoint inside = (corners[0] + corners[2]) / 2;
    // The wider search is for the stipple, where the centre pixel itself may be one of the gaps.
    EXPECT_TRUE(colourAround(inside, 2, Tool::color_appended_poly)) << "the stippled preview";

    click((corners[0] + corners[2]) / 2, Qt::RightButton);
    EXPECT_EQ(checkMeshInvariants(*grid), "");
    // The 4 x 4 grid has 16 faces and 25 vertices. The new face makes 17, its four created points
    // make 29, and it stands last, at index 16. Its four corners also show that the right click
    // added no point of its own.
    EXPECT_EQ(grid->faces.count, 17);
    EXPECT_EQ(grid->vertices.count, 29);
    EXPECT_EQ(grid->faces[16]->corners.count, 4);
    EXPECT_EQ(tool->points.count, 0);
    EXPECT_TRUE(tools->toolStack.contains(tools->appendPolygonTool));

    trigger(EditMenu, 68);
    EXPECT_EQ(checkMeshInvariants(*grid), "");
    // One undo takes back the face together with its four vertices.
    EXPECT_EQ(grid->faces.count, 16);
    EXPECT_EQ(grid->vertices.count, 25);
    EXPECT_TRUE(tools->toolStack.contains(tools->appendPolygonTool)) << "the tool stays";

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &escape);
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &escapeUp);
    EXPECT_FALSE(tools->toolStack.contains(tools->appendPolygonTool));
    EXPECT_EQ(window->glWidget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PolygonToolWindow, TheSplitToolSlidesANewVertexAlongAnEdgeAndSplitsTheFace)
{
    SceneSelectionManager* selection = managers->selectionManager;
    SceneToolManager* tools = managers->toolManager;
    Shape* grid = makeGridShape(1, 1);
    // Centres the single face on the origin, so its corners lie at plus and minus 0.5, the values
    // the four corner points below rely on.
    for (Vertex* v : grid->vertices)
        v->set(*v - Point3D(0.5f, 0.5f, 0.0f));
    grid->refresh(true, true, -1);
    managers->objectManager->addShape(grid);
    grid->setSelected(true);
    selection->notifySelectionChanged(true);

    choose(178);
    ASSERT_TRUE(tools->toolStack.contains(tools->splitTool));
    if (!builtProgramFolder().isEmpty()) {
        EXPECT_EQ(window->glWidget->cursor().shape(), Qt::BitmapCursor) << "the cut cursor";
    }
    const Point3D bottomLeft(-0.5f, -0.5f, 0.0f), bottomRight(0.5f, -0.5f, 0.0f);
    const Point3D topLeft(-0.5f, 0.5f, 0.0f), topRight(0.5f, 0.5f, 0.0f);
    // Rounds to the nearest pixel, as cutting off the fraction could move the pointer almost a
    // whole pixel away from the edge.
    auto pixel = [&](const Point3D& p) {
        const Point3D s = view()->worldToScreen(p);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    };
    // Over the bottom edge: the hover highlights it, the press inserts a vertex that slides
    // with the pointer while the button is held.
    const QPoint start = pixel(bottomLeft * 0.7f + bottomRight * 0.3f);
    send(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    // The highlight is set by the move and has to be there before the press, which puts the new
    // vertex on that edge.
    ASSERT_NE(selection->highlightEdge, nullptr) << "the edge under the pointer";
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The vertex is there from the press on, before any release: four corners and one more.
    EXPECT_EQ(grid->vertices.count, 5);
    // The start was at x = -0.5 * 0.7 + 0.5 * 0.3 = -0.2, and this point is at -0.5 * 0.4 + 0.5 *
    // 0.6 = 0.1, which is the x expected below.
    const QPoint slid = pixel(bottomLeft * 0.4f + bottomRight * 0.6f);
    send(QEvent::MouseMove, slid, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, slid, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(tools->splitTool->splitPoints.count, 1);
    const Vertex* inserted = tools->splitTool->splitPoints[0].point;
    // x follows the pointer and is only as exact as a pixel, hence the tolerance of 0.02. y must
    // stay on the edge whatever the rounding, so it is held to 1e-5.
    EXPECT_NEAR(inserted->x, 0.1f, 0.02f) << "slid along the edge";
    EXPECT_NEAR(inserted->y, -0.5f, 1e-5f);

    // A click over the top edge splits the face on release.
    const QPoint end = pixel(topLeft * 0.5f + topRight * 0.5f);
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(selection->highlightEdge, nullptr);
    send(QEvent::MouseButtonPress, end, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(checkMeshInvariants(*grid), "");
    // The second point adds the sixth vertex, and the cut between the two makes two faces of one.
    EXPECT_EQ(grid->faces.count, 2);
    EXPECT_EQ(grid->vertices.count, 6);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window->glWidget, &escape);
    EXPECT_FALSE(tools->toolStack.contains(tools->splitTool));
}

} // namespace
