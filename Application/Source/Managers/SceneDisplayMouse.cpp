// The display manager's share of every viewport mouse event: on-screen buttons, the
// dividers between viewports, the current viewport, view-manipulation mode and the
// navigation drags that commands 9011-9013 started.

#include "Base/TarnWindow.h"
#include "Managers/Camera.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Tools/SceneToolManager.h"

#include <cmath>

namespace {

// The pixel a percentage of the window lands on, truncated as Viewport::resize does.
int pixelOf(float percent, int size) { return int(double(percent * float(size)) / 100.0); }

// The percentage whose pixel is exactly p: the plain quotient can round a hair short of
// it, which would leave a viewport one pixel below its least size.
float percentForPixel(int p, int size)
{
    // The result must satisfy pixelOf(q, size) == p, so the quotient is nudged one representable
    // float at a time. When it already fits, neither loop runs: p 200 of size 800 gives 25, and
    // pixelOf turns 25 back into 200. The cap of 16 steps keeps both loops finite.
    float q = float(p) * 100.0f / float(size);
    for (int step = 0; step < 16 && pixelOf(q, size) < p; step++)
        q = std::nextafter(q, 1e30f);
    for (int step = 0; step < 16 && pixelOf(q, size) > p; step++)
        q = std::nextafter(q, -1e30f);
    return q;
}

bool listed(const GrowArray<float*>& cells, const float* cell)
{
    // Compares addresses, not percentages: two edges may hold the same value and still be
    // different cells.
    for (const float* c : cells)
        if (c == cell)
            return true;
    return false;
}

} // namespace

Point3D SceneDisplayManager::frameOrigin() const
{
    if (managers && managers->toolManager)
        return managers->toolManager->frameOrigin();
    return Point3D(0.0f, 0.0f, 0.0f);
}

void SceneDisplayManager::zoomDragStep(int x, int y) { zoomViewByDrag(x, y, frameOrigin()); }

bool SceneDisplayManager::mousePress(int x, int y, int buttonCode, int, int, bool alreadyHandled)
{
    if (alreadyHandled)
        return true;
    // The press position stays fixed until the next press, because mouseRelease measures the
    // pointer's travel from it; the last position follows every event.
    lastMouseX = pressX = x;
    lastMouseY = pressY = y;
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;

    PageButton* button = buttonHitMap ? buttonHitMap->buttonAt(x, y) : nullptr;
    if (showButtons && button) {
        pressedButton = button;
        TarnWindow* editor = application ? application->buttonSettingsWindow() : nullptr;
        // With the settings window open and dragging allowed, the press picks the button up for
        // dragButton instead of sending its press command.
        if (editor && editor->isOpen() && allowButtonDragging) {
            navigationMode = 4;
            return true;
        }
        if (buttonCode == 0) {
            if (application)
                application->sendCommand(button->commandId, "", 1, 0, 0);
            // The command may have rebuilt the pages, and the button with them.
            if (pressedButton)
                pressedButton->press();
            redrawRequested = true;
            return true;
        }
    }

    // The lists hold pointers into the viewports' own percentages, so each press that gets this
    // far collects them afresh.
    verticalDividers.clear();
    horizontalDividers.clear();
    const int d = dividerGrabDistance;
    // Keeps the window's outer border from being grabbed as a divider. With a grab distance of 5
    // and a width of 800, x must lie in 6 to 794, and from there neither edge 0 nor edge 800 is
    // within reach.
    if (x > d && x + d < windowWidth && y > d && y + d < windowHeight && currentLayout->count() > 0) {
        for (Viewport* vp : currentLayout->viewports) {
            int left, bottom, right, top;
            vp->getPixelBounds(&left, &bottom, &right, &top);
            if (!vp->contains(x, y))
                continue;
            const int vEdges[2] = {left, right};
            for (int k = 0; k < 2; k++) {
                if (vEdges[k] > x - d && vEdges[k] < x + d) {
                    // The collecting call matches this cell too, so it ends up listed twice. That
                    // does no harm: a drag writes the same value to every listed cell.
                    verticalDividers.append(vp->percentBoundCell(0, k));
                    collectVerticalDividers(vp->percentBound(0, k));
                }
            }
            const int hEdges[2] = {bottom, top};
            for (int k = 0; k < 2; k++) {
                if (hEdges[k] > y - d && hEdges[k] < y + d) {
                    horizontalDividers.append(vp->percentBoundCell(1, k));
                    collectHorizontalDividers(vp->percentBound(1, k));
                }
            }
        }
        // Near a crossing both lists fill, and one drag then moves both lines.
        if (verticalDividers.count > 0 || horizontalDividers.count > 0) {
            navigationMode = 3;
            return true;
        }
    }

    Viewport* previous = currentViewport();
    for (int i = 0; i < currentLayout->count(); i++) {
        Viewport* vp = currentLayout->viewports[i];
        if (vp == previous || !vp->contains(x, y))
            continue;
        currentLayout->setCurrent(i);
        // Only a change of editing space needs the objects and the selection to follow; moving
        // between viewports of the same space skips this.
        if (previous && previous->camera && vp->camera && vp->camera->space != previous->camera->space) {
            if (managers && managers->objectManager)
                managers->objectManager->switchSpace(vp->camera->space);
            if (managers && managers->selectionManager)
                managers->selectionManager->syncSelectionWithOtherSpace();
            redrawRequested = true;
        }
        // Comes after the viewport and space switch, since the picking buffer is rendered for
        // whichever viewport is current.
        handleSceneChange();
        break;
    }

    if (viewManipulationMode) {
        // Button codes 1 and 2 start a navigation drag through its command and stay in the mode;
        // any other button leaves the mode, and that press is consumed as well.
        if (buttonCode == 1 || buttonCode == 2) {
            if (application)
                application->sendCommand(buttonCode == 1 ? 9012 : 9011, "", 1, x, y);
            return true;
        }
        navigationMode = 5;
        viewManipulationMode = false;
        return true;
    }
    return false;
}

