/*
 * Builds a scrollable window of fields that edit values in place through pointers, added singly or
 * from the visible items of a PrefGroup. The widgets are created on first use, and nextRow says
 * where the next field goes. An edit leads to sendChangeCommand, which tells the application that
 * a setting changed. A command choice appends the fields of the chosen command's group below its
 * own combo, and a new choice rebuilds the whole window. Hiding the window drops the fields, and
 * showing it refills them from the remembered group. The class at the end forwards calls to such a
 * dialog.
 */
#include "QtWindows/qnCustomizedDialog.h"

#include "Base/CommandNames.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnTextFields.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>

namespace {

// Rows left empty above the first field, above the first command button and below the
// command choice, so the groups of a window stand apart.
const int firstFieldRow = 4;
const int rowsBeforeButtons = 7;
const int rowsAfterChoice = 7;

} // namespace

qnCustomizedDialog::qnCustomizedDialog(QWidget* parent, GrowString title, SceneManagers* managers, bool showPresets)
    : qnWindow(parent, title), managers(managers), showPresets(showPresets)
{
    setMouseTracking(false);
}

qnCustomizedDialog::~qnCustomizedDialog()
{
    // A deleted QObject takes itself off its parent's list, so the clean-up of children that
    // follows cannot delete the combo a second time.
    delete commandChoice;
}

void qnCustomizedDialog::buildUi()
{
    QGridLayout* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = new QScrollArea(this);
    QWidget* content = new QWidget();
    content->setBackgroundRole(QPalette::Window);
    fields = new qnRowsLayout(content, qnRowsLayout::FormMode);
    scroll->setWidget(content);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setWidgetResizable(true);
    grid->addWidget(scroll, 0, 0);

    if (showPresets) {
        QWidget* row = new QWidget(this);
        QGridLayout* rowGrid = new QGridLayout(row);
        // The id of -1 stands for no command: these two buttons are handled by the dialog's own
        // slots.
        qnComIDButton* load = new qnComIDButton("Load", row, -1);
        qnComIDButton* save = new qnComIDButton("Save", row, -1);
        load->setFixedWidth(60);
        save->setFixedWidth(60);
        presets = new qnComboBox(row, &presetChoice);
        rowGrid->addWidget(load, 0, 1);
        rowGrid->addWidget(save, 0, 2);
        rowGrid->addWidget(presets, 0, 3);
        // The equal stretch on the empty columns 0 and 4 keeps the three controls centred.
        rowGrid->setColumnStretch(0, 100);
        rowGrid->setColumnStretch(4, 100);
        rowGrid->setContentsMargins(4, 4, 4, 4);
        // The buttons' own clicked(bool), not the command-id signal of the same name.
        auto plainClick = static_cast<void (QAbstractButton::*)(bool)>(&QAbstractButton::clicked);
        connect(load, plainClick, this, &qnCustomizedDialog::onLoadButton);
        connect(save, plainClick, this, &qnCustomizedDialog::onSaveButton);
        // Qt sends activated only when the user picks an entry, so the setCurrentIndex calls in
        // this class do not set off the slot.
        connect(presets, static_cast<void (QComboBox::*)(int)>(&QComboBox::activated), this,
                &qnCustomizedDialog::onPresetChoice);
        grid->addWidget(row, 1, 0);
    }

    // One combo serves every group and outlives clearFields. It stays hidden and bound to the
    // dialog's own index until addCommandChoice needs it.
    commandChoice = new qnComboBox(content, &commandChoiceIndex);
    commandChoice->hide();
    connect(commandChoice, static_cast<void (QComboBox::*)(int)>(&QComboBox::activated), this,
            &qnCustomizedDialog::onSubComIDChange);
    built = true;
}

QWidget* qnCustomizedDialog::fieldsParent() const
{
    // Reads fields, so buildUi must have run before.
    return fields->parentWidget();
}

