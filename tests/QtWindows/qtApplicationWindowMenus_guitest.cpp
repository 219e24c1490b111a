// The main window's menus as built by its constructor: the table's menus wired to the
// window's slots, commands run from entries, check marks, recent files, the context popup
// and every entry enabled and routed.
#include "QtWindows/qtApplicationWindow.h"

#include "Base/CommandNames.h"
#include "Managers/CommandTables.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "QtWindows/qnCustomizedDialog.h"
#include "QtWindows/qnMenuAction.h"
#include "Base/TarnDialog.h"
#include "Base/PrefGroup.h"
#include "Managers/ToolWindowTable.h"
#include "support/FreshHomeWindow.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingManagers.h"
#include "QtWindows/ShortcutKeys.h"
#include "QtWindows/qtTarnGLWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Each window gets a fresh home and a program folder without data: it starts on its
// defaults.
class WindowMenusTest : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function, so this override
        // has to ask for it before doing anything that needs a window.
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        // The window may be null when SetUp failed. Menus left showing by a test that stopped at
        // an ASSERT are hidden before the base fixture takes its turn.
        if (window)
            for (qnCustomMenu* menu : window->allMenus)
                menu->hide();
        FreshHomeWindowTest::TearDown();
    }
    qnCustomMenu* menu(int ref) const { return window->allMenus[ref]; }
    // Returns the visible context popup, or null when none is showing. It looks through the whole
    // list instead of stopping at the first hit, so a second visible popup is reported as a
    // failure.
    qnCustomMenu* shownPopup() const
    {
        qnCustomMenu* shown = nullptr;
        for (qnCustomMenu* popup : window->contextMenus)
            if (popup->isVisible()) {
                EXPECT_EQ(shown, nullptr) << "two popups showing";
                shown = popup;
            }
        return shown;
    }
    // Counts the entry actions that are direct children of the window. Entries dropped from a menu
    // but not deleted still count, which is how the recent files test notices a leak.
    int entryObjects() const
    {
        return window->findChildren<qnMenuAction*>(QString(), Qt::FindDirectChildrenOnly).size();
    }

};

} // namespace

TEST_F(WindowMenusTest, TheWindowKeepsTheTable)
{
    // These counts are asserted, not just expected, because the lines below index into both lists.
    ASSERT_EQ(window->allMenus.count, 41);
    ASSERT_EQ(window->contextMenus.count, 9);
    EXPECT_EQ(window->fileMenu, menu(FileMenu));
    EXPECT_EQ(window->customPrimitivesMenu, menu(CustomPrimitivesMenu));
    // Written in the order of the menu ids: objectPopup is 100135, facePopup 100137 and
    // uvVertexPopup 100143.
    qnCustomMenu* popups[] = {window->objectPopup,   window->multiPopup,   window->facePopup,
                              window->edgePopup,     window->vertexPopup,  window->uvObjectPopup,
                              window->uvFacePopup,   window->uvEdgePopup,  window->uvVertexPopup};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(popups[i], window->contextMenus[i]);
        EXPECT_EQ(popups[i]->menuId, 100135 + i);
    }
    // 304 is the number of entries before any recent or custom file is added. The later tests
    // count upwards from it.
    EXPECT_EQ(entryObjects(), 304);
    EXPECT_EQ(window->customPrimitivesMenu->folder,
              managers->applicationManager->userFolder + GrowString("Primitives/"));
}

TEST_F(WindowMenusTest, AnOptionsEntryRunsItsOwnCommandDirectly)
{
    std::vector<std::string> log;
    RecordingManager recorder("recorder", &log);
    // The list holds a pointer to a local object, so the recorder has to be taken out again before
    // the test ends. It is removed right after the signal, ahead of the checks.
    window->sceneController->managerList.append(&recorder);
    qnMenuAction* cubeOptions = menuActionWithId(menu(CreateMenu), 164);
    ASSERT_NE(cubeOptions, nullptr);
    // Emitting the menu's signal stands in for the user choosing the entry, so the menu need not
    // be showing.
    emit menu(CreateMenu)->triggered(cubeOptions);
    window->sceneController->managerList.remove(&recorder);
    EXPECT_NE(std::find(log.begin(), log.end(), "recorder:commandExecuted(164,0)"), log.end());
    // Counts executed commands of whatever id, so a second command run along with 164 would fail
    // here even though the check above passes.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) { return e.find("commandExecuted") != std::string::npos; }),
              1);
}

