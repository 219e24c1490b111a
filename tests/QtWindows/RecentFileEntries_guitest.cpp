// The File menu's recent-file entries, made afresh at every showing.
#include "QtWindows/RecentFileEntries.h"

#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

// The base counts are taken after the menus are filled and before the first showing, so they hold
// the File menu without its recent files.
class RecentFileEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        tree.createMenus(&owner, GrowString((home.path() + "/").toUtf8().constData()));
        tree.fillMenus(&owner, MenuBindings());
        fileMenu = tree.fileMenu;
        baseEntries = fileMenu->entries.count;
        baseActions = fileMenu->actionList().count;
        // Showing the menu rebuilds the entries, as the main window does.
        QObject::connect(fileMenu, &qnCustomMenu::aboutToShowSelf,
                         [this](qnCustomMenu*) { rebuildRecentFileEntries(fileMenu, recent, &owner); });
    }
    void show()
    {
        // Popping up sends the signal that rebuilds the entries; hiding at once lets the next call
        // count as a new showing.
        fileMenu->popupAt(QPoint(10, 10));
        fileMenu->setVisible(false);
    }
    void setRecent(int count)
    {
        recent.clear();
        // Each path with a one-digit number is 54 characters long, well over the 30 the entries
        // are shortened to, so the shortening is really exercised.
        for (int i = 0; i < count; i++)
            recent.append(GrowString(("/home/user/projects/scenes/very/deep/folder/model" + std::to_string(i) + ".tnb")
                                         .c_str()));
    }
    // Counts the actions owned directly by owner, which reveals old entries that were taken out of
    // the menu but not deleted.
    int entryCount() const { return owner.findChildren<qnMenuAction*>(QString(), Qt::FindDirectChildrenOnly).size(); }
    qnMenuAction* line(int i) const { return qobject_cast<qnMenuAction*>(fileMenu->entries[i].action); }

    QTemporaryDir home;
    QWidget owner;
    MenuTree tree;
    qnCustomMenu* fileMenu = nullptr;
    GrowArray<GrowString> recent;
    int baseEntries = 0, baseActions = 0;
};

} // namespace

TEST_F(RecentFileEntriesTest, FiveNewestAndClearFileHistory)
{
    setRecent(7);
    show();
    // Of seven paths five are listed, with ids 100010 to 100014, and the clearing entry makes six.
    ASSERT_EQ(fileMenu->entries.count, baseEntries + 6);
    EXPECT_EQ(fileMenu->entries[baseEntries - 1].kind, int(MenuEntry::Separator));
    for (int i = 0; i < 5; i++) {
        qnMenuAction* entry = line(baseEntries + i);
        EXPECT_EQ(entry->commandId, 100010 + i);
        EXPECT_EQ(entry->text(), recent[i].elidedPath(30).toQString());
        EXPECT_EQ(entry->bindingKind, int(qnMenuAction::NoBinding));
        EXPECT_EQ(fileMenu->entries[baseEntries + i].optionAction, nullptr);
    }
    EXPECT_EQ(line(baseEntries + 5)->commandId, 100116);
    EXPECT_EQ(line(baseEntries + 5)->text(), QStringLiteral("Clear File History"));
}

TEST_F(RecentFileEntriesTest, ShowingAgainListsThemOnceAndKeepsNothingBehind)
{
    setRecent(7);
    show();
    const int entries = fileMenu->entries.count;
    const int actions = fileMenu->actionList().count;
    const int children = entryCount();
    for (int i = 0; i < 20; i++)
        show();
    EXPECT_EQ(fileMenu->entries.count, entries);
    EXPECT_EQ(fileMenu->actionList().count, actions);
    EXPECT_EQ(entryCount(), children);
    // 304 actions come from filling the menus and six from the recent files. Without deletion,
    // twenty more showings would have added six each.
    EXPECT_EQ(children, 304 + 6);
}

TEST_F(RecentFileEntriesTest, ShorterAndEmptyLists)
{
    setRecent(2);
    show();
    // Two paths and the clearing entry, which follows directly after the last path.
    ASSERT_EQ(fileMenu->entries.count, baseEntries + 3);
    EXPECT_EQ(line(baseEntries + 1)->commandId, 100011);
    EXPECT_EQ(line(baseEntries + 2)->commandId, 100116);

    // With no recent file the menu ends with the separator after "Exit".
    setRecent(0);
    show();
    EXPECT_EQ(fileMenu->entries.count, baseEntries);
    EXPECT_EQ(fileMenu->actionList().count, baseActions);
    EXPECT_EQ(fileMenu->entries.last().kind, int(MenuEntry::Separator));
    // Back to the 304 menu actions: the earlier entries are gone from owner as well as from the
    // menu.
    EXPECT_EQ(entryCount(), 304);
}
