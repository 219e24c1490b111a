/*
 * Lists the named commands with their keys and turns a key press over the current row into an
 * assignment made by the application manager. The first showing builds the widgets and rows; each
 * showing then re-reads the keys into the rows that exist. Changing the filter, loading settings
 * or choosing a preset makes the rows again from the bindings table instead. The key, load and
 * save handlers do their work through the application manager and then bring the display up to
 * date.
 */
#include "QtWindows/qnShortcutWindow.h"

#include "Base/CommandNames.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/PresetRow.h"
#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnShortcutList.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace {

constexpr int lastListedCommand = 305;

SceneApplicationManager* applicationOf(SceneManagers* managers)
{
    return managers ? managers->applicationManager : nullptr;
}

// The first table entry of the command, or null.
const KeyShortcut* firstShortcutOf(const InputBindings* bindings, int commandId)
{
    if (!bindings)
        return nullptr;
    for (const KeyShortcut& entry : bindings->shortcuts)
        if (entry.commandId == commandId)
            return &entry;
    return nullptr;
}

} // namespace

qnShortcutWindow::qnShortcutWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
}

qnShortcutWindow::~qnShortcutWindow() = default;

QSize qnShortcutWindow::sizeHint() const { return QSize(230, 360); }

void qnShortcutWindow::showWindow()
{
    if (!built)
        buildContents();
    // Changes the keys and texts of existing rows; which commands have a row is decided in
    // fillCommandList.
    updateFromBindings();
    refresh();
}

void qnShortcutWindow::windowHidden() {}

void qnShortcutWindow::refresh() {}

void qnShortcutWindow::buildContents()
{
    qnRowsLayout* rows = createRowsLayout(false);
    rows->setMode(qnRowsLayout::GridMode);
    SceneApplicationManager* application = applicationOf(managers);
    // Fetched once and kept, so the table has to outlive this window's use of it. fillCommandList
    // reads it directly, while updateFromBindings asks the application manager.
    bindings = application ? application->inputBindings() : nullptr;
    onlyAssigned = false;
    setEnabled(true);

    presets = new PresetRow(this, &presetListIndex);
    presetList = presets->presetList;
    auto plainClick = static_cast<void (QAbstractButton::*)(bool)>(&QAbstractButton::clicked);
    connect(presets->loadButton, plainClick, this, &qnShortcutWindow::onLoadButton);
    connect(presets->saveButton, plainClick, this, &qnShortcutWindow::onSaveButton);
    // The cast names the int signal, as Qt has also had a QString overload of activated. Qt emits
    // it for a choice by the user and not for an index set by code, so refilling the list does not
    // count as a choice.
    connect(presetList, static_cast<void (QComboBox::*)(int)>(&QComboBox::activated), this,
            &qnShortcutWindow::onPresetChoice);

    list = new qnShortcutList(this);
    list->setAlternatingRowColors(true);
    // The check field gets the address of onlyAssigned, and onValueChanged takes no argument: the
    // refill reads the flag itself.
    onlyAssignedBox = new qnCheckField(QStringLiteral("Only Show Assigned"), &onlyAssigned, this);
    connect(onlyAssignedBox, &qnCheckField::boolStateChanged, this, &qnShortcutWindow::onValueChanged);

    QWidget* body = new QWidget(this);
    QGridLayout* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(list, 1, 0);
    grid->addWidget(onlyAssignedBox, 2, 0, Qt::AlignCenter);
    grid->addWidget(presets, 3, 0);
    rows->addRow(body);

    fillCommandList();
    fillPresetList();
    connect(list, &qnShortcutList::keyPressed, this, &qnShortcutWindow::onKeyPress);
    built = true;
}

