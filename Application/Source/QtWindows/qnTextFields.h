#pragma once
// One-line text fields: qnTextField shows a value that is not edited; qnStringField edits
// an outside GrowString (UTF-8 both ways), writing it when editing finishes.

#include "Base/GrowString.h"

#include <QLineEdit>

class qnTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit qnTextField(QWidget* parent);
};

class qnStringField : public QLineEdit {
    Q_OBJECT
public:
    qnStringField(GrowString* value, QWidget* parent);

    void updateFromValue();
    // Binds another string and shows it.
    void setBinding(GrowString* value);

signals:
    void tarnStringEdited();

public slots:
    // Return, Enter or focus loss: the text is written back, changed or not.
    void onEditingFinished();

protected:
    // Every loss of focus writes back, also when nothing was typed.
    void focusOutEvent(QFocusEvent* event) override;

private:
    GrowString* boundValue;
    bool finished = false;
};
