// Modifier codes and Qt's flags, both ways; which keys may become shortcuts; the key text.
#include "QtWindows/ShortcutKeys.h"

#include <gtest/gtest.h>

TEST(ShortcutKeys, ModifierCodesBothWays)
{
    const Qt::KeyboardModifiers C = Qt::ControlModifier, A = Qt::AltModifier, S = Qt::ShiftModifier;
    // The index is the code: Ctrl adds 1, Alt 2 and Shift 4, so entry 5 is Ctrl and Shift.
    const Qt::KeyboardModifiers flags[8] = {Qt::NoModifier, C, A, C | A, S, C | S, A | S, C | A | S};
    for (int code = 0; code < 8; code++) {
        EXPECT_EQ(modifierCodeToQt(code), flags[code]) << code;
        EXPECT_EQ(modifierCodeFromQt(flags[code]), code) << code;
    }
    // Codes outside 0 to 7 give no modifiers and are not cut to their low bits; 9 would otherwise
    // come out as Ctrl.
    for (int code : {8, -1, 9, 100})
        EXPECT_EQ(modifierCodeToQt(code), Qt::KeyboardModifiers(Qt::NoModifier)) << code;

    // Meta or the keypad flag make any combination uncoded.
    EXPECT_EQ(modifierCodeFromQt(C | Qt::MetaModifier), 0);
    // The result 0 is also that of no modifiers at all, so a caller can't tell the two apart.
    EXPECT_EQ(modifierCodeFromQt(Qt::KeyboardModifiers(Qt::MetaModifier)), 0);
    EXPECT_EQ(modifierCodeFromQt(S | Qt::KeypadModifier), 0);
    // A menu's request to remove a shortcut carries -1.
    EXPECT_EQ(modifierCodeFromQt(-1), 0);
    EXPECT_EQ(modifierCodeFromQt(int(C | S)), 5);
}

TEST(ShortcutKeys, AssignableKeys)
{
    // Enter is the keypad's key and is refused, while Return on the main block is allowed below.
    for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_Escape, Qt::Key_Tab,
                    Qt::Key_Enter, Qt::Key_Delete})
        EXPECT_FALSE(isAssignableShortcutKey(key)) << key;
    for (int key : {Qt::Key_Return, Qt::Key_K, Qt::Key_F5, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_1})
        EXPECT_TRUE(isAssignableShortcutKey(key)) << key;
}

TEST(ShortcutKeys, KeyTextIsPortable)
{
    EXPECT_EQ(shortcutKeyText(Qt::Key_S, 1), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(shortcutKeyText(Qt::Key_D, 5), QStringLiteral("Ctrl+Shift+D"));
    EXPECT_EQ(shortcutKeyText(Qt::Key_K, 7), QStringLiteral("Ctrl+Alt+Shift+K"));
    EXPECT_EQ(shortcutKeyText(Qt::Key_F5, 0), QStringLiteral("F5"));
    // An out-of-range code adds no prefix, so 8 reads like 0.
    EXPECT_EQ(shortcutKeyText(Qt::Key_F5, 8), QStringLiteral("F5"));
}
