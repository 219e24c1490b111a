// A bevel in the running main window: a new cube in edge mode with one edge selected,
// Modify > Bevel puts the bevel manipulator on the stack with the edge already bevelled;
// moving the pointer right without a button widens it by the world length of the motion
// and the label follows; Return keeps it and brings the move manipulator back; two undos
// give the cube back. The multi manipulator over a selected cube draws its six members
// along the diagonal, only the current one in the edit colour.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/UnitConverter.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/BevelManipulator.h"
#include "Tools/MultiManipulator.h"
#include "Tools/NormalMoveManipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"
#include "support/FreshHomeWindow.h"
#include "support/GLReadBack.h"
#include "support/MeshInvariants.h"

#include <QApplication>
#include <algorithm>
#include <vector>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ValueManipulatorWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
    }

    Viewport* view() { return managers->displayManager->currentLayout->current; }
    // A pointer move without a button at GL window pixel (x, y).
    void hover(int x, int y)
    {
        qtTarnGLWidget* gl = window->glWidget;
        const QPoint at(x, gl->height() - 1 - y);
        QMouseEvent event(QEvent::MouseMove, at, gl->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(gl, &event);
    }
};

} // namespace

TEST_F(ValueManipulatorWindow, ABevelWidensWithThePointerAndReturnKeepsIt)
{
    SceneToolManager* tools = managers->toolManager;
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    choose(33);
    ASSERT_EQ(managers->selectionManager->selectionMode, 1);
    cube->edges[0]->setSelected(true);
    managers->selectionManager->notifySelectionChanged(true);

    choose(39);
    ASSERT_EQ(tools->toolStack.count, 1);
    EXPECT_EQ(tools->toolStack[0], static_cast<Tool*>(tools->bevelManipulator));
    EXPECT_EQ(cube->vertices.count, 10);
    EXPECT_EQ(checkMeshInvariants(*cube), "");

    // The first motion only records where the pointer is; 40 pixels right then add the world
    // length of those pixels at the depth of the frame origin.
    ShapeAdjuster* frame = tools->shapeAdjuster;
    const float before = frame->value;
    const std::string labelBefore = tools->bevelManipulator->labelText();
    hover(300, 250);
    const Point3D a = view()->screenToWorld(frame->origin(), 300, 1);
    const Point3D b = view()->screenToWorld(frame->origin(), 340, 1);
    hover(340, 250);
    const float grown = (b - a).length();
    ASSERT_GT(grown, 0.0f);
    EXPECT_NEAR(frame->value, before + grown, 1e-4f);
    const std::string label = tools->bevelManipulator->labelText();
    EXPECT_NE(label, labelBefore);
    ASSERT_NE(SceneApplicationManager::unitConverter, nullptr);
    EXPECT_EQ(label, std::string("Bevel: ") + SceneApplicationManager::unitConverter->format(double(frame->value)).cStr());
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // The frame draws with the label on it.
    drawnPixel(QPoint(0, 0));

    QTest::keyClick(window->glWidget, Qt::Key_Return);
    ASSERT_EQ(tools->toolStack.count, 1);
    EXPECT_EQ(tools->toolStack[0], static_cast<Tool*>(tools->translateManipulator));
    EXPECT_EQ(cube->vertices.count, 10);

    trigger(EditMenu, 68);
    trigger(EditMenu, 68);
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_EQ(cube->edges.count, 12);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
}

TEST_F(ValueManipulatorWindow, OnlyTheCurrentMemberOfTheMultiManipulatorShowsTheEditColour)
{
    SceneToolManager* tools = managers->toolManager;
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    if (!cube->isSelected()) {
        cube->setSelected(true);
        managers->selectionManager->notifySelectionChanged(true);
    }
    ASSERT_TRUE(tools->shapeAdjuster->hasMovingPoints());
    // No command offers it: it goes on the stack by hand, member 3 (the inset) current.
    MultiManipulator* multi = tools->multiManipulator;
    tools->clearStack();
    tools->toolStack.append(multi);
    multi->setActiveHandle(3);

    drawnPixel(QPoint(0, 0));
    ASSERT_EQ(multi->slotPositions.count, 6);
    const Matrix4D frame = multi->frameMatrix();
    std::vector<QPoint> pixels;
    for (const Point3D& slot : multi->slotPositions)
        pixels.push_back(pixelOf(frame.transformPoint(slot)));
    // Up and to the right of the origin, each further along.
    const QPoint origin = pixelOf(tools->shapeAdjuster->origin());
    EXPECT_GT(pixels[0].x(), origin.x());
    EXPECT_GT(pixels[0].y(), origin.y());
    EXPECT_GT(pixels[5].y(), pixels[0].y());
    for (int i = 0; i < 6; i++) {
        const QRgb c = drawnPixel(pixels[size_t(i)]);
        SCOPED_TRACE(i);
        if (i == 3) {
            EXPECT_NEAR(qRed(c), qGreen(c), 12);
            EXPECT_NEAR(qGreen(c), qBlue(c), 12);
            EXPECT_GT(qGreen(c), 120);
        } else {
            EXPECT_GT(qRed(c), qGreen(c) + 40);
            EXPECT_GT(qGreen(c), qBlue(c) + 40);
        }
    }
    tools->endActiveTools();
}

