/*
 * Builds and runs the brush window: fields bound to the window's own copies of the current brush's
 * values, above a grid with one tile for each brush of the displacement tool. The tool decides
 * which brush is active; rebuildBrushButtons reads that back into brush and matches the tiles to
 * the tool's list, and fillFromBrush copies the brush into the fields. Edits go the other way,
 * through slots that write the copies to the brush. A change of the list or of the active brush
 * therefore has to reach the tool before rebuildBrushButtons runs.
 */
#include "QtWindows/qnBrushWindow.h"

#include "Base/PathHelpers.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnCurveEditor.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnFlexLayout.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnImageToolButton.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnTextFields.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"

#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

// The preference group that holds the brush list in preset files.
constexpr int brushGroup = 251;
constexpr int newBrushAction = 100113;
constexpr int duplicateBrushAction = 100102;
constexpr int removeBrushAction = 100101;

// Adding a button to the holder's grid makes the holder its parent, so the buttons are deleted
// together with the holder. Column 0 stays empty.
QWidget* buttonRow(QWidget* parent, std::initializer_list<qnComIDButton*> row, int width)
{
    QWidget* holder = new QWidget(parent);
    QGridLayout* grid = new QGridLayout(holder);
    grid->setContentsMargins(2, 2, 2, 2);
    int column = 1;
    for (qnComIDButton* button : row) {
        button->setFixedWidth(width);
        grid->addWidget(button, 0, column++);
    }
    return holder;
}

} // namespace

qnBrushWindow::qnBrushWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
    // Shortcut keys are typed into the window: a click on it or on a tile gives it the keys.
    setFocusPolicy(Qt::ClickFocus);
}

// The menu is made without a parent widget, so Qt does not delete it with the window.
qnBrushWindow::~qnBrushWindow() { delete menu; }

QSize qnBrushWindow::sizeHint() const { return QSize(188, 360); }

// Null when the window has no managers or they have no tool manager; callers test the result
// before using it.
DisplacementTool* qnBrushWindow::tool() const
{
    return managers && managers->toolManager ? managers->toolManager->displacementTool : nullptr;
}

