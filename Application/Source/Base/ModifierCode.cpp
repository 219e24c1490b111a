/*
 * Packs three key states into 0 to 7; Ctrl with Shift gives 5.
 */
#include "Base/ModifierCode.h"

int modifierCode(bool ctrl, bool alt, bool shift)
{
    return (ctrl ? 1 : 0) + (alt ? 2 : 0) + (shift ? 4 : 0);
}
