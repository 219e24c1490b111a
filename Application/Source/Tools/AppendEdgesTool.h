#pragma once
// Joins clicked points with a chain of edges: added to the selected object's mesh when
// exactly one object is selected, else made into a new line object. A click on the first
// point closes the chain into a loop and finishes.

#include "Tools/AddPointsTool.h"

class AppendEdgesTool : public AddPointsTool {
public:
    // True only around the tool's own selection-mode changes (and before the first begin).
    bool allowModeChange = true;

    explicit AppendEdgesTool(ShapeAdjuster* adjuster);
    ~AppendEdgesTool() override;

    bool enterPressed() override;
    bool allowsSelectionModeChange() override;
    // The add-line cursor; vertex mode for a single selected object.
    bool begin() override;
    void end() override;
};
