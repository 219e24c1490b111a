// The display manager's button pages: choosing, cycling, adding and removing pages and
// buttons with the hit map kept in step, the looks bound to the states their commands
// switch, presses and releases on a button, and dragging one in the button editor.
#include "Managers/SceneDisplayManager.h"

#include "Base/TarnWindow.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/ToolWindowTable.h"
#include "Managers/ViewportLayout.h"
#include "Tools/SceneToolManager.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class EditorWindow : public TarnWindow {
public:
    bool shown = false;
    int refreshes = 0;
    bool isOpen() const override { return shown; }
    void refresh() override { refreshes++; }
};

// A main window whose commands can act back on the display, as real ones do.
class ActingWindow : public RecordingApplicationWindow {
public:
    // Runs after the command has been logged, so the log keeps the entry even when the hook
    // removes the button that sent it.
    std::function<void()> onCommand;
    bool sendCommand(int commandId, const char* text, int sourceKind, int px, int py) override
    {
        RecordingApplicationWindow::sendCommand(commandId, text, sourceKind, px, py);
        if (onCommand)
            onCommand();
        return true;
    }
};

// A 32 x 32 half-transparent button (no image file) with a fixed anchor.
PageButton* makeButton(int commandId, int anchor, int offsetX = 0, int offsetY = 0)
{
    // With anchor 12 and no offset in the 800 x 600 display, the button's corner is at 400, 300.
    // It covers 400 to 431 by 300 to 331, which is why many tests click at 410, 310.
    PageButton* b = new PageButton(commandId, GrowString(""), offsetX, offsetY, 0, 0);
    b->setAnchor(anchor);
    return b;
}

ButtonPage* makePage(const char* name, std::initializer_list<PageButton*> buttons = {})
{
    ButtonPage* page = new ButtonPage(GrowString(name));
    for (PageButton* b : buttons)
        page->buttons.append(b);
    return page;
}

struct ButtonPages : ::testing::Test {
    ActingWindow window;
    // Takes the address of the window, so the window has to be declared before it.
    SceneApplicationManager application{&window, GrowString("")};
    SceneDisplayManager display;
    SceneManagers record;
    EditorWindow editor;
    ToolWindowTable windows;

    void SetUp() override
    {
        // These two are static and would carry over from a test that changed them.
        SceneDisplayManager::showButtons = true;
        SceneDisplayManager::allowButtonDragging = false;
        windows.buttonSettings = &editor;
        application.toolWindows = &windows;
        // The record is filled in before the display receives it, so the display never sees it
        // half linked.
        record.applicationManager = &application;
        record.displayManager = &display;
        display.setManagers(&record);
        display.resize(800, 600);
    }
    void TearDown() override
    {
        SceneDisplayManager::showButtons = true;
        SceneDisplayManager::allowButtonDragging = false;
        display.clearButtonPages();
    }

    // Three pages of one centred button each, the first current.
    void threePages()
    {
        for (const char* name : {"One", "Two", "Three"})
            display.addButtonPage(makePage(name, {makeButton(100, 12)}));
    }

    // Compares addresses only and never reads through the pointer, so it can also be asked about a
    // button that has already been deleted. Zero means that no cell of the hit map names it.
    int cellsNaming(const PageButton* button) const
    {
        int n = 0;
        for (int i = 0; i < display.buttonHitMap->cellCount; i++)
            n += display.buttonHitMap->cells[i] == button;
        return n;
    }
};

TEST_F(ButtonPages, AddingPagesKeepsTheFirstCurrent)
{
    ButtonPage* first = makePage("One");
    display.addButtonPage(first);
    EXPECT_EQ(display.currentButtonPage, first);
    EXPECT_EQ(display.currentButtonPageIndex, 0);
    ButtonPage* second = makePage("Two");
    display.addButtonPage(second);
    display.addButtonPage(second);
    EXPECT_EQ(display.buttonPages.count, 2) << "a listed page is not added again";
    EXPECT_EQ(display.currentButtonPage, first);

    // The only page, listed but not shown, is shown when added again.
    display.removeButtonOrPage(first, nullptr);
    // Removing the first page has made the second one current, so the page is deselected by hand
    // to reach the state of a listed page that is not shown.
    display.setCurrentButtonPage(nullptr);
    EXPECT_EQ(display.currentButtonPageIndex, -1);
    display.addButtonPage(second);
    EXPECT_EQ(display.currentButtonPage, second);
    display.addButtonPage(nullptr);
    EXPECT_EQ(display.buttonPages.count, 1);
}

