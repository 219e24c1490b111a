// Keyboard shortcuts: the questions an assignment asks and what each answer leaves, the
// one-per-command and one-per-combination rule, and the trip through group 116.
#include "Managers/SceneApplicationManager.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneController.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises assigning, deduplicating, looking up, storing and loading keyboard shortcuts on the
// application manager of a controller built over a recording window. The tests fill the shortcut
// list directly, set the window's answer before a call that may ask something, then compare the
// list and the logged questions as plain strings. Preference group 116 is where storing and
// loading meet, so a test can fill or inspect it by hand to look at one side alone.
constexpr int save = 97;   // "Save Scene"
constexpr int open = 96;   // "Open Scene"
constexpr int undo = 68;   // "Undo"
constexpr int ctrl = 1;
constexpr int ctrlAltShift = 7;

class KeyboardShortcuts : public ::testing::Test {
protected:
    // Members are constructed in declaration order and the later ones need the earlier: the
    // controller takes pointers to window and folder, and the two references reach into the
    // controller. Keep this order when adding members.
    RecordingApplicationWindow window;
    GrowString folder{""};
    SceneController controller{&window, &folder};
    SceneApplicationManager& app = *controller.applicationManager;
    GrowArray<KeyShortcut>& list = app.inputBindings()->shortcuts;

    void add(int key, int modifier, int command)
    {
        KeyShortcut s;
        s.key = key;
        s.modifierCode = modifier;
        s.commandId = command;
        list.append(s);
    }

    // "key/modifier/command" per shortcut, in list order.
    std::vector<std::string> shortcuts() const
    {
        std::vector<std::string> out;
        for (const KeyShortcut& s : list)
            out.push_back(std::to_string(s.key) + "/" + std::to_string(s.modifierCode) + "/" + std::to_string(s.commandId));
        return out;
    }

