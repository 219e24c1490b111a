/*
 * Runs a window for editing pages of on-screen buttons, with a property panel above a tree of
 * pages and their buttons, and a row for loading and saving. The display manager's page list is
 * the real data; tree items carry only addresses, which are looked up in that list before they are
 * used. Selecting an item sets the current page or button, refresh copies its values into the
 * members the fields are bound to, and the field slots write changed values back and redraw. After
 * pages or buttons are added, removed or moved, updateTree must run to bring the items back in
 * line with the list.
 */
#include "QtWindows/qtButtonEditor.h"

#include "Base/CommandNames.h"
#include "Base/PathHelpers.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnTarnStyle.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QVariant>

#include <unordered_set>

namespace {

// The automatic anchor types: the page layout places these buttons, so no position row.
bool stackedAnchor(int type) { return (type >= 0 && type <= 3) || type == 14 || type == 15; }

// The one anchor type with its own percentages: refresh shows the percent fields for this type
// alone, and anchorValueChanged writes them for no other.
const int customAnchor = 13;

// The address is stored as a plain 64-bit number under column 1. The tree shows one column, so the
// number never appears on the screen.
QVariant addressData(const void* p) { return QVariant::fromValue<qulonglong>(qulonglong(reinterpret_cast<quintptr>(p))); }

// Gives null for a null item and also for an item without stored data, because an invalid QVariant
// converts to 0.
const void* addressOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<const void*>(quintptr(item->data(1, Qt::UserRole).toULongLong())) : nullptr;
}

QString commandText(int id) { return QString::fromUtf8(commandName(id)); }

QTreeWidgetItem* newButtonItem(PageButton* button)
{
    QTreeWidgetItem* item = new QTreeWidgetItem(QStringList(commandText(button->commandId)));
    item->setData(1, Qt::UserRole, addressData(button));
    return item;
}

