/*
 * Shows three outside floats as the button's own background and lets a click replace them. Each
 * display turns the floats into bytes for the palette; a chosen colour is written back as floats,
 * shown, and only then signalled.
 */
#include "QtWindows/qnColorButton.h"

#include "QtWindows/FieldDialogs.h"

#include <QColor>
#include <QPalette>

#include <cmath>

int qnColorButton::channelByte(float c)
{
    // NaN fails both range comparisons and would reach the int conversion, which is undefined for
    // it.
    if (std::isnan(c) || c <= 0.0f)
        return 0;
    if (c >= 1.0f)
        return 255;
    return int(255.0f * c);
}

qnColorButton::qnColorButton(float* value, QWidget* parent) : QToolButton(parent), boundValue(value)
{
    updateFromValue();
    setMaximumHeight(20);
    connect(this, &QToolButton::clicked, this, &qnColorButton::onButtonPressed);
    setDown(false);
}

void qnColorButton::updateFromValue()
{
    QColor colour(channelByte(boundValue[0]), channelByte(boundValue[1]), channelByte(boundValue[2]), 255);
    QPalette swatch = palette();
    swatch.setColor(QPalette::Button, colour);
    swatch.setColor(QPalette::Window, colour);
    setPalette(swatch);
}

void qnColorButton::onButtonPressed(bool)
{
    QColor initial(channelByte(boundValue[0]), channelByte(boundValue[1]), channelByte(boundValue[2]));
    QColor chosen = FieldDialogs::current().color(initial);
    // An invalid colour ends the click with floats and swatch untouched and no signal.
    if (!chosen.isValid())
        return;
    // Bytes return to the 0 to 1 range: 51 is stored as 0.2.
    boundValue[0] = float(chosen.red()) / 255.0f;
    boundValue[1] = float(chosen.green()) / 255.0f;
    boundValue[2] = float(chosen.blue()) / 255.0f;
    updateFromValue();
    emit colorChosen();
}