// With reset, the group replaces the contents and is remembered for presets, reloads and refills.
// Without it, the fields are appended at nextRow and the remembered group stays, which is how
// addCommandChoice adds the chosen command's settings.
void qnCustomizedDialog::fillFromGroup(PrefGroup* newGroup, bool reset)
{
    if (!built)
        buildUi();
    if (!newGroup)
        return;
    if (reset) {
        group = newGroup;
        // Must come before the title and the change command are set, since it resets both.
        clearFields();
        setTitle(newGroup->name);
    }
    changeCommandId = newGroup->changeCommandId;
    for (int i = 0; i < newGroup->itemCount(); i++) {
        OptionsValue* item = newGroup->item(i);
        // A skipped item takes up no row.
        if (!item || !item->isVisible())
            continue;
        const GrowString label = item->name();
        float minimum = 0, maximum = 0, stepSize = 0, rate = 0, smallest = 0;
        const bool hasMinimum = item->getMinimum(&minimum);
        const bool hasMaximum = item->getMaximum(&maximum);
        const bool hasStep = item->getStep(&stepSize);
        const bool hasRate = item->getRelativeStep(&rate);
        const bool hasSmallest = item->getSmallestMagnitude(&smallest);
        // Stays null for everything but int and float items, so the limits below reach number
        // fields only.
        qnNumberField* number = nullptr;
        switch (item->valueType()) {
        case OptionsValue::TypeInt:
            number = addIntField(item->intPtr(), label);
            break;
        case OptionsValue::TypeBool:
            addCheckBox(item->boolPtr(), label);
            break;
        case OptionsValue::TypeFloat:
            number = addFloatField(item->floatPtr(), label);
            break;
        case OptionsValue::TypeChoice:
            addComboBox(item->choiceIndexPtr(), item->choiceNames(), label);
            break;
        case OptionsValue::TypeString:
            addStringField(item->stringPtr(), label);
            break;
        case OptionsValue::TypeColor:
            addColorField(item->colorPtr(), label);
            break;
        case OptionsValue::TypeFileName:
            addFileField(item->stringPtr(), label);
            break;
        case OptionsValue::TypeCommand:
            addCommandButton(item->commandId(), item->label(), item->labelIsImage());
            break;
        case OptionsValue::TypeCommandChoice:
            addCommandChoice(item->choiceIndexPtr(), item->commandIds(), label);
            break;
        default:
            break;
        }
        if (number) {
            if (hasMinimum)
                number->setMinimum(minimum);
            if (hasMaximum)
                number->setMaximum(maximum);
            if (hasStep)
                number->setStep(stepSize);
            // A relative step without a smallest magnitude of its own falls back to 0.1.
            if (hasRate)
                number->setRelativeStep(rate, hasSmallest ? smallest : 0.1);
            if (item->usesUnits())
                number->setUsesUnits(true);
        }
    }
    // The preset folder is named after the window title, so the list can be read only once the
    // title is set.
    fillPresetList();
    refresh();
    fields->update();
}

// Puts the label and the field on one row and records both in widgetsMade, the list clearFields
// works through. A widget left out of that list would stay behind when the window is refilled.
void qnCustomizedDialog::placeLabelled(const GrowString& label, QWidget* field)
{
    QLabel* text = new QLabel(label.toQString(), fieldsParent());
    fields->addWidgetToRow(text, nextRow);
    fields->addWidgetToRow(field, nextRow);
    nextRow++;
    widgetsMade.append(text);
    widgetsMade.append(field);
}

// Shared by the int and float versions, which differ only in the type of the bound value. The
// field also goes into numberFields so that refresh can reload it from that value.
template <class Value>
qnNumberField* qnCustomizedDialog::addNumberField(Value* value, const GrowString& label)
{
    if (!built)
        buildUi();
    qnNumberField* field = new qnNumberField(value, fieldsParent());
    placeLabelled(label, field);
    connect(field, &qnNumberField::valueWasChanged, this, &qnCustomizedDialog::onValueChanged);
    connect(field, &qnNumberField::focusLeft, this, &qnCustomizedDialog::onFocusLeftInput);
    numberFields.append(field);
    refresh();
    return field;
}

qnNumberField* qnCustomizedDialog::addIntField(int* value, GrowString label)
{
    return addNumberField(value, label);
}

qnNumberField* qnCustomizedDialog::addFloatField(float* value, GrowString label)
{
    return addNumberField(value, label);
}

void qnCustomizedDialog::addCheckBox(bool* value, GrowString label)
{
    if (!built)
        buildUi();
    qnCheckField* field = new qnCheckField(label.toQString(), value, fieldsParent());
    // The box is in neither of the lists that refresh goes through, so it takes its first state
    // here.
    field->updateFromValue();
    fields->addWidgetToRow(field, nextRow);
    nextRow++;
    widgetsMade.append(field);
    connect(field, &qnCheckField::boolStateChanged, this, &qnCustomizedDialog::onValueChanged);
}