QLabel* rightLabel(const char* text, QWidget* parent)
{
    QLabel* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

qtButtonEditor::qtButtonEditor(QWidget* parent, const GrowString& title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
}

qtButtonEditor::~qtButtonEditor() = default;

QSize qtButtonEditor::sizeHint() const { return QSize(230, 360); }

void qtButtonEditor::showWindow()
{
    if (!interfaceBuilt)
        buildInterface();
}

void qtButtonEditor::windowHidden() {}

// The result is an address that may belong to a page deleted since. Compare it with the display
// manager's list before reading through it; the same holds for buttonOfItem.
ButtonPage* qtButtonEditor::pageOfItem(const QTreeWidgetItem* item)
{
    return static_cast<ButtonPage*>(const_cast<void*>(addressOf(item)));
}

PageButton* qtButtonEditor::buttonOfItem(const QTreeWidgetItem* item)
{
    return static_cast<PageButton*>(const_cast<void*>(addressOf(item)));
}

bool qtButtonEditor::pageListed(const ButtonPage* page) const
{
    return page && managers && managers->displayManager && managers->displayManager->buttonPageIndex(page) >= 0;
}

// Finds the owner by comparing addresses page by page, so the button itself is not read and a
// stale pointer may be passed in. Null means that no page holds it.
ButtonPage* qtButtonEditor::pageHolding(const PageButton* button) const
{
    if (!button || !managers || !managers->displayManager)
        return nullptr;
    for (ButtonPage* page : managers->displayManager->buttonPages)
        if (page->buttons.contains(const_cast<PageButton*>(button)))
            return page;
    return nullptr;
}

// The slots that use currentPage or currentButton call this first, because pages and buttons can
// be removed while the editor still points at them. A pointer no longer found in the page list
// becomes null.
void qtButtonEditor::dropStalePointers()
{
    if (currentPage && !pageListed(currentPage))
        currentPage = nullptr;
    if (currentButton && !pageHolding(currentButton))
        currentButton = nullptr;
}

// The result ends in a slash so that callers can append a file name directly. userFolder must
// bring its own trailing slash: "U/" gives "U/Preferences/Buttons/".
GrowString qtButtonEditor::buttonsFolder() const
{
    GrowString folder;
    if (managers && managers->applicationManager)
        folder = managers->applicationManager->userFolder;
    return folder + "Preferences/Buttons/";
}

void qtButtonEditor::redraw()
{
    if (managers && managers->applicationManager)
        managers->applicationManager->refreshScene();
}

// The layout comes first, so that the redraw shows the buttons at their newly computed places.
void qtButtonEditor::relayAndRedraw()
{
    if (managers && managers->displayManager)
        managers->displayManager->layoutButtonPages();
    redraw();
}

void qtButtonEditor::buildInterface()
{
    // interfaceBuilt is set only at the very end, whereas tree is set part of the way through;
    // testing both also turns away a call that arrives while the widgets are being built.
    if (interfaceBuilt || tree)
        return;
    QGridLayout* grid = createGridLayout(false);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    propertyPanel = new QWidget(this);
    propertyPanel->setFixedHeight(150);
    QGridLayout* rows = new QGridLayout(propertyPanel);
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    // The check field is bound to the address of a bool, so without a display manager it needs
    // another one that lives as long; a static serves for that.
    static bool noDisplayDragging = false;
    allowDraggingCheck = new qnCheckField("Allow Dragging",
                                          display ? &SceneDisplayManager::allowButtonDragging : &noDisplayDragging,
                                          propertyPanel);
    rows->addWidget(allowDraggingCheck, 0, 0, 1, 3, Qt::AlignHCenter);
    rows->setRowMinimumHeight(1, 10);
    commandLabel = rightLabel("      Command ", propertyPanel);
    buttonList = new qnComboBox(propertyPanel, &buttonListIndex);
    QStringList names;
    // Ids without a name, or with an empty one, get no entry.
    for (int id = 0; id <= 305; id++)
        if (const char* name = commandName(id); name && *name)
            names << QString::fromUtf8(name);
    // After sorting, a position in the list says nothing about the command id, so refresh and
    // buttonListChanged both go by the text. The order is by character code: "Z" comes before "a".
    names.sort(Qt::CaseSensitive);
    buttonList->addItems(names);
    rows->addWidget(commandLabel, 2, 0);
    rows->addWidget(buttonList, 2, 1, 1, 2);
    const QString filter = SceneApplicationManager::imageFileFilter().toQString();
    upImageLabel = rightLabel("Up Image ", propertyPanel);
    upFileField = new qnFileField(propertyPanel, &upFile, filter, QString());
    upFileField->setMaximumWidth(500);
    rows->addWidget(upImageLabel, 3, 0);
    rows->addWidget(upFileField, 3, 1, 1, 2);
    downImageLabel = rightLabel("Down Image ", propertyPanel);
    downFileField = new qnFileField(propertyPanel, &downFile, filter, QString());
    downFileField->setMaximumWidth(500);
    rows->addWidget(downImageLabel, 4, 0);
    rows->addWidget(downFileField, 4, 1, 1, 2);
    anchorLabel = rightLabel("Anchor To ", propertyPanel);
    anchorList = new qnComboBox(propertyPanel, &anchorListIndex);
    // Added in the order of the name table, which makes the list index equal to the anchor type.
    // refresh and anchorListChanged use it as such without a conversion.
    for (const char* name : PageButton::anchorTypeNames)
        anchorList->addItem(QString::fromUtf8(name));
    rows->addWidget(anchorLabel, 5, 0);
    rows->addWidget(anchorList, 5, 1, 1, 2);
    persistentLabel = rightLabel("Persistent", propertyPanel);
    persistentCheck = new qnCheckField(QString(), &persistent, propertyPanel);
    rows->addWidget(persistentLabel, 6, 0);
    rows->addWidget(persistentCheck, 6, 1, 1, 2);
    positionLabel = rightLabel("Position XY ", propertyPanel);
    // The number fields are bound to members of the editor, not to the button: refresh fills the
    // members, and the value slots copy them into the button.
    positionXField = new qnNumberField(&positionX, propertyPanel);
    positionYField = new qnNumberField(&positionY, propertyPanel);
    anchorPercentLabel = rightLabel("Anchor % XY ", propertyPanel);
    anchorXField = new qnNumberField(&anchorPercentX, propertyPanel);
    anchorYField = new qnNumberField(&anchorPercentY, propertyPanel);
    for (QWidget* field : {static_cast<QWidget*>(positionXField), static_cast<QWidget*>(positionYField),
                           static_cast<QWidget*>(anchorXField), static_cast<QWidget*>(anchorYField)})
        field->setMaximumWidth(500);
    rows->addWidget(positionLabel, 7, 0);
    rows->addWidget(positionXField, 7, 1);
    rows->addWidget(positionYField, 7, 2);
    rows->addWidget(anchorPercentLabel, 8, 0);
    rows->addWidget(anchorXField, 8, 1);
    rows->addWidget(anchorYField, 8, 2);
    rows->setRowStretch(9, 1);
    rows->setColumnStretch(0, 0);
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(2, 1);
    grid->addWidget(propertyPanel, 0, 0, 1, 3);

    QWidget* buttonRow = new QWidget(this);
    QGridLayout* buttonGrid = new QGridLayout(buttonRow);
    buttonGrid->setContentsMargins(4, 4, 4, 4);
    insertBButton = new qnComIDButton("Add Button", buttonRow, -1);
    insertBButton->setFixedWidth(75);
    insertPButton = new qnComIDButton("Add Page", buttonRow, -1);
    insertPButton->setFixedWidth(75);
    upArrowButton = new qnComIDButton("", buttonRow, -1);
    upArrowButton->setFixedWidth(20);
    upArrowButton->setIcon(QPixmap(qnTarnStyle::up_button_xpm));
    downArrowButton = new qnComIDButton("", buttonRow, -1);
    downArrowButton->setFixedWidth(20);
    downArrowButton->setIcon(QPixmap(qnTarnStyle::down_button_xpm));
    buttonGrid->addWidget(insertBButton, 0, 0);
    buttonGrid->addWidget(insertPButton, 0, 1);
    buttonGrid->addWidget(upArrowButton, 0, 2);
    buttonGrid->addWidget(downArrowButton, 0, 3);
    grid->addWidget(buttonRow, 1, 1);

    tree = new QTreeWidget(this);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setIndentation(14);
    tree->setObjectName("Draw Border");
    // The tree has the keyboard focus while items are picked, so its Delete key is caught through
    // eventFilter.
    tree->installEventFilter(this);
    grid->addWidget(tree, 2, 0, 1, 3);

    QWidget* presetRow = new QWidget(this);
    QGridLayout* presetGrid = new QGridLayout(presetRow);
    presetGrid->setContentsMargins(4, 4, 4, 4);
    loadButton = new qnComIDButton("Load", presetRow, -1);
    loadButton->setFixedWidth(60);
    saveButton = new qnComIDButton("Save", presetRow, -1);
    saveButton->setFixedWidth(60);
    presetList = new qnComboBox(presetRow, &presetListIndex);
    // Entry 0 is a heading and not a preset; onPresetChoice ignores it.
    presetList->addItem("Presets");
    presetGrid->addWidget(loadButton, 0, 1);
    presetGrid->addWidget(saveButton, 0, 2);
    presetGrid->addWidget(presetList, 0, 3);
    // The empty outer columns 0 and 4 stretch equally and keep the three widgets in the middle.
    presetGrid->setColumnStretch(0, 100);
    presetGrid->setColumnStretch(4, 100);
    grid->addWidget(presetRow, 3, 0, 1, 3);

    // The connections must be in place before updateTree runs below, because its setSelected
    // reaches treeSelectionChanged through itemSelectionChanged.
    connect(tree, &QTreeWidget::itemChanged, this, &qtButtonEditor::treeNameChanged);
    connect(insertBButton, qOverload<int>(&qnComIDButton::clicked), this, &qtButtonEditor::insertBButtonPressed);
    connect(insertPButton, qOverload<int>(&qnComIDButton::clicked), this, &qtButtonEditor::insertPButtonPressed);
    // QComboBox emits activated only for a choice by the user. refresh and onPresetChoice can
    // therefore call setCurrentIndex without setting off these slots.
    connect(anchorList, qOverload<int>(&QComboBox::activated), this, &qtButtonEditor::anchorListChanged);
    connect(buttonList, qOverload<int>(&QComboBox::activated), this, &qtButtonEditor::buttonListChanged);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &qtButtonEditor::treeSelectionChanged);
    connect(positionXField, &qnNumberField::valueWasChanged, this, &qtButtonEditor::positionValueChanged);
    connect(positionYField, &qnNumberField::valueWasChanged, this, &qtButtonEditor::positionValueChanged);
    connect(anchorXField, &qnNumberField::valueWasChanged, this, &qtButtonEditor::anchorValueChanged);
    connect(anchorYField, &qnNumberField::valueWasChanged, this, &qtButtonEditor::anchorValueChanged);
    connect(upArrowButton, &QAbstractButton::clicked, this, &qtButtonEditor::moveUp);
    connect(downArrowButton, &QAbstractButton::clicked, this, &qtButtonEditor::moveDown);
    connect(upFileField, &qnFileField::fileChosen, this, &qtButtonEditor::upFileChosen);
    connect(downFileField, &qnFileField::fileChosen, this, &qtButtonEditor::downFileChosen);
    connect(saveButton, &QAbstractButton::clicked, this, &qtButtonEditor::saveButtonPressed);
    connect(loadButton, &QAbstractButton::clicked, this, &qtButtonEditor::loadButtonPressed);
    connect(persistentCheck, &qnCheckField::boolStateChanged, this, &qtButtonEditor::persistentCheckChanged);
    connect(presetList, qOverload<int>(&QComboBox::activated), this, &qtButtonEditor::onPresetChoice);

    fillPresetList();
    updateTree();
    // updateTree selects nothing when there is no page: the rows still need hiding.
    refresh();
    interfaceBuilt = true;
}

