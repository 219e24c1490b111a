#pragma once
// A push button that tells which mouse button clicked it: a left click as Qt counts it, a
// right or middle click as a press and release of that button on it. Every click is
// reported twice, with the button as argument and through the button's own signal.

#include <QIcon>
#include <QPushButton>
#include <QString>

class qtTarnPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit qtTarnPushButton(QWidget* parent);
    qtTarnPushButton(const QString& text, QWidget* parent);
    qtTarnPushButton(const QIcon& icon, const QString& text, QWidget* parent);
    ~qtTarnPushButton() override;

    // The button of the last press; left before any press, so a keyboard click is a left click.
    Qt::MouseButton pressedButton = Qt::LeftButton;

signals:
    void mouseClicked(Qt::MouseButton button, bool checked = false);
    void rightClicked(bool checked = false);
    void leftClicked(bool checked = false);
    void middleClicked(bool checked = false);

public slots:
    void onClicked(bool checked = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void connectClick();
};
