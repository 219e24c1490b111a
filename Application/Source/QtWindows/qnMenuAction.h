#pragma once
// A menu entry: a Qt action carrying the command it runs, a label (by default the
// command's menu label), an optional check or radio state bound to a core variable, and
// the text of the command's shortcut drawn at its right. A radio group is several entries
// bound to one int with different values: the int having one value keeps them exclusive.

#include "Base/CommandNames.h"
#include "Base/GrowString.h"

#include <QWidgetAction>

class qnMenuAction : public QWidgetAction {
    Q_OBJECT
public:
    enum { NoBinding = 0, BoolBinding = 1, IntBinding = 2 };

    // An explicit label (UTF-8), no binding.
    qnMenuAction(int commandId, const char* label, QObject* parent);
    qnMenuAction(int commandId, QObject* parent);
    // Checked while *bound is true.
    qnMenuAction(int commandId, QObject* parent, bool* bound);
    // Checked while *bound equals value.
    qnMenuAction(int commandId, QObject* parent, int* bound, int value);
    ~qnMenuAction() override;

    // Copies the bound variable's state into the check mark; no binding leaves it alone.
    void updateChecked();

    comID commandId;
    void* binding = nullptr; // bool* or int*, as bindingKind says; not owned
    int bindingKind = NoBinding;
    int bindingValue = 0;
    GrowString shortcutText; // "[ Ctrl+S ]", set by the menu's owner before showing
};
