/*
 * Fills a form from the single selected object, vertex, edge or face and writes edits back to the
 * object. refresh copies the object's state into member variables and tells the widgets to reread
 * them; the editors were given the addresses of those members, so the slots take an edit from
 * there. Edits reach the scene through shown, which shownObject checks against the scene's object
 * list. Light changes gather in pendingLights until finishLightEdit passes them on as one undo
 * step. refresh does nothing until showWindow has run buildUi.
 */
#include "QtWindows/qnObjectPropertiesWindow.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URchangeLights.h"
#include "Managers/URinstanceMirror.h"
#include "Managers/URrenameObject.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnTextFields.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"

#include <QLabel>

namespace {

// flagNames, flagLabels, flagChecks and flags are all indexed in this order, and the row functions
// use literal indices, such as 2 for Show Wire. A new flag also needs the arrays of seven in the
// class enlarged.
enum Flag { Symmetry, InstanceMirror, ShowWire, ShowNormals, ShowTextures, Hidden, Locked, FlagCount };
const char* const flagNames[FlagCount] = {"Symmetry",      "Instance Mirror", "Show Wire", "Show Normals",
                                          "Show Textures", "Hidden",          "Locked"};

// GL takes spot cutoffs of 0-90 (and 180, which the window does not offer) and exponents
// of 0-128; anything else would be stored but never drawn.
constexpr double maxSpotCutoff = 90.0;
constexpr double maxSpotExponent = 128.0;

// Reads the live state from the shape: refresh fills the check boxes with it, and shapeInput uses
// it to tell a real change from a repeated one.
bool flagOf(const Shape& s, int flag)
{
    switch (flag) {
    case Symmetry: return s.isSymmetryOn();
    case InstanceMirror: return s.instanceMirror != nullptr;
    case ShowWire: return s.hasMode(ModeShowWire);
    case ShowNormals: return s.hasMode(ModeShowNormals);
    case ShowTextures: return s.hasMode(ModeShowTextures);
    case Hidden: return s.isHidden();
    case Locked: return s.hasMode(ModeLocked);
    default: return false;
    }
}

} // namespace

qnObjectPropertiesWindow::qnObjectPropertiesWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
}

// A light edit still open here is dropped without becoming an undo step; after finishLightEdit the
// pointer is null and the delete does nothing.
qnObjectPropertiesWindow::~qnObjectPropertiesWindow() { delete pendingLights; }

QSize qnObjectPropertiesWindow::sizeHint() const { return QSize(188, 240); }

