#pragma once
// The core's handle on an options window: a tool window whose fields are bound to
// preference values. The core fills it from a preference group; the field operations
// build a dialog field by field. Default bodies do nothing.

#include "Base/TarnWindow.h"

class PrefGroup;

class TarnDialog : public TarnWindow {
public:
    TarnDialog() = default;
    ~TarnDialog() override;

    // Each adds a field bound to the outside variable.
    virtual void addIntField(int* target, const GrowString& label);
    virtual void addFloatField(float* target, const GrowString& label);
    // A button that sends the command when clicked.
    virtual void addCommandButton(int commandId, const GrowString& label);
    virtual void addCheckBox(bool* target, const GrowString& label);
    virtual void addComboBox(int* targetIndex, const GrowArray<GrowString>& names, const GrowString& label);
    // The dialog now edits the group: titled with its name, one field per visible item.
    virtual void fillFromGroup(PrefGroup* group);
    virtual void clearFields();
    // Makes the group the dialog's group without rebuilding the fields.
    virtual void setPrefGroup(PrefGroup* group);
};
