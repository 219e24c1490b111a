#pragma once
// Scales the selection through seven handles: an end cube per axis (along that axis), a
// centre cube (uniform, by horizontal mouse motion) and the three plane tabs (within the
// plane). Factors are relative to the state captured at the drag's first event.

#include "Tools/Manipulator.h"

class ScaleManipulator : public Manipulator {
public:
    int dragHandle = -1;
    bool dragging = false;
    bool startPending = true;
    // Window x of the first drag event (uniform scaling).
    int startX = -1;
    bool alongX = false, alongY = false, alongZ = false, uniform = false;
    bool planeXY = false, planeXZ = false, planeYZ = false;
    Point3D pressPoint;
    // The frame origin at the set-up.
    Point3D centre;
    Point3D planePoint0, planePoint1, planePoint2;

    explicit ScaleManipulator(ShapeAdjuster* frame);
    ~ScaleManipulator() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    void setDragHandle(int handle) override;
    bool isDragging() override;
    bool isPersistent() override;
    int manipulatorKind() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;

    // False while the cursor ray misses the drag plane.
    bool setUpDrag(int x, int y, Viewport* viewport);
    void applyDrag(int x, int y, Viewport* viewport);

private:
    void clearFlags();
};
