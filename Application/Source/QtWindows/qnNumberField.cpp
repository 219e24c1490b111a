/*
 * Edits an outside int or float through a line of text. Typing, dragging and the wheel all end in
 * setValue, which limits the number, writes it through the bound pointer and emits
 * valueWasChanged; dragging and the wheel then call updateFromValue to show what was stored, while
 * typing leaves the text alone so it is not rewritten under the cursor. Steps are linear, or
 * follow a geometric grid when one is set up. Leaving the field or pressing Return emits
 * focusLeft, which lets an owner treat everything before it as one edit.
 */
#include "QtWindows/qnNumberField.h"

#include "Base/FormatString.h"
#include "Base/UnitConverter.h"

#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cfloat>
#include <climits>
#include <cmath>

UnitConverter* qnNumberField::unitConverter = nullptr;
float qnNumberField::scaleFactor = 1.0f;
MouseXYDecider qnNumberField::xyDecider(2.0f, 5.0f);

namespace {

// Values below this magnitude are written and shown as 0.
const double tinyMagnitude = static_cast<double>(1e-6f);
// Grid indexes beyond this are far past any representable value.
const double gridIndexLimit = 1e6;

float pressScale(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        return 2.0f;
    if (button == Qt::MiddleButton)
        return 0.5f;
    return 1.0f;
}

double clampTo(double x, double low, double high)
{
    return x < low ? low : (x > high ? high : x);
}

} // namespace

