#pragma once
// The number entry of the tool windows: a one-line field bound to an outside int or float,
// which it edits in place. The value is typed, dragged with any mouse button (one step per
// 2 pixels past a 5-pixel dead zone; the right button doubles the step, the middle button
// halves it) or stepped with the wheel; every write is clamped to the optional limits and
// announced with valueWasChanged. Lengths go through the program's unit converter.
// The field never watches its variable: its owner calls updateFromValue.

#include "Tools/MouseXYDecider.h"

#include <QLineEdit>
#include <QString>

class UnitConverter;

class qnNumberField : public QLineEdit {
    Q_OBJECT
public:
    qnNumberField(int* value, QWidget* parent);
    qnNumberField(float* value, QWidget* parent);
    qnNumberField(float* value, QWidget* parent, double linearStep);

    void setMinimum(double value);
    void setMaximum(double value);
    // Linear stepping by the value.
    void setStep(double value);
    // Geometric stepping: values on the grid +-smallest * (1 + rate)^i, and 0.
    void setRelativeStep(double rate, double smallest);
    void setUsesUnits(bool on) { usesUnits = on; }

    double currentValue() const;
    // Limits, writes and announces; the text is left as it is.
    void setValue(double x);
    // Shows the bound value.
    void updateFromValue();

    // The value `count` grid steps from start under the geometric rule, before limits.
    double geometricValue(double start, int count) const;

    bool isGeometric() const { return geometricStep; }
    double stepSize() const { return step; }
    double smallest() const { return smallestMagnitude; }

    // Shared by every field: the program's converter (null: lengths show as plain
    // numbers), the step multiplier of the latest press, and the drag decider.
    static UnitConverter* unitConverter;
    static float scaleFactor;
    static MouseXYDecider xyDecider;

signals:
    void valueWasChanged();
    void focusLeft();

public slots:
    void onTextEdited(QString newText);
    void onEditingFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Every loss of focus finishes the edit, also when nothing was typed (the line edit
    // itself may stay silent then).
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum Kind : unsigned char { KindNone = 0, KindInt = 1, KindFloat = 2 };

    void setUp();
    // Geometric stepping needs a grid: a base above 1 and a positive smallest magnitude.
    bool stepsGeometrically() const;
    double steppedValue(double start, int count) const;

    void* boundValue;
    unsigned char valueKind;
    bool geometricStep = false;
    double step;
    double smallestMagnitude = 0.01;
    double minimum = 0.0;
    double maximum = 0.0;
    double dragStartValue = 0.0;
    bool hasMinimum = false;
    bool hasMaximum = false;
    bool usesUnits = false;
    bool finished = false;
};

// The number a field's text stands for: true only for a finite number written wholly in
// the "C" locale ("1.5", "-2e3"); empty text, "-", ".", letters, "inf", "nan" and numbers
// beyond the double range give false.
bool readFieldNumber(const QString& text, double* out);
