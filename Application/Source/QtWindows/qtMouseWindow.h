#pragma once
// The mouse settings window: which command each mouse action in the viewport runs. Four
// tabs (left, middle and right button, wheel) hold one combo per action; a pick is stored
// at once in its slot of the application manager's InputBindings, so the next click uses
// it. The extra buttons' slots get two pages of their own that are filled and written but
// never shown: only settings and preset files set them.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

#include <QStringList>

class QAction;
class QComboBox;
class QGridLayout;
class QStringListModel;
class QTabWidget;
class PresetRow;
class qnComboBox;
struct InputBindings;
struct SceneManagers;

class qtMouseWindow : public qnWindow {
    Q_OBJECT
public:
    qtMouseWindow(QWidget* parent, const GrowString& title, SceneManagers* managers);
    ~qtMouseWindow() override;

    QSize sizeHint() const override;
    void showWindow() override;
    void windowHidden() override;

    // The user folder + "Preferences/Presets/" + the title + "/".
    GrowString presetFolder() const;

    // The 38 shown cells in order (left rows 1-8, middle, right, wheel up rows 1-7, wheel
    // down), then the two hidden extra-button pages' 16.
    static constexpr int shownCellCount = 38;
    static constexpr int cellCount = 54;
    // The InputBindings slot of a cell.
    static int slotOfCell(int cell);

    bool isBuilt() const { return contentsBuilt; }
    const QStringList& entries() const { return commandList; }
    QComboBox* cell(int index) const { return index >= 0 && index < cellCombos.count ? cellCombos[index] : nullptr; }
    QTabWidget* tabWidget() const { return tabs; }
    qnComboBox* presetCombo() const { return presetList; }
    PresetRow* presetsRow() const { return presets; }

public slots:
    void onAction(QAction* act);
    // A cell's pick: only that cell's slot is written.
    void onValueChanged();
    void onLoadButton();
    void onSaveButton();
    void onPresetChoice(int choice);

private:
    void buildCommandList();
    void buildContents();
    // Every cell from its slot; sets the index silently, so nothing is written back.
    void fillFromBindings();
    void fillPresetList();
    QWidget* addPage(const char* title, bool shown);

    QTabWidget* tabs = nullptr;
    SceneManagers* managers;
    QStringList commandList;
    // The command of each entry of commandList; -1 for the empty entries and headings.
    GrowArray<int> entryCommands;
    GrowArray<QComboBox*> cellCombos;
    // The entries, one list that every cell shows: a list of its own per cell made the
    // window's first opening slow.
    QStringListModel* entryModel = nullptr;
    GrowArray<QGridLayout*> pageLayouts;
    InputBindings* bindings = nullptr;
    qnComboBox* presetList = nullptr;
    PresetRow* presets = nullptr;
    int presetListIndex = 0;
    bool contentsBuilt = false;
};
