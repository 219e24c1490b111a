// The main window's menus as built by its constructor: the table's menus wired to the
// window's slots, commands run from entries, check marks, recent files, the context popup
// and the entries disabled for want of their tool window.
#include "QtWindows/qtApplicationWindow.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qnMenuAction.h"
#include "support/FreshHomeWindow.h"
#include "support/RecordingManagers.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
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
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        if (window)
            for (qnCustomMenu* menu : window->allMenus)
                menu->hide();
        FreshHomeWindowTest::TearDown();
    }
    qnCustomMenu* menu(int ref) const { return window->allMenus[ref]; }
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
    int entryObjects() const
    {
        return window->findChildren<qnMenuAction*>(QString(), Qt::FindDirectChildrenOnly).size();
    }

};

} // namespace

TEST_F(WindowMenusTest, TheWindowKeepsTheTable)
{
    ASSERT_EQ(window->allMenus.count, 41);
    ASSERT_EQ(window->contextMenus.count, 9);
    EXPECT_EQ(window->fileMenu, menu(FileMenu));
    EXPECT_EQ(window->customPrimitivesMenu, menu(CustomPrimitivesMenu));
    qnCustomMenu* popups[] = {window->objectPopup,   window->multiPopup,   window->facePopup,
                              window->edgePopup,     window->vertexPopup,  window->uvObjectPopup,
                              window->uvFacePopup,   window->uvEdgePopup,  window->uvVertexPopup};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(popups[i], window->contextMenus[i]);
        EXPECT_EQ(popups[i]->menuId, 100135 + i);
    }
    EXPECT_EQ(entryObjects(), 304);
    EXPECT_EQ(window->customPrimitivesMenu->folder,
              managers->applicationManager->userFolder + GrowString("Primitives/"));
}

TEST_F(WindowMenusTest, AnOptionsEntryRunsItsOwnCommandDirectly)
{
    std::vector<std::string> log;
    RecordingManager recorder("recorder", &log);
    window->sceneController->managerList.append(&recorder);
    qnMenuAction* cubeOptions = menuActionWithId(menu(CreateMenu), 164);
    ASSERT_NE(cubeOptions, nullptr);
    emit menu(CreateMenu)->triggered(cubeOptions);
    window->sceneController->managerList.remove(&recorder);
    EXPECT_NE(std::find(log.begin(), log.end(), "recorder:commandExecuted(164,0)"), log.end());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) { return e.find("commandExecuted") != std::string::npos; }),
              1);
}

TEST_F(WindowMenusTest, ContextPopupOfSpaceAndMode)
{
    struct Case {
        int space, mode, popupId;
    };
    const Case cases[] = {{0, 3, 100136}, {1, 2, 100141}, {0, 4, 100135}, {1, 0, 100143}, {1, 3, 100136}};
    for (const Case& c : cases) {
        managers->objectManager->setSpace(c.space);
        managers->selectionManager->selectionMode = c.mode;
        window->showContextMenu();
        qnCustomMenu* shown = shownPopup();
        ASSERT_NE(shown, nullptr) << c.space << "," << c.mode;
        EXPECT_EQ(shown->menuId, c.popupId) << c.space << "," << c.mode;
        shown->hide();
    }
    managers->objectManager->setSpace(0);
}

TEST_F(WindowMenusTest, ShowingAMenuRefreshesItsChecks)
{
    qnCustomMenu* layouts = menu(ViewportLayoutMenu);
    for (int layout : {1, 3, 1, 0}) {
        managers->displayManager->currentLayoutId = layout;
        layouts->popupAt(QPoint(50, 50));
        EXPECT_EQ(menuActionWithId(layouts, 91)->isChecked(), layout == 1) << layout;
        int checked = 0;
        for (QAction* a : layouts->actionList())
            checked += a->isChecked();
        EXPECT_EQ(checked, 1);
        layouts->hide();
    }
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
    for (int i = 0; i < 7; i++)
        recent.append(GrowString(("/home/someone/scenes/recent" + std::to_string(i) + ".tnb").c_str()));
    for (int showing = 0; showing < 3; showing++) {
        window->fileMenu->popupAt(QPoint(50, 50));
        window->fileMenu->hide();
    }
    ASSERT_EQ(window->fileMenu->entries.count, fixedEntries + 6);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(qobject_cast<qnMenuAction*>(window->fileMenu->entries[fixedEntries + i].action)->commandId,
                  100010 + i);
    EXPECT_EQ(qobject_cast<qnMenuAction*>(window->fileMenu->entries.last().action)->commandId, 100116);
    EXPECT_EQ(entryObjects(), 304 + 6);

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
    std::set<QAction*> seen;
    std::multiset<int> disabled;
    for (qnCustomMenu* m : window->allMenus)
        for (QAction* a : m->actionList())
            if (seen.insert(a).second && !a->isEnabled())
                disabled.insert(qobject_cast<qnMenuAction*>(a)->commandId);
    EXPECT_EQ(disabled.size(), 0u);
    EXPECT_EQ(std::set<int>(disabled.begin(), disabled.end()), expected);
}
