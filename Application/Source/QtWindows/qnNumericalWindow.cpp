/*
 * Shows the selection's position, sizes, distance and angle in number fields and applies what is
 * entered through the tool manager. A field writes its float member and signals a handler, which
 * runs startEdit, records the axes if it needs them, applies the value and calls finishEdit.
 * startNewEdit ties these together: while it is set, the first change pushes the undo step and
 * records the frame; finishEdit clears it and focusLeftInput sets it again. refresh reloads the
 * members from the tool manager and blocks edits meanwhile.
 */
#include "QtWindows/qnNumericalWindow.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <QLabel>

namespace {

// Indexes the handlers table in buildContents, so both must keep the same order. Position and
// Rotation each serve three fields, because their handlers apply all three values together.
enum Slot { Position, Rotation, ScaleX, ScaleY, ScaleZ, ScaleAll, SizeX, SizeY, SizeZ, Distance, Angle };

// The table's order also matters: entry i is paired with bound[i] in buildContents, and applyScale
// relies on the sizes being fields 10 to 12.
struct FieldRow {
    int row;
    const char* label;
    int slot;
    double step;
    bool units;
};

// The rows in building order; the rows between groups stay empty.
const FieldRow fieldRows[] = {
    {4, "Position X", Position, 0.02, true}, {5, "Y", Position, 0.02, true},  {6, "Z", Position, 0.02, true},
    {10, "Rotation X", Rotation, 1.0, false}, {11, "Y", Rotation, 1.0, false}, {12, "Z", Rotation, 1.0, false},
    {16, "Scale X", ScaleX, 0.02, false},     {17, "Y", ScaleY, 0.02, false},  {18, "Z", ScaleZ, 0.02, false},
    {19, "All", ScaleAll, 0.02, false},       {23, "Size X", SizeX, 0.005, true}, {24, "Y", SizeY, 0.005, true},
    {25, "Z", SizeZ, 0.005, true},            {29, "Distance", Distance, 0.005, true},
    {30, "Angle", Angle, 0.5, false},
};

} // namespace

qnNumericalWindow::qnNumericalWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
}

qnNumericalWindow::~qnNumericalWindow() = default;

QSize qnNumericalWindow::sizeHint() const { return QSize(188, 360); }

void qnNumericalWindow::buildContents()
{
    qnRowsLayout* rows = createRowsLayout(true);
    QWidget* content = rows->parentWidget();
    startNewEdit = true;
    float* bound[] = {&positionValue[0], &positionValue[1], &positionValue[2], &rotationValue[0], &rotationValue[1],
                      &rotationValue[2], &scaleValue[0],    &scaleValue[1],    &scaleValue[2],    &scaleValue[3],
                      &sizeValue[0],     &sizeValue[1],     &sizeValue[2],     &distanceValue,    &angleValue};
    void (qnNumericalWindow::*const handlers[])() = {
        &qnNumericalWindow::positionValueChanged, &qnNumericalWindow::rotationValueChanged,
        &qnNumericalWindow::xScaleValueChanged,   &qnNumericalWindow::yScaleValueChanged,
        &qnNumericalWindow::zScaleValueChanged,   &qnNumericalWindow::allScaleValueChanged,
        &qnNumericalWindow::sizeValueXChanged,    &qnNumericalWindow::sizeValueYChanged,
        &qnNumericalWindow::sizeValueZChanged,    &qnNumericalWindow::distanceValueChanged,
        &qnNumericalWindow::angleValueChanged};
    int i = 0;
    for (const FieldRow& r : fieldRows) {
        // The field edits the window's member in place, so a handler finds the new value already
        // stored when the signal arrives.
        qnNumberField* field = new qnNumberField(bound[i++], content, r.step);
        field->setUsesUnits(r.units);
        rows->addWidgetToRow(new QLabel(QString::fromUtf8(r.label), content), r.row);
        rows->addWidgetToRow(field, r.row);
        connect(field, &qnNumberField::valueWasChanged, this, handlers[r.slot]);
        connect(field, &qnNumberField::focusLeft, this, &qnNumericalWindow::focusLeftInput);
        numberFields.append(field);
    }
    coordinatesBox = new qnComboBox(content, &coordinateMode);
    // Mode 0 means the world axes and 1 the tool manager's frame, so the entries must stay in this
    // order.
    coordinatesBox->addItem(QStringLiteral("World"));
    coordinatesBox->addItem(QStringLiteral("Manipulator"));
    rows->addWidgetToRow(new QLabel(QStringLiteral("Coordinates"), content), 39);
    rows->addWidgetToRow(coordinatesBox, 39);
    // activated answers the user's choice only. It ends the current edit, so the next one records
    // its axes in the new mode.
    connect(coordinatesBox, QOverload<int>::of(&QComboBox::activated), this, &qnNumericalWindow::focusLeftInput);
    contentsBuilt = true;
}