// Exact float comparison works for edges that moved together because moveDividerLine writes one
// identical value to all of them.
void SceneDisplayManager::collectVerticalDividers(float percent)
{
    for (Viewport* vp : currentLayout->viewports)
        for (int k = 0; k < 2; k++)
            if (vp->percentBound(0, k) == percent)
                verticalDividers.append(vp->percentBoundCell(0, k));
}

void SceneDisplayManager::collectHorizontalDividers(float percent)
{
    for (Viewport* vp : currentLayout->viewports)
        for (int k = 0; k < 2; k++)
            if (vp->percentBound(1, k) == percent)
                horizontalDividers.append(vp->percentBoundCell(1, k));
}

bool SceneDisplayManager::mouseDrag(int x, int y)
{
    lastMouseX = x;
    lastMouseY = y;
    using DragStep = void (*)(SceneDisplayManager*, int, int);
    // By navigation mode: 0 rotate, 1 zoom, 2 pan, 3 dividers, 4 an on-screen button.
    static const DragStep dragSteps[5] = {
        [](SceneDisplayManager* d, int px, int py) { d->rotateView(px, py); },
        [](SceneDisplayManager* d, int px, int py) { d->zoomDragStep(px, py); },
        [](SceneDisplayManager* d, int px, int py) { d->panView(px, py); },
        [](SceneDisplayManager* d, int px, int py) { d->dragDividers(px, py); },
        [](SceneDisplayManager* d, int px, int py) { d->dragButton(px, py); },
    };
    // The mode indexes the table directly, so the idle mode 5 must be turned away here; the drag
    // is then left to others.
    if (navigationMode < 0 || navigationMode > 4)
        return false;
    dragSteps[navigationMode](this, x, y);
    return true;
}

void SceneDisplayManager::moveDividerLine(const GrowArray<float*>& cells, int vertical, int p, int size)
{
    if (cells.count == 0 || size <= 0)
        return;
    // The line may go as far as leaves each viewport it bounds minViewportPixels wide.
    int lo = 0, hi = size;
    // A viewport limits the line only when exactly one of its two edges moves. For two viewports
    // split at 50% in a window 800 wide, the left one gives lo = 0 + 10 and the right one hi = 800
    // - 10, so a pointer at 795 is held to 790, stored as 98.75%.
    for (Viewport* vp : currentLayout->viewports) {
        float* low = vp->percentBoundCell(vertical, 0);
        float* high = vp->percentBoundCell(vertical, 1);
        const bool lowMoves = listed(cells, low), highMoves = listed(cells, high);
        if (lowMoves && !highMoves)
            hi = std::min(hi, pixelOf(*high, size) - minViewportPixels);
        else if (highMoves && !lowMoves)
            lo = std::max(lo, pixelOf(*low, size) + minViewportPixels);
    }
    // With no room between the limits the line stays where it is.
    if (lo > hi)
        return;
    const float percent = percentForPixel(std::min(std::max(p, lo), hi), size);
    for (float* cell : cells)
        *cell = percent;
}

void SceneDisplayManager::dragDividers(int x, int y)
{
    moveDividerLine(verticalDividers, 0, x, windowWidth);
    moveDividerLine(horizontalDividers, 1, y, windowHeight);
    // The window size is unchanged; the call makes the viewports take up their new percentages.
    resize(windowWidth, windowHeight);
    redrawRequested = true;
}

bool SceneDisplayManager::mouseMove(int x, int y)
{
    lastMouseX = x;
    lastMouseY = y;
    if (!viewManipulationMode)
        return false;
    // Set again on every move, so in this mode the view turns with the pointer even without a
    // button held.
    navigationMode = 0;
    mouseDrag(x, y);
    return true;
}

bool SceneDisplayManager::mouseRelease(int x, int y)
{
    // Must read the mode before it is reset to idle below; only rotate, zoom and pan need new
    // clipping planes.
    if (navigationMode >= 0 && navigationMode <= 2)
        updateClippingPlanes(frameOrigin());
    lastMouseX = x;
    lastMouseY = y;
    if (pressedButton) {
        // The member is cleared and the button released before the command goes out, as a command
        // may rebuild the pages and the button with them.
        PageButton* button = pressedButton;
        pressedButton = nullptr;
        // Released even while the buttons are hidden, so it never stays drawn down.
        button->release();
        if (showButtons && currentButtonPage) {
            // Press at (100, 100): a release at (103, 104) is exactly 5 away and sends nothing,
            // while one at (106, 100) sends the command with type 3.
            const double distance = std::hypot(double(x) - pressX, double(y) - pressY);
            if (distance > buttonReleaseDistance && managers && managers->applicationManager)
                managers->applicationManager->sendCommand(button->commandId, "", 3, x, y);
            redrawRequested = true;
        }
    }
    // Any drag, dividers and buttons included, marks the scene changed; a plain click does not.
    if (navigationMode != 5)
        sceneWasChanged = true;
    navigationMode = 5;
    endImperfectDrawing();
    pressedButton = nullptr;
    return false;
}
