#pragma once
// Inset Scale: the border of each selected face region slides within the surface by the
// amount; the mesh itself is not changed.

#include "Tools/ValueManipulator.h"

class InsetManipulator : public ValueManipulator {
public:
    explicit InsetManipulator(ShapeAdjuster* frame);

    bool begin() override;
};
