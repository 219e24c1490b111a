/*
 * Carries text between a line edit and a string the field only points to, loading it on
 * construction or rebinding and storing it when editing finishes.
 */
#include "QtWindows/qnTextFields.h"

#include "QtWindows/qnWindow.h"

namespace {
void sizeLikeAField(QLineEdit* edit)
{
    edit->setFixedHeight(20);
    edit->setMinimumWidth(40);
    edit->setMaximumWidth(90);
}
} // namespace

qnTextField::qnTextField(QWidget* parent) : QLineEdit(parent)
{
    sizeLikeAField(this);
    setReadOnly(true);
    setBackgroundRole(QPalette::Window);
}

qnStringField::qnStringField(GrowString* value, QWidget* parent) : QLineEdit(parent), boundValue(value)
{
    if (boundValue)
        setText(boundValue->toQString());
    sizeLikeAField(this);
    connect(this, &QLineEdit::editingFinished, this, &qnStringField::onEditingFinished);
}

void qnStringField::focusOutEvent(QFocusEvent* event)
{
    // The base handler may emit editingFinished, which runs onEditingFinished and sets the flag;
    // only when it stays silent is the text stored here, so one focus loss writes once.
    finished = false;
    QLineEdit::focusOutEvent(event);
    if (!finished)
        onEditingFinished();
}

void qnStringField::onEditingFinished()
{
    finished = true;
    if (boundValue)
        *boundValue = growStringFromQString(text());
    emit tarnStringEdited();
}

void qnStringField::updateFromValue()
{
    if (boundValue)
        setText(boundValue->toQString());
}

// Typed text not yet stored never reaches the old string; a null value leaves it on display.
void qnStringField::setBinding(GrowString* value)
{
    boundValue = value;
    updateFromValue();
}
