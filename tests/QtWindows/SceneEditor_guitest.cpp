// The scene editor on a scene of real managers: its rows follow the scene, row selections
// reach the scene's selection, renames and group changes are undo steps, and the row
// buttons hide, lock and shade objects and groups.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtObjectWindow.h"
#include "QtWindows/qtSceneEditorWidget.h"
#include "QtWindows/qtTarnPushButton.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SceneEditor : public ::testing::Test {
protected:
    void TearDown() override { qtShapeEditWidget::defaultLayerType = 100087; }

    // Opens the window with both top rows expanded.
    void open()
    {
        window.resize(320, 700);
        window.show();
        window.showWindow();
        window.sceneRoot->setExpanded(true);
        window.groupsRoot->setExpanded(true);
        // The layout gives the tree its size at the next turn of the event loop.
        QApplication::processEvents();
        window.makeWidgetsInView();
    }

    Shape* add(Shape* shape)
    {
        shape->refresh(true, true, -1);
        scene.objects.addShape(shape);
        return shape;
    }
    Group* addGroup(int type, std::vector<Geometry*> members, std::vector<InnerShape*> shapes)
    {
        GrowArray<Geometry*> m;
        for (Geometry* g : members)
            m.append(g);
        GrowArray<InnerShape*> s;
        for (InnerShape* x : shapes)
            s.append(x);
        Group* group = new Group(type, m, s);
        scene.objects.addGroup(group);
        return group;
    }

    qtObjectTreeItem* objectRow(int i) { return static_cast<qtObjectTreeItem*>(window.sceneRoot->child(i)); }
    qtObjectTreeItem* groupRow(int i) { return static_cast<qtObjectTreeItem*>(window.groupsRoot->child(i)); }
    qtShapeEditWidget* shapeRow(int i)
    {
        window.makeWidgetsInView();
        return dynamic_cast<qtShapeEditWidget*>(objectRow(i)->rowWidget);
    }
    qtGroupEditWidget* groupWidget(int i)
    {
        window.makeWidgetsInView();
        return dynamic_cast<qtGroupEditWidget*>(groupRow(i)->rowWidget);
    }
    // Whether the tree's selection holds the row (the item's own flag lags behind changes
    // made while a selection change is handled).
    bool inTreeSelection(QTreeWidgetItem* row) { return window.tree->selectionModel()->isSelected(window.tree->indexOfItem(row)); }
    // Selects exactly these rows in the tree, as clicks with Ctrl would.
    void selectRows(std::vector<QTreeWidgetItem*> rows)
    {
        window.tree->clearSelection();
        for (QTreeWidgetItem* row : rows)
            row->setSelected(true);
    }
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < window.sceneRoot->childCount(); i++)
            names.push_back(window.sceneRoot->child(i)->text(0).toStdString());
        return names;
    }

    DispatchScene scene;
    qtObjectWindow window{nullptr, GrowString("Scene Editor"), &scene.record};
};

TEST_F(SceneEditor, RowsFollowTheSceneAndTheTopRowsAreInert)
{
    open();
    EXPECT_EQ(window.tree->topLevelItemCount(), 2);
    EXPECT_EQ(window.sceneRoot->text(0), QStringLiteral("Scene"));
    EXPECT_EQ(window.groupsRoot->text(0), QStringLiteral("Groups"));
    EXPECT_EQ(window.sceneRoot->childCount(), 0);
    EXPECT_EQ(window.groupsRoot->childCount(), 0);
    for (QTreeWidgetItem* root : {static_cast<QTreeWidgetItem*>(window.sceneRoot), static_cast<QTreeWidgetItem*>(window.groupsRoot)})
        EXPECT_EQ(root->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(window.tree->columnCount(), 2);
    EXPECT_EQ(window.tree->indentation(), 14);
    EXPECT_EQ(window.tree->objectName(), QStringLiteral("Draw Border"));

    Shape* a = add(makeCubeShape());
    Shape* b = add(makeGridShape(2, 2));
    a->name = GrowString("A");
    b->name = GrowString("B");
    window.refresh();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(objectRow(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);

    // A new object goes to the end whatever its place in the list; a deleted one loses its row.
    Shape* c = makeCubeShape();
    c->name = GrowString("C");
    GrowArray<Shape*> gone;
    gone.append(a);
    scene.objects.removeShapes(gone, true);
    scene.objects.objects.insertAt(0, c);
    window.refresh();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"B", "C"}));
    scene.objects.objects.remove(c);
    c->recycle();
    window.refresh();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"B"}));

    // Clicking a top row selects nothing.
    QTest::mouseClick(window.tree->viewport(), Qt::LeftButton, {}, window.tree->visualItemRect(window.sceneRoot).center());
    EXPECT_TRUE(window.tree->selectedItems().isEmpty());

    // The hidden window keeps its tree and rows.
    window.windowHidden();
    EXPECT_EQ(window.sceneRoot->childCount(), 1);
}

