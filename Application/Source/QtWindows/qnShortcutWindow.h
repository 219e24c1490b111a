#pragma once
// The keyboard settings window: every named command with its key. A key pressed over a row
// binds it to the row's command and Delete removes the binding, both through the
// application manager, which the menus' key assignment uses too. "Only Show Assigned"
// narrows the rows to commands with a key; a presets row saves and loads the whole table.
// The window owns no shortcuts: it re-reads them at every showing.

#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

class QAction;
class QKeyEvent;
class PresetRow;
class qnCheckField;
class qnComboBox;
class qnShortcutList;
struct InputBindings;
struct SceneManagers;

class qnShortcutWindow : public qnWindow {
    Q_OBJECT
public:
    qnShortcutWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnShortcutWindow() override;

    void showWindow() override;
    void windowHidden() override;
    void refresh() override;
    QSize sizeHint() const override;

    // The user folder + "Preferences/Presets/" + the title + "/".
    GrowString presetFolder() const;

    bool isBuilt() const { return built; }
    qnShortcutList* commandList() const { return list; }
    qnCheckField* onlyAssignedCheck() const { return onlyAssignedBox; }
    qnComboBox* presetCombo() const { return presetList; }
    PresetRow* presetsRow() const { return presets; }

public slots:
    void onAction(QAction* act);
    // The check box changed: the rows are made again.
    void onValueChanged();
    void onKeyPress(QKeyEvent* event);
    void onLoadButton();
    void onSaveButton();
    void onPresetChoice(int choice);

private:
    void buildContents();
    // One row per named command 0-305 (only those with a key while "Only Show Assigned"),
    // sorted by name.
    void fillCommandList();
    // Every row's key from the table.
    void updateFromBindings();
    void updateRowTexts();
    void fillPresetList();

    SceneManagers* managers;
    qnShortcutList* list = nullptr;
    InputBindings* bindings = nullptr;
    qnComboBox* presetList = nullptr;
    qnCheckField* onlyAssignedBox = nullptr;
    PresetRow* presets = nullptr;
    bool built = false;
    int presetListIndex = 0;
    bool onlyAssigned = false;
};
