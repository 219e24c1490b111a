#pragma once
// The sculpt brushes as a grid of picture tiles, with the current brush's settings above
// them: its falloff curve or stamp, name, radius, strength, focus, stamp image, operation
// and size mode. The window edits the sculpting tool's brushes in place; Load, Import and
// Save move the whole list through the brush preference group and a preset file. A letter
// or digit typed while the window has the focus becomes the current brush's shortcut key.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

class DisplacementBrush;
class DisplacementTool;
class QAction;
class QMenu;
class qnCheckField;
class qnComboBox;
class qnCurveEditor;
class qnFileField;
class qnFlexLayout;
class qnHideButton;
class qnImageToolButton;
class qnNumberField;
class qnStringField;
struct SceneManagers;

class qnBrushWindow : public qnWindow {
    Q_OBJECT
public:
    qnBrushWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnBrushWindow() override;

    QSize sizeHint() const override;
    void showWindow() override;
    void windowHidden() override;
    void refresh() override;
    void storeWindowState(GrowArray<unsigned char>& bytes) override;
    void restoreWindowState(const GrowArray<unsigned char>& bytes) override;

    void rebuildBrushButtons();
    void fillFromBrush();
    void updateFalloffView();
    void newBrush();

    // For the window's owner and its tests.
    bool isBuilt() const { return built; }
    DisplacementBrush* currentBrush() const { return brush; }
    qnImageToolButton* currentTile() const { return currentButton; }
    qnImageToolButton* menuTile() const { return menuButton; }
    const GrowArray<qnImageToolButton*>& tiles() const { return buttons; }
    qnCurveEditor* falloffView() const { return curveView; }
    QMenu* contextMenu() const { return menu; }
    qnHideButton* collapseBox() const { return hideButton; }

public slots:
    void onBrushMenuAction(QAction* act);
    void onButtonPressed(qnImageToolButton* bp);
    void onButtonRightClicked(qnImageToolButton* bp);
    void onNewButton();
    void onLoadButton();
    void onImportButton();
    void onSaveButton();
    void onRadiusChanged();
    void onStrengthChanged();
    void onFocusChanged();
    void onVariousChanges();
    void onRadiusTypeChanged();
    void onNameEdit();
    void onCurveEdit(int x, int y);
    void onImageEdit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    DisplacementTool* tool() const;
    void redrawCurrentTile();

    qnCurveEditor* curveView = nullptr;
    qnFlexLayout* brushGrid = nullptr;
    qnFileField* imageField = nullptr;
    qnStringField* nameField = nullptr;
    qnNumberField* radiusField = nullptr;
    qnNumberField* strengthField = nullptr;
    qnNumberField* focusField = nullptr;
    qnComboBox* operationBox = nullptr;
    qnComboBox* sizeBox = nullptr;
    qnCheckField* radiusCheck = nullptr;
    qnCheckField* strengthCheck = nullptr;
    qnCheckField* focusCheck = nullptr;
    GrowArray<qnImageToolButton*> buttons;
    qnImageToolButton* currentButton = nullptr;
    qnImageToolButton* menuButton = nullptr;
    qnHideButton* hideButton = nullptr;
    QMenu* menu = nullptr;
    bool updating = false;
    bool built = false;
    DisplacementBrush* brush = nullptr;
    float radiusValue = 0.0f;
    float strengthValue = 1.0f;
    float focusValue = 0.0f;
    bool radiusPressure = false;
    bool strengthPressure = false;
    bool focusPressure = false;
    int operation = 0;
    int radiusType = 0;
    GrowString name;
    GrowString imagePath;
    SceneManagers* managers;
};