// Fields are bound to window members by address, and the brush itself is written by the slots. The
// field signals are connected only after the first fill, so that fill writes nothing back to the
// brush.
void qnBrushWindow::buildUi()
{
    QGridLayout* grid = createGridLayout(false);
    grid->setSpacing(2);
    curveView = new qnCurveEditor(QStringLiteral("Current Brush"), this, nullptr);

    QWidget* panel = new QWidget(this);
    qnRowsLayout* rows = new qnRowsLayout(panel, qnRowsLayout::FormMode);
    auto labelled = [&](int row, const char* text, QWidget* field) {
        rows->addWidgetToRow(new QLabel(QString::fromUtf8(text), this), row);
        rows->addWidgetToRow(field, row);
    };
    labelled(0, "Falloff", curveView);
    nameField = new qnStringField(&name, this);
    labelled(1, "Name", nameField);
    // Both new widgets are handed back through the double pointers, since fillFromBrush and the
    // connections below need them.
    auto pressureRow = [&](int row, const char* text, bool* pressure, float* value, qnCheckField** check,
                           qnNumberField** field, double step) {
        *check = new qnCheckField(QString::fromUtf8(text), pressure, this);
        *field = new qnNumberField(value, this, step);
        (*field)->setMinimum(0.0);
        rows->addWidgetToRow(*check, row);
        rows->addWidgetToRow(*field, row);
    };
    pressureRow(2, "Radius", &radiusPressure, &radiusValue, &radiusCheck, &radiusField, 0.01);
    pressureRow(3, "Strength", &strengthPressure, &strengthValue, &strengthCheck, &strengthField, 0.01);
    pressureRow(4, "Focus", &focusPressure, &focusValue, &focusCheck, &focusField, 0.005);
    focusField->setMaximum(1.0);
    imageField = new qnFileField(this, &imagePath, SceneApplicationManager::imageFileFilter().toQString(), QString());
    labelled(5, "Image", imageField);
    operationBox = new qnComboBox(this, &operation);
    for (const char* item : {"Push/Pull", "Smooth/Noise", "Pinch/Inflate", "Smudge", "Flatten", "Move"})
        operationBox->addItem(QString::fromUtf8(item));
    labelled(6, "Operation", operationBox);
    // Screen is item 1, matching the radiusType 1 for which fillFromBrush and onRadiusChanged use
    // the screen radius.
    sizeBox = new qnComboBox(this, &radiusType);
    sizeBox->addItem(QStringLiteral("World"));
    sizeBox->addItem(QStringLiteral("Screen"));
    labelled(7, "Size To", sizeBox);

    QScrollArea* scroll = createTileScrollArea(this, &brushGrid);

    // Needs curveView and brushGrid to exist, and sets brush, which fillFromBrush reads; hence
    // this place and this order.
    rebuildBrushButtons();
    fillFromBrush();

    qnComIDButton* newButton = new qnComIDButton("New", nullptr, -1);
    QWidget* newRow = buttonRow(this, {newButton}, 60);
    connect(newButton, &QAbstractButton::clicked, this, &qnBrushWindow::onNewButton);
    qnComIDButton* loadButton = new qnComIDButton("Load", nullptr, -1);
    qnComIDButton* importButton = new qnComIDButton("Import", nullptr, -1);
    qnComIDButton* saveButton = new qnComIDButton("Save", nullptr, -1);
    QWidget* loadRow = buttonRow(this, {loadButton, importButton, saveButton}, 40);

    // The field panel and both button rows are handed to the hide button; the tile area is not.
    hideButton = new qnHideButton(this, "");
    hideButton->addWidget(panel);
    hideButton->addWidget(newRow);
    hideButton->addWidget(loadRow);

    grid->addWidget(hideButton, 0, 0);
    grid->addWidget(panel, 1, 0, Qt::AlignCenter);
    grid->addWidget(newRow, 2, 0, Qt::AlignCenter);
    grid->addWidget(scroll, 3, 0);
    grid->addWidget(loadRow, 4, 0, Qt::AlignCenter);
    for (int row : {0, 1, 2, 4})
        grid->setRowStretch(row, 0);
    // Row 3 alone stretches, so the tiles get the extra height of a taller window.
    grid->setRowStretch(3, 1);

    menu = new QMenu(QString());
    menu->addAction(new qnMenuAction(newBrushAction, "New Brush", this));
    menu->addAction(new qnMenuAction(duplicateBrushAction, "Duplicate Brush", this));
    menu->addAction(new qnMenuAction(removeBrushAction, "Remove Brush", this));

    connect(loadButton, &QAbstractButton::clicked, this, &qnBrushWindow::onLoadButton);
    connect(saveButton, &QAbstractButton::clicked, this, &qnBrushWindow::onSaveButton);
    connect(importButton, &QAbstractButton::clicked, this, &qnBrushWindow::onImportButton);
    for (qnCheckField* check : {radiusCheck, strengthCheck, focusCheck})
        connect(check, &qnCheckField::boolStateChanged, this, &qnBrushWindow::onVariousChanges);
    connect(menu, &QMenu::triggered, this, &qnBrushWindow::onBrushMenuAction);
    connect(radiusField, &qnNumberField::valueWasChanged, this, &qnBrushWindow::onRadiusChanged);
    connect(strengthField, &qnNumberField::valueWasChanged, this, &qnBrushWindow::onStrengthChanged);
    connect(focusField, &qnNumberField::valueWasChanged, this, &qnBrushWindow::onFocusChanged);
    // QComboBox emits activated for a user's choice, not for an index set in code, so filling the
    // boxes does not run these slots.
    connect(operationBox, QOverload<int>::of(&QComboBox::activated), this, &qnBrushWindow::onVariousChanges);
    connect(sizeBox, QOverload<int>::of(&QComboBox::activated), this, &qnBrushWindow::onRadiusTypeChanged);
    connect(curveView, &qnCurveEditor::clicked, this, &qnBrushWindow::onCurveEdit);
    connect(curveView, &qnCurveEditor::dragged, this, &qnBrushWindow::onCurveEdit);
    connect(nameField, &qnStringField::tarnStringEdited, this, &qnBrushWindow::onNameEdit);
    connect(imageField, &qnFileField::fileChosen, this, &qnBrushWindow::onImageEdit);

    updating = false;
    built = true;
}