    std::vector<std::string> questions() const
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. Other kinds of log entry are passed over.
        for (const std::string& e : window.log)
            if (e.rfind("message:", 0) == 0)
                out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(KeyboardShortcuts, AssignmentQuestionsAndTheirAnswers)
{
    // In answer, 1 is Yes, 0 is No and 2 is a closed box, which has to leave the list as No does.
    struct Case {
        const char* name;
        int key, modifier;
        int answer;
        std::vector<std::string> asked;
        std::vector<std::string> after;
    };
    const std::string overwrite = "message:That shortcut is already assigned to Open Scene.  Overwrite?:ask";
    const std::string removeSave = "message:Remove keyboard shortcut assigned to Save Scene?:ask";
    // Before each case: Ctrl+O opens, Ctrl+S saves; the case assigns to Save.
    const Case cases[] = {
        {"a free combination: no question, the new one first, the old one gone", 'K', ctrl, 1, {}, {"75/1/97", "79/1/96"}},
        {"a held combination, No", 'O', ctrl, 0, {overwrite}, {"79/1/96", "83/1/97"}},
        {"a held combination, a closed box", 'O', ctrl, 2, {overwrite}, {"79/1/96", "83/1/97"}},
        {"a held combination, Yes", 'O', ctrl, 1, {overwrite}, {"79/1/97"}},
        {"the command's own combination, Yes", 'S', ctrl, 1, {removeSave}, {"79/1/96"}},
        {"the command's own combination, No", 'S', ctrl, 0, {removeSave}, {"79/1/96", "83/1/97"}},
        {"key -1, Yes", -1, 0, 1, {removeSave}, {"79/1/96"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the list and the log are emptied or the previous case
        // would show up in the results.
        list.clear();
        window.log.clear();
        add('O', ctrl, open);
        add('S', ctrl, save);
        window.answer = c.answer;
        // With Ctrl+K the new 75/1/97 goes in front and 83/1/97 disappears. Yes to overwriting
        // Ctrl+O drops two entries, Open's claim on the combination and Save's former Ctrl+S,
        // which leaves 79/1/97 alone.
        app.assignShortcut(save, c.key, c.modifier);
        EXPECT_EQ(questions(), c.asked);
        EXPECT_EQ(shortcuts(), c.after);
    }
}

TEST_F(KeyboardShortcuts, RemovingFromACommandWithoutAShortcutStillAsksAndChangesNothing)
{
    add('O', ctrl, open);
    window.answer = 1;
    // Key -1 requests a removal. Undo has no entry, so even a Yes must leave Ctrl+O untouched.
    app.assignShortcut(undo, -1, 0);
    EXPECT_EQ(questions(), (std::vector<std::string>{"message:Remove keyboard shortcut assigned to Undo?:ask"}));
    EXPECT_EQ(shortcuts(), (std::vector<std::string>{"79/1/96"}));
}

TEST_F(KeyboardShortcuts, EarlierEntriesWinOverDuplicates)
{
    add('O', ctrl, open);
    add('O', ctrl, save);  // same combination
    add('P', 0, open);     // same command
    add('Z', ctrl, undo);
    // The second entry falls to the combination rule and the third to the command rule, both
    // because of the first. Ctrl+Z clashes with neither and keeps its place after it.
    app.removeDuplicateShortcuts();
    EXPECT_EQ(shortcuts(), (std::vector<std::string>{"79/1/96", "90/1/68"}));
}

TEST_F(KeyboardShortcuts, LookUpsByCommandAndByCombination)
{
    add('K', ctrlAltShift, save);
    int key = 0, modifier = 0;
    EXPECT_TRUE(app.shortcutOfCommand(save, &key, &modifier));
    EXPECT_EQ(key, 'K');
    EXPECT_EQ(modifier, ctrlAltShift);
    // The value 5 is a marker: a failed look-up must not write to its output arguments.
    key = modifier = 5;
    EXPECT_FALSE(app.shortcutOfCommand(open, &key, &modifier));
    EXPECT_EQ(key, 5);
    // Ctrl+Alt+Shift is found only under its own code.
    EXPECT_EQ(app.findShortcut('K', ctrlAltShift), save);
    // Codes 0 to 6 are the proper subsets of the bits in 7, so a look-up that tested bits instead
    // of equality would fail here.
    for (int other = 0; other < 7; other++)
        EXPECT_EQ(app.findShortcut('K', other), -1) << other;
}

TEST_F(KeyboardShortcuts, StoreAndLoadRoundTripThroughGroup116)
{
    add('S', ctrl, save);
    add('K', ctrlAltShift, open);
    app.storeShortcuts();
    PrefGroup* group = app.getPrefGroup(116);
    ASSERT_EQ(group->itemCount(), 2);
    // The command number is part of the item's name, while the value holds the key and then the
    // modifier.
    EXPECT_STREQ(group->item(0)->name().cStr(), "KeyCommand 97");
    EXPECT_STREQ(group->item(0)->stringValue().cStr(), "83 1");
    EXPECT_EQ(group->item(0)->type(), OptionsValue::TypeString);
    // With the list emptied, whatever the load brings back must have come from the group.
    list.clear();
    app.loadShortcuts();
    EXPECT_EQ(shortcuts(), (std::vector<std::string>{"83/1/97", "75/7/96"}));
}

TEST_F(KeyboardShortcuts, LoadingTakesOnlyKeyCommandStringsAndTheFirstOfACommand)
{
    PrefGroup* group = app.getPrefGroup(116);
    group->deleteItems();
    group->addItem(new OptionsValue(GrowString("83 1"), GrowString("KeyCommand 97"), OptionsValue::TypeString));
    // A second item for command 97 with another key: the first one, 83, has to win.
    group->addItem(new OptionsValue(GrowString("84 1"), GrowString("KeyCommand 97"), OptionsValue::TypeString));
    group->addItem(new OptionsValue(GrowString("85 1"), GrowString("Other 68"), OptionsValue::TypeString));
    // The name fits, but this constructor takes a number instead of text, so the item is not a
    // string and is skipped.
    group->addItem(new OptionsValue(86, GrowString("KeyCommand 69")));
    group->addItem(new OptionsValue(GrowString("junk"), GrowString("KeyCommand"), OptionsValue::TypeString));
    app.loadShortcuts();
    // The malformed one loads as command 0, key 0, modifier 0.
    EXPECT_EQ(shortcuts(), (std::vector<std::string>{"83/1/97", "0/0/0"}));
}
