// The button page commands through the dispatcher: "Show Buttons Toggle" (132), "Button
// Page 1" ... "Button Page 9" (151-159), "Previous Button Page" (133) and "Next Button
// Page" (134), on the scene of six real managers.
#include "Managers/CommandTables.h"

#include "Managers/OnScreenButtons.h"
#include "support/DispatchScene.h"

#include <gtest/gtest.h>

namespace {

// Sends numeric commands through the scene's dispatcher and checks the effect on the display
// manager's page index, on the static visibility flag and on the hit map. SetUp builds three pages
// of one button each and lays them out before a test asks for button positions. The visibility
// flag is static and outlives a test, so it is set on both sides of each one.
struct ButtonPageCommands : ::testing::Test {
    DispatchScene scene;
    PageButton* first = nullptr;

    void SetUp() override
    {
        SceneDisplayManager::showButtons = true;
        for (const char* name : {"One", "Two", "Three"}) {
            ButtonPage* page = new ButtonPage(GrowString(name));
            PageButton* b = new PageButton(77, GrowString(""), 0, 0, 0, 0);
            b->setAnchor(12);
            page->buttons.append(b);
            scene.display->addButtonPage(page);
        }
        scene.display->layoutButtonPages();
        first = scene.display->buttonPages[0]->buttons[0];
    }
    void TearDown() override
    {
        scene.display->clearButtonPages();
        SceneDisplayManager::showButtons = true;
    }

    void run(int id, int type = 1) { scene.commands.commandDispatch(id, "", type, 0, 0); }
    int shown() const { return scene.display->currentButtonPageIndex; }
};

TEST_F(ButtonPageCommands, NextAndPreviousWrapAround)
{
    // With three pages and index 0 at the start, 134 gives 1, 2 and then 0 again, and 133 goes
    // from 0 back to 2.
    const int steps[][2] = {{134, 1}, {134, 2}, {134, 0}, {133, 2}, {133, 1}, {133, 0}};
    for (const auto& s : steps) {
        run(s[0]);
        EXPECT_EQ(shown(), s[1]) << s[0];
    }
}

TEST_F(ButtonPageCommands, NumberedPagesShowTheirPageWhenThereIsOne)
{
    // The index is the command minus 151, so 153 gives 2. Commands 154 and 159 come while index 1
    // is shown, which tells "nothing changes" from a fallback to the first page.
    const int steps[][2] = {{153, 2}, {151, 0}, {152, 1}, {154, 1}, {159, 1}, {151, 0}};
    for (const auto& s : steps) {
        run(s[0], 0);
        EXPECT_EQ(shown(), s[1]) << s[0];
    }
}

TEST_F(ButtonPageCommands, ShowButtonsToggleHidesAndShowsThemInTheHitMap)
{
    ASSERT_EQ(scene.display->buttonHitMap->buttonAt(first->x + 5, first->y + 5), first);
    // Cleared so that the flag found set below can come only from the toggle.
    scene.commands.redrawRequested = false;
    run(132);
    EXPECT_FALSE(SceneDisplayManager::showButtons);
    EXPECT_EQ(scene.display->buttonHitMap->buttonAt(first->x + 5, first->y + 5), nullptr);
    EXPECT_TRUE(scene.commands.redrawRequested);
    run(132);
    EXPECT_TRUE(SceneDisplayManager::showButtons);
    EXPECT_EQ(scene.display->buttonHitMap->buttonAt(first->x + 5, first->y + 5), first);
}

} // namespace
