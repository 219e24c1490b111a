#pragma once
// What a menu entry shows besides its label: whether it can be chosen, its check mark, and
// the text of its command's shortcut.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class qnCustomMenu;

// Every entry of every menu becomes enabled: each one either works or says in the status
// line why it does nothing.
void enableMenuEntries(const GrowArray<qnCustomMenu*>& menus);

// Check marks from the bound variables; shortcut texts cleared (the main window then sets
// those of the commands that have a shortcut).
void refreshEntryStates(qnCustomMenu* menu);

// "[ Ctrl+S ]": how an entry shows its command's shortcut.
GrowString menuShortcutText(int key, int modifierCode);
