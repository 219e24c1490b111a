/*
 * Holds a menu entry's command and label, and copies a bound bool or int into its check mark
 * whenever updateChecked is called. The binding is read one way: checking the action never writes
 * the variable.
 */
#include "QtWindows/qnMenuAction.h"

qnMenuAction::qnMenuAction(int commandId, const char* label, QObject* parent)
    : QWidgetAction(parent), commandId(commandId)
{
    // A null label becomes empty text, since the labels handed on by the other constructors pass
    // through here too.
    setText(QString::fromUtf8(label ? label : ""));
}

qnMenuAction::qnMenuAction(int commandId, QObject* parent)
    : qnMenuAction(commandId, commandMenuLabel(commandId), parent)
{
}

qnMenuAction::qnMenuAction(int commandId, QObject* parent, bool* bound)
    : qnMenuAction(commandId, commandMenuLabel(commandId), parent)
{
    binding = bound;
    bindingKind = BoolBinding;
    bindingValue = 1;
    setCheckable(true);
}

qnMenuAction::qnMenuAction(int commandId, QObject* parent, int* bound, int value)
    : qnMenuAction(commandId, commandMenuLabel(commandId), parent)
{
    binding = bound;
    bindingKind = IntBinding;
    bindingValue = value;
    setCheckable(true);
}

qnMenuAction::~qnMenuAction() = default;

void qnMenuAction::updateChecked()
{
    if (!binding)
        return;
    // setChecked emits toggled but not triggered, so syncing the mark does not run the command.
    if (bindingKind == BoolBinding)
        setChecked(*static_cast<bool*>(binding));
    else if (bindingKind == IntBinding)
        setChecked(*static_cast<int*>(binding) == bindingValue);
}
