#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"

namespace {

// Where each button's block of mouse-binding slots starts, by button code 0-6: left,
// middle, right, first extra, second extra, wheel away, wheel towards. The left-and-middle
// block (24) is stored but never looked up: the viewport sends its chords itself.
const int blockStart[7] = {0, 8, 16, 42, 50, 28, 35};

// The place within a block, by modifier code 0-6: none, Ctrl, Alt, Ctrl+Alt, Shift,
// Ctrl+Shift, Alt+Shift. Other codes (7 Ctrl+Alt+Shift, 8 Tab held) have no place of their
// own and read the place without modifiers.
const int modifierPlace[7] = {0, 3, 1, 5, 2, 6, 4};

// The slot of each double-click code 7-11, whatever the modifiers.
const int doubleClickSlot[5] = {7, 15, 23, 49, 57};

} // namespace

int SceneApplicationManager::findShortcut(int key, int modifierCode) const
{
    if (!bindings)
        return -1;
    for (const KeyShortcut& shortcut : bindings->shortcuts)
        if (shortcut.key == key && shortcut.modifierCode == modifierCode)
            return shortcut.commandId;
    return -1;
}

int SceneApplicationManager::findMouseBinding(int buttonCode, int modifierCode) const
{
    if (!bindings)
        return -1;
    int slot = -1;
    if (buttonCode >= 0 && buttonCode <= 6) {
        int place = (modifierCode >= 0 && modifierCode <= 6) ? modifierPlace[modifierCode] : 0;
        slot = blockStart[buttonCode] + place;
    } else if (buttonCode >= 7 && buttonCode <= 11) {
        slot = doubleClickSlot[buttonCode - 7];
    }
    if (slot < 0 || slot >= InputBindings::mouseSlotCount)
        return -1;
    return bindings->mouseBindings[slot];
}
