/*
 * Forwards the mouse selection's picks to the display manager and its pixel questions to the
 * current viewport, answering "nothing" when one it needs is absent.
 */
#include "Managers/SelectionPicker.h"

#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"

int DisplaySelectionPicker::pickAt(int x, int y, Geometry** element, InnerShape** shape)
{
    // Without a pick buffer the display is not asked, and both outputs keep the caller's values.
    return display && display->pickBuffer ? display->pickAt(x, y, element, shape) : 0;
}

int DisplaySelectionPicker::pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape, int box)
{
    return display && display->pickBuffer ? display->pickNear(x, y, radius, element, shape, box) : 0;
}

void DisplaySelectionPicker::pickElements(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out,
                                          bool through, bool rerender)
{
    // Otherwise out stays as passed in, earlier entries included.
    if (display && display->pickBuffer)
        display->pickElements(x0, y0, x1, y1, out, through, rerender);
}

bool DisplaySelectionPicker::pixelBounds(int* left, int* bottom, int* right, int* top)
{
    Viewport* vp = display ? display->currentViewport() : nullptr;
    // The four outputs are unwritten on false, so callers must test the result first.
    if (!vp)
        return false;
    vp->getPixelBounds(left, bottom, right, top);
    return true;
}

bool DisplaySelectionPicker::worldToScreen(const Point3D& point, Point3D* screen)
{
    Viewport* vp = display ? display->currentViewport() : nullptr;
    if (!vp)
        return false;
    *screen = vp->worldToScreen(point);
    return true;
}