TEST_F(SceneEditor, ANonAsciiNameStaysByteIdenticalThroughRefreshes)
{
    open();
    Shape* cube = add(makeCubeShape());
    const char* name = "W\xc3\xbc" "rfel \xe2\x9c\x93";
    cube->name = GrowString(name);
    for (int i = 0; i < 100; i++)
        window.refresh();
    EXPECT_STREQ(cube->name.cStr(), name);
    EXPECT_EQ(objectRow(0)->text(0), QString::fromUtf8(name));
    EXPECT_EQ(scene.commands.editHistory->undoStack.count, 0);
}

TEST_F(SceneEditor, RenamesAreUndoStepsAndTakeAnyText)
{
    open();
    Shape* cube = add(makeCubeShape());
    Group* group = addGroup(GroupObjects, {cube}, {cube});
    cube->name = GrowString("Cube");
    group->name = GrowString("Set");
    window.refresh();

    struct Case {
        QString text;
        std::string stored;
    };
    QString longText(100000, QChar('x'));
    QString withNul = QStringLiteral("ab");
    withNul.append(QChar(0));
    withNul.append(QStringLiteral("cd"));
    const Case cases[] = {
        {QString::fromUtf8("W\xc3\xbc" "rfel"), "W\xc3\xbc" "rfel"},
        {QString(), ""},
        {withNul, "ab"},
        {QString::fromUtf8("\xe2\x80\x8f" "abc\xe2\x80\x8e"), "\xe2\x80\x8f" "abc\xe2\x80\x8e"},
        {longText, std::string(100000, 'x')},
    };
    for (const Case& c : cases) {
        for (int row = 0; row < 2; row++) {
            qtObjectTreeItem* item = row == 0 ? objectRow(0) : groupRow(0);
            GrowString& name = row == 0 ? cube->name : group->name;
            const std::string before = name.cStr();
            const int steps = scene.commands.editHistory->undoStack.count;
            item->setText(0, c.text);
            EXPECT_EQ(std::string(name.cStr()), c.stored);
            if (c.stored != before) {
                EXPECT_EQ(scene.commands.editHistory->undoStack.count, steps + 1);
                scene.commands.undo();
                EXPECT_EQ(std::string(name.cStr()), before);
                scene.commands.redo();
                EXPECT_EQ(std::string(name.cStr()), c.stored);
            }
            window.refresh();
        }
    }
    // Renaming to the current name records nothing.
    const int steps = scene.commands.editHistory->undoStack.count;
    objectRow(0)->setText(0, QString::fromUtf8(cube->name.cStr()));
    EXPECT_EQ(scene.commands.editHistory->undoStack.count, steps);
}

