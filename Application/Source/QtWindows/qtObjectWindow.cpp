/*
 * Keeps a two-branch tree in step with the scene's objects and groups, in both directions.
 * updateFromScene drops rows whose object or group has left the scene, appends rows for new ones,
 * shows the scene's selection and then makes button widgets for the rows in view. The other way,
 * onSelectionChanged compares the selected rows with the scene, applies the difference, has the
 * view redrawn through carryToScene and fills again, so the rows show what the scene accepted. Two
 * flags keep the directions apart: fillingFromScene silences the tree's handlers during a fill,
 * and selectingFromTree holds off fills while a selection is carried over. buildInterface has to
 * run first, since fills and handlers return early without the tree.
 */
#include "QtWindows/qtObjectWindow.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/URchangeGroup.h"
#include "Managers/URrenameItem.h"
#include "Managers/UndoManager.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qtSceneEditorWidget.h"
#include "Shapes/Shape.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <unordered_set>
#include <vector>

namespace {

// Selectable, editable and enabled (35); the top rows only enabled (32).
const Qt::ItemFlags rowFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

// The ids given to the two menu entries. onContextMenuAction tells the entries apart by them and
// ignores other ids, so the two must differ.
const int removeGroupEntry = 100077;
const int setMembersEntry = 100078;

// The list's pointers as a hash set, so that checking every row against the scene costs one lookup
// a row instead of a scan of the list. Only addresses are stored and compared, so a row's pointer
// can be looked up even when its object is already gone.
template <typename T>
std::unordered_set<const void*> addressesOf(const GrowArray<T*>& list)
{
    // Asks for more than two buckets an entry, 7 for a list of 3; the 1 keeps the request above
    // zero for an empty list.
    std::unordered_set<const void*> set(size_t(list.count) * 2 + 1);
    for (T* x : list)
        set.insert(x);
    return set;
}

// Null when the index is out of range or the child is a plain tree item, so callers that cannot
// rule this out check the result.
qtObjectTreeItem* rowAt(QTreeWidgetItem* parent, int i) { return dynamic_cast<qtObjectTreeItem*>(parent->child(i)); }

// Takes the rows out, last first so the indices stay good, and deletes them with their
// widgets.
void deleteRows(QTreeWidgetItem* parent, std::vector<int>& indices)
{
    // The indices must come in ascending order, as the callers' loops over the children push them:
    // for {1, 4} row 4 is taken first and row 1 is still row 1.
    for (auto i = indices.rbegin(); i != indices.rend(); ++i) {
        QTreeWidgetItem* taken = parent->takeChild(*i);
        // The item's destructor does not touch rowWidget, so the widget is deleted here; for a row
        // that was never in view the pointer is null and the delete does nothing.
        if (qtObjectTreeItem* row = dynamic_cast<qtObjectTreeItem*>(taken))
            delete row->rowWidget;
        delete taken;
    }
    indices.clear();
}

} // namespace

// ---------------------------------------------------------------- qtObjectTreeItem

qtObjectTreeItem::qtObjectTreeItem(const QString& own, qtObjectTree* owner, int rowKind)
    : QTreeWidgetItem(rowKind), kind(rowKind), ownText(own), tree(owner)
{
}

// Stores only the pointer. The name is not taken here: the fill writes it with displayName once
// the row exists.
qtObjectTreeItem::qtObjectTreeItem(Group* shown, qtObjectTree* owner, int rowKind)
    : QTreeWidgetItem(rowKind), kind(rowKind), group(shown), tree(owner)
{
}

qtObjectTreeItem::qtObjectTreeItem(Shape* shown, qtObjectTree* owner, int rowKind)
    : QTreeWidgetItem(rowKind), kind(rowKind), shape(shown), tree(owner)
{
}

qtObjectTreeItem::~qtObjectTreeItem() = default;

// Reads the object or group without checking that it still exists, so the caller must have found
// it in the scene's lists first. An object or group row whose pointer is null falls back to
// ownText, which is empty for such rows.
QString qtObjectTreeItem::displayName() const
{
    // Names are UTF-8 both ways, so a name survives any number of refreshes byte for byte.
    if (kind == ObjectRow && shape)
        return QString::fromUtf8(shape->name.cStr());
    if (kind == GroupRow && group)
        return QString::fromUtf8(group->name.cStr());
    return ownText;
}

