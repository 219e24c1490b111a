#pragma once
// Turns the selection about the frame origin: a lever per axis (a line with a bar across
// its tip), a centre sphere for free turning and a ring in the screen plane. The angle is
// always the whole turn since the drag's first event, so repeated events do not drift.

#include "Tools/Manipulator.h"

class RotateManipulator : public Manipulator {
public:
    bool dragging = false;
    bool startPending = false;
    int dragHandle = -1;
    // Lever handles: where the ray met the rotation plane at the set-up.
    Point3D pressPoint;
    // The frame axes at the set-up.
    Point3D startX, startY, startZ;
    // Levers: the second plane point; centre and ring: the set-up window position (x, y, 0).
    Point3D planePoint1;
    Point3D planePoint2, planePoint0;

    explicit RotateManipulator(ShapeAdjuster* frame);
    ~RotateManipulator() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    void setDragHandle(int handle) override;
    void grabFreeHandle() override;
    bool isDragging() override;
    bool isPersistent() override;
    int manipulatorKind() override;
    bool snapsWhileDragging() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;

    // A drag event whose angle locks to multiples of step degrees near them; 0 turns freely.
    bool dragWithStep(int x, int y, Viewport* viewport, float step);
    // False while a lever's ray misses its plane: the set-up waits for the next event.
    bool setUpDrag(int x, int y, Viewport* viewport);
    void applyDrag(int x, int y, Viewport* viewport, float step);
};

// The angle locked to a multiple of step within min(step / 3, 5) degrees of one; unchanged
// for a step that is not positive and finite.
float snappedAngle(float angle, float step);

// The bar across a lever's tip: a 0.07 cube stretched to 0.35 along the next axis (X's
// bar along Y, Y's along Z, Z's along X), centred at `at` on its axis.
HandlePiece rotationBar(int axis, float at, const float* colour, int name);