void qnObjectPropertiesWindow::buildUi()
{
    rows = createRowsLayout(true);
    rows->setMode(qnRowsLayout::FormMode);
    auto label = [&](const char* text) {
        QLabel* l = new QLabel(QString::fromUtf8(text), this);
        widgets.append(l);
        return l;
    };
    auto textField = [&]() {
        qnTextField* f = new qnTextField(this);
        f->setReadOnly(true);
        widgets.append(f);
        return f;
    };
    auto number = [&](float* value, double step) {
        qnNumberField* f = new qnNumberField(value, this, step);
        f->setMinimum(0.0);
        widgets.append(f);
        return f;
    };
    auto colour = [&](float* value) {
        qnColorButton* b = new qnColorButton(value, this);
        widgets.append(b);
        return b;
    };
    indexLabel = label("Index");
    indexField = textField();
    sidesLabel = label("Sides");
    sidesField = textField();
    adjacentLabel = label("Adjacent Faces");
    adjacentField = textField();
    typeLabel = label("Type");
    typeBox = new qnComboBox(this, &lightType);
    // The entry's position is the light type: refresh casts light->type to this index and
    // lightTypeChosen tests for 0, 1 and 2, so the entries cannot be reordered alone.
    for (const char* item : {"Point", "Spot", "Directional"})
        typeBox->addItem(QString::fromUtf8(item));
    widgets.append(typeBox);
    diffuseLabel = label("Diffuse");
    ambientLabel = label("Ambient");
    specularLabel = label("Specular");
    diffuseButton = colour(diffuse);
    ambientButton = colour(ambient);
    specularButton = colour(specular);
    constantLabel = label("Constant Falloff");
    constantField = number(&constant, 0.01);
    linearLabel = label("Linear Falloff");
    linearField = number(&linear, 0.01);
    quadraticLabel = label("Quadratic Falloff");
    quadraticField = number(&quadratic, 0.01);
    spotCutoffLabel = label("Spot Cutoff");
    spotCutoffField = number(&spotCutoff, 0.5);
    spotCutoffField->setMaximum(maxSpotCutoff);
    spotExponentLabel = label("Spot Exponent");
    spotExponentField = number(&spotExponent, 0.5);
    spotExponentField->setMaximum(maxSpotExponent);
    subdivisionLabel = label("SubD Level");
    subdivisionField = new qnNumberField(&subdivisionLevel, this);
    subdivisionField->setMinimum(0.0);
    // A provisional limit, which refresh replaces with the highestLevel of the shape shown.
    subdivisionField->setMaximum(10.0);
    subdivisionField->setStep(1.0);
    widgets.append(subdivisionField);
    nameLabel = label("Name");
    nameField = new qnStringField(&name, this);
    widgets.append(nameField);
    shadingLabel = label("Shading");
    shadingBox = new qnComboBox(this, &shading);
    // The position is passed unchanged to setShadingMode, so the order has to match the shading
    // mode values.
    for (const char* item : {"Flat", "Smooth", "Fast", "Ghosted", "Wireframe"})
        shadingBox->addItem(QString::fromUtf8(item));
    widgets.append(shadingBox);
    for (int i = 0; i < FlagCount; i++) {
        flagLabels[i] = label(flagNames[i]);
        flagChecks[i] = new qnCheckField(QString(), &flags[i], this);
        widgets.append(flagChecks[i]);
    }

    for (qnColorButton* b : {diffuseButton, ambientButton, specularButton})
        connect(b, &qnColorButton::colorChosen, this, &qnObjectPropertiesWindow::lightColorChosen);
    // Qt emits activated when the user picks an entry, not on setCurrentIndex, so filling the box
    // in refresh does not come back as an edit.
    connect(typeBox, QOverload<int>::of(&QComboBox::activated), this, &qnObjectPropertiesWindow::lightTypeChosen);
    // Each value change is applied to the light at once, while leaving the field closes the edit,
    // so several changes made in one visit become one undo step.
    for (qnNumberField* f : {constantField, linearField, quadraticField, spotExponentField, spotCutoffField}) {
        connect(f, &qnNumberField::valueWasChanged, this, &qnObjectPropertiesWindow::lightColorChosen);
        connect(f, &qnNumberField::focusLeft, this, &qnObjectPropertiesWindow::lightEditFinished);
    }
    connect(subdivisionField, &qnNumberField::valueWasChanged, this, &qnObjectPropertiesWindow::shapeInput);
    connect(nameField, &qnStringField::tarnStringEdited, this, &qnObjectPropertiesWindow::shapeInput);
    connect(shadingBox, QOverload<int>::of(&QComboBox::activated), this, &qnObjectPropertiesWindow::shapeInput);
    for (qnCheckField* c : flagChecks)
        connect(c, &qnCheckField::boolStateChanged, this, &qnObjectPropertiesWindow::shapeInput);
    hideAllWidgets();
    built = true;
}

void qnObjectPropertiesWindow::hideAllWidgets()
{
    for (QWidget* w : widgets)
        w->setHidden(true);
}

// Swaps the visible rows; the list alternates label and editor. When the wanted set is already
// shown it returns at once, so going from one light to another only changes values.
void qnObjectPropertiesWindow::setLayout(PropertiesLayout layout, std::initializer_list<QWidget*> pairs)
{
    if (currentLayout == layout || !rows)
        return;
    setVisible(false);
    // clearRows drops the layout items but leaves the widgets as children of the window, so the
    // old rows would stay on screen if they were not hidden first.
    hideAllWidgets();
    rows->clearRows();
    int row = 0, cell = 0;
    // With four widgets, the first two go to row 0; cell then reaches 2 and falls back to 0, and
    // row becomes 1 for the other two.
    for (QWidget* w : pairs) {
        rows->addWidgetToRow(w, row);
        if (++cell == 2)
            cell = 0, row++;
    }
    // The widgets were still hidden while the rows were added and counted as empty, so the sizes
    // are only right after this call.
    rows->showAllAndUpdate();
    setVisible(true);
    currentLayout = layout;
}