// ---- Edits

bool qnNumericalWindow::startEdit(bool recordLinked)
{
    // Refuses changes while refresh is filling the fields, and guarantees the handlers a tool
    // manager to call.
    if (!acceptEdits || !managers || !managers->toolManager)
        return false;
    // Pushed before the first change of an edit only; startNewEdit stays set so that recordAxes
    // and captureFrame can still see that this is the first.
    if (startNewEdit)
        managers->toolManager->pushMovePointsUndo(recordLinked, recordLinked);
    return true;
}

void qnNumericalWindow::recordAxes()
{
    // Later changes of the same edit keep the axes of the first, whatever the tool manager's frame
    // has done since.
    if (!startNewEdit)
        return;
    SceneToolManager* tools = managers->toolManager;
    if (coordinateMode == 0) {
        frameAxisX = Point3D(1.0f, 0.0f, 0.0f);
        frameAxisY = Point3D(0.0f, 1.0f, 0.0f);
        frameAxisZ = Point3D(0.0f, 0.0f, 1.0f);
    } else {
        frameAxisX = tools->frameXAxis();
        frameAxisY = tools->frameYAxis();
        frameAxisZ = tools->frameZAxis();
    }
}

void qnNumericalWindow::captureFrame()
{
    if (!startNewEdit)
        return;
    recordAxes();
    // The centre is the frame's origin in both coordinate modes; only the axes depend on the mode.
    frameCenter = managers->toolManager->frameOrigin();
}

// Must come last in a handler: once it clears startNewEdit, axes and centre can no longer be
// recorded for this edit.
void qnNumericalWindow::finishEdit(bool wholeScene)
{
    if (SceneApplicationManager* app = managers->applicationManager) {
        if (wholeScene)
            app->refreshScene();
        else
            app->refreshManagers();
    }
    startNewEdit = false;
}

void qnNumericalWindow::positionValueChanged()
{
    if (!startEdit(false))
        return;
    // All three coordinates go along even when one was edited; the other two hold what refresh
    // loaded or the user entered earlier.
    managers->toolManager->moveSelectionTo(Point3D(positionValue[0], positionValue[1], positionValue[2]),
                                           coordinateMode == 1);
    finishEdit(false);
}

void qnNumericalWindow::rotationValueChanged()
{
    if (!startEdit(true))
        return;
    recordAxes();
    const Point3D* axes[3] = {&frameAxisX, &frameAxisY, &frameAxisZ};
    for (int i = 0; i < 3; i++)
        if (rotationValue[i] != 0.0f)
            managers->toolManager->rotateSelection(*axes[i], rotationValue[i]);
    finishEdit(false);
}

void qnNumericalWindow::applyScale(int axis)
{
    if (!startEdit(true))
        return;
    captureFrame();
    SceneToolManager* tools = managers->toolManager;
    // The fourth entry, a zero vector, goes with the "All" factor, which has no axis of its own.
    const Point3D axes[4] = {frameAxisX, frameAxisY, frameAxisZ, Point3D(0.0f, 0.0f, 0.0f)};
    // The whole factor is passed each time, not the change since the last one: typing 15 arrives
    // as 1 and then 15.
    tools->scaleSelection(frameCenter, axes[axis], scaleValue[axis]);
    const Point3D frameAxes[3] = {frameAxisX, frameAxisY, frameAxisZ};
    // Scaling changes the sizes, so they are measured again along this edit's axes.
    // updateFromValue only sets text, so the size fields do not start an applySize in return.
    tools->shapeAdjuster->selectionSizes(frameAxes, sizeValue);
    for (int i = 10; i < 13 && i < numberFields.count; i++)
        numberFields[i]->updateFromValue();
    finishEdit(false);
}