// Brings the tree in line with the page list in three stages: items of vanished pages go, the top
// level is put in page order, and then the children of each page are matched. Items that still
// stand for something are reused, which lets the earlier selection be restored at the end.
void qtButtonEditor::updateTree()
{
    // buildInterface calls updateTree itself, so on this path the code below runs a second time
    // over a tree that already matches.
    if (!tree)
        buildInterface();
    if (!tree || !managers || !managers->displayManager)
        return;
    const GrowArray<ButtonPage*>& pages = managers->displayManager->buttonPages;
    // Changing an item in the tree emits itemChanged, as setFlags does below. While this flag is
    // set, treeNameChanged does not copy names from a half-filled tree into the pages.
    fillingTree = true;
    QList<QTreeWidgetItem*> selected = tree->selectedItems();
    {
        // Blocked so that clearing does not run treeSelectionChanged, which would reset the
        // current page and button in the middle of the update.
        const QSignalBlocker quiet(tree);
        tree->clearSelection();
    }

    bool reorder = tree->topLevelItemCount() != pages.count;
    std::vector<std::pair<QTreeWidgetItem*, ButtonPage*>> kept;
    // i advances only past an item that stays; after a removal the next item has moved into the
    // same position.
    for (int i = 0; i < tree->topLevelItemCount();) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Looked up by address: a page deleted elsewhere is never read.
        const int j = managers->displayManager->buttonPageIndex(pageOfItem(item));
        if (j < 0) {
            tree->takeTopLevelItem(i);
            // selected holds bare item pointers. The item and its children, which are deleted
            // along with it, must leave the list, or the selection step at the end would use freed
            // items.
            selected.removeAll(item);
            for (int c = 0; c < item->childCount(); c++)
                selected.removeAll(item->child(c));
            delete item;
            reorder = true;
            continue;
        }
        kept.emplace_back(item, pages[j]);
        // A position that differs from the page's index means the order changed. With items A, B
        // and pages B, A, item A at 0 finds index 1.
        if (j != i)
            reorder = true;
        i++;
    }
    if (reorder) {
        // takeTopLevelItem only detaches an item and does not delete it. The surviving items
        // remain reachable through kept and are added again in page order.
        while (tree->topLevelItemCount() > 0)
            tree->takeTopLevelItem(0);
        for (ButtonPage* page : pages) {
            QTreeWidgetItem* item = nullptr;
            for (const auto& pair : kept)
                if (pair.second == page)
                    item = pair.first;
            if (item) {
                tree->addTopLevelItem(item);
                continue;
            }
            item = new QTreeWidgetItem(QStringList(QString::fromUtf8(page->name.cStr())));
            item->setData(1, Qt::UserRole, addressData(page));
            tree->addTopLevelItem(item);
            // Page items become editable, and their text is the page name. Button items keep the
            // default flags, which do not include editing, so their command names cannot be typed
            // over.
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            for (PageButton* button : page->buttons)
                item->addChild(newButtonItem(button));
        }
    }

    for (int t = 0; t < tree->topLevelItemCount() && t < pages.count; t++) {
        QTreeWidgetItem* pageItem = tree->topLevelItem(t);
        const GrowArray<PageButton*>& buttons = pages[t]->buttons;
        // Collects the buttons that already have an item. insert reports false for a button seen
        // before, so a second item for the same button is deleted just like one whose button has
        // left the page.
        std::unordered_set<const void*> withItem;
        for (int k = 0; k < pageItem->childCount();) {
            QTreeWidgetItem* child = pageItem->child(k);
            PageButton* button = buttonOfItem(child);
            if (!buttons.contains(button) || !withItem.insert(button).second) {
                pageItem->takeChild(k);
                selected.removeAll(child);
                delete child;
                continue;
            }
            k++;
        }
        for (PageButton* button : buttons)
            if (withItem.insert(button).second) {
                pageItem->addChild(newButtonItem(button));
                // Opened so that the button just added can be seen.
                pageItem->setExpanded(true);
            }
        // Moves a child to the index its button has in the page. For a swap of neighbours,
        // children B, A with buttons A, B: B at 0 belongs at 1, is taken out and put back there,
        // and A slides to 0.
        for (int k = 0; k < pageItem->childCount(); k++) {
            const int m = buttons.indexOf(buttonOfItem(pageItem->child(k)));
            if (m >= 0 && m != k) {
                QTreeWidgetItem* child = pageItem->takeChild(k);
                pageItem->insertChild(m, child);
            }
        }
    }
    fillingTree = false;

    tree->clearSelection();
    // The first item that was selected and still exists is selected again, otherwise the first
    // page. Either one reaches treeSelectionChanged by signal; an empty tree sends none, hence the
    // direct call.
    if (!selected.isEmpty())
        selected.first()->setSelected(true);
    else if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setSelected(true);
    else
        treeSelectionChanged();
}