void qnCustomizedDialog::addComboBox(int* index, const GrowArray<GrowString>& names, GrowString label)
{
    if (!built)
        buildUi();
    const int chosen = *index;
    // Bound only once filled: the first item added would otherwise write 0 into the cell,
    // and an index outside the names would be lost.
    qnComboBox* field = new qnComboBox(fieldsParent(), nullptr);
    for (const GrowString& name : names)
        field->addItem(name.toQString());
    // With three names, a stored 5 selects nothing (-1) instead of a wrong name.
    field->setCurrentIndex(chosen >= 0 && chosen < names.count ? chosen : -1);
    field->setBinding(index);
    placeLabelled(label, field);
    connect(field, static_cast<void (QComboBox::*)(int)>(&QComboBox::activated), this,
            &qnCustomizedDialog::onValueChanged);
}

void qnCustomizedDialog::addStringField(GrowString* value, GrowString label)
{
    if (!built)
        buildUi();
    qnStringField* field = new qnStringField(value, fieldsParent());
    placeLabelled(label, field);
    connect(field, &qnStringField::tarnStringEdited, this, &qnCustomizedDialog::onValueChanged);
}

void qnCustomizedDialog::addFileField(GrowString* value, GrowString label)
{
    if (!built)
        buildUi();
    qnFileField* field = new qnFileField(fieldsParent(), value, QString(), QString());
    placeLabelled(label, field);
    connect(field, &qnFileField::fileChosen, this, &qnCustomizedDialog::onValueChanged);
}

void qnCustomizedDialog::addColorField(float* rgb, GrowString label)
{
    if (!built)
        buildUi();
    qnColorButton* field = new qnColorButton(rgb, fieldsParent());
    placeLabelled(label, field);
    // After the button's own handling of the click, so the new colour is in place.
    connect(field, &QToolButton::clicked, this, &qnCustomizedDialog::onValueChanged);
    // The button is already in widgetsMade for removal; this second list lets refresh reload its
    // colour.
    colorButtons.append(field);
}

void qnCustomizedDialog::addCommandButton(int commandId, GrowString label, bool labelIsImage)
{
    if (!built)
        buildUi();
    // The gap is added once, before the first button. If the fields end with nextRow at 9, the
    // buttons land on rows 16, 17 and so on.
    if (commandButtons == 0)
        nextRow += rowsBeforeButtons;
    qnComIDButton* button = new qnComIDButton(label.cStr(), fieldsParent(), commandId, labelIsImage);
    button->setMaximumWidth(100);
    fields->addWidgetToRow(button, nextRow);
    nextRow++;
    widgetsMade.append(button);
    // The overload that carries the command id, unlike the plain click used for the preset
    // buttons.
    connect(button, static_cast<void (qnComIDButton::*)(int)>(&qnComIDButton::clicked), this,
            &qnCustomizedDialog::onButtonClicked);
    commandButtons++;
}

void qnCustomizedDialog::addCommandChoice(int* index, const GrowArray<int>& commandIds, GrowString)
{
    if (!built)
        buildUi();
    // A group filled in for a choice may contain a choice itself. There is only one combo, and
    // refilling it here would overwrite the outer choice; groups that lead to each other would
    // also recurse without end.
    if (fillingChoice)
        return;
    // Read before the combo is emptied and refilled.
    const int chosen = *index;
    {
        // Emptied, refilled and rebound in silence: the index changes on the way would be
        // written into whatever cell the combo was bound to before.
        QSignalBlocker quiet(commandChoice);
        fields->removeWidget(commandChoice);
        while (commandChoice->count() > 0)
            commandChoice->removeItem(commandChoice->count() - 1);
        for (int id : commandIds)
            commandChoice->addItem(QString::fromUtf8(commandName(id)));
        commandChoice->setBinding(index);
        commandChoice->setCurrentIndex(chosen >= 0 && chosen < commandIds.count ? chosen : -1);
    }
    fields->addWidgetToRow(commandChoice, nextRow);
    commandChoice->show();
    // Counted from the combo's own row: a combo on row 4 puts the next field on row 11.
    nextRow += rowsAfterChoice;
    if (chosen >= 0 && chosen < commandIds.count && managers && managers->applicationManager) {
        fillingChoice = true;
        // With ids {10, 20} and a stored index of 1, the group of command 20 is appended. If there
        // is no such group, fillFromGroup returns on the null pointer.
        fillFromGroup(managers->applicationManager->getPrefGroup(commandIds[chosen]), false);
        fillingChoice = false;
    }
}

