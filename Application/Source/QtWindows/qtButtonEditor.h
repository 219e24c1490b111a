#pragma once
// The on-screen button editor: a tree of the display's button pages with their buttons,
// property rows for the selected page or button (command, images, anchor, position,
// persistence), buttons to add pages and buttons and to move the selection, the "Allow
// Dragging" switch, and Save, Load and presets for the whole set of pages.
//
// The editor keeps no copy: it edits the display manager's pages and buttons in place,
// re-lays them out and redraws at once; nothing is recorded for undo. Pages can be rebuilt
// behind its back (loading settings deletes every page), so every pointer it holds, its
// tree items' included, is found by address in the display's lists before it is used.

#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

class ButtonPage;
class PageButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class qnCheckField;
class qnComIDButton;
class qnComboBox;
class qnFileField;
class qnNumberField;
struct SceneManagers;

class qtButtonEditor : public qnWindow {
    Q_OBJECT
public:
    qtButtonEditor(QWidget* parent, const GrowString& title, SceneManagers* managers);
    ~qtButtonEditor() override;

    QSize sizeHint() const override;
    void showWindow() override;
    void windowHidden() override;
    void refresh() override;

    void buildInterface();
    // Brings the tree in step with the display's pages, keeping the items that still
    // stand for something (and so their names, expansion and selection).
    void updateTree();
    void moveSelection(int direction);
    void fillPresetList();
    GrowString presetFolder() const;

    // The page or button an item carries, as an address only.
    static ButtonPage* pageOfItem(const QTreeWidgetItem* item);
    static PageButton* buttonOfItem(const QTreeWidgetItem* item);

    SceneManagers* managers;
    QTreeWidget* tree = nullptr;
    qnComboBox* buttonList = nullptr;
    qnComIDButton* insertBButton = nullptr;
    qnComIDButton* insertPButton = nullptr;
    qnComboBox* anchorList = nullptr;
    PageButton* currentButton = nullptr;
    ButtonPage* currentPage = nullptr;
    qnNumberField* positionXField = nullptr;
    qnNumberField* positionYField = nullptr;
    qnNumberField* anchorXField = nullptr;
    qnNumberField* anchorYField = nullptr;
    qnFileField* upFileField = nullptr;
    qnFileField* downFileField = nullptr;
    qnCheckField* allowDraggingCheck = nullptr;
    qnCheckField* persistentCheck = nullptr;
    QLabel* persistentLabel = nullptr;
    QLabel* commandLabel = nullptr;
    QLabel* upImageLabel = nullptr;
    QLabel* downImageLabel = nullptr;
    QLabel* anchorLabel = nullptr;
    QLabel* positionLabel = nullptr;
    QLabel* anchorPercentLabel = nullptr;
    QWidget* propertyPanel = nullptr;
    qnComboBox* presetList = nullptr;
    qnComIDButton* upArrowButton = nullptr;
    qnComIDButton* downArrowButton = nullptr;
    qnComIDButton* loadButton = nullptr;
    qnComIDButton* saveButton = nullptr;
    int positionX = 0, positionY = 0;
    int anchorPercentX = 0, anchorPercentY = 0;
    bool persistent = false;
    bool interfaceBuilt = false;
    int buttonListIndex = 0, anchorListIndex = 0, presetListIndex = 0;
    GrowString upFile;
    GrowString downFile;

public slots:
    void insertBButtonPressed();
    void insertPButtonPressed();
    void treeSelectionChanged();
    void positionValueChanged();
    void anchorValueChanged();
    void anchorListChanged(int index);
    void buttonListChanged(int index);
    void moveUp();
    void moveDown();
    void upFileChosen();
    void downFileChosen();
    void treeNameChanged(QTreeWidgetItem* item, int column);
    void saveButtonPressed();
    void loadButtonPressed();
    void persistentCheckChanged();
    void onPresetChoice(int choice);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Delete pressed in the tree reaches keyPressEvent.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Drops currentPage and currentButton when the display no longer lists them.
    void dropStalePointers();
    // The listed page that holds the button, or null.
    ButtonPage* pageHolding(const PageButton* button) const;
    bool pageListed(const ButtonPage* page) const;
    void relayAndRedraw();
    void redraw();
    GrowString buttonsFolder() const;
    bool fillingTree = false;
};