TEST_F(SceneEditor, RowSelectionsReachTheScene)
{
    open();
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)));
    Shape* hidden = add(makeCubeShape(Point3D(6, 0, 0)));
    Shape* locked = add(makeCubeShape(Point3D(9, 0, 0)));
    hidden->setHidden(true);
    locked->setFlag2(GeomLocked, true);
    Shape* grid = add(makeGridShape(2, 1));
    grid->vertices[1]->setHidden(true);
    Group* vertices = addGroup(GroupVertices, {grid->vertices[0], grid->vertices[1], grid->vertices[2]}, {grid});
    window.refresh();

    // A row click selects its object alone.
    selectRows({objectRow(1)});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_TRUE(inTreeSelection(objectRow(1)));

    // Hidden and locked objects stay unselected, and the fill deselects their rows again.
    selectRows({objectRow(2), objectRow(3)});
    EXPECT_FALSE(hidden->isSelected());
    EXPECT_FALSE(locked->isSelected());
    EXPECT_FALSE(inTreeSelection(objectRow(2)));
    EXPECT_FALSE(inTreeSelection(objectRow(3)));

    // A vertex group's row: vertex mode, every other selection cleared, visible members selected.
    selectRows({objectRow(0), groupRow(0)});
    EXPECT_EQ(scene.selection.selectionMode, 0);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(grid->vertices[0]->isSelected());
    EXPECT_FALSE(grid->vertices[1]->isSelected());
    EXPECT_TRUE(grid->vertices[2]->isSelected());
    EXPECT_FALSE(grid->vertices[3]->isSelected());

    // Deselecting the group row deselects its members when no object row is selected.
    selectRows({});
    EXPECT_FALSE(grid->vertices[0]->isSelected());
    EXPECT_FALSE(grid->vertices[2]->isSelected());
    (void)vertices;
    // Selection changes made here record no edit step.
    EXPECT_EQ(scene.commands.editHistory->undoStack.count, 0);
}

TEST_F(SceneEditor, ObjectRowButtons)
{
    open();
    Shape* own = add(makeCubeShape());
    Shape* other1 = add(makeCubeShape(Point3D(3, 0, 0)));
    Shape* other2 = add(makeCubeShape(Point3D(6, 0, 0)));
    window.refresh();
    qtShapeEditWidget* row = shapeRow(0);
    ASSERT_NE(row, nullptr);

    // The shading cycle, and fast draw landing on flat.
    const int steps[][2] = {{0, 1}, {1, 3}, {3, 4}, {4, 0}, {2, 0}};
    for (const auto& step : steps) {
        own->setShadingMode(step[0]);
        row->shadingButtonClicked();
        EXPECT_EQ(own->shadingMode(), step[1]) << step[0];
    }

    // Middle click on shading: others in the row's mode go to wireframe, then back.
    own->setShadingMode(1);
    other1->setShadingMode(1);
    other2->setShadingMode(1);
    row->shadingButtonMiddleClicked();
    EXPECT_EQ(other1->shadingMode(), 4);
    EXPECT_EQ(other2->shadingMode(), 4);
    row->shadingButtonMiddleClicked();
    EXPECT_EQ(other1->shadingMode(), 1);
    // Others that disagree count as flat: a flat row sends them to wireframe.
    own->setShadingMode(0);
    other1->setShadingMode(3);
    row->shadingButtonMiddleClicked();
    EXPECT_EQ(other1->shadingMode(), 4);
    EXPECT_EQ(other2->shadingMode(), 4);

    // Isolation by middle clicks keeps the row's own object shown and unlocked.
    own->setHidden(true);
    row->hidingButtonMiddleClicked();
    EXPECT_FALSE(own->isHidden());
    EXPECT_TRUE(other1->isHidden() && other2->isHidden());
    row->hidingButtonMiddleClicked();
    EXPECT_FALSE(own->isHidden() || other1->isHidden() || other2->isHidden());
    row->lockingButtonMiddleClicked();
    EXPECT_TRUE((other1->modeFlags & ModeLocked) && (other2->modeFlags & ModeLocked));
    EXPECT_FALSE(own->modeFlags & ModeLocked);
    row->lockingButtonMiddleClicked();
    EXPECT_FALSE((other1->modeFlags & ModeLocked) || (other2->modeFlags & ModeLocked));

    // Left clicks on hiding and locking toggle the object itself.
    row->hidingButtonClicked();
    EXPECT_TRUE(own->isHidden());
    row->hidingButtonClicked();
    row->lockingButtonClicked();
    EXPECT_TRUE(own->modeFlags & ModeLocked);
    row->lockingButtonClicked();

    // None of this is an undo step.
    EXPECT_EQ(scene.commands.editHistory->undoStack.count, 0);
}

