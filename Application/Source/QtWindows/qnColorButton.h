#pragma once
// A swatch bound to an outside colour (three floats r, g, b from 0 to 1); a click asks for
// a new colour and writes it.

#include <QToolButton>

class qnColorButton : public QToolButton {
    Q_OBJECT
public:
    qnColorButton(float* value, QWidget* parent);

    // Shows the bound colour again; no signal.
    void updateFromValue();

    // A colour channel as a byte: 255 x c truncated; values from files outside 0 to 1 are
    // clamped and NaN gives 0.
    static int channelByte(float c);

signals:
    void colorChosen();

public slots:
    void onButtonPressed(bool checked = false);

private:
    float* boundValue;
};
