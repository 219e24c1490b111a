/*
 * Walks the action lists of menus to change their entries in place, passing over null menus, and
 * builds the bracketed shortcut text.
 */
#include "QtWindows/MenuEntryStates.h"

#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"

void enableMenuEntries(const GrowArray<qnCustomMenu*>& menus)
{
    for (qnCustomMenu* menu : menus) {
        if (!menu)
            continue;
        for (QAction* action : menu->actionList())
            action->setEnabled(true);
        menu->update();
    }
}

void refreshEntryStates(qnCustomMenu* menu)
{
    if (!menu)
        return;
    // Actions that are not a qnMenuAction fail the cast and are left alone.
    for (QAction* action : menu->actionList())
        if (qnMenuAction* command = qobject_cast<qnMenuAction*>(action)) {
            command->updateChecked();
            command->shortcutText = GrowString();
        }
}

GrowString menuShortcutText(int key, int modifierCode)
{
    // The named array keeps the UTF-8 bytes alive while constData's pointer is read.
    QByteArray text = shortcutKeyText(key, modifierCode).toUtf8();
    return GrowString("[ ") + GrowString(text.constData()) + GrowString(" ]");
}
