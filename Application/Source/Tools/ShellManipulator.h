#pragma once
// Shell: every target object (with nothing selected, every visible, unlocked one) gains an
// inner skin and an outer skin of its faces joined along the borders; the amount is the
// thickness. The skins are made at the begin, as one undo step with the marker that ends
// the operation; the drag only moves the outer skin.

#include "Tools/ValueManipulator.h"

class ShellManipulator : public ValueManipulator {
public:
    explicit ShellManipulator(ShapeAdjuster* frame);

    // Not the base begin: the snapshots cover the change, so the first drag records no
    // move undo.
    bool begin() override;
    // The handle stays current wherever the cursor is: a left press always restarts the drag.
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool allowsHighlight() override;
};
