// Feeds arbitrary bytes to a number field as a user would: typed text, drags with each
// mouse button and wheel steps, on int and float fields with and without units (every
// display mode), linear or on a geometric grid, with limits. Whatever arrives, the bound
// value must stay finite and inside the limits.
//
// Input: byte 0 chooses the field (bit 0 float, bits 1-2 units: none, generic, metric,
// English; bit 3 grid; bit 4 minimum; bit 5 maximum), bytes 1-4 the limits and the step,
// then operations: 0 types text (a length byte, then that many bytes), 1 presses a button
// (next byte), 2 moves (two signed bytes), 3 releases, 4 steps the wheel (sign of the next
// byte).
#include "Base/UnitConverter.h"
#include "QtWindows/qnNumberField.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QWidget& parentWidget()
{
    static int argc = 1;
    static char name[] = "numberfield_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static QWidget* parent = new QWidget;
    (void)application;
    return *parent;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

void sendMouse(QWidget* field, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(field, &event);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    QWidget& parent = parentWidget();
    Reader in{data, size};
    const uint8_t kind = in.next();
    const bool isFloat = kind & 1;
    const int units = (kind >> 1) & 3;
    const bool grid = kind & 8;
    const bool hasMinimum = kind & 16;
    const bool hasMaximum = kind & 32;
    // Limits in quarters for floats, whole numbers for ints, minimum never above maximum.
    const double scale = isFloat ? 0.25 : 1.0;
    double minimum = double(int8_t(in.next())) * scale;
    double maximum = minimum + double(in.next()) * scale;
    const double step = double(in.next() + 1) / 16.0;
    const double smallest = double(in.next()) / 64.0;

    static UnitConverter converter;
    if (units == 1)
        converter.setGeneric();
    else if (units == 2)
        converter.setMetric();
    else if (units == 3)
        converter.setEnglish();
    qnNumberField::unitConverter = units ? &converter : nullptr;
    qnNumberField::scaleFactor = 1.0f;

    // The value starts inside the limits, as a setting does.
    double start = 0.0;
    if (hasMaximum && start > maximum)
        start = maximum;
    if (hasMinimum && start < minimum)
        start = minimum;
    int intValue = int(start);
    float floatValue = float(start);
    qnNumberField* field = isFloat ? new qnNumberField(&floatValue, &parent) : new qnNumberField(&intValue, &parent);
    field->setUsesUnits(units != 0);
    if (hasMinimum)
        field->setMinimum(minimum);
    if (hasMaximum)
        field->setMaximum(maximum);
    if (grid)
        field->setRelativeStep(step - 0.5, smallest);
    else
        field->setStep(step);
    field->updateFromValue();

    QPoint pointer(40, 10);
    Qt::MouseButtons held = Qt::NoButton;
    while (in.more()) {
        switch (in.next() % 5) {
        case 0: {
            int length = in.next() % 64;
            QByteArray text;
            for (int i = 0; i < length && in.more(); i++)
                text.append(char(in.next()));
            field->onTextEdited(QString::fromUtf8(text));
            break;
        }
        case 1: {
            static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                      Qt::BackButton};
            Qt::MouseButton button = buttons[in.next() % 4];
            held |= button;
            sendMouse(field, QEvent::MouseButtonPress, pointer, button, held);
            break;
        }
        case 2:
            pointer += QPoint(int8_t(in.next()), int8_t(in.next()));
            sendMouse(field, QEvent::MouseMove, pointer, Qt::NoButton, held);
            break;
        case 3:
            sendMouse(field, QEvent::MouseButtonRelease, pointer, Qt::LeftButton, held & ~Qt::LeftButton);
            held &= ~Qt::LeftButton;
            break;
        default: {
            int delta = int8_t(in.next()) < 0 ? -120 : 120;
            const QPointF at(pointer);
            QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &event);
            break;
        }
        }
        const double value = isFloat ? double(floatValue) : double(intValue);
        if (!std::isfinite(value))
            std::abort();
        if (hasMinimum && value < minimum && !(hasMaximum && maximum < minimum))
            std::abort();
        if (hasMaximum && value > maximum)
            std::abort();
        field->updateFromValue();
    }
    delete field;
    qnNumberField::unitConverter = nullptr;
    return 0;
}
