// Qt's mouse, wheel and keyboard state as viewport input codes and bottom-up positions.
#include "QtWindows/ViewportInputCodes.h"

#include <gtest/gtest.h>

namespace {
const Qt::KeyboardModifiers C = Qt::ControlModifier, A = Qt::AltModifier, S = Qt::ShiftModifier,
                            M = Qt::MetaModifier, K = Qt::KeypadModifier;
const Qt::MouseButtons L = Qt::LeftButton, Mid = Qt::MiddleButton, R = Qt::RightButton, X1 = Qt::XButton1,
                       X2 = Qt::XButton2;
} // namespace

TEST(ViewportInputCodes, ModifierCodes)
{
    struct Case {
        Qt::KeyboardModifiers held;
        int press;
        int wheel;
    };
    const Case cases[] = {
        {Qt::NoModifier, 0, 0}, {C, 1, 1}, {A, 2, 2}, {C | A, 3, 3}, {S, 4, 4}, {C | S, 5, 5}, {A | S, 6, 6},
        // Ctrl+Alt+Shift has its own code, so such a shortcut can run.
        {C | A | S, 7, 7},
        // Meta counts as Ctrl alone for presses and keys, and makes the wheel's set uncoded.
        {M, 1, 0}, {M | S, 1, 0}, {M | A | S, 1, 0}, {M | C, 1, 0},
        // The keypad flag is a key outside the coded set, as in the menu shortcuts.
        {K, 0, 0}, {K | C, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressModifierCode(c.held, false), c.press) << c.held;
        EXPECT_EQ(wheelModifierCode(c.held, false), c.wheel) << c.held;
        // Tab held overrides everything.
        EXPECT_EQ(pressModifierCode(c.held, true), 8) << c.held;
        EXPECT_EQ(wheelModifierCode(c.held, true), 8) << c.held;
    }
}

TEST(ViewportInputCodes, ButtonCodes)
{
    struct Case {
        Qt::MouseButtons held;
        int press;
        int doubleClick;
    };
    const Case cases[] = {
        {L, 0, 7},
        {Mid, 1, 8},
        {R, 2, 9},
        {X1, 3, 10},
        {X2, 4, 11},
        {Qt::NoButton, 0, 7},
        {L | Mid, 1, 7},
        {L | R, 2, 7},
        {Mid | R, 1, 9},
        // An extra button overrides the others unless left and right are both held.
        {L | X1, 3, 7},
        {Mid | X2, 4, 8},
        {X1 | X2, 3, 10},
        {L | R | X1, 2, 7},
        {R | X2, 4, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressButtonCode(c.held), c.press) << c.held;
        EXPECT_EQ(doubleClickButtonCode(c.held), c.doubleClick) << c.held;
    }
    EXPECT_EQ(wheelButtonCode(120), 5);
    EXPECT_EQ(wheelButtonCode(0), 5);
    EXPECT_EQ(wheelButtonCode(-1), 6);
}

TEST(ViewportInputCodes, Chords)
{
    EXPECT_EQ(chordCommand(L | Mid, 0), 9013);
    EXPECT_EQ(chordCommand(L | Mid, 2), 9012);
    EXPECT_EQ(chordCommand(L | R, 0), 9011);
    EXPECT_EQ(chordCommand(L | R, 2), 9012);
    EXPECT_EQ(chordCommand(L | R, 4), 9011);
    // Only exactly Alt zooms; Tab held (8) keeps the plain chord.
    EXPECT_EQ(chordCommand(L | R, 6), 9011);
    EXPECT_EQ(chordCommand(L | R, 8), 9011);
    EXPECT_EQ(chordCommand(L | Mid | R, 0), 9013);
    EXPECT_EQ(chordCommand(L | Mid | X1, 1), 9013);
    for (Qt::MouseButtons held : {L, Mid, R, Mid | R, L | X1, X1 | X2, Qt::MouseButtons(Qt::NoButton)})
        EXPECT_EQ(chordCommand(held, 0), 0) << held;
}

TEST(ViewportInputCodes, PositionsCountFromTheBottomRow)
{
    // Top-left and bottom-left pixels of a widget 350 pixels high.
    EXPECT_EQ(viewportPosition(QPointF(0, 0), 350), QPoint(0, 350));
    EXPECT_EQ(viewportPosition(QPointF(0, 349), 350), QPoint(0, 1));
    // Nearest integer, ties away from zero.
    EXPECT_EQ(viewportPosition(QPointF(10.5, 20.5), 100), QPoint(11, 79));
    EXPECT_EQ(viewportPosition(QPointF(10.4, 20.6), 100), QPoint(10, 79));
    EXPECT_EQ(viewportPosition(QPointF(-2.5, -0.6), 100), QPoint(-3, 101));

    // The wheel truncates towards zero.
    EXPECT_EQ(wheelPosition(QPointF(10.9, 20.9), 100), QPoint(10, 80));
    EXPECT_EQ(wheelPosition(QPointF(0, 349.99), 350), QPoint(0, 1));
    EXPECT_EQ(wheelPosition(QPointF(-2.9, -0.9), 100), QPoint(-2, 100));
}

TEST(ViewportInputCodes, MovesAndKeys)
{
    EXPECT_EQ(viewportMove(Qt::NoButton), ViewportMove::hover);
    for (Qt::MouseButtons held : {L, Mid, R, L | X1, R | X2})
        EXPECT_EQ(viewportMove(held), ViewportMove::drag) << held;
    for (Qt::MouseButtons held : {X1, X2, X1 | X2})
        EXPECT_EQ(viewportMove(held), ViewportMove::nothing) << held;

    EXPECT_EQ(viewportKey(Qt::Key_Tab), ViewportKey::tab);
    EXPECT_EQ(viewportKey(Qt::Key_Return), ViewportKey::enterKey);
    EXPECT_EQ(viewportKey(Qt::Key_Enter), ViewportKey::keypadEnter);
    EXPECT_EQ(viewportKey(Qt::Key_Backspace), ViewportKey::deleteKey);
    EXPECT_EQ(viewportKey(Qt::Key_Delete), ViewportKey::deleteKey);
    EXPECT_EQ(viewportKey(Qt::Key_Escape), ViewportKey::escapeKey);
    for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt})
        EXPECT_EQ(viewportKey(key), ViewportKey::modifierKey) << key;
    for (int key : {Qt::Key_K, Qt::Key_Space, Qt::Key_F5, Qt::Key_Backtab, Qt::Key_1})
        EXPECT_EQ(viewportKey(key), ViewportKey::ordinary) << key;
}