// Makes the tiles match the tool's list by position. With 5 tiles and 3 brushes, tiles 4 and 3 are
// deleted and the first three show the three brushes, whatever they showed before; with 3 tiles
// and 5 brushes, two tiles are added. Without a tool or a grid nothing changes.
void qnBrushWindow::rebuildBrushButtons()
{
    DisplacementTool* sculpt = tool();
    if (!sculpt || !brushGrid)
        return;
    // Read anew each time, because the earlier pointer may belong to a brush that has left the
    // list.
    brush = sculpt->activeBrush();
    GrowArray<DisplacementBrush*>& list = sculpt->brushList();
    while (buttons.count > list.count) {
        qnImageToolButton* extra = buttons.last();
        buttons.removeAt(buttons.count - 1);
        // A pointer to a deleted tile would outlive it otherwise.
        if (menuButton == extra)
            menuButton = nullptr;
        if (currentButton == extra)
            currentButton = nullptr;
        delete extra;
    }
    // The remaining tiles stay in the grid in their order (a deleted tile left it): only
    // new tiles are added, so a refresh costs little with many brushes.
    currentButton = nullptr;
    for (int i = 0; i < list.count; i++) {
        qnImageToolButton* tile;
        if (i < buttons.count) {
            tile = buttons[i];
            // A tile that keeps its brush is redrawn too, as the brush may have changed since the
            // tile was last drawn.
            if (tile->brush() != list[i])
                tile->setBrush(list[i]);
            else
                tile->updateImage();
        } else {
            tile = new qnImageToolButton(list[i], this);
            tile->setSelected(false);
            connect(tile, &qnImageToolButton::buttonLeftClicked, this, &qnBrushWindow::onButtonPressed);
            connect(tile, &qnImageToolButton::buttonRightClicked, this, &qnBrushWindow::onButtonRightClicked);
            buttons.append(tile);
            brushGrid->addWidget(tile);
        }
        if (list[i] == brush) {
            // Set before updateFalloffView, which returns early without a current button. If the
            // active brush is not in the list, currentButton stays null.
            currentButton = tile;
            updateFalloffView();
            tile->setSelected(true);
        } else {
            tile->setSelected(false);
        }
        if (tile->isHidden())
            tile->show();
    }
}

// Copies the brush into the window's members and from there into the fields. While updating is
// set, onVariousChanges returns at once, so a check field that signals during the fill does not
// write to the brush. Without a brush the fields keep what they show.
void qnBrushWindow::fillFromBrush()
{
    updating = true;
    // sizeBox is the last field buildUi makes, so once it exists the others do too.
    if (brush && sizeBox) {
        radiusType = brush->radiusType();
        sizeBox->updateFromValue();
        // Depends on the type read just before: 1 takes the screen radius, anything else the world
        // radius.
        radiusValue = radiusType == 1 ? brush->screenRadius(nullptr, nullptr) : brush->worldRadius(nullptr, nullptr);
        radiusField->updateFromValue();
        focusValue = brush->focus();
        strengthValue = brush->strength();
        focusField->updateFromValue();
        strengthField->updateFromValue();
        operation = brush->operation();
        operationBox->updateFromValue();
        strengthPressure = brush->strengthPressure;
        focusPressure = brush->focusPressure;
        radiusPressure = brush->radiusPressure;
        strengthCheck->updateFromValue();
        focusCheck->updateFromValue();
        radiusCheck->updateFromValue();
        name = brush->name;
        nameField->updateFromValue();
        imagePath = brush->imageFileName();
        imageField->updateFromValue();
    }
    updating = false;
}

// Shows the falloff curve, or the preview image for a brush that has a stamp. It relies on brush
// and currentButton being up to date, so it is called from rebuildBrushButtons once the active
// tile is found, and again when the image changes.
void qnBrushWindow::updateFalloffView()
{
    if (!brush || !currentButton || !curveView)
        return;
    if (!brush->hasStamp) {
        curveView->setCurve(brush->falloffCurve);
    } else {
        // The view never keeps the curve of another brush, which may be deleted later.
        curveView->setCurve(nullptr);
        curveView->showImage(const_cast<Image*>(&brush->previewImage()));
    }
}

