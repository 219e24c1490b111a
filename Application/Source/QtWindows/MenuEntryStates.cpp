#include "QtWindows/MenuEntryStates.h"

#include "Managers/ToolWindowTable.h"
#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"

namespace {

enum Slot {
    ToolProperties = 0, CreateProperties, BrushEditor, MaterialEditor, SceneEditor, NumericalEditor, SceneInfo,
    KeyboardSettings, ButtonSettings, MouseSettings, ColorSettings, DisplaySettings, GeneralSettings,
    ObjectProperties, ContextHelp, Tutorials
};

struct CommandWindow {
    int comID;
    int slot;
};

// The windows themselves, then the option groups shown in Tool Properties and in Create
// Properties.
const CommandWindow commandWindows[] = {
    {86, NumericalEditor}, {87, MaterialEditor}, {113, GeneralSettings}, {114, ColorSettings},
    {115, ButtonSettings}, {116, KeyboardSettings}, {117, DisplaySettings}, {118, SceneInfo},
    {126, ContextHelp}, {129, Tutorials}, {193, ObjectProperties}, {217, MouseSettings},
    {251, BrushEditor}, {252, SceneEditor},

    {49, ToolProperties}, {74, ToolProperties}, {119, ToolProperties}, {124, ToolProperties},
    {125, ToolProperties}, {138, ToolProperties}, {139, ToolProperties}, {140, ToolProperties},
    {141, ToolProperties}, {142, ToolProperties}, {147, ToolProperties}, {161, ToolProperties},
    {177, ToolProperties}, {189, ToolProperties}, {191, ToolProperties}, {194, ToolProperties},
    {197, ToolProperties}, {204, ToolProperties}, {214, ToolProperties}, {218, ToolProperties},
    {230, ToolProperties}, {244, ToolProperties}, {263, ToolProperties}, {264, ToolProperties},
    {271, ToolProperties}, {273, ToolProperties}, {283, ToolProperties}, {284, ToolProperties},
    {293, ToolProperties}, {296, ToolProperties}, {305, ToolProperties},

    {164, CreateProperties}, {165, CreateProperties}, {166, CreateProperties}, {167, CreateProperties},
    {168, CreateProperties}, {169, CreateProperties}, {170, CreateProperties}, {171, CreateProperties},
    {172, CreateProperties}, {173, CreateProperties}, {174, CreateProperties}, {175, CreateProperties},
    {176, CreateProperties}, {240, CreateProperties}, {300, CreateProperties},
};

} // namespace

int toolWindowSlotOfCommand(int comID)
{
    for (const CommandWindow& entry : commandWindows)
        if (entry.comID == comID)
            return entry.slot;
    return -1;
}

void enableMenuEntries(const GrowArray<qnCustomMenu*>& menus, const ToolWindowTable* toolWindows)
{
    for (qnCustomMenu* menu : menus) {
        if (!menu)
            continue;
        for (QAction* action : menu->actionList()) {
            qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
            int slot = command ? toolWindowSlotOfCommand(command->commandId) : -1;
            bool windowThere = slot < 0 || (toolWindows && toolWindows->inOrder()[slot]);
            action->setEnabled(windowThere);
        }
        menu->update();
    }
}

void refreshEntryStates(qnCustomMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actionList())
        if (qnMenuAction* command = qobject_cast<qnMenuAction*>(action)) {
            command->updateChecked();
            command->shortcutText = GrowString();
        }
}

GrowString menuShortcutText(int key, int modifierCode)
{
    QByteArray text = shortcutKeyText(key, modifierCode).toUtf8();
    return GrowString("[ ") + GrowString(text.constData()) + GrowString(" ]");
}