TEST_F(ButtonPages, CyclingWrapsBothWays)
{
    threePages();
    display.selectButtonPage(2);
    display.cycleButtonPage(1);
    EXPECT_EQ(display.currentButtonPageIndex, 0) << "next after the last is the first";
    display.cycleButtonPage(-1);
    EXPECT_EQ(display.currentButtonPageIndex, 2) << "previous before the first is the last";
    display.cycleButtonPage(-1);
    EXPECT_EQ(display.currentButtonPageIndex, 1);

    // After a swap the cycle starts from where the shown page now stands.
    ButtonPage* shown = display.currentButtonPage;
    // The shown page moves from place 1 to place 2 while the stored index stays 1. The next step
    // looks up the page's real place, 2, and wraps to 0; counting from the stale 1 would have
    // given 2.
    display.swapButtonPages(1, 2);
    EXPECT_EQ(display.currentButtonPageIndex, 1) << "kept until the next change of page";
    display.cycleButtonPage(1);
    EXPECT_EQ(display.currentButtonPageIndex, 0);
    EXPECT_NE(display.currentButtonPage, shown);
    // With three pages the valid places are 0 to 2, so a swap with 3 or -1 must leave things as
    // they are.
    display.swapButtonPages(0, 3);
    display.swapButtonPages(-1, 0);
    EXPECT_EQ(display.currentButtonPageIndex, 0);
}

TEST_F(ButtonPages, CyclingOnePageOrNoneDoesNothing)
{
    display.cycleButtonPage(1);
    EXPECT_EQ(display.currentButtonPage, nullptr);
    display.addButtonPage(makePage("Only"));
    ButtonPage* only = display.currentButtonPage;
    // Adding the page may have asked for a redraw; clearing the request lets the last check speak
    // for the cycling alone.
    display.clearNeedsRedraw();
    display.cycleButtonPage(1);
    display.cycleButtonPage(-1);
    EXPECT_EQ(display.currentButtonPage, only);
    EXPECT_FALSE(display.redrawRequested);
}

TEST_F(ButtonPages, SelectingAPageOutsideTheListDoesNothing)
{
    for (const char* name : {"1", "2", "3", "4"})
        display.addButtonPage(makePage(name));
    // Four pages make 0 to 3 valid: 4 is the first index past the end, 8 is well beyond it and -1
    // lies before the start.
    for (int index : {4, 8, -1}) {
        display.selectButtonPage(index);
        EXPECT_EQ(display.currentButtonPageIndex, 0) << index;
    }
    display.selectButtonPage(3);
    EXPECT_EQ(display.currentButtonPage, display.buttonPages[3]);
}

TEST_F(ButtonPages, RemovingPages)
{
    threePages();
    // A page that is not current: gone, and no page shown.
    ButtonPage* third = display.buttonPages[2];
    // Kept before the removal because the page can't be asked for it afterwards; later it serves
    // only as an address to search for.
    PageButton* gone = third->buttons[0];
    display.removeButtonOrPage(third, nullptr);
    EXPECT_EQ(display.buttonPages.count, 2);
    EXPECT_EQ(display.currentButtonPage, nullptr);
    EXPECT_EQ(display.currentButtonPageIndex, -1);
    EXPECT_EQ(cellsNaming(gone), 0);
    EXPECT_EQ(display.mousePress(410, 310, 0, 0, 150, false), false) << "nothing shown, nothing clicked";

    // The current page: the first one is shown.
    display.selectButtonPage(1);
    display.removeButtonOrPage(display.buttonPages[1], nullptr);
    EXPECT_EQ(display.currentButtonPage, display.buttonPages[0]);
    EXPECT_EQ(display.currentButtonPageIndex, 0);

    // The last page stays.
    ButtonPage* last = display.buttonPages[0];
    display.removeButtonOrPage(last, nullptr);
    EXPECT_EQ(display.buttonPages.count, 1);
    EXPECT_EQ(display.currentButtonPage, last);
}