void qnBrushWindow::newBrush()
{
    DisplacementTool* sculpt = tool();
    if (!sculpt)
        return;
    DisplacementBrush* created = new DisplacementBrush;
    sculpt->addBrush(created);
    // Made active before the rebuild, which takes brush from the tool's active brush; otherwise
    // the old brush would stay selected and fill the fields.
    sculpt->setActiveBrush(created);
    rebuildBrushButtons();
    fillFromBrush();
}

void qnBrushWindow::redrawCurrentTile()
{
    if (currentButton)
        currentButton->updateImage();
}

// ---- Events

void qnBrushWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        onButtonRightClicked(nullptr);
}

void qnBrushWindow::keyPressEvent(QKeyEvent* event)
{
    // Accepted before any test, so keys that the window ignores do not go on to its parent widget
    // either.
    event->accept();
    DisplacementTool* sculpt = tool();
    // Shift counts as a modifier here, and so does Qt's keypad flag, so digits typed on the keypad
    // are refused.
    if (!brush || !sculpt || event->modifiers() != Qt::NoModifier || event->key() == Qt::Key_Delete ||
        event->key() == Qt::Key_Backspace)
        return;
    const QString text = event->text();
    if (text.size() != 1 || text[0].unicode() > 255)
        return;
    const ushort c = text[0].unicode();
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit)
        return;
    // Qt's key code is the same for both cases of a letter: "a", and "A" typed with Caps Lock,
    // both store 65.
    const int key = event->key();
    bool held = false;
    // Each holder of the key, possibly this brush itself, loses it first, so at most one brush in
    // the list ends up with it.
    for (DisplacementBrush* other : sculpt->brushList())
        if (other->shortcutKey == key) {
            other->shortcutKey = 0;
            held = true;
        }
    brush->shortcutKey = key;
    // A key taken from another brush changes that brush's tile as well, so redrawing the current
    // one would not be enough.
    if (held)
        rebuildBrushButtons();
    else
        redrawCurrentTile();
}

// ---- Slots

void qnBrushWindow::onButtonPressed(qnImageToolButton* bp)
{
    if (!bp || !bp->brush())
        return;
    // The tool has to learn of the new active brush before rebuildBrushButtons, which would
    // otherwise set brush back to the old one and select its tile.
    brush = bp->brush();
    currentButton = menuButton = bp;
    setFocus(Qt::MouseFocusReason);
    if (DisplacementTool* sculpt = tool())
        sculpt->setActiveBrush(brush);
    fillFromBrush();
    rebuildBrushButtons();
}

void qnBrushWindow::onButtonRightClicked(qnImageToolButton* bp)
{
    // A null tile, from a right click on the window itself, leaves the selection alone; the menu
    // commands then use the tile that was clicked last.
    if (bp)
        onButtonPressed(bp);
    if (menu)
        menu->popup(QCursor::pos());
}

void qnBrushWindow::onBrushMenuAction(QAction* act)
{
    // The cast gives null for an action of another class, which is then ignored.
    qnMenuAction* action = qobject_cast<qnMenuAction*>(act);
    DisplacementTool* sculpt = tool();
    if (!action || !sculpt)
        return;
    switch (action->commandId) {
    case newBrushAction:
        newBrush();
        break;
    case duplicateBrushAction:
        if (menuButton && menuButton->brush()) {
            sculpt->duplicateBrush(menuButton->brush());
            rebuildBrushButtons();
        }
        break;
    case removeBrushAction:
        if (menuButton && menuButton->brush()) {
            // Kept in a local pointer because the rebuild may delete this tile or give it another
            // brush. The brush itself is deleted last, after the tool's list, the tiles and the
            // fields have been brought up to date.
            DisplacementBrush* removed = menuButton->brush();
            sculpt->removeBrush(removed);
            // The tiles let go of the brush before it goes.
            rebuildBrushButtons();
            fillFromBrush();
            delete removed;
        }
        break;
    default:
        break;
    }
}

void qnBrushWindow::onNewButton() { newBrush(); }

