#pragma once
// What a menu entry shows besides its label: whether it can be chosen (an entry that opens
// a tool window is disabled while that window does not exist), its check mark, and the
// text of its command's shortcut.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class qnCustomMenu;
struct ToolWindowTable;

// The ToolWindowTable slot (0-15, in the table's order) that the command opens or shows
// its options in; -1 for a command that needs no tool window.
int toolWindowSlotOfCommand(int comID);

// Every entry of every menu becomes enabled, except those whose tool window is missing
// (all of those while there is no table).
void enableMenuEntries(const GrowArray<qnCustomMenu*>& menus, const ToolWindowTable* toolWindows);

// Check marks from the bound variables; shortcut texts cleared (the main window then sets
// those of the commands that have a shortcut).
void refreshEntryStates(qnCustomMenu* menu);

// "[ Ctrl+S ]": how an entry shows its command's shortcut.
GrowString menuShortcutText(int key, int modifierCode);