TEST_F(WindowMenusTest, ContextPopupOfSpaceAndMode)
{
    struct Case {
        int space, mode, popupId;
    };
    // Mode 3 leads to 100136, the multiPopup, in both spaces. The other cases depend on the space
    // too: space 1 with mode 2 gives 100141, the uvFacePopup.
    const Case cases[] = {{0, 3, 100136}, {1, 2, 100141}, {0, 4, 100135}, {1, 0, 100143}, {1, 3, 100136}};
    for (const Case& c : cases) {
        managers->objectManager->setSpace(c.space);
        managers->selectionManager->selectionMode = c.mode;
        window->showContextMenu();
        qnCustomMenu* shown = shownPopup();
        ASSERT_NE(shown, nullptr) << c.space << "," << c.mode;
        EXPECT_EQ(shown->menuId, c.popupId) << c.space << "," << c.mode;
        // Without this the popup would still be visible in the next round and shownPopup would
        // report two.
        shown->hide();
    }
    managers->objectManager->setSpace(0);
}

TEST_F(WindowMenusTest, ShowingAMenuRefreshesItsChecks)
{
    qnCustomMenu* layouts = menu(ViewportLayoutMenu);
    // Layout 1 comes up twice with 3 in between, so entry 91 has to gain, lose and regain its
    // mark. Layout 0 then shows that some other entry takes the mark.
    for (int layout : {1, 3, 1, 0}) {
        // The field is written directly, with no command run, so only the showing of the menu can
        // bring the marks up to date.
        managers->displayManager->currentLayoutId = layout;
        layouts->popupAt(QPoint(50, 50));
        EXPECT_EQ(menuActionWithId(layouts, 91)->isChecked(), layout == 1) << layout;
        // Adds up the marks, since checking entry 91 alone would not notice an old mark left on
        // another entry.
        int checked = 0;
        for (QAction* a : layouts->actionList())
            checked += a->isChecked();
        EXPECT_EQ(checked, 1);
        layouts->hide();
    }
    // showGrids is static and outlives this window, so its value is kept and put back at the end.
    bool grids = SceneDisplayManager::showGrids;
    SceneDisplayManager::showGrids = !grids;
    menu(DisplayMenu)->popupAt(QPoint(50, 50));
    EXPECT_EQ(menuActionWithId(menu(DisplayMenu), 131)->isChecked(), !grids);
    menu(DisplayMenu)->hide();
    SceneDisplayManager::showGrids = grids;
}

TEST_F(WindowMenusTest, RecentFilesAtEveryShowing)
{
    const int fixedEntries = window->fileMenu->entries.count;
    GrowArray<GrowString>& recent = managers->applicationManager->recentFiles;
    // Seven files are two more than the menu lists, which tests the limit of five as well.
    for (int i = 0; i < 7; i++)
        recent.append(GrowString(("/home/someone/scenes/recent" + std::to_string(i) + ".tnb").c_str()));
    // Repeated showings must replace the recent entries. If they were added each time, three
    // showings would leave 18 extra lines instead of 6.
    for (int showing = 0; showing < 3; showing++) {
        window->fileMenu->popupAt(QPoint(50, 50));
        window->fileMenu->hide();
    }
    // The six are five recent files, with ids 100010 to 100014, and one closing entry with id
    // 100116.
    ASSERT_EQ(window->fileMenu->entries.count, fixedEntries + 6);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(qobject_cast<qnMenuAction*>(window->fileMenu->entries[fixedEntries + i].action)->commandId,
                  100010 + i);
    EXPECT_EQ(qobject_cast<qnMenuAction*>(window->fileMenu->entries.last().action)->commandId, 100116);
    // The menu's own count could be right while replaced actions pile up under the window, so the
    // objects are counted as well: 310 after three showings.
    EXPECT_EQ(entryObjects(), 304 + 6);

    // With no recent files the closing entry 100116 has to go too, which brings both counts back
    // to where they began.
    recent.clear();
    window->fileMenu->popupAt(QPoint(50, 50));
    window->fileMenu->hide();
    EXPECT_EQ(window->fileMenu->entries.count, fixedEntries);
    EXPECT_EQ(entryObjects(), 304);
}