// Empties the window but keeps the remembered group, so that showWindow and onSubComIDChange can
// fill it again. The combo is unbound and hidden rather than deleted.
void qnCustomizedDialog::clearFields()
{
    setTitle("Tool Properties");
    if (!built)
        buildUi();
    changeCommandId = -1;
    nextRow = firstFieldRow;
    // Emptied along with the widgets, or refresh would later reach fields that have been deleted.
    numberFields.clear();
    colorButtons.clear();
    for (QWidget* widget : widgetsMade) {
        // The widget lives on until the event loop runs again; cut off from its receivers, it can
        // no longer send a change command.
        QObject::disconnect(widget, nullptr, nullptr, nullptr);
        fields->removeWidget(widget);
        widget->hide();
        // Later, not now: the field may be the one whose signal led here.
        widget->deleteLater();
    }
    {
        QSignalBlocker quiet(commandChoice);
        fields->removeWidget(commandChoice);
        commandChoice->hide();
        // Back on its own cell, so nothing it does while unused reaches a group's setting.
        commandChoice->setBinding(&commandChoiceIndex);
    }
    widgetsMade.clear();
    commandButtons = 0;
    fields->clearRows();
}

void qnCustomizedDialog::sendChangeCommand()
{
    // A negative id means the group has no change command. The id is that of the group filled
    // last, whether it was the main one or one appended for a choice.
    if (changeCommandId >= 0 && managers && managers->applicationManager)
        managers->applicationManager->sendCommand(changeCommandId, "", 0, 0, 0);
}

void qnCustomizedDialog::onValueChanged()
{
    sendChangeCommand();
}

void qnCustomizedDialog::onFocusLeftInput()
{
    // Refreshed first, so the fields show the stored values before the command goes out. The
    // command is sent even if the value is the same as before.
    refresh();
    sendChangeCommand();
}

void qnCustomizedDialog::onButtonClicked(int comID)
{
    if (managers && managers->applicationManager)
        managers->applicationManager->sendCommand(comID, "", 0, 0, 0);
}

// The argument is not needed, because the refill reads the new index from the bound cell.
// Rebuilding from inside the combo's own signal works because clearFields does not delete the
// combo.
void qnCustomizedDialog::onSubComIDChange(int)
{
    if (group)
        fillFromGroup(group, true);
}

GrowString qnCustomizedDialog::presetFolder() const
{
    GrowString folder;
    if (managers && managers->applicationManager)
        folder = managers->applicationManager->userFolder;
    // No separator is added after userFolder, so it must end in one: "/data/" and the title
    // "Brush" give "/data/Preferences/Presets/Brush/". Groups with the same title share a folder.
    return folder + "Preferences/" + "Presets/" + title() + "/";
}

void qnCustomizedDialog::fillPresetList()
{
    if (!presets)
        return;
    QSignalBlocker quiet(presets);
    presets->clear();
    // Entry 0 is a heading without a file name, which is why onPresetChoice ignores index 0.
    presets->addItem(QStringLiteral("Presets"));
    QDir folder(presetFolder().toQString());
    // The name filter ignores case: each entry keeps the real file name it loads.
    const QStringList files = folder.entryList(QStringList(QStringLiteral("*.tnp")), QDir::Files);
    // Cuts the four characters of the extension: "soft.tnp" is listed as "soft".
    for (const QString& file : files)
        presets->addItem(file.left(file.size() - 4), file);
    presets->setCurrentIndex(0);
}