// Works out the current page or button afresh from the tree. The first selected item from the top
// wins, a page before its own buttons. At most one of currentPage and currentButton is set: for a
// button, currentPage stays null although the display manager is told the page that holds it.
// refresh, anchorListChanged and moveSelection rely on this.
void qtButtonEditor::treeSelectionChanged()
{
    currentButton = nullptr;
    currentPage = nullptr;
    if (!tree || !managers || !managers->displayManager)
        return;
    SceneDisplayManager* display = managers->displayManager;
    bool found = false;
    for (int i = 0; i < tree->topLevelItemCount() && !found; i++) {
        QTreeWidgetItem* pageItem = tree->topLevelItem(i);
        const int index = display->buttonPageIndex(pageOfItem(pageItem));
        if (index < 0)
            continue;
        ButtonPage* page = display->buttonPages[index];
        if (pageItem->isSelected()) {
            display->setCurrentButtonPage(page);
            currentPage = page;
            found = true;
            break;
        }
        for (int k = 0; k < pageItem->childCount(); k++) {
            QTreeWidgetItem* child = pageItem->child(k);
            PageButton* button = buttonOfItem(child);
            // The address must still be in this page before the button becomes current, as the
            // item may be older than the last change to the page.
            if (child->isSelected() && page->buttons.contains(button)) {
                display->setCurrentButtonPage(page);
                currentButton = button;
                found = true;
                break;
            }
        }
    }
    redraw();
    refresh();
}