TEST_F(WindowMenusTest, OnlyEntriesOfMissingToolWindowsAreDisabled)
{
    // Every tool window exists now, so every window entry and every options entry can be
    // chosen.
    std::set<int> expected = {};
    // An action may be listed by more than one menu. The set lets each be judged once.
    std::set<QAction*> seen;
    // A multiset keeps repeated ids, so its size is the number of disabled actions and not of
    // distinct commands.
    std::multiset<int> disabled;
    for (qnCustomMenu* m : window->allMenus)
        for (QAction* a : m->actionList())
            if (seen.insert(a).second && !a->isEnabled())
                disabled.insert(qobject_cast<qnMenuAction*>(a)->commandId);
    EXPECT_EQ(disabled.size(), 0u);
    EXPECT_EQ(std::set<int>(disabled.begin(), disabled.end()), expected);
}

namespace {

// A type-0 command reaches an operation: a row of the main table, Copy (the dispatcher's
// own step), or a custom file entry that names a file.
bool reachesAnOperation(qtApplicationWindow& window, int id)
{
    if (id == 0 || mainCommandTable().find(id))
        return true;
    // Custom file ids are 200000 plus the file's position in the folder. An id in the range passes
    // only if a file stands at that position, so with one file 200000 passes and 200001 does not.
    if (id >= 200000 && id <= 299999)
        return !window.platformWindow->customFileName(id).isEmpty();
    return false;
}

} // namespace

// Every entry of every menu, five recent files and a custom primitive among them, can be
// chosen and reaches an operation; an entry that would not is named.
TEST_F(WindowMenusTest, EveryEntryIsEnabledAndReachesAnOperation)
{
    SceneApplicationManager* application = managers->applicationManager;
    // No files are made under these paths: the entries are expected from the list alone.
    for (int i = 0; i < 5; i++)
        application->recentFiles.append(GrowString(("/nowhere/recent" + std::to_string(i) + ".tnb").c_str()));
    const QString primitives = QString::fromUtf8(application->userFolder.cStr()) + "Primitives";
    ASSERT_TRUE(QDir().mkpath(primitives));
    QFile primitive(primitives + "/Bolt.tnb");
    ASSERT_TRUE(primitive.open(QIODevice::WriteOnly));
    // An empty file is enough, as the menu is only expected to list it.
    primitive.close();
    // Calls the slot directly to fill both menus without showing them. It has to come after the
    // list and the folder are filled and before the menus are walked.
    window->menuAboutToShow(window->fileMenu);
    window->menuAboutToShow(window->customPrimitivesMenu);

    std::set<QAction*> seen;
    std::set<int> ids, failing;
    for (qnCustomMenu* m : window->allMenus)
        for (QAction* a : m->actionList()) {
            if (!seen.insert(a).second)
                continue;
            qnMenuAction* entry = qobject_cast<qnMenuAction*>(a);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(a->isEnabled()) << entry->commandId;
            ids.insert(entry->commandId);
            // Failing ids are gathered in a set and reported after the loop, so a command used by
            // several entries is named once.
            if (!reachesAnOperation(*window, entry->commandId))
                failing.insert(entry->commandId);
        }
    for (int id : failing)
        ADD_FAILURE() << "entry " << id << " reaches no operation";
    // 304 fixed entries, 6 for the recent files and 1 for Bolt.tnb make 311. A lower number would
    // mean that a menu was not filled and the loop passed over too little.
    EXPECT_GE(seen.size(), size_t(304 + 6 + 1));
    for (int id = 100010; id <= 100014; id++)
        EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_TRUE(ids.count(200000));
}

