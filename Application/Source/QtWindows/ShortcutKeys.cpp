/*
 * Converts by table in one direction and by testing flags in the other, so the table's order must
 * match the bit values modifierCode gives.
 */
#include "QtWindows/ShortcutKeys.h"

#include "Base/ModifierCode.h"

#include <QKeySequence>

namespace {

// The index is the code itself: 5 is 1 + 4, Ctrl and Shift.
const Qt::KeyboardModifiers modifiersOfCode[8] = {
    Qt::NoModifier,
    Qt::ControlModifier,
    Qt::AltModifier,
    Qt::ControlModifier | Qt::AltModifier,
    Qt::ShiftModifier,
    Qt::ControlModifier | Qt::ShiftModifier,
    Qt::AltModifier | Qt::ShiftModifier,
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
};

const int unassignableKeys[] = {
    Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta,
    Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Enter, Qt::Key_Delete,
};

} // namespace

Qt::KeyboardModifiers modifierCodeToQt(int code)
{
    if (code < 1 || code > 7)
        return Qt::NoModifier;
    return modifiersOfCode[code];
}

int modifierCodeFromQt(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers coded = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // One foreign flag voids the whole combination: Ctrl with Meta gives 0, not 1.
    if (modifiers & ~coded)
        return 0;
    return modifierCode(modifiers & Qt::ControlModifier, modifiers & Qt::AltModifier, modifiers & Qt::ShiftModifier);
}

int modifierCodeFromQt(int modifiers)
{
    // -1 has all bits set, foreign flags included, so the check above turns it into 0.
    return modifierCodeFromQt(Qt::KeyboardModifiers(QFlag(modifiers)));
}

bool isAssignableShortcutKey(int key)
{
    for (int excluded : unassignableKeys)
        if (key == excluded)
            return false;
    return true;
}

QString shortcutKeyText(int key, int modifierCode)
{
    // Key and modifiers use separate bits of one int, so they can be joined with a bitwise or.
    return QKeySequence(key | int(modifierCodeToQt(modifierCode))).toString(QKeySequence::PortableText);
}