// Shows the rows that fit the selection and loads them: a button gets everything except the
// persistent row, a page only the anchor and persistent rows, and no selection hides them all.
// Values go into the bound members first, and updateFromValue then makes the fields show them.
void qtButtonEditor::refresh()
{
    if (!tree)
        return;
    dropStalePointers();
    // The anchor row is not in this list because a page uses it too.
    QWidget* const buttonOnly[] = {buttonList,      commandLabel, positionLabel,  anchorPercentLabel,
                                   upImageLabel,    downImageLabel, positionXField, positionYField,
                                   anchorXField,    anchorYField, upFileField,    downFileField};
    if (PageButton* button = currentButton) {
        for (QWidget* w : {static_cast<QWidget*>(buttonList), static_cast<QWidget*>(commandLabel),
                           static_cast<QWidget*>(anchorLabel), static_cast<QWidget*>(anchorList),
                           static_cast<QWidget*>(upImageLabel), static_cast<QWidget*>(downImageLabel),
                           static_cast<QWidget*>(upFileField), static_cast<QWidget*>(downFileField)})
            w->show();
        persistentLabel->hide();
        persistentCheck->hide();
        positionX = button->offsetX;
        positionY = button->offsetY;
        anchorPercentX = button->anchorXPercent;
        anchorPercentY = button->anchorYPercent;
        upFile = button->upImageFile;
        downFile = button->downImageFile;
        upFileField->updateFromValue();
        downFileField->updateFromValue();
        positionXField->updateFromValue();
        positionYField->updateFromValue();
        // An anchor type outside the list leaves the combo box on its former entry.
        if (button->anchorType >= 0 && button->anchorType < anchorList->count())
            anchorList->setCurrentIndex(button->anchorType);
        selectComboItemByText(buttonList, GrowString(commandName(button->commandId)));
        // Three cases follow from the type: 0 to 3, 14 and 15 hide both position and percent, 13
        // shows both, and the others, such as 5, show the position alone.
        const bool stacked = stackedAnchor(button->anchorType);
        positionLabel->setVisible(!stacked);
        positionXField->setVisible(!stacked);
        positionYField->setVisible(!stacked);
        const bool custom = button->anchorType == customAnchor;
        anchorPercentLabel->setVisible(custom);
        anchorXField->setVisible(custom);
        anchorYField->setVisible(custom);
        if (custom) {
            anchorXField->updateFromValue();
            anchorYField->updateFromValue();
        }
        // Leaves here because the loop at the end hides the very rows that were just shown.
        return;
    }
    if (ButtonPage* page = currentPage) {
        anchorList->show();
        anchorLabel->show();
        persistentLabel->show();
        persistent = page->persistent;
        persistentCheck->updateFromValue();
        persistentCheck->show();
        // A page has no anchor type of its own here, so the list shows that of its first button
        // even when the others differ. For an empty page the list keeps its former entry.
        if (page->buttons.count > 0 && page->buttons[0]->anchorType >= 0 &&
            page->buttons[0]->anchorType < anchorList->count())
            anchorList->setCurrentIndex(page->buttons[0]->anchorType);
    } else {
        anchorList->hide();
        anchorLabel->hide();
        persistentLabel->hide();
        persistentCheck->hide();
    }
    for (QWidget* w : buttonOnly)
        w->hide();
}

