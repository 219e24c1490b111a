#pragma once
// Local Scale: every connected group of the selection scales about its own centre; the
// amount is the factor less one, shown as a plain number.

#include "Tools/ValueManipulator.h"

class NormalScaleManipulator : public ValueManipulator {
public:
    explicit NormalScaleManipulator(ShapeAdjuster* frame);

    bool begin() override;
};