// The amount label ("Local Move: 0.47") lies over the light mesh it edits: every light pixel
// of its text touches a dark outline pixel, so it reads over any surface colour.
TEST_F(ValueManipulatorWindow, TheAmountLabelHasADarkOutlineOverTheMesh)
{
    SceneToolManager* tools = managers->toolManager;
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    choose(34);
    // Every face: the frame origin, and the label beside it, lie over the middle of the cube.
    for (Face* f : cube->faces)
        f->setSelected(true);
    managers->selectionManager->notifySelectionChanged(true);
    choose(205);
    ASSERT_EQ(tools->toolStack.count, 1);
    ASSERT_EQ(tools->toolStack[0], static_cast<Tool*>(tools->normalMoveManipulator));

    drawnPixel(QPoint(0, 0));
    const QPoint origin = pixelOf(tools->shapeAdjuster->origin());
    const int w = window->glWidget->width(), h = window->glWidget->height();
    const std::vector<unsigned char> p = readRgbaPixels(w, h);
    auto at = [&](int x, int y) { return &p[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    auto light = [&](int x, int y) { return at(x, y)[0] >= 230 && at(x, y)[1] >= 230 && at(x, y)[2] >= 230; };
    auto dark = [&](int x, int y) { return at(x, y)[0] <= 60 && at(x, y)[1] <= 60 && at(x, y)[2] <= 60; };
    int text = 0, outlined = 0;
    for (int y = std::max(1, origin.y() - 14); y < std::min(h - 1, origin.y() + 8); y++)
        for (int x = std::max(1, origin.x() + 8); x < std::min(w - 1, origin.x() + 110); x++) {
            if (!light(x, y))
                continue;
            text++;
            bool touches = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    touches = touches || dark(x + dx, y + dy);
            outlined += touches;
        }
    ASSERT_GT(text, 20);
    EXPECT_GE(outlined * 10, text * 9) << outlined << " of " << text;
    tools->enterPressed();
}

// A face picked by a click, Modify > Extrude, then a press drag on the handle or a drag
// that follows the pointer with no button: after the release, and once W or Return brings
// the move manipulator back, the frame sits on the moved face.
// Started from the program's data: a left click selects as a user's does.
class ExtrudeDragWindow : public SeededHomeWindowTest {
protected:
    void SetUp() override
    {
        SeededHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
    }
    void hover(int x, int y) { send(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoButton); }

    void extrudeDragAndEnd(bool pressDrag, bool endWithMoveEntry)
    {
        SceneToolManager* tools = managers->toolManager;
        ShapeAdjuster* frame = tools->shapeAdjuster;
        choose(53); // the move manipulator, as at every start
        trigger(CreateMenu, 108);
        ASSERT_EQ(managers->objectManager->objects.count, 1);
        Shape* cube = managers->objectManager->objects[0];
        choose(34);
        ASSERT_EQ(managers->selectionManager->selectionMode, 2);
        drawnPixel(QPoint(0, 0));
        // The face nearest the eye, clicked at its centre.
        Face* front = nullptr;
        float nearest = 2.0f;
        for (Face* f : cube->faces) {
            Point3D centre;
            setToFaceCenter(centre, f);
            const float depth = view()->worldToScreen(centre).z;
            if (depth < nearest) {
                nearest = depth;
                front = f;
            }
        }
        ASSERT_NE(front, nullptr);
        Point3D faceCentre;
        setToFaceCenter(faceCentre, front);
        const Point3D at = view()->worldToScreen(faceCentre);
        const int x = int(at.x), y = int(at.y);
        hover(x, y);
        send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(managers->selectionManager->selectedFaces.count, 1);

        choose(37); // Extrude
        ASSERT_EQ(tools->toolStack.count, 1);
        if (pressDrag) {
            send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
            for (int i = 1; i <= 10; i++)
                send(QEvent::MouseMove, QPoint(x + 6 * i, y), Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, QPoint(x + 60, y), Qt::LeftButton, Qt::NoButton);
        } else {
            for (int i = 0; i <= 10; i++)
                hover(x + 6 * i, y);
        }
        ASSERT_EQ(managers->selectionManager->selectedFaces.count, 1);
        Point3D movedCentre;
        setToFaceCenter(movedCentre, managers->selectionManager->selectedFaces[0]);
        ASSERT_GT((movedCentre - faceCentre).length(), 0.05f) << "the drag moved the face";
        if (pressDrag) {
            EXPECT_LT((frame->origin() - movedCentre).length(), 1e-3f) << "after the release";
        }

        if (endWithMoveEntry)
            choose(53); // the Move entry, as the key W
        else
            QTest::keyClick(window->glWidget, Qt::Key_Return);
        ASSERT_EQ(tools->toolStack.count, 1);
        EXPECT_EQ(tools->toolStack[0], static_cast<Tool*>(tools->translateManipulator));
        EXPECT_LT((frame->origin() - movedCentre).length(), 1e-3f) << "the move manipulator's frame";
    }
};

TEST_F(ExtrudeDragWindow, APressDragThenTheMoveManipulator) { extrudeDragAndEnd(true, true); }

TEST_F(ExtrudeDragWindow, APointerDragThenReturn) { extrudeDragAndEnd(false, false); }