TEST_F(SceneEditor, LayerButtonAndItsDefault)
{
    open();
    Shape* own = add(makeCubeShape());
    Shape* other = add(makeCubeShape(Point3D(3, 0, 0)));
    window.refresh();
    qtShapeEditWidget* row = shapeRow(0);
    ASSERT_NE(row, nullptr);
    row->buildMenus();

    // "Set Default" to "Wireframe"; the row's object in wireframe turns flat, the other wire.
    QAction* wireDefault = nullptr;
    for (QAction* action : row->defaultLayerMenu->actions())
        if (sceneEditorEntryId(action) == 100093)
            wireDefault = action;
    ASSERT_NE(wireDefault, nullptr);
    row->layerMenuTriggered(wireDefault);
    EXPECT_EQ(qtShapeEditWidget::defaultLayerType, 100099);
    own->setShadingMode(4);
    row->layerButtonClicked();
    EXPECT_EQ(own->shadingMode(), 0);
    EXPECT_EQ(other->shadingMode(), 4);
    // The next click gives the others the row's (now flat) shading.
    row->layerButtonClicked();
    EXPECT_EQ(other->shadingMode(), 0);

    // Middle click with "Wireframe and Lock": flat unlocked becomes locked wireframe, and back.
    qtShapeEditWidget::defaultLayerType = 100087;
    row->layerButtonMiddleClicked();
    EXPECT_TRUE(own->modeFlags & ModeLocked);
    EXPECT_EQ(own->shadingMode(), 4);
    row->layerButtonMiddleClicked();
    EXPECT_FALSE(own->modeFlags & ModeLocked);
    EXPECT_EQ(own->shadingMode(), 0);

    // "Hide" toggles the others' hiding; the row's own object is spared.
    own->setHidden(true);
    row->toggleLayer(100081);
    EXPECT_FALSE(own->isHidden());
    EXPECT_TRUE(other->isHidden());
    row->toggleLayer(100081);
    EXPECT_FALSE(other->isHidden());
}

TEST_F(SceneEditor, GroupRowsHideLockAndIsolate)
{
    open();
    Shape* grid = add(makeGridShape(3, 1));
    Shape* cube = add(makeCubeShape(Point3D(5, 0, 0)));
    Shape* cube2 = add(makeCubeShape(Point3D(8, 0, 0)));
    // The middle grid edge shared by faces 0 and 1.
    Edge* shared = nullptr;
    for (Edge* e : grid->edges)
        if (e->faces.count == 2)
            shared = e;
    ASSERT_NE(shared, nullptr);
    addGroup(GroupEdges, {shared}, {grid});
    addGroup(GroupFaces, {grid->faces[0]}, {grid});
    addGroup(GroupPlain, {}, {});
    addGroup(GroupObjects, {cube}, {cube});
    window.refresh();
    ASSERT_EQ(window.groupsRoot->childCount(), 4);

    // The edge group shows the faces along its edges, with their corners.
    for (Face* f : grid->faces)
        f->setHidden(true);
    groupWidget(0)->setGroupHidden(false);
    EXPECT_FALSE(shared->faces[0]->isHidden());
    EXPECT_FALSE(shared->faces[1]->isHidden());
    for (FaceCorner& corner : shared->faces[0]->corners)
        EXPECT_FALSE(corner.vertex->isHidden());
    EXPECT_EQ(checkMeshInvariants(*grid), "");

    // Isolating the face group hides every other face of its shapes, with corners.
    for (Face* f : grid->faces)
        f->setHidden(false);
    groupWidget(1)->hidingButtonMiddleClicked();
    EXPECT_FALSE(grid->faces[0]->isHidden());
    EXPECT_TRUE(grid->faces[1]->isHidden());
    EXPECT_TRUE(grid->faces[2]->isHidden());
    for (FaceCorner& corner : grid->faces[0]->corners)
        EXPECT_FALSE(corner.vertex->isHidden());
    // Again: the outside is all hidden, so it is shown.
    groupWidget(1)->hidingButtonMiddleClicked();
    EXPECT_FALSE(grid->faces[2]->isHidden());

    // A plain group has no outside: isolating it changes nothing; its empty shape list
    // makes the shading middle click do nothing.
    groupWidget(2)->layerButtonClicked();
    groupWidget(2)->shadingButtonMiddleClicked();
    EXPECT_FALSE(cube->isHidden() || cube2->isHidden() || grid->faces[1]->isHidden());

    // The object group: locking button on, others locked by the middle click; component
    // groups' locking buttons are off.
    EXPECT_TRUE(groupWidget(3)->lockingButton->isEnabled());
    EXPECT_FALSE(groupWidget(1)->lockingButton->isEnabled());
    groupWidget(3)->lockingButtonMiddleClicked();
    EXPECT_TRUE(cube2->modeFlags & ModeLocked);
    EXPECT_TRUE(grid->modeFlags & ModeLocked);
    EXPECT_FALSE(cube->flags2 & GeomLocked);
    groupWidget(3)->lockingButtonMiddleClicked();
    EXPECT_FALSE(cube2->modeFlags & ModeLocked);

    // Group shading: "Smooth Flat Shade" is smooth; the middle click sends the outside to
    // wireframe when it shares the group's mode.
    groupWidget(3)->buildMenus();
    for (QAction* action : groupWidget(3)->shadingMenu->actions())
        if (action->text() == QStringLiteral("Smooth Flat Shade"))
            groupWidget(3)->shadingMenuTriggered(action);
    EXPECT_EQ(cube->shadingMode(), 1);
    grid->setShadingMode(1);
    cube2->setShadingMode(1);
    groupWidget(3)->shadingButtonMiddleClicked();
    EXPECT_EQ(cube2->shadingMode(), 4);
    EXPECT_EQ(grid->shadingMode(), 4);
    EXPECT_EQ(cube->shadingMode(), 1);
}

