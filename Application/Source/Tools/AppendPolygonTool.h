#pragma once
// Makes one polygon of clicked points: added to the selected object's mesh when exactly one
// object is selected, else made into a new polygon object. A click on the first point
// closes the polygon and finishes; the preview is the stippled polygon itself.

#include "Tools/AddPointsTool.h"

class AppendPolygonTool : public AddPointsTool {
public:
    // True only around the tool's own selection-mode changes (and before the first begin).
    bool allowModeChange = true;

    explicit AppendPolygonTool(ShapeAdjuster* adjuster);
    ~AppendPolygonTool() override;

    bool enterPressed() override;
    bool allowsSelectionModeChange() override;
    // The points, their closed outline and the stippled preview face.
    void draw() override;
    // The add-polygon cursor; vertex mode for a single selected object.
    bool begin() override;
    void end() override;
};
