#pragma once
// Slide: the selected edges' vertices slide along the edges beside them, toward one side
// for positive amounts and the other for negative ones. The Split Loop command ends on a
// slide of the new loop, which is let go of once the slide ends.

#include "Tools/ValueManipulator.h"

class SlideManipulator : public ValueManipulator {
public:
    // Set by the tool manager for the Split Loop command: the end deselects everything.
    bool splitLoop = false;

    explicit SlideManipulator(ShapeAdjuster* frame);

    // The selection's target edges; a highlighted element counts by its vertices.
    bool begin() override;
    void end() override;
    // The slide's rails belong to the edge selection it started on.
    bool allowsSelectionModeChange() override;
};
