/*
 * Keeps viewports in a fixed order, passes window resizes on to each of them and sets up GL for
 * one chosen by index. The list holds plain pointers that are not deleted here, so a viewport must
 * outlive its use through the layout.
 */
#include "Managers/ViewportLayout.h"

#include "Managers/Viewport.h"

ViewportLayout::~ViewportLayout() { viewports.clear(); }

void ViewportLayout::resize(int windowWidth, int windowHeight)
{
    for (Viewport* viewport : viewports)
        viewport->resize(windowWidth, windowHeight);
}

void ViewportLayout::addViewport(Viewport* viewport)
{
    viewports.append(viewport);
    current = viewport;
}

void ViewportLayout::setCurrent(int index)
{
    if (index >= 0 && index < viewports.count)
        current = viewports.data[index];
}

Viewport* ViewportLayout::viewportAt(int index) const
{
    if (viewports.count == 0)
        return nullptr;
    if (index < 0 || index >= viewports.count)
        return viewports.data[0];
    return viewports.data[index];
}

void ViewportLayout::applyViewport(int index) const
{
    if (index >= 0 && index < viewports.count)
        viewports.data[index]->apply();
}
