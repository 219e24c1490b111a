/*
 * Shows the scene's materials as tiles and writes edits of the current one straight into the
 * material. refresh runs two steps in order: rebuildMaterialButtons settles which material is
 * current and matches the tiles to the list, then fillFromMaterial copies that material into the
 * members the fields edit. A field's signal goes the other way, through simpleValueChanged or
 * textureFileChanged, and ends in fillFromMaterial again. Changes of the list and of single values
 * build an undo record first, change the scene, then pass the record to record(). A shininess edit
 * instead stays open in pendingSettings, and finishMaterialEdit closes it before the current
 * material or the list changes.
 */
#include "QtWindows/qnMaterialsWindow.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/Material.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URchangeMaterials.h"
#include "Managers/URmaterialList.h"
#include "Managers/URmaterialSettings.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnCurveEditor.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnFlexLayout.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnImageToolButton.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnTextFields.h"

#include <QCursor>
#include <QGLWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Ids that tie the menu entries made in buildUi to the cases in onMaterialMenuAction; both places
// must use the same constants.
constexpr int applyEntry = 100114;
constexpr int newEntry = 100103;
constexpr int duplicateEntry = 100105;
constexpr int removeEntry = 100104;
constexpr int setDefaultEntry = 100112;

// The window edits red, green and blue; the material keeps its own alpha.
void writeColour(const float rgb[3], const float current[4], void (Material::*set)(const float*), Material* m)
{
    // The full array is built before the setter runs, so the alpha is read from the material's old
    // colour. Red (1, 0, 0) chosen over a colour with alpha 0.5 is written as (1, 0, 0, 0.5).
    const float rgba[4] = {rgb[0], rgb[1], rgb[2], current[3]};
    (m->*set)(rgba);
}

} // namespace

qnMaterialsWindow::qnMaterialsWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
    // Delete removes the current material once the window or a tile was clicked.
    setFocusPolicy(Qt::ClickFocus);
}

// The menu has no parent widget, so it is deleted here. A shininess edit still open at this point
// is dropped without entering the history; windowHidden hands it over earlier, when the window is
// hidden.
qnMaterialsWindow::~qnMaterialsWindow()
{
    delete menu;
    delete pendingSettings;
}

// Takes over the record in both cases: the command manager receives it, or it is deleted when
// there is none. Callers must not touch it afterwards.
void qnMaterialsWindow::record(UndoCommand* change)
{
    if (managers && managers->commandManager)
        managers->commandManager->addUndo(change);
    else
        delete change;
}

void qnMaterialsWindow::finishMaterialEdit()
{
    // The member is cleared before the record is handed over, so a call that comes back here
    // meanwhile finds no open edit and cannot hand over the same record twice. With no edit open
    // nothing happens, which lets callers run this unconditionally.
    URmaterialSettings* open = pendingSettings;
    pendingSettings = nullptr;
    if (open)
        record(open);
}

void qnMaterialsWindow::materialEditFinished() { finishMaterialEdit(); }

QSize qnMaterialsWindow::sizeHint() const { return QSize(188, 360); }

// Can be smaller than the length of buttons, because tiles of removed places stay in that array
// for reuse.
int qnMaterialsWindow::visibleTiles() const { return laidOut; }