void qnObjectPropertiesWindow::showNoRows() { setLayout(PropertiesNone, {}); }

void qnObjectPropertiesWindow::showShapeRows()
{
    setLayout(PropertiesShape,
              {nameLabel, nameField, shadingLabel, shadingBox, subdivisionLabel, subdivisionField, flagLabels[0],
               flagChecks[0], flagLabels[1], flagChecks[1], flagLabels[2], flagChecks[2], flagLabels[3], flagChecks[3],
               flagLabels[4], flagChecks[4], flagLabels[5], flagChecks[5], flagLabels[6], flagChecks[6]});
}

// Leaves out the subdivision level and flags 0 and 1, Symmetry and Instance Mirror, which
// shapeInput accepts for kind 1 only.
void qnObjectPropertiesWindow::showInstanceRows()
{
    setLayout(PropertiesInstance,
              {nameLabel, nameField, shadingLabel, shadingBox, flagLabels[2], flagChecks[2], flagLabels[3],
               flagChecks[3], flagLabels[4], flagChecks[4], flagLabels[5], flagChecks[5], flagLabels[6], flagChecks[6]});
}

void qnObjectPropertiesWindow::showLightRows()
{
    setLayout(PropertiesLight,
              {nameLabel, nameField, typeLabel, typeBox, diffuseLabel, diffuseButton, ambientLabel, ambientButton,
               specularLabel, specularButton, constantLabel, constantField, linearLabel, linearField, quadraticLabel,
               quadraticField, spotCutoffLabel, spotCutoffField, spotExponentLabel, spotExponentField});
}

void qnObjectPropertiesWindow::showVertexRows() { setLayout(PropertiesVertex, {indexLabel, indexField}); }

void qnObjectPropertiesWindow::showEdgeRows()
{
    setLayout(PropertiesEdge, {indexLabel, indexField, adjacentLabel, adjacentField});
}

void qnObjectPropertiesWindow::showFaceRows() { setLayout(PropertiesFace, {indexLabel, indexField, sidesLabel, sidesField}); }

// Reads the first item of each row from the layout itself. Empty rows and rows that do not start
// with a QLabel are passed over, and before buildUi the list is empty.
QStringList qnObjectPropertiesWindow::rowLabels() const
{
    QStringList labels;
    if (!rows)
        return labels;
    for (int r = 0; r < rows->rowCount(); r++) {
        const RowRecord& record = rows->rowAt(r);
        if (record.items.count > 0)
            if (QLabel* l = qobject_cast<QLabel*>(record.items[0]->widget()))
                labels << l->text();
    }
    return labels;
}

// ---- Refresh

