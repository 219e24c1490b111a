// A user's session with the whole program, in process: the main window built by the same
// start-up code the program runs, under a fresh home seeded from the program's data, driven
// only by synthesized input (clicks on the menu bar and on the entries where the menus lay
// them out, keys typed into the file dialogs, presses and drags on the viewport at projected
// positions). Each step is checked, from the managers, the files and the screen, before the
// next one runs.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Camera.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/TarnStartUp.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtApplicationWindow.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Shapes/Shape.h"
#include "Tools/Manipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TranslateManipulator.h"
#include "support/FileDialogTyping.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class UserScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef TARN_PROGRAM
        GTEST_SKIP() << "the program and its data are not part of this build";
#else
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(files.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        window = startMainWindow(1, argv, QFile::encodeName(QFileInfo(TARN_PROGRAM).absolutePath()));
        managers = window->sceneController->getManagers();
        qtTarnApplicationWindow::fileDialogAnswer = nullptr;
        window->resize(1000, 800);
        ASSERT_TRUE(waitUntil([&] {
            QWindow* view = window->glWidget->windowHandle();
            return window->windowHandle() && window->windowHandle()->isExposed() && view && view->isExposed();
        }));
#endif
    }
    void TearDown() override
    {
        window.reset();
        if (!savedHome.isNull())
            qputenv("HOME", savedHome);
    }

    // ---- Synthesized input

    static void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(target, &event);
    }
    static void click(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(target, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
        send(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    qnCustomMenuBar* bar() const { return window->findChild<qnCustomMenuBar*>(); }

    // Opens the bar's menu of that title with a click on the title; the menu shown.
    qnCustomMenu* openMenu(const QString& title)
    {
        qnCustomMenuBar* menus = bar();
        if (!menus)
            return nullptr;
        for (qnCustomMenuBarItem* item : menus->items)
            if (item->label->text() == title) {
                click(menus, item->geometry().center());
                return item->menu->isVisible() ? item->menu : nullptr;
            }
        return nullptr;
    }
    // The centre of the line whose entry runs the command, or of the line that opens the
    // submenu; (-1, -1) when the menu has none.
    static QPoint lineOf(qnCustomMenu* menu, int commandId, qnCustomMenu* submenu = nullptr)
    {
        for (const MenuCell& cell : menu->cells) {
            if (submenu && cell.submenu == submenu)
                return cell.rect.center();
            qnMenuAction* entry = qobject_cast<qnMenuAction*>(cell.action);
            if (!submenu && entry && entry->commandId == commandId && cell.kind == MenuCell::Label)
                return cell.rect.center();
        }
        return QPoint(-1, -1);
    }
    // Moves onto the entry and clicks it, as a user does.
    static bool chooseLine(qnCustomMenu* menu, int commandId)
    {
        const QPoint at = lineOf(menu, commandId);
        if (at.x() < 0)
            return false;
        click(menu, at);
        return true;
    }
    // Title, then entry: Create > Cube.
    void choose(const QString& title, int commandId)
    {
        qnCustomMenu* menu = openMenu(title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        ASSERT_TRUE(chooseLine(menu, commandId)) << commandId;
    }
    // Title, submenu, entry: Selection > Selection Mode > Face.
    void choose(const QString& title, qnCustomMenu* submenu, int commandId)
    {
        qnCustomMenu* menu = openMenu(title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        const QPoint line = lineOf(menu, 0, submenu);
        ASSERT_GE(line.x(), 0);
        send(menu, QEvent::MouseMove, line, Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(submenu->isVisible());
        ASSERT_TRUE(chooseLine(submenu, commandId)) << commandId;
    }

    // Runs action while a file dialog asks: the path is typed into its name field, as a
    // user types it, and Return pressed. True when a dialog asked and was typed into.
    static bool typingIntoFileDialog(const QString& path, const std::function<void()>& action)
    {
        bool typed = false;
        int ticks = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QFileDialog* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                // A box the dialog raised about the name (a file not found, say) is a
                // failure: told and closed, so the run goes on to report it.
                if (QMessageBox* box = qobject_cast<QMessageBox*>(modal)) {
                    ADD_FAILURE() << "the file dialog said: " << box->text().toStdString();
                    box->reject();
                }
                return;
            }
            // A safety net only: a dialog that will not take the name is given up, so the
            // test fails instead of waiting for ever.
            if (++ticks > 3000) {
                ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
                dialog->reject();
                return;
            }
            if (typeIntoFileDialog(dialog, path))
                typed = true;
        });
        poll.start(20);
        action();
        poll.stop();
        return typed;
    }
    // Runs action pressing the button of that label on every question; the texts asked.
    static QStringList answering(const QString& answer, const std::function<void()>& action)
    {
        QStringList asked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || qobject_cast<QFileDialog*>(modal))
                return;
            for (QLabel* label : modal->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    asked << label->text();
            for (qnComIDButton* button : modal->findChildren<qnComIDButton*>())
                if (button->text() == answer) {
                    button->click();
                    break;
                }
        });
        poll.start(20);
        action();
        poll.stop();
        return asked;
    }

    // ---- The view

    Viewport* view() const { return managers->displayManager->currentLayout->current; }
    // A world point in the GL widget's bottom-up pixels.
    QPoint pixelOf(const Point3D& p) const
    {
        const Point3D s = view()->worldToScreen(p);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    // The same point in the widget's own top-down coordinates, where events go.
    QPoint widgetPointOf(const QPoint& glPixel) const
    {
        return QPoint(glPixel.x(), window->glWidget->height() - glPixel.y());
    }
    // The colour a freshly drawn frame shows at a bottom-up pixel.
    QRgb drawnPixel(const QPoint& at) { return freshlyDrawnPixel(*window, at); }
    // The whole frame, bottom row first, as it is drawn now.
    QImage frameImage()
    {
        window->glWidget->makeCurrent();
        window->sceneController->drawScene();
        glReadBuffer(GL_BACK);
        glFinish();
        const int w = window->glWidget->width(), h = window->glWidget->height();
        QImage image(w, h, QImage::Format_RGBA8888);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image;
    }
    static QRgb at(const QImage& frame, const QPoint& p) { return frame.pixel(p.x(), p.y()); }
    static int distance(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    Shape* onlyObject() const
    {
        return managers->objectManager->objects.count == 1 ? managers->objectManager->objects[0] : nullptr;
    }
    static Point3D centreOf(const Face* face)
    {
        GrowArray<Vertex*> corners;
        face->appendOuterVertices(corners);
        Point3D sum(0, 0, 0);
        for (Vertex* v : corners)
            sum = sum + *v;
        return sum * (1.0f / float(corners.count));
    }
    static Point3D normalOf(const Face* face) { return Point3D(face->normal.x, face->normal.y, face->normal.z); }
    static float dot(const Point3D& a, const Point3D& b) { return Point3D::dot(a, b); }
    // Faces turned towards the eye.
    std::vector<Face*> visibleFaces(Shape* shape) const
    {
        std::vector<Face*> out;
        const Point3D eye = view()->camera->eyePoint();
        for (Face* f : shape->faces) {
            const Point3D c = centreOf(f);
            if (dot(eye - c, normalOf(f)) > 0.0f)
                out.push_back(f);
        }
        return out;
    }
    std::vector<Point3D> positions(const Shape* shape) const
    {
        std::vector<Point3D> out;
        for (Vertex* v : shape->vertices)
            out.push_back(*v);
        return out;
    }
    QString title() const { return window->windowTitle(); }
    bool onTheStack(Tool* tool) const
    {
        for (Tool* t : managers->toolManager->toolStack)
            if (t == tool)
                return true;
        return false;
    }

    static inline char programName[] = "tarn";
    static inline char* argv[] = {programName, nullptr};
    QTemporaryDir home, files;
    QByteArray savedHome;
    std::unique_ptr<qtApplicationWindow> window;
    SceneManagers* managers = nullptr;
};

TEST_F(UserScenario, ACubeExtrudedMovedUndoneSavedOpenedExportedAndLoaded)
{
    SceneObjectManager* objects = managers->objectManager;
    SceneSelectionManager* selection = managers->selectionManager;
    SceneToolManager* tools = managers->toolManager;
    SceneApplicationManager* application = managers->applicationManager;

    // 1. The start.
    EXPECT_EQ(window->statusBar()->currentMessage(), "Welcome to Tarn");
    EXPECT_TRUE(onTheStack(static_cast<Tool*>(tools->translateManipulator)));
    EXPECT_EQ(objects->objects.count, 0);
    EXPECT_FALSE(title().contains("*")) << title().toStdString();
    // The empty view, to tell the scene from the background later.
    const QImage empty = frameImage();

    // 2. Create > Cube.
    choose("Create", 108);
    Shape* cube = onlyObject();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->vertices.count, 8);
    EXPECT_EQ(cube->edges.count, 12);
    EXPECT_EQ(cube->faces.count, 6);
    EXPECT_TRUE(cube->isSelected());
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    // The cube's middle and half its side (it stands on the ground plane).
    Point3D middle(0, 0, 0);
    for (Vertex* v : cube->vertices)
        middle = middle + *v * 0.125f;
    float half = 0.0f;
    for (Vertex* v : cube->vertices)
        half = std::max({half, std::fabs(v->x - middle.x), std::fabs(v->y - middle.y), std::fabs(v->z - middle.z)});
    const QPoint centre = pixelOf(middle);
    EXPECT_GT(distance(drawnPixel(centre), at(empty, centre)), 30);

    // 3. Subdivision > Subdivide: level 1 shown; a corner on the outline is rounded off.
    Point3D cornerPoint = *cube->vertices[0];
    for (Vertex* v : cube->vertices) {
        const QPoint p = pixelOf(*v) - centre, best = pixelOf(cornerPoint) - centre;
        if (p.x() * p.x() + p.y() * p.y() > best.x() * best.x() + best.y() * best.y())
            cornerPoint = *v;
    }
    const QPoint inside = pixelOf(middle + (cornerPoint - middle) * 0.93f);
    EXPECT_GT(distance(drawnPixel(inside), at(empty, inside)), 30);
    choose("Subdivision", 47);
    EXPECT_EQ(cube->displayLevel(), 1);
    ASSERT_NE(cube->displayLevelMesh(), nullptr);
    EXPECT_EQ(cube->displayLevelMesh()->faces.count, 24);
    EXPECT_LT(distance(drawnPixel(inside), at(empty, inside)), 6);

    // 4. Selection > Selection Mode > Face; click one visible face, Shift+click a neighbour.
    qnCustomMenu* modes = window->allMenus[SelectionModeMenu];
    choose("Selection", modes, 34);
    EXPECT_EQ(selection->selectionMode, 2);
    std::vector<Face*> visible = visibleFaces(cube);
    ASSERT_GE(visible.size(), 2u);
    Face* first = visible[0];
    Face* second = nullptr;
    for (Face* f : visible)
        if (f != first && std::fabs(dot(normalOf(f), normalOf(first))) < 0.5f)
            second = f;
    ASSERT_NE(second, nullptr);
    // The second face is clicked away from the first, where the manipulator now stands.
    const Point3D onSecond = centreOf(second) - normalOf(first) * (0.5f * half);
    const QPoint secondCentre = pixelOf(centreOf(second));
    const QRgb unselected = drawnPixel(secondCentre);
    click(window->glWidget, widgetPointOf(pixelOf(centreOf(first))));
    click(window->glWidget, widgetPointOf(pixelOf(onSecond)), Qt::ShiftModifier);
    ASSERT_EQ(selection->selectedFaces.count, 2);
    EXPECT_TRUE(selection->selectedFaces.contains(first));
    EXPECT_TRUE(selection->selectedFaces.contains(second));
    // Drawn in the selected-face colour: nearer to it than before.
    const QRgb selectedColour = qRgb(int(255 * InnerShape::color_selFace[0]), int(255 * InnerShape::color_selFace[1]),
                                     int(255 * InnerShape::color_selFace[2]));
    EXPECT_LT(distance(drawnPixel(secondCentre), selectedColour), distance(unselected, selectedColour))
        << std::hex << drawnPixel(secondCentre) << " " << unselected << " " << selectedColour;

    // 5. Modify > Extrude: the two faces go out 0.1 along their normals; Return ends it.
    std::vector<Point3D> normals;
    for (Face* f : {first, second})
        normals.push_back(normalOf(f));
    choose("Modify", 37);
    EXPECT_EQ(cube->vertices.count, 14);
    EXPECT_EQ(cube->edges.count, 24);
    EXPECT_EQ(cube->faces.count, 12);
    EXPECT_EQ(checkMeshInvariants(*cube), "");
    QTest::keyClick(window->glWidget, Qt::Key_Return);
    EXPECT_TRUE(onTheStack(static_cast<Tool*>(tools->translateManipulator)));
    // The cap: the vertices off the unit cube's surface.
    std::vector<Vertex*> cap;
    for (Vertex* v : cube->vertices)
        if (std::max({std::fabs(v->x - middle.x), std::fabs(v->y - middle.y), std::fabs(v->z - middle.z)}) >
            half + 1e-4f)
            cap.push_back(v);
    ASSERT_EQ(cap.size(), 6u);
    // Each cap point lies 0.1 beyond the face it came from.
    for (Vertex* v : cap) {
        float outwards = -1.0f;
        for (const Point3D& n : normals)
            outwards = std::max(outwards, dot(*v - middle, n) - half);
        EXPECT_NEAR(outwards, 0.1f, 1e-4f);
    }
    const std::vector<Point3D> extruded = positions(cube);

    // 6. Drag the translate manipulator's X arrow 60 pixels to the right.
    ShapeAdjuster* frame = tools->shapeAdjuster;
    ASSERT_NE(frame, nullptr);
    const Point3D origin = *frame->originPoint;
    const Point3D xAxis = *frame->xAxisPoint;
    const float reach = static_cast<Manipulator*>(tools->translateManipulator)->screenScale;
    const QPoint grip = widgetPointOf(pixelOf(origin + xAxis * (0.75f * reach)));
    const QPoint dropped = grip + QPoint(60, 0);
    // How far along X the grip goes for the cursor to end 60 pixels to the right: the arrow
    // runs in the plane through it that faces the view most, so the cursor's point in that
    // plane, taken along X. With the arrow parallel to the screen this is the world length
    // of 60 pixels at the frame's depth.
    const QPoint gripPixel = pixelOf(origin + xAxis * (0.75f * reach));
    Point3D plane0, plane1, plane2, pressPoint;
    ASSERT_TRUE(setUpDragPlane(*frame, 0, gripPixel.x(), gripPixel.y(), view(), plane0, plane1, plane2, pressPoint));
    const Point3D dropPoint = view()->screenToPlane(gripPixel.x() + 60, gripPixel.y(), plane0, plane1, plane2);
    const float expected = dot(dropPoint - pressPoint, xAxis);
    EXPECT_GT(expected, 0.0f);
    send(window->glWidget, QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    send(window->glWidget, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 6; step++)
        send(window->glWidget, QEvent::MouseMove, grip + QPoint(10 * step, 0), Qt::NoButton, Qt::LeftButton);
    send(window->glWidget, QEvent::MouseButtonRelease, dropped, Qt::LeftButton, Qt::NoButton);
    for (int i = 0; i < cube->vertices.count; i++) {
        Vertex* v = cube->vertices[i];
        const bool onCap = std::find(cap.begin(), cap.end(), v) != cap.end();
        const Point3D moved = *v - extruded[size_t(i)];
        if (onCap) {
            EXPECT_NEAR(moved.x, expected, 0.01f * expected) << i;
            EXPECT_NEAR(moved.y, 0.0f, 1e-4f) << i;
            EXPECT_NEAR(moved.z, 0.0f, 1e-4f) << i;
        } else {
            EXPECT_NEAR(moved.length(), 0.0f, 1e-6f) << i;
        }
    }

    // 7. Edit > Undo: the cap back where the extrusion left it, the extrusion kept.
    choose("Edit", 68);
    ASSERT_EQ(cube->vertices.count, 14);
    for (int i = 0; i < cube->vertices.count; i++)
        EXPECT_NEAR((*cube->vertices[i] - extruded[size_t(i)]).length(), 0.0f, 1e-6f) << i;
    EXPECT_TRUE(title().endsWith("*")) << title().toStdString();

    // 8. File > Save Scene As... scene.tnb.
    const QString scene = files.path() + "/scene.tnb";
    EXPECT_TRUE(typingIntoFileDialog(scene, [&] { choose("File", 98); }));
    EXPECT_TRUE(QFileInfo::exists(scene));
    EXPECT_TRUE(title().contains("scene.tnb")) << title().toStdString();
    EXPECT_FALSE(title().endsWith("*")) << title().toStdString();
    ASSERT_GE(application->recentFiles.count, 1);
    EXPECT_EQ(application->recentFiles[0].toQString(), scene);

    // 9. File > New Scene, without a question; File > Open Scene... scene.tnb.
    EXPECT_TRUE(answering("Cancel", [&] { choose("File", 95); }).isEmpty());
    EXPECT_EQ(objects->objects.count, 0);
    EXPECT_TRUE(typingIntoFileDialog(scene, [&] { choose("File", 96); }));
    Shape* opened = onlyObject();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->vertices.count, 14);
    EXPECT_EQ(opened->edges.count, 24);
    EXPECT_EQ(opened->faces.count, 12);
    ASSERT_EQ(opened->vertices.count, int(extruded.size()));
    for (int i = 0; i < opened->vertices.count; i++)
        EXPECT_NEAR((*opened->vertices[i] - extruded[size_t(i)]).length(), 0.0f, 1e-6f) << i;

    // 10. File > Export Scene... scene.obj: the title, the current file and the recent files stay.
    const QString exported = files.path() + "/scene.obj";
    const QString titleBefore = title();
    const GrowString currentBefore = application->currentFileName;
    const int recentBefore = application->recentFiles.count;
    EXPECT_TRUE(typingIntoFileDialog(exported, [&] { choose("File", 303); }));
    EXPECT_TRUE(QFileInfo::exists(exported));
    EXPECT_EQ(title(), titleBefore);
    EXPECT_EQ(application->currentFileName, currentBefore);
    EXPECT_EQ(application->recentFiles.count, recentBefore);
    EXPECT_EQ(application->recentFiles[0].toQString(), scene);

    // 11. File > Load Into Scene... scene.obj: a second object at the same positions.
    EXPECT_TRUE(typingIntoFileDialog(exported, [&] { choose("File", 99); }));
    ASSERT_EQ(objects->objects.count, 2);
    Shape* loaded = objects->objects[1];
    EXPECT_EQ(loaded->vertices.count, 14);
    EXPECT_EQ(loaded->edges.count, 24);
    EXPECT_EQ(loaded->faces.count, 12);
    EXPECT_EQ(checkMeshInvariants(*loaded), "");
    // The same set of points (the exchange format may order them its own way).
    for (const Point3D& p : extruded) {
        float nearest = 1e9f;
        for (Vertex* v : loaded->vertices)
            nearest = std::min(nearest, (*v - p).length());
        EXPECT_LT(nearest, 1e-5f);
    }
    EXPECT_TRUE(title().endsWith("*")) << title().toStdString();

    // 12. Closing asks about saving; No closes.
    const QStringList asked = answering("No", [&] { window->close(); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Save current file before closing?");
    EXPECT_FALSE(window->isVisible());
}

} // namespace