void qnMaterialsWindow::buildUi()
{
    QGridLayout* grid = createGridLayout(false);
    grid->setSpacing(2);
    QWidget* panel = new QWidget(this);
    qnRowsLayout* rows = new qnRowsLayout(panel, qnRowsLayout::FormMode);

    // Created without a parent; the destructor owns it. The entries are told apart by their
    // command id in a single slot.
    menu = new QMenu(QString());
    menu->addAction(new qnMenuAction(applyEntry, "Apply Material", this));
    menu->addAction(new qnMenuAction(newEntry, "New Material", this));
    menu->addAction(new qnMenuAction(duplicateEntry, "Duplicate Material", this));
    menu->addAction(new qnMenuAction(removeEntry, "Remove Material", this));
    menu->addAction(new qnMenuAction(setDefaultEntry, "Set As Default", this));
    connect(menu, &QMenu::triggered, this, &qnMaterialsWindow::onMaterialMenuAction);

    // Puts a caption and its field side by side in the same form row.
    auto labelled = [&](int row, const char* text, QWidget* field) {
        rows->addWidgetToRow(new QLabel(QString::fromUtf8(text), this), row);
        rows->addWidgetToRow(field, row);
    };
    // The editors are bound to members of this window, not to the material. That is why each
    // change has to be copied into the material, and each new material copied back into these
    // members.
    swatch = new qnCurveEditor(QStringLiteral("Current Material"), this, nullptr);
    labelled(0, "", swatch);
    nameField = new qnStringField(&name, this);
    labelled(1, "Name", nameField);
    diffuseButton = new qnColorButton(diffuse, this);
    labelled(2, "Diffuse", diffuseButton);
    ambientButton = new qnColorButton(ambient, this);
    labelled(3, "Ambient", ambientButton);
    specularButton = new qnColorButton(specular, this);
    labelled(4, "Specular", specularButton);
    emissiveButton = new qnColorButton(emissive, this);
    labelled(5, "Emissive", emissiveButton);
    shininessField = new qnNumberField(&shininess, this);
    shininessField->setMinimum(0.0);
    shininessField->setMaximum(127.0);
    shininessField->setStep(1.0);
    labelled(6, "Shininess", shininessField);
    textureField =
        new qnFileField(this, &texturePath, SceneApplicationManager::imageFileFilter().toQString(), QString());
    labelled(7, "Texture", textureField);

    QScrollArea* scroll = createTileScrollArea(this, &materialGrid);
    tileScroll = scroll;
    // Which tiles are in view depends on the geometry the layout gives its items and on the scroll
    // position, so both a new arrangement and a scroll have to look for missing tiles.
    materialGrid->arranged = [this] { makeTilesInView(); };
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeTilesInView(); });

    // Has to come after the fields and the grid, since fillFromMaterial tests only one of the
    // colour buttons before it uses them all. It also comes before the connections below, so this
    // first filling cannot be taken for an edit by the user.
    refresh();

    QWidget* buttonRow = new QWidget(this);
    QGridLayout* buttonGrid = new QGridLayout(buttonRow);
    buttonGrid->setContentsMargins(2, 2, 2, 2);
    // Made without a parent; adding them to the grid of buttonRow gives them that row as parent,
    // and so an owner.
    qnComIDButton* newButton = new qnComIDButton("New", nullptr, -1);
    qnComIDButton* applyButton = new qnComIDButton("Apply", nullptr, -1);
    qnComIDButton* selectButton = new qnComIDButton("Select By", nullptr, -1);
    int column = 1;
    for (qnComIDButton* b : {newButton, applyButton, selectButton}) {
        b->setFixedWidth(60);
        buttonGrid->addWidget(b, 0, column++);
    }

    hideButton = new qnHideButton(this, "");
    // Only the form and the button row are handed to the hide button; the scroll area with the
    // tiles is not.
    hideButton->addWidget(panel);
    hideButton->addWidget(buttonRow);
    grid->addWidget(hideButton, 0, 0);
    grid->addWidget(panel, 1, 0, Qt::AlignCenter);
    grid->addWidget(buttonRow, 2, 0, Qt::AlignCenter);
    grid->addWidget(scroll, 3, 0);

    for (qnColorButton* b : {diffuseButton, ambientButton, specularButton, emissiveButton})
        connect(b, &qnColorButton::colorChosen, this, &qnMaterialsWindow::simpleValueChanged);
    // The number field reports twice: each change writes the value, and losing the focus closes
    // the undo step that those changes share.
    connect(shininessField, &qnNumberField::valueWasChanged, this, &qnMaterialsWindow::simpleValueChanged);
    connect(shininessField, &qnNumberField::focusLeft, this, &qnMaterialsWindow::materialEditFinished);
    connect(nameField, &qnStringField::tarnStringEdited, this, &qnMaterialsWindow::simpleValueChanged);
    connect(textureField, &qnFileField::fileChosen, this, &qnMaterialsWindow::textureFileChanged);
    connect(newButton, &QAbstractButton::clicked, this, &qnMaterialsWindow::newMaterialButtonPressed);
    connect(applyButton, &QAbstractButton::clicked, this, &qnMaterialsWindow::applyMaterialButtonPressed);
    connect(selectButton, &QAbstractButton::clicked, this, &qnMaterialsWindow::selectByMaterialButtonPressed);
    // Set last; showWindow reads it so that the widgets are made a single time.
    built = true;
}