void qtObjectTreeItem::showShapeInfo()
{
    // Takes the old information rows out before anything else, so repeated calls do not pile up
    // rows; a row without an object is left with no children.
    for (QTreeWidgetItem* child : takeChildren())
        delete child;
    if (!shape)
        return;
    int tris = 0, quads = 0, more = 0, border = 0, lines = 0;
    for (Face* face : shape->faces) {
        const int n = face->corners.count;
        tris += n == 3;
        quads += n == 4;
        more += n >= 5;
    }
    for (Edge* edge : shape->edges) {
        border += edge->faces.count == 1;
        lines += edge->faces.count == 0;
    }
    const QString texts[] = {
        QString::asprintf("%i Verts  %i Edges  %i Faces  ", shape->vertices.count, shape->edges.count,
                          shape->faces.count),
        QString::asprintf("Tri %i  Quad %i  5+: %i  ", tris, quads, more),
        QString::asprintf("Border Edges: %i  Lines: %i  ", border, lines),
    };
    for (const QString& line : texts) {
        qtObjectTreeItem* info = new qtObjectTreeItem(QString(), tree, TextRow);
        info->setData(0, Qt::EditRole, QString());
        // Without flags the information rows can be neither selected nor edited, so they never
        // take part in selection or renaming.
        info->setFlags(Qt::NoItemFlags);
        addChild(info);
        qtTreeTextWidget* widget = new qtTreeTextWidget(line, tree);
        info->rowWidget = widget;
        // The view finds the place for the widget through the item's index, so the item must
        // already be in the tree: addChild comes first.
        if (tree)
            tree->setItemWidget(info, 1, widget);
    }
    infoShown = true;
}

// ---------------------------------------------------------------- qtObjectTree

qtObjectTree::qtObjectTree(QWidget*) : QTreeWidget(nullptr)
{
    connect(this, &QTreeWidget::itemCollapsed, this, &qtObjectTree::onItemCollapsed);
    connect(this, &QTreeWidget::itemExpanded, this, &qtObjectTree::onItemExpanded);
    // A dropped row would be a plain item standing for nothing: the tree takes no drags
    // and no drops.
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void qtObjectTree::onItemCollapsed(QTreeWidgetItem*) {}

void qtObjectTree::onItemExpanded(QTreeWidgetItem*)
{
    // viewMoved is empty until buildInterface sets it, and calling an empty std::function throws,
    // hence the check here and in the scroll and resize handlers.
    if (viewMoved)
        viewMoved();
}

// Replaces the default handling by a signal. The event lives only as long as this call, so a
// receiver must use it at once and not keep the pointer.
void qtObjectTree::contextMenuEvent(QContextMenuEvent* e) { emit signalContextMenu(e); }

void qtObjectTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class goes first so the view has repainted its state before listeners run. This is
    // called for selection changes made by code as well as by the user, which is why the window
    // needs fillingFromScene to tell them apart.
    QTreeView::selectionChanged(selected, deselected);
    emit signalSelectionChanged(selected, deselected);
}

void qtObjectTree::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first; the search for rows in view would otherwise start from the old
    // position.
    QTreeWidget::scrollContentsBy(dx, dy);
    if (viewMoved)
        viewMoved();
}

void qtObjectTree::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    if (viewMoved)
        viewMoved();
}

