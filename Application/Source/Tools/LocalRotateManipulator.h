#pragma once
// Local Rotate: the shapes' local-rotate preparation registers nothing, so the drag moves
// no point; only the amount in the label changes.

#include "Tools/ValueManipulator.h"

class LocalRotateManipulator : public ValueManipulator {
public:
    explicit LocalRotateManipulator(ShapeAdjuster* frame);

    // Always true, without a message.
    bool begin() override;
};
