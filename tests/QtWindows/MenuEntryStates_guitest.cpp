// Enabling by tool window, check marks and shortcut texts of the menu entries.
#include "QtWindows/MenuEntryStates.h"

#include "Base/TarnDialog.h"
#include "Base/TarnWindow.h"
#include "Managers/ToolWindowTable.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

namespace {

// The entries that open a tool window or show their options in one, written from the list
// of windows: the windows, the Tool Properties groups, the Create Properties groups.
std::set<int> windowCommands()
{
    std::set<int> ids = {86, 87, 113, 114, 115, 116, 117, 118, 126, 129, 193, 214, 217, 251, 252};
    for (int id : {49,  74,  119, 124, 125, 138, 139, 140, 141, 142, 147, 161, 177, 189, 191, 194,
                   197, 204, 218, 230, 244, 263, 264, 271, 273, 283, 284, 293, 296, 305})
        ids.insert(id);
    for (int id = 164; id <= 176; id++)
        ids.insert(id);
    ids.insert(240);
    ids.insert(300);
    return ids;
}
const std::set<int> createPropertiesGroups = {164, 165, 166, 167, 168, 169, 170, 171,
                                              172, 173, 174, 175, 176, 240, 300};

class MenuEntryStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        tree.createMenus(&owner, GrowString((home.path() + "/").toUtf8().constData()));
        tree.fillMenus(&owner, MenuBindings());
    }
    // Disabled entry objects by command, each object once.
    std::multiset<int> disabledObjects()
    {
        std::set<QAction*> seen;
        std::multiset<int> ids;
        for (qnCustomMenu* menu : tree.allMenus)
            for (QAction* a : menu->actionList())
                if (seen.insert(a).second && !a->isEnabled())
                    ids.insert(qobject_cast<qnMenuAction*>(a)->commandId);
        return ids;
    }

    QTemporaryDir home;
    QWidget owner;
    MenuTree tree;
};

} // namespace

TEST_F(MenuEntryStatesTest, EntriesOfMissingWindowsAreDisabled)
{
    ToolWindowTable empty;
    enableMenuEntries(tree.allMenus, &empty);
    std::multiset<int> disabled = disabledObjects();
    EXPECT_EQ(disabled.size(), 64u);
    EXPECT_EQ(std::set<int>(disabled.begin(), disabled.end()), windowCommands());
    EXPECT_EQ(disabled.count(197), 3u);
    EXPECT_EQ(disabled.count(87), 2u);
    EXPECT_EQ(disabled.count(251), 2u);

    // No table at all: the same.
    enableMenuEntries(tree.allMenus, nullptr);
    EXPECT_EQ(disabledObjects(), disabled);
}

TEST_F(MenuEntryStatesTest, AFilledSlotEnablesItsEntries)
{
    ToolWindowTable table;
    TarnDialog createProperties;
    table.createProperties = &createProperties;
    enableMenuEntries(tree.allMenus, &table);
    std::multiset<int> disabled = disabledObjects();
    for (int id : createPropertiesGroups)
        EXPECT_EQ(disabled.count(id), 0u) << id;
    EXPECT_EQ(disabled.size(), 64u - createPropertiesGroups.size());

    // Every window there: everything enabled.
    TarnDialog dialogs[5];
    TarnWindow windows[11];
    table.toolProperties = &dialogs[0];
    table.colorSettings = &dialogs[1];
    table.displaySettings = &dialogs[2];
    table.generalSettings = &dialogs[3];
    TarnWindow** windowSlots[] = {&table.brushEditor,    &table.materialEditor, &table.sceneEditor,
                            &table.numericalEditor, &table.sceneInfo,     &table.keyboardSettings,
                            &table.buttonSettings, &table.mouseSettings,  &table.objectProperties,
                            &table.contextHelp,    &table.tutorials};
    for (int i = 0; i < 11; i++)
        *windowSlots[i] = &windows[i];
    enableMenuEntries(tree.allMenus, &table);
    EXPECT_TRUE(disabledObjects().empty());
}

TEST_F(MenuEntryStatesTest, RefreshSetsChecksAndClearsShortcutTexts)
{
    int layout = 1;
    qnMenuAction four(91, &owner, &layout, 1);
    qnMenuAction single(92, &owner, &layout, 0);
    four.shortcutText = GrowString("[ Ctrl+S ]");
    qnCustomMenu menu(100017, &owner);
    menu.addAction(&single, nullptr);
    menu.addAction(&four, nullptr);
    refreshEntryStates(&menu);
    EXPECT_TRUE(four.isChecked());
    EXPECT_FALSE(single.isChecked());
    EXPECT_TRUE(four.shortcutText.isEmpty());
    layout = 0;
    refreshEntryStates(&menu);
    EXPECT_FALSE(four.isChecked());
    EXPECT_TRUE(single.isChecked());
}

TEST(MenuShortcutText, BracketsThePortableKeyText)
{
    EXPECT_EQ(menuShortcutText(Qt::Key_S, 1), GrowString("[ Ctrl+S ]"));
    EXPECT_EQ(menuShortcutText(Qt::Key_D, 5), GrowString("[ Ctrl+Shift+D ]"));
    EXPECT_EQ(menuShortcutText(Qt::Key_F5, 0), GrowString("[ F5 ]"));
}