void qnShortcutWindow::fillCommandList()
{
    if (!list)
        return;
    // Deletes the items, so row pointers taken earlier are dangling after this and the current row
    // is lost.
    list->clear();
    for (int id = 0; id <= lastListedCommand; id++) {
        const QString name = QString::fromUtf8(commandName(id));
        // Ids without a name get no row, so a row's position says nothing about its command id;
        // use commandId for that.
        if (name.isEmpty())
            continue;
        const KeyShortcut* entry = firstShortcutOf(bindings, id);
        if (onlyAssigned && !entry)
            continue;
        // Passing the list to the constructor inserts the item and gives the list ownership, so no
        // separate add or delete is needed.
        qnShortcutItem* row = new qnShortcutItem(name, id, list, QListWidgetItem::Type);
        if (entry) {
            row->setKey(entry->key);
            row->setModifierCode(entry->modifierCode);
            row->updateText();
        }
    }
    // The loop adds rows in id order; this puts them in name order through qnShortcutItem's
    // comparison.
    list->sortItems(Qt::AscendingOrder);
}

void qnShortcutWindow::updateFromBindings()
{
    if (!list)
        return;
    SceneApplicationManager* application = applicationOf(managers);
    for (int i = 0; i < list->count(); i++) {
        // The cast relies on fillCommandList putting nothing but qnShortcutItem rows into the
        // list.
        qnShortcutItem* row = static_cast<qnShortcutItem*>(list->item(i));
        int key = 0, modifierCode = 0;
        if (application && application->shortcutOfCommand(row->commandId(), &key, &modifierCode)) {
            row->setKey(key);
            row->setModifierCode(modifierCode);
        } else {
            row->clearKey();
        }
        // The setters do not touch the shown text, so a newly read key appears only after this
        // call.
        row->updateText();
    }
}

void qnShortcutWindow::updateRowTexts()
{
    if (!list)
        return;
    for (int i = 0; i < list->count(); i++)
        static_cast<qnShortcutItem*>(list->item(i))->updateText();
}

void qnShortcutWindow::onAction(QAction*) {}

void qnShortcutWindow::onValueChanged()
{
    fillCommandList();
    updateRowTexts();
}

void qnShortcutWindow::onKeyPress(QKeyEvent* event)
{
    if (!event || !list)
        return;
    const int modifierCode = modifierCodeFromQt(event->modifiers());
    int key = event->key();
    // Tested before the assignable check, so Delete reaches the assignment as -1, the rows' mark
    // for no key, and cannot itself be bound.
    if (key == Qt::Key_Delete)
        key = -1;
    else if (!isAssignableShortcutKey(key))
        return;
    // Null while no row is current; the key press is then dropped.
    qnShortcutItem* row = static_cast<qnShortcutItem*>(list->currentItem());
    SceneApplicationManager* application = applicationOf(managers);
    if (!row || !application)
        return;
    application->assignShortcut(row->commandId(), key, modifierCode);
    // Re-reads all the rows and not just this one, so a change to another command's key shows as
    // well.
    updateFromBindings();
}

GrowString qnShortcutWindow::presetFolder() const
{
    return PresetRow::presetFolder(applicationOf(managers), title());
}

void qnShortcutWindow::fillPresetList()
{
    if (presets)
        presets->fill(presetFolder());
}

void qnShortcutWindow::onPresetChoice(int choice)
{
    // Entry 0 is not treated as a preset, so picking it leaves keys and rows as they are.
    if (!presets || choice == 0)
        return;
    SceneApplicationManager* application = applicationOf(managers);
    const GrowString path = presets->askForPreset(choice, presetFolder(), application);
    if (!path.isEmpty())
        application->loadKeyboardSettingsFile(path);
    fillCommandList();
    updateRowTexts();
    fillPresetList();
}

void qnShortcutWindow::onLoadButton()
{
    if (SceneApplicationManager* application = applicationOf(managers))
        application->loadKeyboardSettings();
    // Must follow the load, because the rows copy their keys from the table when they are made.
    fillCommandList();
    updateRowTexts();
    fillPresetList();
}

void qnShortcutWindow::onSaveButton()
{
    if (SceneApplicationManager* application = applicationOf(managers))
        application->saveKeyboardSettings();
    // The rows stay as they are, since saving is not meant to alter keys; refilling the presets
    // lets a newly written file appear.
    fillPresetList();
}
