// The scene editor and the button editor in the running main window, opened from their
// menu entries as a user would: the tree follows the scene and edits it, and the button
// pages appear on the viewport as they are edited.
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qtButtonEditor.h"
#include "QtWindows/qtObjectWindow.h"
#include "QtWindows/qtSceneEditorWidget.h"
#include "QtWindows/qtTarnPushButton.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

namespace {

class EditorWindows : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
        savedDragging = SceneDisplayManager::allowButtonDragging;
        SceneDisplayManager::allowButtonDragging = false;
    }
    void TearDown() override
    {
        SceneDisplayManager::allowButtonDragging = savedDragging;
        FreshHomeWindowTest::TearDown();
    }

    // Two cubes from Create, the second set aside by hand so each has its own pixels.
    std::pair<Shape*, Shape*> twoCubesApart()
    {
        trigger(CreateMenu, 108);
        trigger(CreateMenu, 108);
        EXPECT_EQ(managers->objectManager->objects.count, 2);
        if (managers->objectManager->objects.count != 2)
            return {nullptr, nullptr};
        Shape* second = managers->objectManager->objects[1];
        for (Vertex* v : second->vertices)
            v->x += 3.0f;
        second->refresh(true, true, -1);
        return {managers->objectManager->objects[0], second};
    }

    bool savedDragging = false;
};

