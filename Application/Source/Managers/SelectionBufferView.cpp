// Which view a colour-id picture stands for. The picture is drawn through one viewport's
// camera; when the camera or the viewport's rectangle has changed since, every id in it
// sits where the element used to be, so the picture must be drawn again before a pick.
#include "Managers/SelectionBuffer.h"

#include "Base/Projection.h"
#include "Managers/Camera.h"
#include "Managers/Viewport.h"

#include <cstring>

SelectionBuffer::RenderedView SelectionBuffer::viewOf(const Viewport* viewport)
{
    RenderedView view;
    view.viewport = viewport;
    if (!viewport)
        return view;
    view.bounds[0] = viewport->x;
    view.bounds[1] = viewport->y;
    view.bounds[2] = viewport->width;
    view.bounds[3] = viewport->height;
    if (viewport->camera) {
        const ViewMatrices m = viewport->camera->viewMatrices(viewport->width, viewport->height);
        std::memcpy(view.matrices, m.modelview.m, sizeof(m.modelview.m));
        std::memcpy(view.matrices + 16, m.projection.m, sizeof(m.projection.m));
    }
    return view;
}

bool SelectionBuffer::showsView(const Viewport* viewport) const
{
    const RenderedView now = viewOf(viewport);
    return now.viewport == renderedView.viewport &&
           std::memcmp(now.bounds, renderedView.bounds, sizeof(now.bounds)) == 0 &&
           std::memcmp(now.matrices, renderedView.matrices, sizeof(now.matrices)) == 0;
}