void qtButtonEditor::insertBButtonPressed()
{
    if (!managers || !managers->displayManager)
        return;
    dropStalePointers();
    PageButton* button = new PageButton(150, buttonsFolder() + "No Function.png", 0, 0, 50, 50);
    // The new button takes over the anchor type of the selected one, so it is placed in the same
    // manner.
    if (currentButton)
        button->setAnchor(currentButton->anchorType);
    managers->displayManager->addPageButton(button, nullptr);
    relayAndRedraw();
    updateTree();
}

void qtButtonEditor::insertPButtonPressed()
{
    if (!managers || !managers->displayManager)
        return;
    // The new page is handed to the display manager; the editor keeps no pointer of its own and
    // finds the page again through updateTree.
    managers->displayManager->addButtonPage(new ButtonPage(GrowString("New Button Page")));
    relayAndRedraw();
    updateTree();
}

void qtButtonEditor::positionValueChanged()
{
    dropStalePointers();
    if (!currentButton)
        return;
    // The fields are bound to positionX and positionY, which therefore already hold the new values
    // when this slot runs.
    currentButton->setOffset(positionX, positionY);
    relayAndRedraw();
}

void qtButtonEditor::anchorValueChanged()
{
    dropStalePointers();
    if (!currentButton || currentButton->anchorType != customAnchor)
        return;
    currentButton->anchorXPercent = anchorPercentX;
    currentButton->anchorYPercent = anchorPercentY;
    relayAndRedraw();
}

