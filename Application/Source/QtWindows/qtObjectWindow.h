#pragma once
// The scene editor: one tree of the scene's objects (under "Scene") and groups (under
// "Groups"). Column 0 shows the name, which the user edits in place; column 1 holds the
// row's four buttons (qtSceneEditorWidget.h). Selecting rows selects the objects, or the
// members of groups, in the scene, and the scene's object selection is shown in the rows.
// Group rows have a context menu with "Remove Group" and "Set Members"; Delete or
// Backspace deletes the scene's selection through the Delete command.
//
// The window keeps no copy of the scene: rows point at their objects and groups, and are
// only trusted after the pointer was found, by address, in the scene's current lists.
// Renames, Remove Group and Set Members are each one undo step; selection changes,
// hiding, locking and shading record nothing.
//
// Rows are appended and kept in place while their object or group lives. Their button
// widgets are made only for rows scrolled into view, so ten thousand objects cost ten
// thousand plain rows and a screenful of widgets.

#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

#include <QItemSelection>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

class Group;
class QContextMenuEvent;
class QMenu;
class Shape;
class qnRowsLayout;
class qtObjectTree;
class qtSceneEditorWidget;
struct SceneManagers;

class qtObjectTreeItem : public QTreeWidgetItem {
public:
    enum { ObjectRow = 0, GroupRow = 1, TextRow = 4 };

    // A text row (the two top rows and the shape information rows).
    qtObjectTreeItem(const QString& text, qtObjectTree* tree, int kind);
    qtObjectTreeItem(Group* group, qtObjectTree* tree, int kind);
    qtObjectTreeItem(Shape* shape, qtObjectTree* tree, int kind);
    ~qtObjectTreeItem() override;

    // Column 0's text: the object's or the group's name (UTF-8), or the row's own text.
    QString displayName() const;
    // Replaces the row's children by three rows of counts of its object's mesh.
    void showShapeInfo();

    int kind;
    Shape* shape = nullptr;
    Group* group = nullptr;
    // The own text of a text row (named so that QTreeWidgetItem::text stays in reach).
    QString ownText;
    qtSceneEditorWidget* rowWidget = nullptr;
    qtObjectTree* tree;
    bool infoShown = false;
};

class qtObjectTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit qtObjectTree(QWidget* parent);

    // Runs whenever other rows may have come into view (scrolling, resizing, expanding).
    std::function<void()> viewMoved;

    QModelIndex indexOfItem(const QTreeWidgetItem* item) const { return indexFromItem(item); }

signals:
    void signalSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void signalContextMenu(QContextMenuEvent* e);

public slots:
    void onItemCollapsed(QTreeWidgetItem* item);
    void onItemExpanded(QTreeWidgetItem* item);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    // Delete and Backspace go on to the window.
    void keyPressEvent(QKeyEvent* event) override;
};

class qtObjectWindow : public qnWindow {
    Q_OBJECT
public:
    qtObjectWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qtObjectWindow() override;

    void showWindow() override;
    void windowHidden() override;
    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Makes the tree, the menu and the two top rows once, then fills.
    void buildInterface();
    // Makes the button widgets of the rows in view that have none yet.
    void makeWidgetsInView();

    bool fillingFromScene = false;
    bool selectingFromTree = false;
    bool interfaceBuilt = false;
    qtObjectTree* tree = nullptr;
    QWidget* parent;
    SceneManagers* managers;
    QMenu* groupMenu = nullptr;
    qtObjectTreeItem* sceneRoot = nullptr;
    qtObjectTreeItem* groupsRoot = nullptr;

    // How many row widgets were ever made (the benchmark's bound on widgets).
    int rowWidgetsMade = 0;

public slots:
    void onItemActivated(QTreeWidgetItem* item, int column);
    void onItemChanged(QTreeWidgetItem* item, int column);
    void onContextMenu(QContextMenuEvent* e);
    void onContextMenuAction(QAction* action);
    void onSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void updateFromScene();
    void updateSelectionFromScene();
    void updateScene();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The tree's change to the scene: the selection lists, then a redraw, with the
    // picking buffer rendered again only when it may show something else now.
    void carryToScene(bool pickingChanged);
    void fillObjectRows();
    void fillGroupRows();
    // Selects the object rows of selected objects and keeps the group rows' selection, in
    // one change of the selection model.
    void showObjectSelection();
    // The row's object or group when it is still in the scene's lists, else null.
    Shape* liveShape(const qtObjectTreeItem* row) const;
    Group* liveGroup(const qtObjectTreeItem* row) const;
    // The current item as a group row whose group is still listed, else null.
    qtObjectTreeItem* currentGroupRow() const;
};