void qnObjectPropertiesWindow::refresh()
{
    if (!built || !managers || !managers->selectionManager)
        return;
    // A light edit ends when the window shows something else.
    finishLightEdit();
    const SceneSelectionManager* selection = managers->selectionManager;
    // Object rows need exactly one selected object in selection mode 4; other selections go on to
    // the vertex, edge and face rows below.
    if (selection->selectedObjects.count == 1 && selection->selectionMode == 4) {
        Shape* object = selection->selectedObjects[0];
        if (!object)
            return;
        shown = object;
        name = object->name;
        nameField->updateFromValue();
        // The kind decides both the rows and the cast: 3 is a light, 1 a shape with the full set
        // of rows, 2 an instance with fewer.
        const int kind = object->shapeKind();
        if (kind == 3) {
            Light* light = static_cast<Light*>(object);
            lightType = int(light->type);
            typeBox->setCurrentIndex(lightType);
            for (int i = 0; i < 4; i++) {
                diffuse[i] = light->diffuse[i];
                ambient[i] = light->ambient[i];
                specular[i] = light->specular[i];
            }
            constant = light->constantAttenuation;
            linear = light->linearAttenuation;
            quadratic = light->quadraticAttenuation;
            spotExponent = light->spotExponent;
            spotCutoff = light->spotCutoff;
            for (qnColorButton* b : {diffuseButton, ambientButton, specularButton})
                b->updateFromValue();
            for (qnNumberField* f : {constantField, linearField, quadraticField, spotCutoffField, spotExponentField})
                f->updateFromValue();
            showLightRows();
        } else if (kind == 1 || kind == 2) {
            shading = object->shadingMode();
            shadingBox->updateFromValue();
            for (int f : {ShowWire, ShowNormals, ShowTextures, Locked, Hidden}) {
                flags[f] = flagOf(*object, f);
                flagChecks[f]->updateFromValue();
            }
            if (kind == 1) {
                showShapeRows();
                subdivisionLevel = object->displayLevel();
                // The limit belongs to the shape and is set before the level is displayed, so the
                // level is not held against the range of the shape shown before.
                subdivisionField->setMaximum(double(object->highestLevel()));
                subdivisionField->updateFromValue();
                for (int f : {Symmetry, InstanceMirror}) {
                    flags[f] = flagOf(*object, f);
                    flagChecks[f]->updateFromValue();
                }
            } else {
                showInstanceRows();
            }
        }
        return;
    }
    // From here no object is shown, so shownObject returns null and the editing slots change no
    // object.
    shown = nullptr;
    if (selection->editableShapes.count == 1) {
        // Vertex is tried before edge and edge before face, each with a count of exactly one. One
        // vertex and three edges show the vertex; two vertices, no edge and one face show the
        // face.
        if (selection->selectedVertices.count == 1) {
            indexField->setText(QString::number(selection->selectedVertices[0]->index));
            showVertexRows();
        } else if (selection->selectedEdges.count == 1) {
            Edge* edge = selection->selectedEdges[0];
            indexField->setText(QString::number(edge->index));
            adjacentField->setText(QString::number(edge->faces.count));
            showEdgeRows();
        } else if (selection->selectedFaces.count == 1) {
            Face* face = selection->selectedFaces[0];
            indexField->setText(QString::number(face->index));
            sidesField->setText(QString::number(face->corners.count));
            showFaceRows();
        } else {
            showNoRows();
        }
        return;
    }
    showNoRows();
}

// ---- Edits

InnerShape* qnObjectPropertiesWindow::shownObject() const
{
    if (!shown || !managers || !managers->objectManager)
        return nullptr;
    // Only addresses are compared, so shown is not dereferenced before it is found in the scene's
    // list. An object taken off the list since the last refresh gives null, and the edit is
    // ignored.
    for (Shape* s : managers->objectManager->objects)
        if (s == shown)
            return shown;
    return nullptr;
}

Light* qnObjectPropertiesWindow::shownLight() const
{
    InnerShape* object = shownObject();
    return object && object->shapeKind() == 3 ? static_cast<Light*>(object) : nullptr;
}

void qnObjectPropertiesWindow::finishLightEdit()
{
    // The member is cleared before the record is handed over, so a nested call, such as one from
    // refresh, finds nothing pending and cannot submit the same record twice.
    URchangeLights* record = pendingLights;
    pendingLights = nullptr;
    if (!record)
        return;
    if (managers && managers->commandManager)
        managers->commandManager->addUndo(record);
    else
        delete record;
}

void qnObjectPropertiesWindow::lightEditFinished() { finishLightEdit(); }

