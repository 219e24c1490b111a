#pragma once
// What the mouse selection asks of the view: colour-id and GL-name picks, the current
// viewport's pixel rectangle and the projection of a world point into window pixels.
// The display manager answers through DisplaySelectionPicker; the tests script their own.
// Pixels are window pixels, y counted upward from the bottom of the viewport widget.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class Geometry;
class InnerShape;
class SceneDisplayManager;

class SelectionPicker {
public:
    virtual ~SelectionPicker() = default;
    // The element under one pixel and its shape (both the object in an object buffer);
    // outputs untouched when nothing is there. Answers the id, 0 for nothing.
    virtual int pickAt(int x, int y, Geometry** element, InnerShape** shape) = 0;
    // The nearest element within radius pixels; with box 1 or more a vertex, else an edge,
    // within ±box pixels is preferred over a face.
    virtual int pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape, int box) = 0;
    // SceneDisplayManager::pickElements: through picks every element of the mode in the
    // rectangle by GL names (elements only); otherwise the colour-id buffer (re-rendered
    // first with rerender) gives shape, element pairs, or for a point the element then its shape.
    virtual void pickElements(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, bool through,
                              bool rerender) = 0;
    // The current viewport's rectangle; false without a current viewport.
    virtual bool pixelBounds(int* left, int* bottom, int* right, int* top) = 0;
    // Window x, y and depth of a world point in the current viewport; false without one.
    virtual bool worldToScreen(const Point3D& point, Point3D* screen) = 0;
};

// The display manager's picks and current viewport; nothing is found without a display.
class DisplaySelectionPicker final : public SelectionPicker {
public:
    SceneDisplayManager* display = nullptr;

    int pickAt(int x, int y, Geometry** element, InnerShape** shape) override;
    int pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape, int box) override;
    void pickElements(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, bool through,
                      bool rerender) override;
    bool pixelBounds(int* left, int* bottom, int* right, int* top) override;
    bool worldToScreen(const Point3D& point, Point3D* screen) override;
};
