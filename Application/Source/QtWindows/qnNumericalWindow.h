#pragma once
// Typed transforms of the selection: move the frame (and the selection) to a position,
// rotate by angles about the frame's or the world's axes, scale by factors or to sizes,
// and set the length or angle measured on the selected edges or points. Every value is
// applied through the tool manager to the positions recorded when the edit began, so one
// undo step covers everything typed or dragged while a field keeps the focus.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "QtWindows/qnWindow.h"

class qnComboBox;
class qnNumberField;
struct SceneManagers;

class qnNumericalWindow : public qnWindow {
    Q_OBJECT
public:
    qnNumericalWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnNumericalWindow() override;

    QSize sizeHint() const override;
    void showWindow() override;
    void windowHidden() override;
    void refresh() override;

    // The fifteen number fields in row order, for the window's owner and its tests.
    const GrowArray<qnNumberField*>& fields() const { return numberFields; }
    qnComboBox* coordinates() const { return coordinatesBox; }
    bool isBuilt() const { return contentsBuilt; }

public slots:
    void positionValueChanged();
    void rotationValueChanged();
    void xScaleValueChanged();
    void yScaleValueChanged();
    void zScaleValueChanged();
    void allScaleValueChanged();
    void sizeValueXChanged();
    void sizeValueYChanged();
    void sizeValueZChanged();
    void distanceValueChanged();
    void angleValueChanged();
    void focusLeftInput();

private:
    void buildContents();
    // At the start of an edit: the undo step, and the axes (and centre) the edit uses.
    bool startEdit(bool recordLinked);
    void recordAxes();
    void captureFrame();
    void applyScale(int axis);
    void applySize(int axis);
    void finishEdit(bool wholeScene);

    SceneManagers* managers;
    bool contentsBuilt = false;
    bool acceptEdits = true;
    bool startNewEdit = true;
    Point3D frameCenter;
    Point3D frameAxisX, frameAxisY, frameAxisZ;
    qnComboBox* coordinatesBox = nullptr;
    GrowArray<qnNumberField*> numberFields;
    int coordinateMode = 0;
    float positionValue[3] = {0, 0, 0};
    float rotationValue[3] = {0, 0, 0};
    float scaleValue[4] = {1, 1, 1, 1};
    float sizeValue[3] = {0, 0, 0};
    float distanceValue = 0.0f;
    float angleValue = 0.0f;
};
