/*
 * Turns Qt's buttons, modifiers, keys and mouse positions into the integer codes, commands and
 * bottom-up pixel positions that the viewport's handlers work with. Constant tables searched from
 * the top decide the button, chord and key cases, so the order of their entries is the priority
 * when several buttons are held. Nothing is kept between calls: whether Tab is held comes in as an
 * argument, and chordCommand takes a modifier code that its caller has already worked out.
 */
#include "QtWindows/ViewportInputCodes.h"

#include "Base/ModifierCode.h"

#include <cmath>

namespace {

struct ButtonCode {
    Qt::MouseButton button;
    int code;
};

// First held entry wins.
const ButtonCode pressMainButtons[] = {{Qt::MiddleButton, 1}, {Qt::RightButton, 2}};
const ButtonCode pressExtraButtons[] = {{Qt::XButton1, 3}, {Qt::XButton2, 4}};
const ButtonCode doubleClickButtons[] = {
    {Qt::LeftButton, 7}, {Qt::RightButton, 9}, {Qt::MiddleButton, 8}, {Qt::XButton1, 10}, {Qt::XButton2, 11},
};

template <size_t N>
int firstHeld(const ButtonCode (&table)[N], Qt::MouseButtons held, int none)
{
    for (const ButtonCode& entry : table)
        if (held & entry.button)
            return entry.code;
    return none;
}

struct Chord {
    Qt::MouseButtons buttons;
    int command;
};

// In order: three held buttons act as left+middle.
const Chord chords[] = {
    {Qt::LeftButton | Qt::MiddleButton, chordRotateView},
    {Qt::LeftButton | Qt::RightButton, chordPanView},
};
const int altCode = 2;

struct KeyKind {
    int key;
    ViewportKey kind;
};

const KeyKind keyKinds[] = {
    {Qt::Key_Tab, ViewportKey::tab},
    {Qt::Key_Return, ViewportKey::enterKey},
    {Qt::Key_Enter, ViewportKey::keypadEnter},
    {Qt::Key_Backspace, ViewportKey::deleteKey},
    {Qt::Key_Delete, ViewportKey::deleteKey},
    {Qt::Key_Escape, ViewportKey::escapeKey},
    {Qt::Key_Shift, ViewportKey::modifierKey},
    {Qt::Key_Control, ViewportKey::modifierKey},
    {Qt::Key_Meta, ViewportKey::modifierKey},
    {Qt::Key_Alt, ViewportKey::modifierKey},
};

const Qt::KeyboardModifiers codedModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

int exactModifierCode(Qt::KeyboardModifiers modifiers)
{
    // Anything beyond Ctrl, Alt and Shift (Meta, the keypad flag) is a combination that
    // has no code, as for the menu shortcuts.
    if (modifiers & ~codedModifiers)
        return 0;
    return modifierCode(modifiers & Qt::ControlModifier, modifiers & Qt::AltModifier,
                        modifiers & Qt::ShiftModifier);
}

const int tabHeldCode = 8;

} // namespace

int pressButtonCode(Qt::MouseButtons held)
{
    // With left and right both held the main code stands and the extra buttons are ignored;
    // otherwise a held extra button overrides it. Right with XButton1 gives 3, but left, right and
    // XButton1 give 2.
    const int code = firstHeld(pressMainButtons, held, 0);
    const bool leftAndRight = (held & Qt::LeftButton) && (held & Qt::RightButton);
    return leftAndRight ? code : firstHeld(pressExtraButtons, held, code);
}

int doubleClickButtonCode(Qt::MouseButtons held)
{
    // Left heads the table and 7 is also the fallback, so a state with no listed button counts as
    // a left double click.
    return firstHeld(doubleClickButtons, held, 7);
}

int wheelButtonCode(int angleDeltaY)
{
    return angleDeltaY >= 0 ? 5 : 6;
}

int chordCommand(Qt::MouseButtons held, int modifierCode)
{
    // A chord matches when its buttons are all held, whatever else is down. Zoom takes over only
    // for code 2 exactly, so Tab's 8 leaves the chord's own command.
    for (const Chord& chord : chords)
        if ((held & chord.buttons) == chord.buttons)
            return modifierCode == altCode ? chordZoomView : chord.command;
    return 0;
}

int pressModifierCode(Qt::KeyboardModifiers modifiers, bool tabHeld)
{
    if (tabHeld)
        return tabHeldCode;
    // Tested before the exact set, which would give 0 for Meta: Meta with Shift therefore becomes
    // the code of Ctrl alone.
    if (modifiers & Qt::MetaModifier)
        return modifierCode(true, false, false);
    return exactModifierCode(modifiers);
}

int wheelModifierCode(Qt::KeyboardModifiers modifiers, bool tabHeld)
{
    return tabHeld ? tabHeldCode : exactModifierCode(modifiers);
}

QPoint viewportPosition(const QPointF& local, int widgetHeight)
{
    // lround: ties go away from zero on both sides (qRound of this Qt rounds -2.5 to -2).
    return QPoint(int(std::lround(local.x())), widgetHeight - int(std::lround(local.y())));
}

QPoint wheelPosition(const QPointF& local, int widgetHeight)
{
    // With a height of 100, (2.7, 3.7) gives (2, 97) here and (3, 96) in viewportPosition.
    return QPoint(int(std::trunc(local.x())), widgetHeight - int(std::trunc(local.y())));
}

ViewportMove viewportMove(Qt::MouseButtons held)
{
    if (held & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton))
        return ViewportMove::drag;
    return held == Qt::NoButton ? ViewportMove::hover : ViewportMove::nothing;
}

ViewportKey viewportKey(int qtKey)
{
    for (const KeyKind& entry : keyKinds)
        if (entry.key == qtKey)
            return entry.kind;
    return ViewportKey::ordinary;
}