// On failure *out is left untouched, so a caller's earlier value survives. Spaces around the
// number are accepted.
bool readFieldNumber(const QString& text, double* out)
{
    bool ok = false;
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

qnNumberField::qnNumberField(int* value, QWidget* parent)
    : QLineEdit(parent), boundValue(value), valueKind(KindInt), step(1.0)
{
    setUp();
}

qnNumberField::qnNumberField(float* value, QWidget* parent)
    : QLineEdit(parent), boundValue(value), valueKind(KindFloat), step(0.005)
{
    setUp();
}

qnNumberField::qnNumberField(float* value, QWidget* parent, double linearStep)
    : QLineEdit(parent), boundValue(value), valueKind(KindFloat), step(linearStep)
{
    setUp();
}

void qnNumberField::setUp()
{
    setFixedHeight(20);
    setMinimumWidth(40);
    setMaximumWidth(90);
    setMouseTracking(false);
    // Without a context menu the right button is free for dragging at double step.
    setContextMenuPolicy(Qt::NoContextMenu);
    // textEdited fires for the user's typing only, not for setText, so updateFromValue cannot loop
    // back into setValue.
    connect(this, &QLineEdit::textEdited, this, &qnNumberField::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &qnNumberField::onEditingFinished);
}

// A NaN limit is ignored and the earlier one stays. The bound value is not limited until the next
// setValue.
void qnNumberField::setMinimum(double value)
{
    if (std::isnan(value))
        return;
    minimum = value;
    hasMinimum = true;
}

void qnNumberField::setMaximum(double value)
{
    if (std::isnan(value))
        return;
    maximum = value;
    hasMaximum = true;
}

void qnNumberField::setStep(double value)
{
    step = value;
    geometricStep = false;
}

void qnNumberField::setRelativeStep(double rate, double smallest)
{
    // The stored step is the grid's base: a rate of 0.1 gives 1.1.
    step = 1.0 + rate;
    smallestMagnitude = smallest;
    geometricStep = true;
}

double qnNumberField::currentValue() const
{
    if (!boundValue)
        return 0.0;
    if (valueKind == KindInt)
        return static_cast<double>(*static_cast<int*>(boundValue));
    if (valueKind == KindFloat)
        return static_cast<double>(*static_cast<float*>(boundValue));
    return 0.0;
}

// The maximum is applied after the minimum and so wins if the two cross. An int is truncated
// toward zero (2.9 stores 2), and the signal goes out even when the stored value did not change.
void qnNumberField::setValue(double x)
{
    // A value read from a file may be NaN; it would slip past every limit.
    if (std::isnan(x))
        x = 0.0;
    if (hasMinimum && x < minimum)
        x = minimum;
    if (hasMaximum && x > maximum)
        x = maximum;
    if (std::fabs(x) < tinyMagnitude)
        x = 0.0;
    // Converting a double outside the target's range is undefined: clamp first.
    if (valueKind == KindInt)
        *static_cast<int*>(boundValue) = static_cast<int>(clampTo(x, INT_MIN, INT_MAX));
    else if (valueKind == KindFloat)
        *static_cast<float*>(boundValue) = static_cast<float>(clampTo(x, -FLT_MAX, FLT_MAX));
    emit valueWasChanged();
}

void qnNumberField::updateFromValue()
{
    if (!boundValue || valueKind == KindNone)
        return;
    QString text;
    const bool converts = usesUnits && unitConverter;
    if (valueKind == KindInt) {
        int value = *static_cast<int*>(boundValue);
        text = converts ? unitConverter->format(static_cast<double>(value)).toQString() : QString::asprintf("%i", value);
    } else {
        // Only this copy is cleaned up for display; the bound variable keeps whatever it holds.
        float value = *static_cast<float*>(boundValue);
        if (std::isnan(value))
            value = 0.0f;
        value = static_cast<float>(clampTo(value, -FLT_MAX, FLT_MAX));
        if (std::fabs(value) < 1e-6f)
            value = 0.0f;
        // %g shows six significant digits, so 1234567 appears as 1.23457e+06 while the variable
        // keeps its own precision.
        text = converts ? unitConverter->format(static_cast<double>(value)).toQString()
                        : QString::asprintf("%g", static_cast<double>(value));
    }
    setText(text);
}

bool qnNumberField::stepsGeometrically() const
{
    return geometricStep && std::isfinite(step) && step > 1.0 && std::isfinite(smallestMagnitude) &&
           smallestMagnitude > 0.0;
}

// Finds the grid index of start, moves it by count and turns it back into a value. With smallest
// 0.01, base 2 and scale factor 1, a start of 0.05 gives log(0.2)/log(2) = -2.32, cut to k = -2,
// so g = 2; one step up is n = 3 and 0.01 * 8 = 0.08. From -0.05 the index is -2, and one step up
// gives -0.02.
double qnNumberField::geometricValue(double start, int count) const
{
    long long k = 0;
    if (start != 0.0 && std::isfinite(start)) {
        float a = std::log10(static_cast<float>(std::fabs(smallestMagnitude / start)));
        float b = std::log10(static_cast<float>(step));
        float q = a / b;
        // A base so close to 1 that it rounds to 1.0f has logarithm 0: the quotient is then
        // infinite, which the clamp catches, or NaN for 0/0, which must be caught before the cast.
        if (std::isnan(q))
            q = 0.0f;
        k = static_cast<long long>(clampTo(q, -gridIndexLimit, gridIndexLimit));
    }
    long long g = start > 0.0 ? -k : k;
    long long n = static_cast<long long>(clampTo(static_cast<double>(g + count), -gridIndexLimit, gridIndexLimit));
    // Index 0 is the value 0 itself, so stepping down from a positive value passes through 0
    // before it turns negative.
    if (n == 0)
        return 0.0;
    float exponent = static_cast<float>(n > 0 ? n : -n) * scaleFactor;
    // A large exponent can overflow to infinity here; setValue brings that back into range.
    double result = smallestMagnitude * std::pow(step, static_cast<double>(exponent));
    if (n < 0)
        result = -result;
    if (std::fabs(result) < smallestMagnitude)
        return 0.0;
    return result;
}

double qnNumberField::steppedValue(double start, int count) const
{
    if (stepsGeometrically())
        return geometricValue(start, count);
    // Four steps from 0.5 with step 0.005 and the right button give 0.5 + 4 * 2 * 0.005 = 0.54.
    return start + static_cast<double>(static_cast<float>(count) * scaleFactor) * step;
}

void qnNumberField::onTextEdited(QString newText)
{
    if (!boundValue)
        return;
    double value = 0.0;
    if (usesUnits && unitConverter) {
        QByteArray bytes = newText.toUtf8();
        if (unitConverter->parse(bytes.constData(), &value))
            setValue(value);
        else
            debugPrint("can't parse unit string");
        return;
    }
    // Text that is no finite number (a lone "-" on the way to "-2", "inf") leaves the
    // value alone, as unparsed unit text does.
    if (readFieldNumber(newText, &value))
        setValue(value);
}

void qnNumberField::onEditingFinished()
{
    finished = true;
    emit focusLeft();
}

void qnNumberField::focusOutEvent(QFocusEvent* event)
{
    // The base class may call onEditingFinished through its signal, which sets the flag. The check
    // afterwards makes up for a silent base class without announcing the same loss of focus twice.
    finished = false;
    QLineEdit::focusOutEvent(event);
    if (!finished)
        onEditingFinished();
}

void qnNumberField::mousePressEvent(QMouseEvent* event)
{
    // Decider, start value and scale must all be set here, because every later move is worked out
    // from them.
    xyDecider.start(event->pos().x(), event->pos().y());
    dragStartValue = currentValue();
    selectAll();
    scaleFactor = pressScale(event->button());
    event->accept();
}

void qnNumberField::mouseMoveEvent(QMouseEvent* event)
{
    int steps = xyDecider.decide(event->pos().x(), event->pos().y());
    // Each move starts again from the value at the press, so rounding and limits do not add up
    // over a drag, and moving back into the dead zone restores the start.
    double value = dragStartValue;
    if (steps == 0) {
        if (stepsGeometrically() && std::fabs(value) < smallestMagnitude)
            value = 0.0;
    } else {
        value = steppedValue(dragStartValue, steps);
    }
    setValue(value);
    updateFromValue();
}

void qnNumberField::mouseReleaseEvent(QMouseEvent* event)
{
    xyDecider.start(event->pos().x(), event->pos().y());
    dragStartValue = currentValue();
    selectAll();
    event->accept();
}

void qnNumberField::wheelEvent(QWheelEvent* event)
{
    double start = currentValue();
    dragStartValue = start;
    QPoint delta = event->angleDelta();
    int along = delta.y() != 0 ? delta.y() : delta.x();
    int c = along < 0 ? -1 : 1;
    // The scale of the latest press applies here too. With a step of 1 halved, an int 5 would
    // become 5.5 and be stored as 5, so it is sent to 6 instead.
    double value = steppedValue(start, c);
    // A halved step would truncate back to the same int: the wheel always moves an int.
    if (valueKind == KindInt && std::isfinite(value) && std::trunc(value) == std::trunc(start))
        value = start + c;
    setValue(value);
    updateFromValue();
    selectAll();
    event->accept();
    // Taking the focus means that leaving the field later ends the wheel's edit with focusLeft.
    setFocus(Qt::OtherFocusReason);
}