// Each options entry shows its own group in the window of its kind.
TEST_F(WindowMenusTest, EachOptionsEntryOpensItsGroupInItsWindow)
{
    TarnDialog* toolProperties = window->toolWindows->toolProperties;
    TarnDialog* createProperties = window->toolWindows->createProperties;
    std::set<QAction*> seen;
    int options = 0;
    for (qnCustomMenu* m : window->allMenus)
        for (const MenuEntry& line : m->entries) {
            // Lines without an options entry have a null optionAction, which the cast passes on as
            // null and the next check skips.
            qnMenuAction* entry = qobject_cast<qnMenuAction*>(line.optionAction);
            if (!entry || !seen.insert(entry).second)
                continue;
            const int id = entry->commandId;
            const CommandRow* row = mainCommandTable().find(id);
            ASSERT_NE(row, nullptr) << id;
            const std::string operation = commandOperation(*row);
            if (operation != "openToolOptions" && operation != "openCreateOptions")
                continue; // a window of its own, as Material Editor beside Assign Material
            options++;
            SCOPED_TRACE(id);
            // Both windows are closed first, so an open one can only be the work of this entry and
            // not of the one before.
            toolProperties->close();
            createProperties->close();
            emit m->triggered(entry);
            TarnDialog* shown = operation == "openToolOptions" ? toolProperties : createProperties;
            EXPECT_TRUE(shown->isOpen());
            // The cast is not checked at run time: it relies on both property windows being of
            // this class.
            PrefGroup* group = static_cast<qnCustomizedDialogTarnWindow*>(shown)->window()->prefGroup();
            ASSERT_NE(group, nullptr);
            // The group shown carries the id of the options command itself, which ties each entry
            // to its own page.
            EXPECT_EQ(group->groupId, id);
        }
    // Guards against a loop that skipped nearly everything and so proved nothing.
    EXPECT_GT(options, 20);
    toolProperties->close();
    createProperties->close();
}

namespace {
class SeededWindowMenusTest : public SeededHomeWindowTest {};
} // namespace

// The seed's shortcuts and mouse bindings name only commands that have a route.
TEST_F(SeededWindowMenusTest, EverySeedShortcutAndMouseBindingHasARoute)
{
    if (builtProgramFolder().isEmpty())
        GTEST_SKIP() << "the program and its seed are not part of this build";
    const InputBindings* bindings = managers->applicationManager->inputBindings();
    ASSERT_NE(bindings, nullptr);
    EXPECT_GT(bindings->shortcuts.count, 0);
    for (const KeyShortcut& shortcut : bindings->shortcuts)
        EXPECT_TRUE(reachesAnOperation(*window, shortcut.commandId))
            << "shortcut of " << shortcut.commandId;
    int bound = 0;
    // A negative value marks a binding without a command.
    for (int command : bindings->mouseBindings) {
        if (command < 0)
            continue;
        bound++;
        EXPECT_TRUE(reachesAnOperation(*window, command)) << "mouse binding of " << command;
    }
    EXPECT_GT(bound, 0);
}

// Each seed shortcut, typed over the view of the real window, is sent as its own command.
// The sends are taken by a recording window in place of the program's one, so no command
// runs: that each bound command runs is shown above and by the commands' own tests.
TEST_F(SeededWindowMenusTest, EverySeedShortcutTypedOverTheViewSendsItsCommand)
{
    if (builtProgramFolder().isEmpty())
        GTEST_SKIP() << "the program and its seed are not part of this build";
    ASSERT_TRUE(showExposed(900, 700));
    const InputBindings* bindings = managers->applicationManager->inputBindings();
    ASSERT_NE(bindings, nullptr);
    ASSERT_GT(bindings->shortcuts.count, 0);

    // Declared in the test body, so the manager's pointer to it must be set back before the body
    // ends.
    RecordingApplicationWindow sends;
    TarnApplicationWindow* program = managers->applicationManager->applicationWindow;
    managers->applicationManager->applicationWindow = &sends;
    for (const KeyShortcut& shortcut : bindings->shortcuts) {
        sends.log.clear();
        // A click is a press and a release, so a command sent on both would show up twice below.
        QTest::keyClick(window->glWidget, Qt::Key(shortcut.key), modifierCodeToQt(shortcut.modifierCode));
        // Only the command counts: Delete is sent by the view's own route for that key, as
        // a command without a key phase.
        std::vector<int> commands;
        // The prefix is eight characters long, and stoi stops at the first character after the
        // digits, so whatever follows the id is ignored.
        for (const std::string& entry : sends.log)
            if (entry.rfind("command:", 0) == 0)
                commands.push_back(std::stoi(entry.substr(8)));
        // Compares the whole list: no command, a second one or a wrong one all fail.
        EXPECT_EQ(commands, std::vector<int>{shortcut.commandId})
            << shortcutKeyText(shortcut.key, shortcut.modifierCode).toStdString();
    }
    managers->applicationManager->applicationWindow = program;
}