TEST_F(SceneEditor, GroupsWithRecycledMembersAreNeverReadThrough)
{
    open();
    Shape* grid = add(makeGridShape(3, 1));
    Shape* doomed = add(makeGridShape(2, 1));
    Group* faces = addGroup(GroupFaces, {doomed->faces[0], doomed->faces[1], grid->faces[1]}, {doomed, grid});
    window.refresh();
    // The object and its faces go back to their pools (poisoned under the sanitizer).
    GrowArray<Shape*> gone;
    gone.append(doomed);
    scene.objects.removeShapes(gone, true);
    scene.selection.notifySelectionChanged(true);

    selectRows({groupRow(0)});
    EXPECT_TRUE(grid->faces[1]->isSelected());
    groupWidget(0)->setGroupHidden(true);
    EXPECT_TRUE(grid->faces[1]->isHidden());
    groupWidget(0)->setGroupHidden(false);
    groupWidget(0)->hidingButtonMiddleClicked();
    EXPECT_TRUE(grid->faces[0]->isHidden());
    EXPECT_FALSE(grid->faces[1]->isHidden());
    groupWidget(0)->lockingButtonMiddleClicked();
    groupWidget(0)->layerButtonMiddleClicked();
    ASSERT_EQ(faces->members.count, 1);
    EXPECT_EQ(faces->members[0], grid->faces[1]);
    EXPECT_EQ(checkMeshInvariants(*grid), "");
}

TEST_F(SceneEditor, RemoveGroupAndSetMembersAreUndoSteps)
{
    open();
    Shape* a = add(makeCubeShape());
    Shape* b = add(makeCubeShape(Point3D(3, 0, 0)));
    Group* group = addGroup(GroupObjects, {a}, {a});
    window.refresh();
    window.tree->setCurrentItem(groupRow(0));
    QAction* remove = nullptr;
    QAction* setMembers = nullptr;
    for (QAction* action : window.groupMenu->actions()) {
        if (sceneEditorEntryId(action) == 100077)
            remove = action;
        if (sceneEditorEntryId(action) == 100078)
            setMembers = action;
    }
    ASSERT_TRUE(remove && setMembers);
    EXPECT_EQ(remove->text(), QStringLiteral("Remove Group"));
    EXPECT_EQ(setMembers->text(), QStringLiteral("Set Members"));

    // Set Members takes the current selection (the group row current, not selected).
    window.tree->selectionModel()->setCurrentIndex(window.tree->indexOfItem(groupRow(0)), QItemSelectionModel::NoUpdate);
    scene.selection.deselectAll();
    scene.selectObject(b);
    window.onContextMenuAction(setMembers);
    ASSERT_EQ(group->members.count, 1);
    EXPECT_EQ(group->members[0], b);
    scene.commands.undo();
    EXPECT_EQ(group->members[0], a);

    window.tree->setCurrentItem(groupRow(0));
    window.onContextMenuAction(remove);
    EXPECT_EQ(scene.objects.groups.count, 0);
    EXPECT_EQ(window.groupsRoot->childCount(), 0);
    scene.commands.undo();
    ASSERT_EQ(scene.objects.groups.count, 1);
    EXPECT_EQ(scene.objects.groups[0], group);
    window.refresh();
    EXPECT_EQ(window.groupsRoot->childCount(), 1);
    // Removed again and never undone: the history owns the group and frees it.
    scene.commands.redo();
    EXPECT_EQ(scene.objects.groups.count, 0);
}