void qtButtonEditor::anchorListChanged(int index)
{
    dropStalePointers();
    if (currentButton) {
        currentButton->setAnchor(index);
    } else if (currentPage) {
        // With a page selected, the choice goes to all its buttons and replaces any differing
        // types among them.
        for (PageButton* button : currentPage->buttons)
            button->setAnchor(index);
    } else {
        return;
    }
    relayAndRedraw();
    // Which of the position and percent rows are visible depends on the anchor type, so the panel
    // is set up again.
    refresh();
}

void qtButtonEditor::buttonListChanged(int)
{
    dropStalePointers();
    if (!currentButton)
        return;
    const GrowString name = growStringFromQString(buttonList->currentText());
    const int id = commandIdFromName(name.cStr());
    // A negative id means the text names no command; the button then stays as it was. Otherwise
    // the image is the file in the buttons folder named after the command, with ".png" added.
    if (id >= 0) {
        currentButton->commandId = id;
        currentButton->loadUpImage(buttonsFolder() + name + ".png");
        for (int i = 0; i < tree->topLevelItemCount(); i++) {
            QTreeWidgetItem* pageItem = tree->topLevelItem(i);
            for (int k = 0; k < pageItem->childCount(); k++)
                if (buttonOfItem(pageItem->child(k)) == currentButton)
                    pageItem->child(k)->setText(0, commandText(id));
        }
    }
    redraw();
}

void qtButtonEditor::moveUp() { moveSelection(-1); }

void qtButtonEditor::moveDown() { moveSelection(1); }

void qtButtonEditor::moveSelection(int direction)
{
    dropStalePointers();
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    if (!display)
        return;
    if (currentButton) {
        if (ButtonPage* page = pageHolding(currentButton)) {
            if (direction > 0)
                page->moveButtonDown(currentButton);
            else
                page->moveButtonUp(currentButton);
            updateTree();
        }
    } else if (currentPage) {
        const int i = display->buttonPageIndex(currentPage);
        if (i >= 0) {
            if (direction > 0 && i + 1 < display->buttonPages.count)
                display->swapButtonPages(i, i + 1);
            else if (direction <= 0 && i > 0)
                display->swapButtonPages(i, i - 1);
            updateTree();
        }
    }
    relayAndRedraw();
}