TEST_F(EditorWindows, SceneEditorSelectsRenamesAndHidesObjects)
{
    const QPoint aside = pixelOf(Point3D(3.0f, 0.5f, 0.0f));
    const QRgb background = settledPixel(aside);
    const std::pair<Shape*, Shape*> cubes = twoCubesApart();
    Shape* first = cubes.first;
    Shape* second = cubes.second;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(settledPixel(aside), background);

    choose(252);
    qtObjectWindow* editor = window->findChild<qtObjectWindow*>(QStringLiteral("Scene Editor"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isOpen());
    QTreeWidget* tree = editor->tree;
    tree->expandItem(editor->sceneRoot);
    ASSERT_EQ(editor->sceneRoot->childCount(), 2);

    // A click on the second row selects that object alone.
    QTreeWidgetItem* row = editor->sceneRoot->child(1);
    const QPoint rowCentre = tree->visualItemRect(row).center() - QPoint(40, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowCentre);
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(managers->selectionManager->selectedObjects.count, 1);

    // A double click, a new name and Return rename it; Edit > Undo takes the name back.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rowCentre);
    QLineEdit* field = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    // Typed key by key; QTest's own typing knows only ASCII keys.
    for (QChar c : QString::fromUtf8("W\xc3\xbc" "rfel")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    EXPECT_EQ(field->text(), QString::fromUtf8("W\xc3\xbc" "rfel"));
    QTest::keyClick(field, Qt::Key_Return);
    // The editor commits at the next turn of the event loop.
    QApplication::processEvents();
    ASSERT_STREQ(second->name.cStr(), "W\xc3\xbc" "rfel");
    choose(68);
    EXPECT_STREQ(second->name.cStr(), "Cube");

    // Delete in the tree removes the selected cube through the Delete command, its row
    // goes with it, and Edit > Undo brings both back, drawn again. The view may have
    // moved since the start (the background's colour runs from top to bottom only).
    auto asideNow = [&] { return pixelOf(Point3D(3.0f, 0.5f, 0.0f)); };
    ASSERT_EQ(asideNow().y(), aside.y());
    ASSERT_NE(settledPixel(asideNow()), background);
    ASSERT_TRUE(second->isSelected());
    ASSERT_FALSE(first->isSelected());
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    EXPECT_EQ(managers->objectManager->objects[0], first);
    EXPECT_EQ(editor->sceneRoot->childCount(), 1);
    EXPECT_EQ(drawnPixel(asideNow()), background);
    choose(68);
    ASSERT_EQ(managers->objectManager->objects.count, 2);
    ASSERT_EQ(managers->objectManager->objects[1], second);
    editor->refresh();
    ASSERT_EQ(editor->sceneRoot->childCount(), 2);
    EXPECT_NE(settledPixel(asideNow()), background);

    // The hiding button's left click hides it: its pixel shows the background.
    row = editor->sceneRoot->child(1);
    editor->makeWidgetsInView();
    qtShapeEditWidget* buttons = dynamic_cast<qtShapeEditWidget*>(static_cast<qtObjectTreeItem*>(row)->rowWidget);
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->hidingButton, Qt::LeftButton);
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(drawnPixel(asideNow()), background);
}

TEST_F(EditorWindows, APickAfterARowClickInFaceModeFindsTheClickedObject)
{
    const std::pair<Shape*, Shape*> cubes = twoCubesApart();
    Shape* first = cubes.first;
    Shape* second = cubes.second;
    ASSERT_NE(second, nullptr);
    // Face mode with the first cube alone active: the picking buffer holds its faces only.
    SceneSelectionManager* selection = managers->selectionManager;
    selection->setSelectionMode(4);
    selection->deselectAll();
    first->setSelected(true);
    selection->notifySelectionChanged(true);
    selection->setSelectionMode(2);
    ASSERT_EQ(selection->selectionMode, 2);

    choose(252);
    qtObjectWindow* editor = window->findChild<qtObjectWindow*>(QStringLiteral("Scene Editor"));
    ASSERT_NE(editor, nullptr);
    QTreeWidget* tree = editor->tree;
    tree->expandItem(editor->sceneRoot);
    ASSERT_EQ(editor->sceneRoot->childCount(), 2);
    QTreeWidgetItem* row = editor->sceneRoot->child(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center() - QPoint(40, 0));
    ASSERT_TRUE(second->isSelected());
    ASSERT_FALSE(first->isSelected());
    ASSERT_EQ(selection->selectionMode, 2);
    // The click left the picking buffer to the next pick.
    EXPECT_TRUE(managers->displayManager->pickBuffer->stale);

    // That pick finds the second cube's top face, and nothing of the first, now an occluder.
    window->glWidget->makeCurrent();
    const QPoint onSecond = pixelOf(Point3D(3.0f, 0.5f, 0.0f));
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    managers->displayManager->pickAt(onSecond.x(), onSecond.y(), &element, &shape);
    EXPECT_FALSE(managers->displayManager->pickBuffer->stale);
    EXPECT_EQ(shape, second);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(second->faces.contains(static_cast<Face*>(element)));
    const QPoint onFirst = pixelOf(Point3D(0.0f, 0.5f, 0.0f));
    element = nullptr;
    shape = nullptr;
    managers->displayManager->pickAt(onFirst.x(), onFirst.y(), &element, &shape);
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(shape, nullptr);
}

TEST_F(EditorWindows, ButtonEditorPutsButtonsOnTheViewport)
{
    trigger(CreateMenu, 108);
    Shape* cube = managers->objectManager->objects[0];
    choose(115);
    qtButtonEditor* editor = window->findChild<qtButtonEditor*>(QStringLiteral("Button Settings"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isOpen());
    SceneDisplayManager* display = managers->displayManager;
    const int pagesBefore = display->buttonPages.count;

    QTest::mouseClick(editor->insertPButton, Qt::LeftButton);
    ASSERT_EQ(display->buttonPages.count, pagesBefore + 1);
    // The new page is shown on the viewport once selected.
    QTreeWidgetItem* pageItem = editor->tree->topLevelItem(pagesBefore);
    editor->tree->clearSelection();
    pageItem->setSelected(true);
    ButtonPage* page = display->buttonPages[pagesBefore];
    ASSERT_EQ(display->currentButtonPage, page);
    const QSize view = window->glWidget->size();
    const QPoint rightEdge(view.width() - 8 - 16, view.height() / 2);
    const QRgb before = drawnPixel(rightEdge);

    QTest::mouseClick(editor->insertBButton, Qt::LeftButton);
    ASSERT_EQ(page->buttons.count, 1);
    PageButton* button = page->buttons[0];
    EXPECT_EQ(button->commandId, 150);
    EXPECT_GE(button->x, view.width() - 8 - button->width - 1);
    EXPECT_NE(drawnPixel(QPoint(button->x + button->width / 2, button->y + button->height / 2)), before);

    // "Copy" from the command list, then "Center".
    editor->tree->clearSelection();
    pageItem->child(0)->setSelected(true);
    ASSERT_EQ(editor->currentButton, button);
    const int copy = editor->buttonList->findText(QStringLiteral("Copy"));
    ASSERT_GE(copy, 0);
    editor->buttonList->setCurrentIndex(copy);
    emit editor->buttonList->activated(copy);
    EXPECT_EQ(button->commandId, 0);
    editor->anchorList->setCurrentIndex(12);
    emit editor->anchorList->activated(12);
    // The stacked anchor's offset stays until the user sets one.
    editor->positionX = 0;
    editor->positionY = 0;
    emit editor->positionXField->valueWasChanged();
    EXPECT_EQ(button->x, view.width() / 2);
    EXPECT_EQ(button->y, view.height() / 2);

    // With the cube selected, a click on the button runs "Copy" through the controller,
    // which names the command on the status line.
    managers->selectionManager->setSelectionMode(4);
    cube->setSelected(true);
    managers->selectionManager->notifySelectionChanged(true);
    const QPoint onButton(button->x + button->width / 2, view.height() - 1 - (button->y + button->height / 2));
    SceneCommandManager* commands = managers->commandManager;
    ASSERT_EQ(commands->clipboardObjects.count, 0);
    QTest::mouseClick(window->glWidget, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Copy"));
    // The cube is on the clipboard (objects are copied by reference), the scene unchanged.
    ASSERT_EQ(commands->clipboardObjects.count, 1);
    EXPECT_EQ(commands->clipboardObjects[0], cube);
    EXPECT_EQ(managers->objectManager->objects.count, 1);

    // With "Allow Dragging" on, a press on the button and a drag carry it with the pointer
    // and run no command; the editor's position fields follow at each step.
    SceneDisplayManager::allowButtonDragging = true;
    const int xBefore = button->x, yBefore = button->y;
    auto send = [this](QEvent::Type type, const QPoint& at, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent event(type, at, window->glWidget->mapToGlobal(at), which, held, Qt::NoModifier);
        QApplication::sendEvent(window->glWidget, &event);
    };
    window->statusBar()->clearMessage();
    send(QEvent::MouseButtonPress, onButton, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; i++) {
        send(QEvent::MouseMove, onButton + QPoint(10 * i, 5 * i), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(button->x, xBefore + 10 * i) << i;
        EXPECT_EQ(editor->positionX, button->offsetX) << i;
        EXPECT_EQ(editor->positionY, button->offsetY) << i;
    }
    send(QEvent::MouseButtonRelease, onButton + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
    SceneDisplayManager::allowButtonDragging = false;
    // The viewport's rows run upwards.
    EXPECT_EQ(button->x, xBefore + 40);
    EXPECT_EQ(button->y, yBefore - 20);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << window->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(commands->clipboardObjects.count, 1);

    // Delete in the tree removes it.
    editor->tree->setFocus();
    QTest::keyClick(editor->tree, Qt::Key_Delete);
    EXPECT_EQ(page->buttons.count, 0);
    EXPECT_EQ(editor->currentButton, nullptr);
}

} // namespace
