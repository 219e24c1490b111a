#pragma once
// An ordered list of viewports, one of them current. The layout owns the list, not the
// viewports.

#include "Base/GrowArray.h"

class Viewport;

class ViewportLayout {
public:
    Viewport* current = nullptr;
    GrowArray<Viewport*> viewports;
    int layoutId = 0;

    ViewportLayout() = default;
    ViewportLayout(const ViewportLayout&) = delete;
    ViewportLayout& operator=(const ViewportLayout&) = delete;
    virtual ~ViewportLayout();
    // Viewport::resize of every viewport in order.
    virtual void resize(int windowWidth, int windowHeight);

    // Appends the viewport and makes it current.
    void addViewport(Viewport* viewport);
    // viewports[index] becomes current when index is inside the list; otherwise nothing.
    void setCurrent(int index);
    int count() const { return viewports.count; }
    // viewports[index], or the first viewport for an index outside the list (null when
    // the layout is empty).
    Viewport* viewportAt(int index) const;
    // Viewport::apply of viewports[index] when index is inside the list.
    void applyViewport(int index) const;
};