void qtButtonEditor::upFileChosen()
{
    dropStalePointers();
    if (!currentButton)
        return;
    upFile = findExistingFile(upFile, buttonsFolder());
    currentButton->loadUpImage(upFile);
    redraw();
}

void qtButtonEditor::downFileChosen()
{
    dropStalePointers();
    if (!currentButton)
        return;
    downFile = findExistingFile(downFile, buttonsFolder());
    currentButton->loadDownImage(downFile);
    redraw();
}

void qtButtonEditor::treeNameChanged(QTreeWidgetItem*, int)
{
    if (fillingTree || !tree || !managers || !managers->displayManager)
        return;
    SceneDisplayManager* display = managers->displayManager;
    for (int i = 0; i < tree->topLevelItemCount(); i++) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const int index = display->buttonPageIndex(pageOfItem(item));
        if (index >= 0)
            display->buttonPages[index]->name = growStringFromQString(item->text(0));
    }
}

void qtButtonEditor::saveButtonPressed()
{
    if (managers && managers->applicationManager)
        managers->applicationManager->saveButtonSettings();
}

void qtButtonEditor::loadButtonPressed()
{
    if (!managers || !managers->applicationManager)
        return;
    managers->applicationManager->loadButtonSettings();
    updateTree();
    refresh();
    redraw();
}

void qtButtonEditor::persistentCheckChanged()
{
    dropStalePointers();
    if (currentPage)
        currentPage->persistent = persistent;
}

GrowString qtButtonEditor::presetFolder() const
{
    GrowString folder;
    if (managers && managers->applicationManager)
        folder = managers->applicationManager->userFolder;
    return folder + "Preferences/Presets/" + title() + "/";
}

void qtButtonEditor::fillPresetList()
{
    if (!presetList)
        return;
    presetList->clear();
    presetList->addItem("Presets");
    const QDir folder(QFile::decodeName(presetFolder().cStr()));
    for (const QString& name : folder.entryList(QStringList("*.tnp"), QDir::Files))
        presetList->addItem(name.left(name.size() - 4));
}

void qtButtonEditor::onPresetChoice(int choice)
{
    if (choice == 0 || !presetList || !managers || !managers->applicationManager)
        return;
    const QString name = presetList->itemText(choice);
    presetList->setCurrentIndex(0);
    SceneApplicationManager* application = managers->applicationManager;
    if (application->messageBox(GrowString("Loading a preset will overwrite current settings.  Continue?"), false) == 1)
        application->loadButtonSettingsFile(presetFolder() + growStringFromQString(name) + ".tnp");
    updateTree();
    refresh();
    fillPresetList();
}

void qtButtonEditor::keyPressEvent(QKeyEvent* event)
{
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    if (event->key() == Qt::Key_Delete && display && tree) {
        for (int i = 0; i < tree->topLevelItemCount(); i++) {
            QTreeWidgetItem* pageItem = tree->topLevelItem(i);
            const int index = display->buttonPageIndex(pageOfItem(pageItem));
            if (index < 0)
                continue;
            ButtonPage* page = display->buttonPages[index];
            if (pageItem->isSelected()) {
                display->removeButtonOrPage(page, nullptr);
                continue;
            }
            for (int k = 0; k < pageItem->childCount(); k++) {
                PageButton* button = buttonOfItem(pageItem->child(k));
                // removeButtonOrPage looks the button up in the page before using it.
                if (pageItem->child(k)->isSelected())
                    display->removeButtonOrPage(page, button);
            }
        }
    }
    updateTree();
    redraw();
}

bool qtButtonEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return qnWindow::eventFilter(watched, event);
}