void qtObjectTree::keyPressEvent(QKeyEvent* event)
{
    // Delete and Backspace belong to the window, which deletes the scene's selection.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // An ignored key event is passed on to the parent widget, which is how it reaches the
        // window's own keyPressEvent.
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- qtObjectWindow

qtObjectWindow::qtObjectWindow(QWidget* parentWidget, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parentWidget, title), parent(parentWidget), managers(sceneManagers)
{
}

qtObjectWindow::~qtObjectWindow() = default;

QSize qtObjectWindow::sizeHint() const { return QSize(188, 240); }

QSize qtObjectWindow::minimumSizeHint() const { return QSize(130, 50); }

void qtObjectWindow::showWindow()
{
    // Built at the first showing only; later showings just fill again, as the scene may have
    // changed in the meantime.
    if (!interfaceBuilt)
        buildInterface();
    refresh();
}

void qtObjectWindow::windowHidden() {}

void qtObjectWindow::refresh() { updateFromScene(); }

void qtObjectWindow::buildInterface()
{
    if (interfaceBuilt)
        return;
    tree = new qtObjectTree(this);
    tree->setObjectName("Draw Border");
    tree->setIndentation(14);
    // A widget accepts only one layout, so the one the window already has must go before the new
    // one is installed. Deleting null is harmless if there is none.
    delete layout();
    qnRowsLayout* rows = new qnRowsLayout(this, qnRowsLayout::GridMode);
    rows->addRow(tree);
    tree->setSizePolicy(QSizePolicy::MinimumExpanding, tree->sizePolicy().verticalPolicy());
    rows->setContentsMargins(1, 1, 1, 1);

    groupMenu = new QMenu(this);
    groupMenu->addAction(new qnMenuAction(removeGroupEntry, "Remove Group", groupMenu));
    groupMenu->addAction(new qnMenuAction(setMembersEntry, "Set Members", groupMenu));

    tree->setAlternatingRowColors(true);
    tree->setSortingEnabled(false);
    tree->setColumnCount(2);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every row as high as a row of buttons, whether its widget exists yet or not: rows
    // keep their places as widgets appear, and the view need not measure each row.
    tree->setUniformRowHeights(true);
    // Column 1 stays at 78 pixels for the buttons and column 0 takes the rest: in a tree 188 wide
    // the names get about 110, less frame and scroll bar. Were the last section stretched, the
    // buttons' column would grow instead.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->resizeSection(1, 78);
    tree->header()->hide();

    sceneRoot = new qtObjectTreeItem(QStringLiteral("Scene"), tree, qtObjectTreeItem::TextRow);
    groupsRoot = new qtObjectTreeItem(QStringLiteral("Groups"), tree, qtObjectTreeItem::TextRow);
    for (qtObjectTreeItem* root : {sceneRoot, groupsRoot}) {
        root->setText(0, root->ownText);
        root->setFlags(Qt::ItemIsEnabled);
        QFont bold = root->font(0);
        bold.setBold(true);
        root->setFont(0, bold);
        // With uniform row heights the view measures the first row and uses that for all, so the
        // height of a button widget is given to the top rows, taken from a temporary one that is
        // gone after this statement.
        root->setSizeHint(1, qtSceneEditorWidget(nullptr).sizeHint());
    }
    tree->insertTopLevelItem(0, sceneRoot);
    tree->insertTopLevelItem(1, groupsRoot);

    // Connected after the top rows are set up, so that their texts and flags do not run the
    // handlers.
    connect(tree, &QTreeWidget::itemClicked, this, &qtObjectWindow::onItemActivated);
    connect(tree, &QTreeWidget::itemChanged, this, &qtObjectWindow::onItemChanged);
    connect(tree, &qtObjectTree::signalSelectionChanged, this, &qtObjectWindow::onSelectionChanged);
    connect(tree, &qtObjectTree::signalContextMenu, this, &qtObjectWindow::onContextMenu);
    connect(groupMenu, &QMenu::triggered, this, &qtObjectWindow::onContextMenuAction);
    tree->viewMoved = [this] { makeWidgetsInView(); };

    // Must be set before the fill, which returns at once while it is false.
    interfaceBuilt = true;
    updateFromScene();
}

// Compares the row's pointer with the scene's list and never reads through it, so a row whose
// object was deleted gives null. Meant for a single row; the loops over all rows use addressesOf
// instead.
Shape* qtObjectWindow::liveShape(const qtObjectTreeItem* row) const
{
    if (!row || row->kind != qtObjectTreeItem::ObjectRow || !row->shape || !managers || !managers->objectManager)
        return nullptr;
    return managers->objectManager->objects.contains(row->shape) ? row->shape : nullptr;
}

Group* qtObjectWindow::liveGroup(const qtObjectTreeItem* row) const
{
    if (!row || row->kind != qtObjectTreeItem::GroupRow || !row->group || !managers || !managers->objectManager)
        return nullptr;
    return managers->objectManager->groups.contains(row->group) ? row->group : nullptr;
}

// Goes by the current item, not the selection: with several group rows selected, the menu acts on
// one group.
qtObjectTreeItem* qtObjectWindow::currentGroupRow() const
{
    qtObjectTreeItem* row = tree ? dynamic_cast<qtObjectTreeItem*>(tree->currentItem()) : nullptr;
    return liveGroup(row) ? row : nullptr;
}

// Works in three steps: stamp the listed objects, check the rows, append what is missing. With
// objects A, B, C and rows A, D, row A is kept and restamped, D is removed, and B and C still
// carry the first stamp and get rows after A. Kept rows do not move, so the row order can differ
// from the list's. Each object's tag is overwritten.
void qtObjectWindow::fillObjectRows()
{
    const GrowArray<Shape*> objects = managers->objectManager->objects;
    const std::unordered_set<const void*> listed = addressesOf(objects);
    // Listed objects without a row carry the first stamp, those with a row the second.
    const int withoutRow = getUniqueLargeInt();
    const int withRow = getUniqueLargeInt();
    for (Shape* object : objects)
        object->tag = withoutRow;
    std::vector<int> gone;
    for (int i = 0; i < sceneRoot->childCount(); i++) {
        // The stamp also catches a second row for the same object: the first one has already set
        // it to withRow.
        qtObjectTreeItem* row = rowAt(sceneRoot, i);
        // A row's object is read only once it is found among the listed ones.
        if (!row || !listed.count(row->shape) || row->shape->tag == withRow) {
            gone.push_back(i);
            continue;
        }
        row->shape->tag = withRow;
        // A kept row shows the name as it is now (new rows are made with it).
        row->setData(0, Qt::EditRole, row->displayName());
    }
    deleteRows(sceneRoot, gone);
    QList<QTreeWidgetItem*> added;
    for (Shape* object : objects) {
        // Passes over objects that kept their row, and a repeated entry in the list, which the
        // line below has already restamped.
        if (object->tag != withoutRow)
            continue;
        object->tag = withRow;
        qtObjectTreeItem* row = new qtObjectTreeItem(object, tree, qtObjectTreeItem::ObjectRow);
        row->setData(0, Qt::EditRole, row->displayName());
        row->setFlags(rowFlags);
        added.append(row);
    }
    // The names were written while the rows were outside the tree, so they raised no itemChanged,
    // and one insertion takes in all new rows together.
    sceneRoot->addChildren(added);
}

void qtObjectWindow::fillGroupRows()
{
    const GrowArray<Group*> groups = managers->objectManager->groups;
    const std::unordered_set<const void*> listed = addressesOf(groups);
    // The groups' own scratch: which ones already have a row.
    std::unordered_set<const void*> withRow;
    std::vector<int> gone;
    for (int i = 0; i < groupsRoot->childCount(); i++) {
        qtObjectTreeItem* row = rowAt(groupsRoot, i);
        // The insert is reached only for listed groups and fails when an earlier row already
        // stands for the group, so dead and duplicate rows both go.
        if (!row || !listed.count(row->group) || !withRow.insert(row->group).second)
            gone.push_back(i);
    }
    deleteRows(groupsRoot, gone);
    QList<QTreeWidgetItem*> added;
    for (Group* group : groups) {
        // The same set now holds the groups with a kept row; inserting here also makes a group
        // listed twice get a single row.
        if (!withRow.insert(group).second)
            continue;
        qtObjectTreeItem* row = new qtObjectTreeItem(group, tree, qtObjectTreeItem::GroupRow);
        row->setData(0, Qt::EditRole, row->displayName());
        row->setFlags(rowFlags);
        added.append(row);
    }
    groupsRoot->addChildren(added);
}

// Must follow fillObjectRows: the loop reads each row's object without a check, relying on every
// row under "Scene" standing for a live one.
void qtObjectWindow::showObjectSelection()
{
    QAbstractItemModel* model = tree->model();
    const QModelIndex sceneIndex = tree->indexOfItem(sceneRoot);
    const QModelIndex groupsIndex = tree->indexOfItem(groupsRoot);
    QItemSelection selection;
    const int n = sceneRoot->childCount();
    int runStart = -1;
    // Joins neighbouring selected rows into ranges, so a large selection costs few entries: rows
    // 1, 2 and 4 selected give 1-2 and 4-4. The loop runs one step past the last row, where
    // nothing counts as selected, to close a run that reaches the end.
    for (int i = 0; i <= n; i++) {
        const bool selected = i < n && rowAt(sceneRoot, i)->shape->isSelected();
        if (selected && runStart < 0)
            runStart = i;
        if (!selected && runStart >= 0) {
            selection.select(model->index(runStart, 0, sceneIndex), model->index(i - 1, 1, sceneIndex));
            runStart = -1;
        }
    }
    // ClearAndSelect below would drop the group rows, which have no counterpart among the selected
    // objects, so the selected ones are added to the new selection first.
    for (const QModelIndex& index : tree->selectionModel()->selectedRows(0))
        if (index.parent() == groupsIndex)
            selection.select(index, model->index(index.row(), 1, groupsIndex));
    tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void qtObjectWindow::updateFromScene()
{
    // While the tree's selection is carried into the scene, a fill would undo it.
    if (selectingFromTree || !interfaceBuilt || !managers || !managers->objectManager)
        return;
    // The fill writes names and changes the selection, and both raise signals. With this set,
    // onItemChanged does not take them for renames and onSelectionChanged does not carry them back
    // into the scene.
    fillingFromScene = true;
    fillObjectRows();
    showObjectSelection();
    fillGroupRows();
    sceneRoot->setFlags(Qt::ItemIsEnabled);
    groupsRoot->setFlags(Qt::ItemIsEnabled);
    // Runs after both fills, when the widgets of vanished objects and groups are already deleted,
    // so only widgets of listed ones are refreshed.
    for (QTreeWidgetItem* parentRow : {static_cast<QTreeWidgetItem*>(groupsRoot), static_cast<QTreeWidgetItem*>(sceneRoot)})
        for (int i = 0; i < parentRow->childCount(); i++)
            if (qtObjectTreeItem* row = rowAt(parentRow, i); row && row->rowWidget)
                row->rowWidget->updateIcons();
    fillingFromScene = false;
    makeWidgetsInView();
}

void qtObjectWindow::makeWidgetsInView()
{
    if (!tree || !interfaceBuilt || !tree->isVisible())
        return;
    // Every setItemWidget asks the view to lay out all its rows again, which the next
    // itemBelow or visualItemRect would do at once: the rows in view are found first and
    // their widgets made after, so the rows are laid out once, not once a widget.
    const int bottom = tree->viewport()->height();
    std::vector<qtObjectTreeItem*> inView;
    // Starts at the topmost visible row and steps down through shown rows only, so the children of
    // a collapsed branch are passed over. In an empty view itemAt gives null and nothing is done.
    for (QTreeWidgetItem* item = tree->itemAt(QPoint(1, 1)); item; item = tree->itemBelow(item)) {
        if (tree->visualItemRect(item).top() > bottom)
            break;
        qtObjectTreeItem* row = dynamic_cast<qtObjectTreeItem*>(item);
        if (row && !row->rowWidget)
            inView.push_back(row);
    }
    // Setting rowWidget marks a row as served, so scrolling back to it makes no second widget.
    // Text rows, such as the two top ones, fall through to the continue.
    for (qtObjectTreeItem* row : inView) {
        if (row->kind == qtObjectTreeItem::ObjectRow && row->shape)
            row->rowWidget = new qtShapeEditWidget(row->shape, managers, this);
        else if (row->kind == qtObjectTreeItem::GroupRow && row->group)
            row->rowWidget = new qtGroupEditWidget(row->group, managers, this);
        else
            continue;
        rowWidgetsMade++;
        tree->setItemWidget(row, 1, row->rowWidget);
    }
}

// Changes only which rows are selected and leaves the rows themselves alone. Rows may therefore
// stand for objects that are gone, so each is looked up before its object is read; group rows all
// end up unselected.
void qtObjectWindow::updateSelectionFromScene()
{
    if (!interfaceBuilt)
        return;
    fillingFromScene = true;
    const GrowArray<Shape*> objects = managers->objectManager->objects;
    const std::unordered_set<const void*> listed = addressesOf(objects);
    for (int i = 0; i < groupsRoot->childCount(); i++)
        groupsRoot->child(i)->setSelected(false);
    for (int i = 0; i < sceneRoot->childCount(); i++) {
        qtObjectTreeItem* row = rowAt(sceneRoot, i);
        const bool live = row && listed.count(row->shape);
        sceneRoot->child(i)->setSelected(live && row->shape->isSelected());
    }
    fillingFromScene = false;
}

void qtObjectWindow::updateScene() { carryToScene(true); }

void qtObjectWindow::carryToScene(bool pickingChanged)
{
    if (!managers)
        return;
    SceneSelectionManager* selection = managers->selectionManager;
    // Announced before the redraw, and also when there is no application manager to redraw with.
    if (selection)
        selection->notifySelectionChanged(true);
    if (!managers->applicationManager)
        return;
    // A change of the selection alone only redraws the view. In object mode the picking
    // buffer holds every visible object, selected or not, and stays as it is; in the
    // component modes it holds the selected objects' elements and is rendered at the next
    // pick, so a row click does not render it over the whole scene. refreshScene runs the
    // display's scene-changed handling itself, which leaves the buffer to the next pick too.
    if (!pickingChanged) {
        SceneDisplayManager* display = managers->displayManager;
        if (selection && selection->selectionMode != SelectionBuffer::Objects && display && display->pickBuffer)
            display->pickBuffer->stale = true;
        managers->applicationManager->redrawViewport();
    } else {
        managers->applicationManager->refreshScene();
    }
}

// The two arguments tell only what changed, so they are ignored: the whole selection is read from
// the model and compared with the scene.
void qtObjectWindow::onSelectionChanged(QItemSelection, QItemSelection)
{
    if (fillingFromScene || !interfaceBuilt || !managers || !managers->objectManager)
        return;
    selectingFromTree = true;
    SceneObjectManager* objectManager = managers->objectManager;
    const GrowArray<Shape*> objects = objectManager->objects;
    const std::unordered_set<const void*> listedObjects = addressesOf(objects);
    const std::unordered_set<const void*> listedGroups = addressesOf(objectManager->groups);

    // The tree's selection, read once.
    std::vector<char> objectRowSelected(size_t(sceneRoot->childCount()), 0);
    std::vector<char> groupRowSelected(size_t(groupsRoot->childCount()), 0);
    const QModelIndex sceneIndex = tree->indexOfItem(sceneRoot);
    const QModelIndex groupsIndex = tree->indexOfItem(groupsRoot);
    for (const QModelIndex& index : tree->selectionModel()->selectedRows(0)) {
        if (index.parent() == sceneIndex && index.row() < int(objectRowSelected.size()))
            objectRowSelected[size_t(index.row())] = 1;
        else if (index.parent() == groupsIndex && index.row() < int(groupRowSelected.size()))
            groupRowSelected[size_t(index.row())] = 1;
    }
    // Members that edits recycled are dropped before any group is read.
    if (groupsRoot->childCount() > 0 && managers->selectionManager)
        managers->selectionManager->dropDeadGroupMembers();

    // All decisions are made before anything is applied, because selecting or deselecting one
    // group changes the state that isSelected and allMembersSelected report for the rest.
    std::vector<Shape*> objectsToSelect, objectsToDeselect;
    std::vector<Group*> groupsToSelect, groupsToDeselect;
    bool anyObjectRow = false;
    for (int i = 0; i < sceneRoot->childCount(); i++) {
        qtObjectTreeItem* row = rowAt(sceneRoot, i);
        const bool inTree = objectRowSelected[size_t(i)];
        anyObjectRow = anyObjectRow || inTree;
        if (!row || !listedObjects.count(row->shape))
            continue;
        if (inTree && !row->shape->isSelected())
            objectsToSelect.push_back(row->shape);
        else if (!inTree && row->shape->isSelected())
            objectsToDeselect.push_back(row->shape);
    }
    for (int i = 0; i < groupsRoot->childCount(); i++) {
        qtObjectTreeItem* row = rowAt(groupsRoot, i);
        if (!row || !listedGroups.count(row->group))
            continue;
        // A selected group row is always applied again, even if its members are selected already.
        // An unselected one matters only if all its members are still selected.
        if (groupRowSelected[size_t(i)])
            groupsToSelect.push_back(row->group);
        else if (row->group->allMembersSelected())
            groupsToDeselect.push_back(row->group);
    }

    // With an object row selected, groups are left alone. Say group G holds A and B, both
    // selected, and the user clicks A's row: G counts as to be deselected, but A is already
    // selected and so not in objectsToSelect, and deselecting G's members would lose it. B goes
    // through objectsToDeselect below.
    if (!anyObjectRow)
        for (Group* group : groupsToDeselect)
            group->deselectMembers();
    for (Shape* object : objectsToDeselect)
        object->setSelected(false);

    // Hidden and locked objects are skipped; the fill at the end then takes the selection off
    // their rows again.
    for (Shape* object : objectsToSelect)
        if (!object->isHidden() && !(object->flags2 & GeomLocked))
            object->setSelected(true);
    // Selected group rows win over object rows: everything is deselected first, so an object
    // picked along with a group stays selected only if the group's selection covers it.
    if (!groupsToSelect.empty()) {
        // Types 0 to 2 map to the mode of the same number and type 3 to mode 4. The last selected
        // group in row order decides for all: types 1 and then 3 give mode 4. A type outside 0 to
        // 3 leaves the mode as it is.
        static const int modeOfType[] = {0, 1, 2, 4};
        const int type = groupsToSelect.back()->type;
        SceneSelectionManager* selection = managers->selectionManager;
        if (selection) {
            if (type >= 0 && type <= 3)
                selection->setSelectionMode(modeOfType[type]);
            selection->deselectAll();
        }
        // In a component mode the objects keep their bits through deselectAll: only the
        // groups' members (and their shapes) are to stay selected.
        for (Shape* object : objects)
            if (listedObjects.count(object))
                object->setSelected(false);
        for (Group* group : groupsToSelect)
            group->selectMembers();
    }
    // Cleared before the calls below, since updateFromScene does nothing while it is set.
    selectingFromTree = false;
    // Selecting a group may have changed the selection mode, which renders the picking
    // buffer itself.
    carryToScene(false);
    // Brings the rows in line with the result, so that the object rows of a selected group's
    // members light up too.
    updateFromScene();
}

void qtObjectWindow::onItemChanged(QTreeWidgetItem* item, int column)
{
    // The fill's own writes are no renames.
    if (fillingFromScene || column != 0 || !managers || !managers->objectManager)
        return;
    qtObjectTreeItem* row = dynamic_cast<qtObjectTreeItem*>(item);
    // A row is of one kind, so at most one of the two is set; top rows, information rows and rows
    // of vanished items give neither and end here.
    Shape* shape = liveShape(row);
    Group* group = liveGroup(row);
    if (!shape && !group)
        return;
    const GrowString name = growStringFromQString(item->data(0, Qt::DisplayRole).toString());
    GrowString& current = shape ? shape->name : group->name;
    // An edit closed without a change, or any other write of the same text, leaves no undo step.
    if (name == current)
        return;
    // Made before the name is overwritten, while the item still carries the old one.
    URrenameItem* record = shape ? new URrenameItem(shape) : new URrenameItem(group);
    current = name;
    if (managers->commandManager && managers->commandManager->editHistory)
        managers->commandManager->editHistory->add(record);
    else
        delete record;
}

void qtObjectWindow::onItemActivated(QTreeWidgetItem*, int) {}

void qtObjectWindow::onContextMenu(QContextMenuEvent* e)
{
    // Opens over the name column of a group row only. popup returns at once; the choice arrives
    // later in onContextMenuAction.
    if (currentGroupRow() && tree->columnAt(e->pos().x()) == 0)
        groupMenu->popup(e->globalPos());
}

void qtObjectWindow::onContextMenuAction(QAction* action)
{
    const int id = sceneEditorEntryId(action);
    // Looked up again rather than remembered from the opening of the menu, because the scene may
    // have changed while it was open.
    qtObjectTreeItem* row = currentGroupRow();
    if (!row || (id != removeGroupEntry && id != setMembersEntry))
        return;
    SceneObjectManager* objectManager = managers->objectManager;
    UndoManager* history = managers->commandManager ? managers->commandManager->editHistory : nullptr;
    Group* group = row->group;
    // Made before the group is changed, and handed to the history only after the change is done.
    URchangeGroup* record = new URchangeGroup(objectManager, group);
    if (id == removeGroupEntry)
        objectManager->removeGroup(group);
    else
        objectManager->setGroupMembers(group);
    if (history) {
        history->add(record);
    } else {
        // Without a history nothing holds a removed group: it goes with the record.
        record->commit();
        delete record;
    }
    if (managers->applicationManager)
        managers->applicationManager->requestObjectWindowsUpdate();
    // The row of a removed group must not outlive it.
    updateFromScene();
}

void qtObjectWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Through the Delete command, so the active tool is offered it and the after-command
    // steps run.
    if (managers && managers->applicationManager)
        managers->applicationManager->sendCommand(10, "", 0, 0, 0);
    // The command may have removed objects, so this takes the full refreshScene path rather than
    // the mere redraw of a row click; the fill after it drops their rows.
    updateScene();
    updateFromScene();
}
