// The display manager's on-screen button pages: the list, the page shown, the hit map
// that follows them, and the moving of a button the user drags in the button editor.

#include "Base/TarnWindow.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"

namespace {

// Where a stacked button is fixed once it is dragged: "Auto Left" becomes "Middle Left",
// "Auto Right" "Middle Right", "Auto Top" "Top Middle", "Auto Bottom" "Bottom Middle",
// "Auto Top Left" "Top Left", "Auto Top Right" "Top Right".
struct FixedAnchor {
    int stacked;
    int fixed;
};
const FixedAnchor fixedAnchors[] = {{0, 5}, {1, 8}, {2, 10}, {3, 11}, {14, 4}, {15, 7}};

// The widget pixel an anchor percentage stands for, as PageButton::updatePosition takes it.
long long anchorBase(int percent, int size)
{
    if (percent == 0)
        return 0;
    if (percent == 100)
        return size;
    return (long long)(size * (percent / 100.0));
}

bool pageHolds(const ButtonPage* page, PageButton* button) { return page->buttons.contains(button); }

} // namespace

int SceneDisplayManager::buttonPageIndex(const ButtonPage* page) const
{
    return buttonPages.indexOf(const_cast<ButtonPage*>(page));
}

void SceneDisplayManager::layoutButtonPages()
{
    for (ButtonPage* page : buttonPages)
        page->layout(windowWidth, windowHeight);
    if (!buttonHitMap)
        return;
    // Clicks find only what is drawn: with the buttons hidden or no page current, nothing.
    buttonHitMap->rebuild(showButtons ? currentButtonPage : nullptr, windowWidth, windowHeight, true);
    if (!showButtons || !currentButtonPage)
        return;
    // Persistent pages lie over the current page, as they are drawn after it.
    for (ButtonPage* page : buttonPages)
        if (page != currentButtonPage && page->persistent)
            buttonHitMap->rebuild(page, windowWidth, windowHeight, false);
}

void SceneDisplayManager::setCurrentButtonPage(ButtonPage* page)
{
    if (page && buttonPageIndex(page) < 0)
        buttonPages.append(page);
    currentButtonPage = page;
    currentButtonPageIndex = page ? buttonPageIndex(page) : -1;
    layoutButtonPages();
    redrawRequested = true;
}

void SceneDisplayManager::selectButtonPage(int index)
{
    if (index >= 0 && index < buttonPages.count)
        setCurrentButtonPage(buttonPages[index]);
}

void SceneDisplayManager::cycleButtonPage(int direction)
{
    // The current page's place in the list, not currentButtonPageIndex: a swap of pages
    // leaves that behind until the next change of page.
    const int n = buttonPageIndex(currentButtonPage);
    const int c = buttonPages.count;
    if (!currentButtonPage || n < 0 || c < 2)
        return;
    setCurrentButtonPage(buttonPages[direction >= 1 ? (n + 1) % c : (c + n - 1) % c]);
}

void SceneDisplayManager::addButtonPage(ButtonPage* page)
{
    if (!page)
        return;
    if (buttonPageIndex(page) >= 0) {
        if (buttonPages.count == 1)
            setCurrentButtonPage(page);
        return;
    }
    buttonPages.append(page);
    if (buttonPages.count == 1)
        setCurrentButtonPage(page);
}

void SceneDisplayManager::addPageButton(PageButton* button, ButtonPage* page)
{
    if (!button)
        return;
    if (!page)
        page = currentButtonPage;
    if (!page) {
        page = new ButtonPage(GrowString("New Button Page"));
        addButtonPage(page);
    }
    page->buttons.append(button);
    bindButtonStates();
}

void SceneDisplayManager::clearButtonPages()
{
    for (ButtonPage* page : buttonPages)
        delete page;
    buttonPages.clear();
    // Its button went with its page.
    pressedButton = nullptr;
    setCurrentButtonPage(nullptr);
}

void SceneDisplayManager::removeButtonOrPage(ButtonPage* page, PageButton* button)
{
    if (!page)
        return;
    if (button) {
        if (!pageHolds(page, button))
            return;
        if (pressedButton == button)
            pressedButton = nullptr;
        page->removeButton(button);
        layoutButtonPages();
        return;
    }
    const int index = buttonPageIndex(page);
    if (buttonPages.count <= 1 || index < 0)
        return;
    const bool wasCurrent = page == currentButtonPage;
    if (pressedButton && pageHolds(page, pressedButton))
        pressedButton = nullptr;
    buttonPages.removeAt(index);
    delete page;
    setCurrentButtonPage(wasCurrent ? buttonPages[0] : nullptr);
}

void SceneDisplayManager::swapButtonPages(int i, int j)
{
    buttonPages.swap(i, j);
}

void SceneDisplayManager::dragButton(int x, int y)
{
    if (PageButton* button = pressedButton) {
        for (const FixedAnchor& row : fixedAnchors) {
            if (button->anchorType != row.stacked)
                continue;
            // Fixed where it stands: the offset is taken from the new anchor, so the
            // button does not leap away from the pointer at the first step.
            button->setAnchor(row.fixed);
            button->setOffset(int(button->x - anchorBase(button->anchorXPercent, windowWidth)),
                              int(button->y - anchorBase(button->anchorYPercent, windowHeight)));
            break;
        }
        button->setOffset(button->offsetX + (x - pressX), button->offsetY + (y - pressY));
    }
    layoutButtonPages();
    pressX = x;
    pressY = y;
    redrawRequested = true;
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (TarnWindow* editor = application ? application->buttonSettingsWindow() : nullptr)
        editor->refresh();
}

void SceneDisplayManager::drawButtonPages()
{
    if (!currentButtonPage || !showButtons)
        return;
    currentButtonPage->updateButtonImages();
    currentButtonPage->draw();
    for (ButtonPage* page : buttonPages) {
        if (page == currentButtonPage || !page->persistent)
            continue;
        page->updateButtonImages();
        page->draw();
    }
}