void qnBrushWindow::onLoadButton()
{
    if (!managers || !managers->applicationManager || !managers->toolManager)
        return;
    // Only a file that was read replaces the brushes, as with Import: a cancelled dialog
    // leaves the list alone.
    if (managers->applicationManager->loadGroupSettings(brushGroup))
        managers->toolManager->loadBrushes(true);
    // Loading may have changed the whole list, so brush is read from the tool again before
    // fillFromBrush uses it. This also runs after a cancelled dialog, where the list is unchanged.
    rebuildBrushButtons();
    fillFromBrush();
}

void qnBrushWindow::onImportButton()
{
    if (!managers || !managers->applicationManager || !managers->toolManager)
        return;
    // Differs from onLoadButton only in passing false to loadBrushes.
    if (managers->applicationManager->loadGroupSettings(brushGroup))
        managers->toolManager->loadBrushes(false);
    rebuildBrushButtons();
    fillFromBrush();
}

void qnBrushWindow::onSaveButton()
{
    if (!managers || !managers->applicationManager || !managers->toolManager)
        return;
    // The brushes have to be stored first, so that the group saved next holds the current list.
    managers->toolManager->storeBrushes();
    managers->applicationManager->saveGroupSettings(brushGroup);
}

void qnBrushWindow::onRadiusChanged()
{
    if (!brush)
        return;
    // The brush is asked for its type and the value goes to the matching radius only: with type 1,
    // an entry of 0.2 sets the screen radius and setWorldRadius is not called.
    if (brush->radiusType() == 1)
        brush->setScreenRadius(radiusValue);
    else
        brush->setWorldRadius(radiusValue);
}

void qnBrushWindow::onStrengthChanged()
{
    if (brush)
        brush->setStrength(strengthValue);
}

void qnBrushWindow::onFocusChanged()
{
    if (brush)
        brush->setFocus(focusValue);
}

// Shared by the operation box and the three pressure checks: whichever changed, all four values
// are written. This relies on the window's copies matching the brush, which fillFromBrush sees to.
void qnBrushWindow::onVariousChanges()
{
    if (updating || !brush)
        return;
    brush->setOperation(operation);
    brush->radiusPressure = radiusPressure;
    brush->strengthPressure = strengthPressure;
    brush->focusPressure = focusPressure;
    // The sculpting tool picks its stroke by the active brush's operation.
    if (DisplacementTool* sculpt = tool())
        if (sculpt->activeBrush() == brush)
            sculpt->selectFunction();
}

void qnBrushWindow::onRadiusTypeChanged()
{
    if (brush)
        brush->setRadiusType(radiusType);
}

void qnBrushWindow::onNameEdit()
{
    if (!brush)
        return;
    brush->name = name;
    redrawCurrentTile();
}

void qnBrushWindow::onImageEdit()
{
    if (!brush)
        return;
    // A path with no file behind it takes the image away. updateFalloffView then chooses between
    // curve and preview by the brush's hasStamp, so it has to come after the change.
    if (fileExists(imagePath))
        brush->setImageFile(imagePath);
    else
        brush->clearImage();
    redrawCurrentTile();
    updateFalloffView();
}

// The editor was given the brush's own falloffCurve, so nothing is copied back here and only the
// tile needs redrawing.
void qnBrushWindow::onCurveEdit(int, int) { redrawCurrentTile(); }

// ---- Window

void qnBrushWindow::showWindow()
{
    // The widgets are made at the first showing; later ones only bring the tiles up to date with
    // the tool.
    if (!built)
        buildUi();
    rebuildBrushButtons();
}

void qnBrushWindow::windowHidden() {}

void qnBrushWindow::refresh()
{
    // A closed window is skipped, since showWindow rebuilds the tiles when it is next opened.
    if (!isOpen())
        return;
    rebuildBrushButtons();
    fillFromBrush();
}

void qnBrushWindow::storeWindowState(GrowArray<unsigned char>& bytes)
{
    // The hide button is made in buildUi; without it the bytes stay as they were.
    if (hideButton)
        hideButton->appendState(bytes);
}

void qnBrushWindow::restoreWindowState(const GrowArray<unsigned char>& bytes)
{
    if (hideButton)
        hideButton->restoreState(bytes);
}
