#pragma once
// A push button that carries a command id and reports it when clicked, so one slot can
// serve a whole row of buttons. With an image label it shows the picture instead of text.

#include <QPushButton>

class qnComIDButton : public QPushButton {
    Q_OBJECT
public:
    // label is UTF-8; with labelIsImage it is the name of the image file to show.
    qnComIDButton(const char* label, QWidget* parent, int commandId, bool labelIsImage = false);

    // Turns the button into a 136 x 136 picture button; a file that does not load gives
    // an empty icon, without a message.
    void setImageLabel(const char* fileName);

    int commandId;

    // The least width that shows the whole text label with the style's margins.
    int widthForText() const;

signals:
    void clicked(int comID);

public slots:
    void onClicked();

protected:
    // A fixed width too narrow for the text label ("mport") is widened before the button
    // is first shown.
    bool event(QEvent* event) override;
};