void qnCustomizedDialog::onPresetChoice(int choice)
{
    if (!presets || choice <= 0)
        return;
    // Taken out first, since the line below moves the combo back to its heading.
    const QString file = presets->itemData(choice).toString();
    presets->setCurrentIndex(0);
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (application &&
        application->messageBox("Loading a preset will overwrite current settings.  Continue?", false) == 1 &&
        group && !file.isEmpty()) {
        const GrowString path = presetFolder() + growStringFromQString(file);
        // The file may have been removed since the list was filled.
        if (!QFileInfo(path.toQString()).isFile()) {
            application->messageBox(GrowString("The preset file ") + path + " is no longer there.", true);
        } else {
            // Names the open group as the one the file may change.
            GrowArray<PrefGroup*> allowed;
            allowed.append(group);
            application->readPreferenceFile(path, allowed);
            // Uses the remembered group's own id: the member changeCommandId may belong to a group
            // appended for a command choice.
            if (group->changeCommandId != -1)
                application->sendCommand(group->changeCommandId, "", 0, 0, 0);
            refresh();
        }
    }
    // Reads the folder again whatever the outcome, so a file that has gone drops off the list.
    fillPresetList();
}

void qnCustomizedDialog::onLoadButton()
{
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!group || !application)
        return;
    application->loadGroupSettings(group->groupId);
    // Sent after loading, so whoever handles the command finds the new values.
    if (group->changeCommandId != -1)
        application->sendCommand(group->changeCommandId, "", 0, 0, 0);
    refresh();
    application->refreshScene();
}

void qnCustomizedDialog::onSaveButton()
{
    if (group && managers && managers->applicationManager)
        managers->applicationManager->saveGroupSettings(group->groupId);
}

QSize qnCustomizedDialog::sizeFromContents(QSize contents)
{
    // Adds 10 to the width and 30 to the height, but never goes below 230 by 240: contents of 300
    // by 100 give 310 by 240.
    return QSize(contents.width() > 220 ? contents.width() + 10 : 230,
                 contents.height() > 210 ? contents.height() + 30 : 240);
}

QSize qnCustomizedDialog::sizeHint() const
{
    return sizeFromContents(QWidget::sizeHint());
}

void qnCustomizedDialog::showWindow()
{
    if (!built)
        buildUi();
    // windowHidden removed the fields, so they are made anew from the remembered group. Fields
    // that were added singly do not come back this way.
    if (group)
        fillFromGroup(group, true);
    refresh();
    qnWindow::showWindow();
}

void qnCustomizedDialog::windowHidden()
{
    clearFields();
    qnWindow::windowHidden();
}

void qnCustomizedDialog::refresh()
{
    qnWindow::refresh();
    for (qnNumberField* field : numberFields)
        field->updateFromValue();
    for (qnColorButton* button : colorButtons)
        button->updateFromValue();
}

// ---------------------------------------------------------------- the core's handle

qnCustomizedDialogTarnWindow::~qnCustomizedDialogTarnWindow() = default;

// This and the calls below use dialog without a test, so it must be set and still alive.
void qnCustomizedDialogTarnWindow::open()
{
    dialog->open();
}

void qnCustomizedDialogTarnWindow::close()
{
    dialog->close();
}

void qnCustomizedDialogTarnWindow::refresh()
{
    dialog->refresh();
}

bool qnCustomizedDialogTarnWindow::isOpen() const
{
    return dialog->isOpen();
}

GrowString qnCustomizedDialogTarnWindow::title() const
{
    return growStringFromQString(dialog->objectName());
}

void qnCustomizedDialogTarnWindow::addIntField(int* target, const GrowString& label)
{
    // The field that the dialog returns is dropped, so limits and steps cannot be set through this
    // handle.
    dialog->addIntField(target, label);
}

void qnCustomizedDialogTarnWindow::addFloatField(float* target, const GrowString& label)
{
    dialog->addFloatField(target, label);
}

void qnCustomizedDialogTarnWindow::addCommandButton(int commandId, const GrowString& label)
{
    // The false marks the label as text, not as an image.
    dialog->addCommandButton(commandId, label, false);
}

void qnCustomizedDialogTarnWindow::addCheckBox(bool* target, const GrowString& label)
{
    dialog->addCheckBox(target, label);
}

void qnCustomizedDialogTarnWindow::addComboBox(int* targetIndex, const GrowArray<GrowString>& names,
                                               const GrowString& label)
{
    dialog->addComboBox(targetIndex, names, label);
}

void qnCustomizedDialogTarnWindow::fillFromGroup(PrefGroup* group)
{
    // Always a full replacement; appending a group is left to the dialog itself.
    dialog->fillFromGroup(group, true);
}

void qnCustomizedDialogTarnWindow::clearFields()
{
    dialog->clearFields();
}

void qnCustomizedDialogTarnWindow::setPrefGroup(PrefGroup* group)
{
    dialog->setPrefGroup(group);
}