void qnNumericalWindow::applySize(int axis)
{
    if (!startEdit(true))
        return;
    captureFrame();
    const Point3D axes[3] = {frameAxisX, frameAxisY, frameAxisZ};
    managers->toolManager->setSelectionSize(frameCenter, axes[axis], sizeValue[axis]);
    finishEdit(false);
}

void qnNumericalWindow::xScaleValueChanged() { applyScale(0); }
void qnNumericalWindow::yScaleValueChanged() { applyScale(1); }
void qnNumericalWindow::zScaleValueChanged() { applyScale(2); }
void qnNumericalWindow::allScaleValueChanged() { applyScale(3); }
void qnNumericalWindow::sizeValueXChanged() { applySize(0); }
void qnNumericalWindow::sizeValueYChanged() { applySize(1); }
void qnNumericalWindow::sizeValueZChanged() { applySize(2); }

void qnNumericalWindow::distanceValueChanged()
{
    if (!startEdit(false))
        return;
    managers->toolManager->setSelectionDistance(distanceValue);
    // Distance and angle refresh the whole scene, where the other edits refresh only the managers.
    finishEdit(true);
}

void qnNumericalWindow::angleValueChanged()
{
    if (!startEdit(false))
        return;
    managers->toolManager->setSelectionAngle(angleValue);
    finishEdit(true);
}

// Also runs on Return, since that finishes a field's edit too. Scale fields go back to 1, so
// typing 2, Return and 2 again scales twice, with an undo step for each.
void qnNumericalWindow::focusLeftInput()
{
    refresh();
    startNewEdit = true;
}

// ---- Window

void qnNumericalWindow::showWindow()
{
    // The fields are built on first showing and kept; a refresh before that only sets the members.
    if (!contentsBuilt)
        buildContents();
    refresh();
}

void qnNumericalWindow::windowHidden() {}

void qnNumericalWindow::refresh()
{
    acceptEdits = false;
    for (float& v : positionValue)
        v = 0.0f;
    for (float& v : rotationValue)
        v = 0.0f;
    // Sizes start at 0 but scale factors at 1, the factor that changes nothing. Without a tool
    // manager these neutral values are what the fields show.
    for (float& v : sizeValue)
        v = 0.0f;
    for (float& v : scaleValue)
        v = 1.0f;
    distanceValue = angleValue = 0.0f;
    if (managers && managers->toolManager) {
        SceneToolManager* tools = managers->toolManager;
        // In manipulator mode the position stays 0, as it is given relative to the frame, and
        // sizes are measured along the frame's axes. World mode loads the frame's origin and swaps
        // in the unit axes.
        Point3D axes[3] = {tools->frameXAxis(), tools->frameYAxis(), tools->frameZAxis()};
        if (coordinateMode == 0) {
            const Point3D origin = tools->frameOrigin();
            positionValue[0] = origin.x;
            positionValue[1] = origin.y;
            positionValue[2] = origin.z;
            axes[0] = Point3D(1.0f, 0.0f, 0.0f);
            axes[1] = Point3D(0.0f, 1.0f, 0.0f);
            axes[2] = Point3D(0.0f, 0.0f, 1.0f);
        }
        // The three sizes in one walk over the moving points.
        tools->shapeAdjuster->selectionSizes(axes, sizeValue);
        distanceValue = tools->selectionDistance();
        angleValue = tools->selectionAngle();
    }
    for (qnNumberField* field : numberFields)
        field->updateFromValue();
    // Nothing above returns early, so edits are always accepted again after a refresh.
    acceptEdits = true;
}
