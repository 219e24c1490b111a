#pragma once
// Moves and turns the selection in fixed steps and onto scene features. Its arrows and bars
// drive an owned move and turn manipulator with the distance and angle steps; its target
// balls hand the drag on to the tool manager's snapping, which puts the frame on a vertex
// along the axis or turns it onto an edge, and the centre ball moves onto the surface under
// the cursor. During a drag it labels the distance or angle travelled and marks where the
// drag began with the reference ball.

#include "Tools/Manipulator.h"

#include <string>

class RotateManipulator;
class ScaleManipulator;
class TranslateManipulator;

class SnappingManipulator : public Manipulator {
public:
    TranslateManipulator* translate = nullptr;
    RotateManipulator* rotate = nullptr;
    // Owned like the others; no press reaches it.
    ScaleManipulator* scale = nullptr;
    int activeHandle = -1;
    bool dragging = false;
    // Kept from one press to the next; the tool manager rebuilds its snapping buffer by them.
    bool snapVertices = false;
    bool snapEdges = false;

    explicit SnappingManipulator(ShapeAdjuster* frame);
    ~SnappingManipulator() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    void grabFreeHandle() override;
    void draw() override;
    void drawHandles() override;
    bool isDragging() override;
    bool isPersistent() override;
    int manipulatorKind() override;
    bool snapsWhileDragging() override;
    bool snapToVertices() override;
    bool snapToEdges() override;
    Point3D snapPosition() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;

    // The label of the drag in progress: the distance or the angle since its start; empty
    // when no drag runs.
    std::string dragLabel() const;
};