TEST_F(ButtonPages, RemovedButtonLeavesNoCellBehind)
{
    // The buttons start at x 360, 400 and 410, the last one also 10 higher in y. The point 420,
    // 320 therefore lies in both the removed and the persistent button, while 405, 305 lies in the
    // removed one alone.
    PageButton* kept = makeButton(101, 12, -40, 0);
    PageButton* removed = makeButton(102, 12);
    PageButton* persistentOne = makeButton(103, 12, 10, 10);
    display.addButtonPage(makePage("Main", {kept, removed}));
    ButtonPage* overlay = makePage("Overlay", {persistentOne});
    overlay->persistent = true;
    display.addButtonPage(overlay);
    display.layoutButtonPages();
    ASSERT_GT(cellsNaming(removed), 0);
    EXPECT_EQ(display.buttonHitMap->buttonAt(420, 320), persistentOne) << "a persistent page lies over the current one";

    display.mousePress(405, 305, 0, 0, 150, false);
    ASSERT_EQ(display.pressedButton, removed);
    // Removed while it is still held down, so both the hit map and the stored press have to let go
    // of it.
    display.removeButtonOrPage(display.currentButtonPage, removed);
    EXPECT_EQ(cellsNaming(removed), 0);
    EXPECT_EQ(display.pressedButton, nullptr) << "the press forgets the deleted button";
    EXPECT_GT(cellsNaming(kept), 0);
    EXPECT_EQ(display.currentButtonPage->buttons.count, 1);
    // The press has already logged a command; emptying the log shows that the release adds none.
    window.log.clear();
    EXPECT_FALSE(display.mouseRelease(500, 500));
    EXPECT_TRUE(window.log.empty());

    // A button the page does not hold is left alone.
    display.removeButtonOrPage(display.currentButtonPage, persistentOne);
    EXPECT_GT(cellsNaming(persistentOne), 0);
}

TEST_F(ButtonPages, ClearingEmptiesListAndHitMap)
{
    threePages();
    PageButton* shown = display.currentButtonPage->buttons[0];
    ASSERT_GT(cellsNaming(shown), 0);
    display.clearButtonPages();
    EXPECT_EQ(display.buttonPages.count, 0);
    EXPECT_EQ(display.currentButtonPage, nullptr);
    EXPECT_EQ(display.buttonHitMap->buttonAt(410, 310), nullptr);
}

TEST_F(ButtonPages, AddingAButtonWithoutPagesMakesOne)
{
    PageButton* b = makeButton(34, 12);
    // A null page stands for the current one; as there is none yet, a page is created and made
    // current.
    display.addPageButton(b, nullptr);
    ASSERT_EQ(display.buttonPages.count, 1);
    EXPECT_STREQ(display.currentButtonPage->name.cStr(), "New Button Page");
    EXPECT_EQ(display.currentButtonPage->buttons[0], b);
    display.addPageButton(nullptr, nullptr);
    EXPECT_EQ(display.currentButtonPage->buttons.count, 1);
}

