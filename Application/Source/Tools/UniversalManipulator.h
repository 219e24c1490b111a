#pragma once
// Moving, turning and scaling in one set of handles: along each axis an arrow (move), a
// bar (turn) and an end cube (scale), a centre cube (uniform scale) and a screen ring. It
// owns one manipulator of each kind on its own frame and hands every drag to the one that
// owns the handle, so set-up, undo and transform are theirs.
//
// The reference manipulator is a passive ball on a frame of its own, drawn by the snapping
// manipulator where a drag began.

#include "Tools/Manipulator.h"

class RotateManipulator;
class ScaleManipulator;
class TranslateManipulator;

class UniversalManipulator : public Manipulator {
public:
    TranslateManipulator* translate = nullptr;
    RotateManipulator* rotate = nullptr;
    ScaleManipulator* scale = nullptr;
    int activeHandle = -1;
    bool dragging = false;

    explicit UniversalManipulator(ShapeAdjuster* frame);
    ~UniversalManipulator() override;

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
};

class ReferenceManipulator : public Manipulator {
public:
    // With a world frame of its own.
    ReferenceManipulator();
    ~ReferenceManipulator() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;
};