// The tile is created as a child of the widget that holds the grid, so it needs no new parent when
// it enters the layout, and that widget deletes it.
qnImageToolButton* qnMaterialsWindow::makeTile(Material* shown)
{
    qnImageToolButton* tile = new qnImageToolButton(shown, materialGrid->parentWidget());
    connect(tile, &qnImageToolButton::buttonLeftClicked, this, &qnMaterialsWindow::materialButtonPressed);
    connect(tile, &qnImageToolButton::buttonRightClicked, this, &qnMaterialsWindow::materialRightClicked);
    tilesMade++;
    return tile;
}

// Place 0 is the default material and the list follows shifted by one, so place 3 shows list[2].
// The caller must pass a place that is laid out, as no range is checked here.
Material* qnMaterialsWindow::shownMaterial(int k) const
{
    const GrowArray<Material*>& list = managers->objectManager->materials;
    return k == 0 ? Face::defaultMaterial : list[k - 1];
}

qnImageToolButton* qnMaterialsWindow::tileAt(int k)
{
    if (k < 0 || k >= laidOut || !materialGrid)
        return nullptr;
    // Checked after the range test, so a hidden tile kept past laidOut is not returned as if it
    // showed a material.
    if (buttons[k])
        return buttons[k];
    // A place held for the tile: the tile takes it over.
    qnImageToolButton* tile = makeTile(shownMaterial(k));
    tile->setSelected(tile->material() == material);
    // The layout gives back the spacer that held the place, and it is deleted here. The number and
    // order of the items stay as they were, so place k remains item k.
    delete materialGrid->replaceItemAt(k, new QWidgetItem(tile));
    buttons[k] = tile;
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    return tile;
}

void qnMaterialsWindow::makeTilesInView()
{
    if (!materialGrid || !tileScroll)
        return;
    // The part of the grid in view, one line of tiles more each way.
    const int top = tileScroll->verticalScrollBar()->value();
    // With a viewport 200 high scrolled to 300, the rectangle starts at 236 and is 328 high, so it
    // covers rows 236 to 563.
    const QRect view(0, top - 64, tileScroll->viewport()->width(), tileScroll->viewport()->height() + 128);
    for (int k = 0; k < laidOut; k++)
        if (!buttons[k] && materialGrid->itemAt(k)->geometry().intersects(view))
            tileAt(k);
}

