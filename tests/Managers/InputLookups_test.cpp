// The look-ups behind every key press and mouse press in the viewport: the shortcut list
// read in priority order, and the 58 mouse slots read by button and modifier code.
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"

#include "Base/GrowString.h"

#include <gtest/gtest.h>

namespace {

struct Lookups : ::testing::Test {
    SceneApplicationManager application{nullptr, GrowString("")};
    InputBindings& bindings = *application.inputBindings();

    // Every slot holds 1000 + its index, so a look-up shows which slot it read.
    void numberSlots()
    {
        for (int i = 0; i < InputBindings::mouseSlotCount; i++)
            bindings.mouseBindings[i] = 1000 + i;
    }
    void addShortcut(int key, int modifier, int command)
    {
        KeyShortcut s;
        s.key = key;
        s.modifierCode = modifier;
        s.commandId = command;
        bindings.shortcuts.append(s);
    }
};

TEST_F(Lookups, ShortcutNeedsKeyAndModifierBothAndTheFirstWins)
{
    addShortcut('S', 0, 47);
    addShortcut('S', 1, 48);
    addShortcut('S', 7, 49);
    addShortcut('S', 1, 50); // shadowed by the earlier entry
    EXPECT_EQ(application.findShortcut('S', 0), 47);
    EXPECT_EQ(application.findShortcut('S', 1), 48);
    EXPECT_EQ(application.findShortcut('T', 0), -1);
    EXPECT_EQ(application.findShortcut('S', 2), -1);
}

// Ctrl+Alt+Shift (7) is a combination of its own: it neither falls back to the plain key
// nor is reached by any other code.
TEST_F(Lookups, ShortcutStoredWithCodeSevenFiresForSevenOnly)
{
    addShortcut('D', 7, 49);
    for (int modifier = 0; modifier <= 8; modifier++)
        EXPECT_EQ(application.findShortcut('D', modifier), modifier == 7 ? 49 : -1) << modifier;
}

TEST_F(Lookups, MouseSlotsByButtonAndModifier)
{
    numberSlots();
    // Block starts of buttons 0-6 and places of modifiers 0-6.
    const int start[7] = {0, 8, 16, 42, 50, 28, 35};
    const int place[7] = {0, 3, 1, 5, 2, 6, 4};
    for (int button = 0; button <= 6; button++)
        for (int modifier = 0; modifier <= 8; modifier++) {
            int expected = 1000 + start[button] + (modifier <= 6 ? place[modifier] : 0);
            EXPECT_EQ(application.findMouseBinding(button, modifier), expected) << button << "," << modifier;
        }
    // Ctrl with the wheel: slots 31 and 38.
    EXPECT_EQ(application.findMouseBinding(5, 1), 1031);
    EXPECT_EQ(application.findMouseBinding(6, 1), 1038);
}

TEST_F(Lookups, DoubleClicksIgnoreModifiers)
{
    numberSlots();
    const int slot[5] = {7, 15, 23, 49, 57};
    for (int code = 7; code <= 11; code++)
        for (int modifier : {0, 1, 6, 8})
            EXPECT_EQ(application.findMouseBinding(code, modifier), 1000 + slot[code - 7]) << code;
}

TEST_F(Lookups, OtherCodesAndFreeSlotsAnswerMinusOne)
{
    numberSlots();
    for (int code : {-1, 12, 100})
        EXPECT_EQ(application.findMouseBinding(code, 0), -1) << code;
    // The left-and-middle chord block is never read.
    for (int code = 0; code <= 11; code++)
        for (int modifier = 0; modifier <= 8; modifier++) {
            int found = application.findMouseBinding(code, modifier);
            EXPECT_FALSE(found >= 1024 && found <= 1027) << code << "," << modifier;
        }
    SceneApplicationManager fresh(nullptr, GrowString(""));
    EXPECT_EQ(fresh.findMouseBinding(0, 0), -1);
    EXPECT_EQ(fresh.findShortcut('S', 0), -1);
}

} // namespace