TEST_F(SceneEditor, DropsAndDragsChangeNothing)
{
    open();
    add(makeCubeShape());
    add(makeCubeShape(Point3D(3, 0, 0)));
    window.refresh();
    EXPECT_FALSE(window.tree->dragEnabled());
    EXPECT_FALSE(window.tree->acceptDrops());
    QModelIndexList indexes;
    indexes << window.tree->indexOfItem(objectRow(0));
    QMimeData* data = window.tree->model()->mimeData(indexes);
    ASSERT_NE(data, nullptr);
    const QPoint at = window.tree->visualItemRect(objectRow(1)).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.tree->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.tree->viewport(), &drop);
    delete data;
    EXPECT_EQ(window.sceneRoot->childCount(), 2);
    EXPECT_EQ(window.tree->topLevelItemCount(), 2);
    window.refresh();
    EXPECT_EQ(window.sceneRoot->childCount(), 2);
}

TEST_F(SceneEditor, DeleteAndBackspaceSendTheDeleteCommand)
{
    open();
    Shape* cube = add(makeCubeShape());
    window.refresh();
    scene.selectObject(cube);
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        scene.window.log.clear();
        window.tree->setFocus();
        QTest::keyClick(window.tree, Qt::Key(key));
        ASSERT_FALSE(scene.window.log.empty());
        EXPECT_EQ(scene.window.log.front(), "command:10::0:0:0");
    }
}

TEST_F(SceneEditor, RowWidgetsAreMadeOnlyForRowsInView)
{
    open();
    for (int i = 0; i < 400; i++)
        add(makeCubeShape(Point3D(float(i), 0, 0)));
    window.refresh();
    QApplication::processEvents();
    EXPECT_EQ(window.sceneRoot->childCount(), 400);
    const int inView = window.tree->viewport()->height() / std::max(1, window.tree->visualItemRect(objectRow(0)).height()) + 2;
    EXPECT_LE(window.rowWidgetsMade, inView);
    EXPECT_NE(objectRow(0)->rowWidget, nullptr);
    EXPECT_EQ(objectRow(399)->rowWidget, nullptr);
    window.tree->scrollToItem(objectRow(399));
    QApplication::processEvents();
    EXPECT_NE(objectRow(399)->rowWidget, nullptr);
}

TEST_F(SceneEditor, ShapeInformationRows)
{
    open();
    Shape* grid = add(makeGridShape(2, 1));
    window.refresh();
    objectRow(0)->showShapeInfo();
    objectRow(0)->showShapeInfo();
    ASSERT_EQ(objectRow(0)->childCount(), 3);
    EXPECT_TRUE(objectRow(0)->infoShown);
    auto line = [&](int i) {
        return static_cast<qtTreeTextWidget*>(static_cast<qtObjectTreeItem*>(objectRow(0)->child(i))->rowWidget)->label->text();
    };
    EXPECT_EQ(line(0), QStringLiteral("6 Verts  7 Edges  2 Faces  "));
    EXPECT_EQ(line(1), QStringLiteral("Tri 0  Quad 2  5+: 0  "));
    EXPECT_EQ(line(2), QStringLiteral("Border Edges: 6  Lines: 0  "));
    EXPECT_EQ(objectRow(0)->child(0)->flags(), Qt::NoItemFlags);
    (void)grid;
}

} // namespace
