/*
 * Checks the manager base class: how linked managers share one record, what the default operations
 * answer, and how the flags and the list storage behave. The recording managers log their virtual
 * calls, so a test can tell which operations ran, while a bare subclass shows the defaults alone.
 * Linking comes first in each test that reads the list, because an unlinked manager has a null
 * record and an empty list.
 */
#include "Managers/SceneManager.h"

#include "support/RecordingManagers.h"

#include <gtest/gtest.h>

namespace {
// A manager that overrides nothing.
class BareManager : public SceneManager {};
} // namespace

TEST(SceneManager, EveryManagerListsAllSixInListOrderItselfAmongThem)
{
    RecordingManagerSet set;
    std::vector<RecordingManager*> order = set.all();
    for (RecordingManager* manager : order) {
        SCOPED_TRACE(manager->name);
        // The record is shared by pointer, while the list is a separate array in each manager.
        EXPECT_EQ(manager->managers, &set.record);
        ASSERT_EQ(manager->managerList.count, 6);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(manager->managerList[i], order[i]) << "entry " << i;
        EXPECT_TRUE(manager->managerList.contains(manager));
    }
    EXPECT_TRUE(set.log.empty()) << "setManagers calls no virtual operation";
}

TEST(SceneManager, ABareManagerHandlesNothingAndReportsNoChange)
{
    BareManager bare;
    EXPECT_FALSE(bare.needsRedraw());
    EXPECT_FALSE(bare.sceneChanged());
    EXPECT_EQ(bare.managers, nullptr);
    EXPECT_EQ(bare.managerList.count, 0);
    EXPECT_EQ(bare.managerList.data, nullptr) << "a new manager holds no list storage";

    EXPECT_FALSE(bare.mousePress(10, 20, 0, 0, 9011, false));
    EXPECT_FALSE(bare.mousePress(10, 20, 2, 4, 150, true));
    EXPECT_FALSE(bare.mouseDrag(1, 2));
    EXPECT_FALSE(bare.mouseMove(1, 2));
    EXPECT_FALSE(bare.mouseRelease(1, 2));
    EXPECT_FALSE(bare.enterPressed());
    EXPECT_FALSE(bare.escapePressed());
    EXPECT_FALSE(bare.deletePressed());

    // The passes without a result leave the flags alone.
    bare.startUp();
    bare.loadPreferences();
    bare.drawScreenOverlay();
    bare.drawSceneOverlay();
    bare.drawManipulators();
    bare.drawAfterSwap();
    bare.commandExecuted(10, 0);
    bare.handleSceneChange();
    bare.storePreferences();
    bare.shutDown();
    EXPECT_FALSE(bare.needsRedraw());
    EXPECT_FALSE(bare.sceneChanged());
}

TEST(SceneManager, FlagOperationsReadAndClearTheirOwnFlagOnly)
{
    BareManager bare;
    bare.redrawRequested = true;
    EXPECT_TRUE(bare.needsRedraw());
    EXPECT_FALSE(bare.sceneChanged());
    bare.sceneWasChanged = true;
    // Both flags are set at this point, so a clear that touched the wrong one, or both, would show
    // in the next two checks.
    bare.clearNeedsRedraw();
    EXPECT_FALSE(bare.needsRedraw());
    EXPECT_TRUE(bare.sceneChanged());
    bare.clearSceneChanged();
    EXPECT_FALSE(bare.sceneChanged());
}

TEST(SceneManager, DestroyingAManagerFreesItsListButNotTheManagersListed)
{
    RecordingManagerSet set;
    SceneManager* extra = new BareManager;
    // The extra manager is not in the record, so its list holds the six of the set and not itself.
    extra->setManagers(&set.record);
    ASSERT_EQ(extra->managerList.count, 6);
    delete extra;
    // The listed managers are alive and answer as before (AddressSanitizer would catch a
    // freed one).
    for (RecordingManager* manager : set.all()) {
        EXPECT_FALSE(manager->mouseMove(1, 1));
        EXPECT_EQ(manager->managerList.count, 6);
    }
    // One entry for each mouseMove call in the loop; linking and deleting the extra manager added
    // none.
    EXPECT_EQ(set.log.size(), 6u);
}