TEST_F(ButtonPages, LooksFollowTheStatesTheirCommandsSwitch)
{
    SceneSelectionManager selection;
    record.selectionManager = &selection;
    // The snapping style is static, so its value is put back at the end for the tests that follow.
    const int savedSnapping = SceneToolManager::snappingStyle;
    PageButton* face = makeButton(34, 12);
    PageButton* fourViews = makeButton(91, 4);
    PageButton* gridSnap = makeButton(247, 7);
    PageButton* pageTwo = makeButton(152, 6);
    PageButton* grids = makeButton(131, 9);
    // No state is tied to command 9999, so this button serves as the contrast to the bound ones.
    PageButton* plain = makeButton(9999, 5);
    display.addButtonPage(makePage("Main"));
    // Command 152 is the button for the second page, so that page must exist before it can be
    // selected below.
    display.addButtonPage(makePage("Second"));
    for (PageButton* b : {face, fourViews, gridSnap, pageTwo, grids, plain})
        display.addPageButton(b, nullptr);

    struct Case {
        std::function<void()> change;
        PageButton* button;
        bool down;
    };
    // The cases run in order on the same display, each undoing the one before it. The grids are
    // switched off first and on last, which leaves that static switch on.
    const Case cases[] = {
        {[&] { selection.selectionMode = 2; }, face, true},
        {[&] { selection.selectionMode = 1; }, face, false},
        {[&] { display.setViewLayout(1, true); }, fourViews, true},
        {[&] { display.setViewLayout(3, true); }, fourViews, false},
        {[&] { SceneToolManager::snappingStyle = 1; }, gridSnap, true},
        {[&] { SceneToolManager::snappingStyle = 2; }, gridSnap, false},
        {[&] { display.selectButtonPage(1); }, pageTwo, true},
        {[&] { display.selectButtonPage(0); }, pageTwo, false},
        {[&] { SceneDisplayManager::showGrids = false; }, grids, false},
        {[&] { SceneDisplayManager::showGrids = true; }, grids, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        SCOPED_TRACE(i);
        cases[i].change();
        // A press and release in between change nothing for a bound button.
        cases[i].button->press();
        cases[i].button->release();
        // The image is checked only after this call, which picks it anew from the bound state.
        cases[i].button->updateCurrentImage();
        EXPECT_EQ(cases[i].button->currentImage,
                  cases[i].down ? cases[i].button->downImage : cases[i].button->upImage);
    }
    EXPECT_EQ(plain->stateInt, nullptr);
    EXPECT_EQ(plain->stateBool, nullptr);
    plain->press();
    plain->updateCurrentImage();
    EXPECT_EQ(plain->currentImage, plain->downImage) << "an unbound button shows the mouse";
    SceneToolManager::snappingStyle = savedSnapping;
}

TEST_F(ButtonPages, LeftClickSendsOnPressAndAgainOnAFarRelease)
{
    display.addButtonPage(makePage("Main", {makeButton(77, 12)}));
    PageButton* b = display.currentButtonPage->buttons[0];
    ASSERT_EQ(b->x, 400);

    EXPECT_TRUE(display.mousePress(410, 310, 0, 0, 150, false));
    EXPECT_TRUE(b->pressed);
    // The release is 3 and 4 pixels off, so 5 in a straight line, and sends nothing. The next one
    // is 10 pixels off and does send.
    EXPECT_FALSE(display.mouseRelease(413, 314)) << "five pixels away";
    EXPECT_FALSE(b->pressed);

    EXPECT_TRUE(display.mousePress(410, 310, 0, 0, 150, false));
    EXPECT_FALSE(display.mouseRelease(420, 310));
    // The fields are command, text, source kind and position. A press sends kind 1 with position
    // 0, 0, a far release kind 3 with the place of the release. The two presses and one far
    // release make three entries.
    const std::vector<std::string> sent = {"command:77::1:0:0", "command:77::1:0:0", "command:77::3:420:310"};
    EXPECT_EQ(window.log, sent);
    EXPECT_EQ(display.pressedButton, nullptr);
}

TEST_F(ButtonPages, OtherMouseButtonsFallThroughButStillRelease)
{
    display.addButtonPage(makePage("Main", {makeButton(77, 12)}));
    // Mouse button 2 isn't consumed and sends nothing, yet the button under it is remembered, so
    // the release 20 pixels away still sends its command.
    EXPECT_FALSE(display.mousePress(410, 310, 2, 0, 150, false));
    EXPECT_EQ(display.pressedButton, display.currentButtonPage->buttons[0]);
    EXPECT_TRUE(window.log.empty());
    display.mouseRelease(410, 330);
    const std::vector<std::string> sent = {"command:77::3:410:330"};
    EXPECT_EQ(window.log, sent);

    // In view-manipulation mode the same press starts a pan.
    window.log.clear();
    display.viewManipulationMode = true;
    EXPECT_TRUE(display.mousePress(410, 310, 2, 0, 150, false));
    EXPECT_EQ(window.log, std::vector<std::string>{"command:9011::1:410:310"});
}

TEST_F(ButtonPages, HiddenButtonsAreNeitherClickedNorFound)
{
    display.addButtonPage(makePage("Main", {makeButton(77, 12)}));
    SceneDisplayManager::showButtons = false;
    // The flag is a plain static, so setting it leaves the hit map as it was until the layout is
    // done again.
    display.layoutButtonPages();
    EXPECT_EQ(display.buttonHitMap->buttonAt(410, 310), nullptr);
    EXPECT_FALSE(display.mousePress(410, 310, 0, 0, 150, false));
    EXPECT_TRUE(window.log.empty());
}

TEST_F(ButtonPages, CommandThatClearsThePagesLeavesNoDanglingPress)
{
    display.addButtonPage(makePage("Main", {makeButton(77, 12)}));
    // The page and its button go away while mousePress is still sending the button's command, so
    // the press must not touch the button after that.
    window.onCommand = [&] { display.clearButtonPages(); };
    EXPECT_TRUE(display.mousePress(410, 310, 0, 0, 150, false));
    EXPECT_EQ(display.pressedButton, nullptr);
    window.onCommand = nullptr;
    // 40 pixels from the press, far enough to send a command if a button were still held. The
    // single log entry is the one from the press.
    display.mouseRelease(450, 310);
    EXPECT_EQ(window.log.size(), 1u);
}

TEST_F(ButtonPages, DraggingStackedButtonFixesItWhereItStands)
{
    struct Case {
        int stacked, fixed;
    };
    // Each pair gives the anchor before the drag and the one expected after it. Dragging needs
    // both the static switch and an open editor, set just below.
    const Case cases[] = {{0, 5}, {1, 8}, {2, 10}, {3, 11}, {14, 4}, {15, 7}};
    SceneDisplayManager::allowButtonDragging = true;
    editor.shown = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stacked);
        display.clearButtonPages();
        PageButton* b = makeButton(77, c.stacked);
        display.addPageButton(b, nullptr);
        display.layoutButtonPages();
        const int x0 = b->x, y0 = b->y;
        // Towards the middle, so no step runs into the window's edge.
        const int dx = x0 < 400 ? 30 : -30, dy = y0 < 300 ? 20 : -20;
        // Grabbed 5 pixels inside its corner, the button has to keep that distance to the pointer,
        // so its corner moves by exactly dx and dy.
        ASSERT_TRUE(display.mousePress(x0 + 5, y0 + 5, 0, 0, 150, false));
        EXPECT_EQ(display.navigationMode, 4);
        EXPECT_TRUE(display.mouseDrag(x0 + 5 + dx, y0 + 5 + dy));
        EXPECT_EQ(b->anchorType, c.fixed);
        EXPECT_EQ(b->x, x0 + dx);
        EXPECT_EQ(b->y, y0 + dy);
        // The second step changes x only, and the button already has its fixed anchor. It checks
        // that moves add up from the start of the drag.
        display.mouseDrag(x0 + 5 + 2 * dx, y0 + 5 + dy);
        EXPECT_EQ(b->x, x0 + 2 * dx);
        EXPECT_EQ(display.buttonHitMap->buttonAt(x0 + 2 * dx + 5, y0 + dy + 5), b) << "the hit map follows";
        display.mouseRelease(x0 + 5 + 2 * dx, y0 + 5 + dy);
    }
    // Six cases with two drag steps each.
    EXPECT_EQ(editor.refreshes, 12);
    EXPECT_TRUE(window.log.empty()) << "a button being dragged sends nothing";

    // With the editor closed the same press runs the button.
    editor.shown = false;
    // The button from the last round is still on the page, and dragging is still allowed; only the
    // closed editor differs.
    PageButton* b = display.currentButtonPage->buttons[0];
    display.mousePress(b->x + 5, b->y + 5, 0, 0, 150, false);
    EXPECT_EQ(window.log, std::vector<std::string>{"command:77::1:0:0"});
}

TEST_F(ButtonPages, PointerOverAButtonCountsAsTheCurrentViewport)
{
    display.setViewLayout(1, true);
    // Over the Top viewport (bottom right), which is not current.
    display.addButtonPage(makePage("Main", {makeButton(77, 12, 100, -200)}));
    PageButton* b = display.currentButtonPage->buttons[0];
    ASSERT_EQ(b->x, 500);
    // The button covers x 500 to 531 and y 100 to 131. The pointer at 510, 110 is on it and counts
    // as the current viewport; at x 560 it is past the edge and the viewport beneath is found.
    display.lastMouseX = 510;
    display.lastMouseY = 110;
    EXPECT_EQ(display.viewportUnderPointer(), display.currentViewport());
    display.lastMouseX = 560;
    EXPECT_EQ(display.viewportUnderPointer(), display.currentLayout->viewports[2]);
}

} // namespace
