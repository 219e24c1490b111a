#pragma once
// Moves the selection through seven handles at the frame: an arrow per axis, a centre ball
// for moving in the screen plane and a tab per frame plane. The drag runs in a plane fixed
// at its first event; every event moves the captured start state by the whole offset since
// then. A hidden instance stands on the stack as "no manipulator": it draws and picks
// nothing but still takes the drags that commands start.

#include "Tools/Manipulator.h"

class TranslateManipulator : public Manipulator {
public:
    int dragHandle = -1;
    // The next drag event sets the drag up first.
    bool startPending = false;
    bool dragging = false;
    const bool hidden;
    // Where the cursor ray met the drag plane at the set-up.
    Point3D pressPoint;
    Point3D planePoint0, planePoint1, planePoint2;

    TranslateManipulator(ShapeAdjuster* frame, bool hidden);
    ~TranslateManipulator() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    void setDragHandle(int handle) override;
    void grabFreeHandle() override;
    bool isDragging() override;
    bool isPersistent() override;
    int manipulatorKind() override;
    bool snapsWhileDragging() override;
    Point3D snapPosition() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;

    // A drag event whose offset locks to multiples of step (world units) near them; 0
    // moves freely.
    bool dragWithStep(int x, int y, Viewport* viewport, float step);
    // False while the cursor ray misses the drag plane: the set-up waits for the next event.
    bool setUpDrag(int x, int y, Viewport* viewport);
    void applyDrag(int x, int y, Viewport* viewport, float step);
};

// The plane a move or scale drag of the handle runs in (through the frame origin), and
// where the ray through (x, y) meets it; false when it misses, the points then set all the
// same.
bool setUpDragPlane(const ShapeAdjuster& frame, int handle, int x, int y, const Viewport* viewport,
                    Point3D& planePoint0, Point3D& planePoint1, Point3D& planePoint2, Point3D& pressPoint);

// The length locked to a multiple of step while within the tolerance of one (both world
// lengths); unchanged for a step that is not positive and finite.
float snappedLength(float length, float step, float tolerance);

// The tool manager's finishing calls of a drag step and of a release.
void requestNumericalRefresh();
void refitObjectBounds();
// How many times refitObjectBounds ran; never reset. Tests read it to check that a release
// refits the bounds once.
extern unsigned objectBoundsRefitCount;

// The handle pieces every move and scale manipulator shares: the tab of plane handle
// 4 + axis, lying in the frame plane of that axis and the next.
HandlePiece planeTab(int axis, const float* colour);
// The axis colour by number.
const float* axisColour(int axis);
