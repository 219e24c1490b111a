#pragma once
// Every keyboard shortcut and mouse binding of the program, in one record that the
// application manager owns for the whole run.

#include "Base/GrowArray.h"

struct KeyShortcut {
    int key = 0;          // toolkit key code; -1 stands for no key in an assignment request
    int modifierCode = 0; // Ctrl adds 1, Alt 2, Shift 4
    int commandId = 0;
};

struct InputBindings {
    static constexpr int mouseSlotCount = 58;
    // The command of each mouse button and modifier combination; -1 for none. They start
    // at -1: a zero would bind every click that nothing else takes to command 0.
    int mouseBindings[mouseSlotCount];
    // Newest first, at most one per command and one per key combination.
    GrowArray<KeyShortcut> shortcuts;

    InputBindings()
    {
        for (int& slot : mouseBindings)
            slot = -1;
    }
};
