// Enabling, check marks and shortcut texts of the menu entries.
#include "QtWindows/MenuEntryStates.h"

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

// Every entry is enabled, those that open a tool window or show their options in one
// included: each one works or says why not.
TEST_F(MenuEntryStatesTest, EveryEntryOfEveryMenuIsEnabled)
{
    for (qnCustomMenu* menu : tree.allMenus)
        for (QAction* a : menu->actionList())
            a->setEnabled(false);
    enableMenuEntries(tree.allMenus);
    EXPECT_TRUE(disabledObjects().empty());
    // The window entries are among them (Material Editor is in two menus).
    std::set<int> ids;
    for (qnCustomMenu* menu : tree.allMenus)
        for (QAction* a : menu->actionList())
            ids.insert(qobject_cast<qnMenuAction*>(a)->commandId);
    for (int id : windowCommands())
        EXPECT_EQ(ids.count(id), 1u) << id;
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