void qnMaterialsWindow::rebuildMaterialButtons()
{
    if (!materialGrid || !managers || !managers->objectManager)
        return;
    const GrowArray<Material*>& list = managers->objectManager->materials;
    // The material may have left the list since the last rebuild, so membership is tested before
    // the pointer is used for anything else. A null or unlisted material gives way to the default
    // one, and from here on the window has a current material whenever a default exists.
    if (!material || !list.contains(material))
        material = Face::defaultMaterial;
    // One more than the list, for the default material at place 0.
    const int shownCount = list.count + 1;
    // Places past the materials shown leave the grid; their tiles are hidden without
    // material and wait there for the next new material. The others stay in the grid in
    // their order and only change what they show, so a refresh costs little with many
    // materials.
    for (int k = laidOut - 1; k >= shownCount; k--) {
        // Deletes only the layout item; the tile widget survives in buttons.
        delete materialGrid->takeAt(k);
        if (qnImageToolButton* tile = buttons[k]) {
            tile->hide();
            tile->setMaterial(nullptr);
        }
    }
    if (laidOut > shownCount)
        laidOut = shownCount;
    // Tiles are made for the first places and for those in view (when the grid is laid
    // out); the others hold a place of a tile's size until they are scrolled into view,
    // so opening the window on a thousand materials makes a few dozen widgets.
    currentButton = nullptr;
    // Place 0 is made at once, so the size is known from a real tile before the first spacer, at
    // place 24 or later, needs it.
    QSize place;
    for (int k = 0; k < shownCount; k++) {
        Material* shown = k == 0 ? Face::defaultMaterial : list[k - 1];
        // buttons grows only for places never used before. An entry that exists is kept, whether
        // it is a tile or null for a place not made yet.
        if (k >= buttons.count)
            buttons.append(k < eagerTiles ? makeTile(shown) : nullptr);
        qnImageToolButton* tile = buttons[k];
        if (tile) {
            // Setting the material only on a difference spares the tiles whose place still shows
            // the same one.
            if (tile->material() != shown)
                tile->setMaterial(shown);
            tile->setSelected(shown == material);
            if (place.isEmpty())
                place = tile->sizeHint();
        }
        // The place is not in the layout yet, either because it is new or because it was taken out
        // when the list was shorter. Appending in rising order keeps item k and buttons[k] in
        // step.
        if (k >= laidOut) {
            if (tile)
                materialGrid->addWidget(tile);
            else
                materialGrid->addItem(new QSpacerItem(place.width(), place.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
            laidOut = k + 1;
        }
        // Covers a tile hidden when its place was taken away as well as one just made.
        if (tile && tile->isHidden())
            tile->show();
    }
    // The inverse of shownMaterial: a material at index 4 of the list sits at place 5. Through
    // tileAt the current tile is made even when it is scrolled out of view, so currentButton has a
    // widget to point to.
    const int current = material == Face::defaultMaterial ? 0 : list.indexOf(material) + 1;
    currentButton = tileAt(current);
    if (swatch && material)
        swatch->showImage(material->swatchImage());
    makeTilesInView();
}

void qnMaterialsWindow::fillFromMaterial()
{
    // The colour button stands for the whole form: it is null until buildUi has made the fields.
    if (!material || !diffuseButton)
        return;
    material->getDiffuse(diffuse);
    material->getAmbient(ambient);
    material->getSpecular(specular);
    material->getEmission(emissive);
    // The fraction is cut off for display, so 20.6 appears as 20; the material keeps its own value
    // unless the shininess field itself is edited.
    shininess = int(material->shininess);
    name = material->name;
    texturePath = material->textureFileName;
    for (qnColorButton* b : {diffuseButton, ambientButton, specularButton, emissiveButton})
        b->updateFromValue();
    // Goes through all tiles, as an edit or an undo may have changed more than the current
    // material. Places without a tile are null and skipped.
    for (qnImageToolButton* tile : buttons) {
        if (!tile)
            continue;
        tile->updateImage();
        tile->setSelected(tile == currentButton);
    }
    shininessField->updateFromValue();
    textureField->updateFromValue();
    nameField->updateFromValue();
    if (currentButton && swatch)
        swatch->showImage(material->swatchImage());
}

void qnMaterialsWindow::newMaterial()
{
    if (!managers || !managers->objectManager)
        return;
    // Closes the shininess step first, so that it lies before the list change in the history and
    // undo takes them back in reverse order.
    finishMaterialEdit();
    // Made while the list is still unchanged, and recorded once the material has been added.
    URmaterialList* change = new URmaterialList(managers->objectManager, nullptr);
    material = new Material(0.8f, 0.8f, 0.8f, 1.0f);
    managers->objectManager->addMaterial(material, true);
    record(change);
    // The new material is in the list by now, so the rebuild keeps it as the current one.
    refresh();
}

void qnMaterialsWindow::duplicateMaterial()
{
    if (!managers || !managers->objectManager)
        return;
    finishMaterialEdit();
    // Without a current material there is nothing to copy, and only the refresh runs.
    if (material) {
        URmaterialList* change = new URmaterialList(managers->objectManager, nullptr);
        material = new Material(*material);
        managers->objectManager->addMaterial(material, true);
        record(change);
    }
    refresh();
}

void qnMaterialsWindow::removeMaterial()
{
    if (!managers || !managers->objectManager)
        return;
    finishMaterialEdit();
    // This record is given the material that is about to leave, unlike those for adding, which
    // pass null. It is built before the material is taken from the list.
    URmaterialList* change = new URmaterialList(managers->objectManager, material);
    managers->objectManager->deleteMaterial(material);
    record(change);
    // Clearing the pointer makes the rebuild in refresh fall back to the default material instead
    // of looking for the removed one.
    material = nullptr;
    refresh();
    if (managers->applicationManager)
        managers->applicationManager->refreshScene();
}

void qnMaterialsWindow::showStatus(const GrowString& text) const
{
    if (managers && managers->applicationManager && managers->applicationManager->applicationWindow)
        managers->applicationManager->applicationWindow->showStatusMessage(text);
}

// ---- Events

void qnMaterialsWindow::mousePressEvent(QMouseEvent* event)
{
    // A right click beside the tiles opens the menu for the current material and leaves the choice
    // as it is.
    if (event->button() == Qt::RightButton)
        materialRightClicked(nullptr);
}

void qnMaterialsWindow::keyPressEvent(QKeyEvent* event)
{
    // Every key that reaches the window is accepted, so none is passed on to the parent widget.
    event->accept();
    if (event->key() == Qt::Key_Delete && material)
        removeMaterial();
}

// ---- Slots

void qnMaterialsWindow::materialButtonPressed(qnImageToolButton* bp)
{
    // A tile taken out of the grid has no material and must not become the current one.
    if (!bp || !bp->material())
        return;
    // Done before the switch, while the open edit still belongs to the current material.
    finishMaterialEdit();
    // The click went to the tile, so the window takes the focus itself; keyPressEvent then
    // receives the Delete key.
    setFocus(Qt::MouseFocusReason);
    currentButton = bp;
    material = bp->material();
    fillFromMaterial();
}

void qnMaterialsWindow::materialRightClicked(qnImageToolButton* bp)
{
    if (bp)
        materialButtonPressed(bp);
    if (menu)
        menu->popup(QCursor::pos());
}

void qnMaterialsWindow::onMaterialMenuAction(QAction* action)
{
    // An action of another class gives null and is ignored.
    qnMenuAction* entry = qobject_cast<qnMenuAction*>(action);
    if (!entry)
        return;
    switch (entry->commandId) {
    case newEntry:
        newMaterial();
        break;
    case removeEntry:
        removeMaterial();
        break;
    case duplicateEntry:
        duplicateMaterial();
        break;
    case setDefaultEntry:
        setDefaultMaterial();
        break;
    case applyEntry:
        applyMaterialButtonPressed();
        break;
    default:
        break;
    }
}

void qnMaterialsWindow::simpleValueChanged()
{
    // Only the value that changed is written: writing every value back would truncate a
    // shininess of 127.9 to the 127 shown and overwrite alphas the window never shows.
    QObject* from = sender();
    // When this block has run, the fields are read back from the material, so they show what it
    // really holds.
    if (material) {
        // A colour or a name is a step of its own; the shininess runs until its field
        // finishes.
        if (from != shininessField || (pendingSettings && pendingSettings->material != material))
            finishMaterialEdit();
        // With no edit open, a record is made before any setter runs, while the material still has
        // its old values. During a shininess edit the first record stays: moving from 10 through
        // 11 to 12 makes a single record at 11, and undo has one step for the whole move.
        URmaterialSettings* change = pendingSettings ? nullptr : new URmaterialSettings(material, managers ? managers->objectManager : nullptr);
        if (from == diffuseButton)
            writeColour(diffuse, material->diffuse, &Material::setDiffuse, material);
        else if (from == ambientButton)
            writeColour(ambient, material->ambient, &Material::setAmbient, material);
        else if (from == specularButton)
            writeColour(specular, material->specular, &Material::setSpecular, material);
        else if (from == emissiveButton)
            writeColour(emissive, material->emission, &Material::setEmission, material);
        else if (from == shininessField)
            material->setShininess(float(shininess));
        else if (from == nameField)
            material->name = growStringFromQString(nameField->text());
        // A shininess record is kept open instead of being handed over; for later changes of the
        // same edit change is null and pendingSettings is left alone.
        if (from == shininessField) {
            if (change)
                pendingSettings = change;
        } else if (change) {
            record(change);
        }
    }
    fillFromMaterial();
    if (managers && managers->applicationManager)
        managers->applicationManager->applyColorSettings(true);
}

void qnMaterialsWindow::textureFileChanged()
{
    if (material) {
        // An empty path means the texture is to be removed, which is done by loading an empty
        // name, and only if the material has one.
        if (!texturePath.isEmpty()) {
            // Textures are uploaded into the viewport's context.
            QGLWidget* view = window() ? window()->findChild<QGLWidget*>() : nullptr;
            if (view)
                view->makeCurrent();
            if (!material->loadTexture(texturePath)) {
                // Fetched directly after the failed load, before other work could replace the
                // message. The reason is added after a colon only when there is one.
                GrowString why = Image::lastFileError();
                GrowString text = GrowString("Could not load the texture ") + texturePath;
                if (!why.isEmpty())
                    text = text + GrowString(": ") + why;
                showStatus(text);
            }
        } else if (material->hasTexture()) {
            material->loadTexture(GrowString(""));
        }
    }
    // Resets texturePath from the material, so after a failed load the field shows the name the
    // material holds and not necessarily the one chosen.
    fillFromMaterial();
    if (managers && managers->applicationManager)
        managers->applicationManager->refreshScene();
}

void qnMaterialsWindow::newMaterialButtonPressed() { newMaterial(); }

void qnMaterialsWindow::setDefaultMaterial()
{
    finishMaterialEdit();
    if (managers && managers->objectManager && material) {
        URmaterialList* change = new URmaterialList(managers->objectManager, nullptr);
        managers->objectManager->setDefaultMaterial(material);
        record(change);
    }
    refresh();
    if (managers && managers->applicationManager)
        managers->applicationManager->refreshScene();
}

void qnMaterialsWindow::applyMaterialButtonPressed()
{
    if (!managers)
        return;
    if (material && managers->displayManager) {
        // The local variable hides the method record inside this block, so the history is called
        // directly. A null result needs no step, and deleting null does nothing.
        URchangeMaterials* record = managers->displayManager->applyMaterial(material);
        if (record && managers->commandManager)
            managers->commandManager->addUndo(record);
        else
            delete record;
    }
    if (managers->applicationManager)
        managers->applicationManager->refreshScene();
}

void qnMaterialsWindow::selectByMaterialButtonPressed()
{
    if (!managers)
        return;
    if (material && managers->selectionManager) {
        // The selection call takes a list of materials, so the current one is wrapped in a list of
        // one.
        GrowArray<Material*> only;
        only.append(material);
        managers->selectionManager->selectFacesWithMaterials(only);
    }
    if (managers->applicationManager)
        managers->applicationManager->refreshScene();
}

// ---- Window

void qnMaterialsWindow::showWindow()
{
    if (!built)
        buildUi();
    // Runs at every showing, so materials added or removed while the window was hidden are
    // matched.
    rebuildMaterialButtons();
}

// Hiding ends an open shininess edit, even if its field has not reported losing the focus.
void qnMaterialsWindow::windowHidden() { finishMaterialEdit(); }

void qnMaterialsWindow::refresh()
{
    rebuildMaterialButtons();
    fillFromMaterial();
}

void qnMaterialsWindow::storeWindowState(GrowArray<unsigned char>& bytes)
{
    // The box exists only after buildUi; before that nothing is appended.
    if (hideButton)
        hideButton->appendState(bytes);
}

void qnMaterialsWindow::restoreWindowState(const GrowArray<unsigned char>& bytes)
{
    if (hideButton)
        hideButton->restoreState(bytes);
}
