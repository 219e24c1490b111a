#pragma once
// Keyboard shortcuts are stored as a Qt key code and a modifier code 0-7 (bit 0 Ctrl,
// bit 1 Alt, bit 2 Shift). These translate between the codes and Qt's modifier flags,
// decide which keys may become shortcuts and give the one text a shortcut is shown as.

#include <QString>
#include <Qt>

// Codes 1-7 as Qt flags; any other code gives none.
Qt::KeyboardModifiers modifierCodeToQt(int code);
// Exactly Ctrl, Alt and Shift combinations have a code; anything else held (Meta, the
// keypad flag) gives 0.
int modifierCodeFromQt(Qt::KeyboardModifiers modifiers);
// The flags as a menu's signal carries them; -1 (a removed shortcut) gives 0.
int modifierCodeFromQt(int modifiers);
// False for the bare modifier keys, Escape, Tab, keypad Enter and Delete.
bool isAssignableShortcutKey(int key);
// The key with its modifiers in QKeySequence's portable text, "Ctrl+Shift+D".
QString shortcutKeyText(int key, int modifierCode);