void qnObjectPropertiesWindow::shapeInput()
{
    InnerShape* target = shownObject();
    // sender() is null when the slot is called directly and not through a signal; such a call does
    // nothing.
    QObject* from = sender();
    if (!target || !from)
        return;
    SceneCommandManager* commands = managers->commandManager;
    // Every kind has a name; the other rows are those of shapes and instances.
    if (from == nameField) {
        if (!(name == target->name)) {
            // The record is made while the target still has its old name, which an undo needs. The
            // mirror and the lights keep the same order: record first, then change.
            URrenameObject* record = new URrenameObject(target);
            target->name = name;
            if (commands)
                commands->addUndo(record);
            else
                delete record;
        }
        if (managers->applicationManager)
            managers->applicationManager->refreshScene();
        return;
    }
    // Lights have no editor beyond the name in this slot, and the check also guards the cast to
    // Shape below.
    const int kind = target->shapeKind();
    if (kind != 1 && kind != 2)
        return;
    Shape* shape = static_cast<Shape*>(target);
    if (from == subdivisionField) {
        if (shape->shapeKind() == 1 && subdivisionLevel != shape->displayLevel())
            shape->setDisplayLevel(subdivisionLevel);
    } else if (from == shadingBox) {
        if (shading != shape->shadingMode()) {
            shape->setShadingMode(shading);
            shape->refresh(true, false, -1);
        }
    } else {
        int flag = -1;
        for (int i = 0; i < FlagCount; i++)
            if (from == flagChecks[i])
                flag = i;
        // flags already holds the box's new state, so it is compared with the shape. If the shape
        // is hidden and Hidden reports true, nothing is set and the scene is not refreshed.
        if (flag < 0 || flags[flag] == flagOf(*shape, flag))
            return;
        // Symmetry and the mirror belong to shapes, not to instances.
        if ((flag == Symmetry || flag == InstanceMirror) && shape->shapeKind() != 1)
            return;
        const bool on = flags[flag];
        switch (flag) {
        case Symmetry: shape->setSymmetryMode(on); break;
        case InstanceMirror: {
            GrowArray<Shape*> one;
            one.append(shape);
            URinstanceMirror* record = new URinstanceMirror(one);
            shape->setInstanceMirror(on, -1);
            if (commands)
                commands->addUndo(record);
            else
                delete record;
            break;
        }
        case ShowWire: shape->setMode(ModeShowWire, on); break;
        case ShowNormals: shape->setMode(ModeShowNormals, on); break;
        case ShowTextures: shape->setShowTextures(on); break;
        case Hidden: shape->setHidden(on); break;
        case Locked: shape->setMode(ModeLocked, on); break;
        default: break;
        }
    }
    if (managers->applicationManager)
        managers->applicationManager->refreshScene();
}

void qnObjectPropertiesWindow::lightTypeChosen()
{
    if (Light* light = shownLight()) {
        // A type change is an undo step of its own: an open number edit is closed first, then a
        // new record is made before the switch and handed over right after it.
        finishLightEdit();
        GrowArray<Light*> one;
        one.append(light);
        pendingLights = new URchangeLights(one);
        if (lightType == 0)
            light->setPointLight();
        else if (lightType == 1)
            light->setSpotLight();
        else if (lightType == 2)
            light->setDirectionalLight();
        finishLightEdit();
        // The spot switch may have changed the cutoff.
        spotCutoff = light->spotCutoff;
        // lightColorChosen writes every light value, so a stale cutoff left in the member would
        // overwrite the light's own at the next colour or number edit.
        spotCutoffField->updateFromValue();
    }
    if (managers && managers->applicationManager)
        managers->applicationManager->refreshScene();
}

void qnObjectPropertiesWindow::lightColorChosen()
{
    if (Light* light = shownLight()) {
        // The first change of an edit makes the record and later ones reuse it. Stepping the
        // constant falloff from 0.01 to 0.02 and 0.03 leaves one record, made while the light
        // still had 0.01.
        if (!pendingLights) {
            GrowArray<Light*> one;
            one.append(light);
            pendingLights = new URchangeLights(one);
        }
        // All values are written, not just the changed one. This relies on refresh having filled
        // the members from this same light, so that untouched values go back as they were.
        light->setAmbient(ambient);
        light->setDiffuse(diffuse);
        light->setSpecular(specular);
        light->constantAttenuation = constant;
        light->linearAttenuation = linear;
        light->quadraticAttenuation = quadratic;
        light->spotCutoff = spotCutoff;
        light->spotExponent = spotExponent;
        // A colour ends its edit at once; a number when it loses the focus.
        if (qobject_cast<qnColorButton*>(sender()))
            finishLightEdit();
    }
    if (managers && managers->applicationManager)
        managers->applicationManager->refreshScene();
}

// ---- Window

void qnObjectPropertiesWindow::showWindow()
{
    if (!built)
        buildUi();
    refresh();
}

// Hiding the window closes an open light edit just as leaving the field does, so its changes still
// become an undo step.
void qnObjectPropertiesWindow::windowHidden() { finishLightEdit(); }
