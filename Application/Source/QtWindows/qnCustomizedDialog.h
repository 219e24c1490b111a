#pragma once
// The options window: a tool window without fixed contents that shows the items of one
// preference group as a column of labelled fields, each bound to the item's value cell, so
// an edit changes the setting in place; after every change the group's follow-up command
// is sent. Command buttons send their own command; a command choice shows the chosen
// command's own options below it. With presets it also offers "Load", "Save" and a list of
// the preset files kept for the window.
//
// The core reaches it only through qnCustomizedDialogTarnWindow, its TarnDialog.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Base/TarnDialog.h"
#include "QtWindows/qnWindow.h"

#include <QSize>

class PrefGroup;
class QWidget;
class qnColorButton;
class qnComboBox;
class qnNumberField;
class qnRowsLayout;
struct SceneManagers;

class qnCustomizedDialog : public qnWindow {
    Q_OBJECT
public:
    qnCustomizedDialog(QWidget* parent, GrowString title, SceneManagers* managers, bool showPresets);
    ~qnCustomizedDialog() override;

    // The group shown at the next opening; nothing is rebuilt now.
    void setPrefGroup(PrefGroup* newGroup) { group = newGroup; }
    PrefGroup* prefGroup() const { return group; }
    // One field per visible item. With reset the group becomes the window's group, the old
    // fields go and the window takes the group's name; without it the fields are added
    // below the present ones (a command choice's options).
    void fillFromGroup(PrefGroup* newGroup, bool reset);
    void clearFields();

    qnNumberField* addIntField(int* value, GrowString label);
    qnNumberField* addFloatField(float* value, GrowString label);
    void addCheckBox(bool* value, GrowString label);
    void addComboBox(int* index, const GrowArray<GrowString>& names, GrowString label);
    void addStringField(GrowString* value, GrowString label);
    void addFileField(GrowString* value, GrowString label);
    void addColorField(float* rgb, GrowString label);
    void addCommandButton(int commandId, GrowString label, bool labelIsImage);
    void addCommandChoice(int* index, const GrowArray<int>& commandIds, GrowString label);

    // userFolder + "Preferences/Presets/" + the title + "/".
    GrowString presetFolder() const;
    void fillPresetList();

    QSize sizeHint() const override;
    // The window's size from its contents' own hint.
    static QSize sizeFromContents(QSize contents);

    void showWindow() override;
    void windowHidden() override;
    void refresh() override;

    // For tests and the adapter.
    qnRowsLayout* fieldsLayout() const { return fields; }
    qnComboBox* commandChoiceCombo() const { return commandChoice; }
    qnComboBox* presetsCombo() const { return presets; }
    const GrowArray<QWidget*>& fieldWidgets() const { return widgetsMade; }
    int changeCommand() const { return changeCommandId; }

public slots:
    void onValueChanged();
    void onFocusLeftInput();
    void onButtonClicked(int comID);
    void onLoadButton();
    void onSaveButton();
    void onSubComIDChange(int newIndex);
    void onPresetChoice(int choice);

private:
    void buildUi();
    void sendChangeCommand();
    QWidget* fieldsParent() const;
    void placeLabelled(const GrowString& label, QWidget* field);
    template <class Value>
    qnNumberField* addNumberField(Value* value, const GrowString& label);

    bool built = false;
    PrefGroup* group = nullptr;
    qnRowsLayout* fields = nullptr;
    SceneManagers* managers;
    qnComboBox* commandChoice = nullptr;
    qnComboBox* presets = nullptr;
    int commandChoiceIndex = 0;
    bool showPresets;
    int nextRow = 4;
    int changeCommandId = -1;
    int commandButtons = 0;
    int presetChoice = 0;
    GrowArray<qnNumberField*> numberFields;
    GrowArray<qnColorButton*> colorButtons;
    GrowArray<QWidget*> widgetsMade;
    // Set while a command choice's options are being added: the one command-choice combo
    // cannot show a second choice nested in them.
    bool fillingChoice = false;
};

class qnCustomizedDialogTarnWindow : public TarnDialog {
public:
    explicit qnCustomizedDialogTarnWindow(qnCustomizedDialog* dialog) : dialog(dialog) {}
    ~qnCustomizedDialogTarnWindow() override;

    void open() override;
    void close() override;
    void refresh() override;
    bool isOpen() const override;
    // The name the window was made with, whatever group it shows now: saved window states
    // find the window by it.
    GrowString title() const override;
    void addIntField(int* target, const GrowString& label) override;
    void addFloatField(float* target, const GrowString& label) override;
    void addCommandButton(int commandId, const GrowString& label) override;
    void addCheckBox(bool* target, const GrowString& label) override;
    void addComboBox(int* targetIndex, const GrowArray<GrowString>& names, const GrowString& label) override;
    void fillFromGroup(PrefGroup* group) override;
    void clearFields() override;
    void setPrefGroup(PrefGroup* group) override;

    qnCustomizedDialog* window() const { return dialog; }

private:
    qnCustomizedDialog* dialog;
};
