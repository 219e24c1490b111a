#pragma once
// The modifier code under which shortcuts and mouse bindings are stored: bit 0 Ctrl,
// bit 1 Alt, bit 2 Shift. The viewport and the menus each apply their own rules for other
// keys (Meta, Tab) first and then call this, so both give the same code for the same keys.

int modifierCode(bool ctrl, bool alt, bool shift);
