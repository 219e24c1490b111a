#pragma once
// Merges one vertex into another by dragging: the press takes the highlighted vertex, the
// drag finds the vertex near the cursor and the release merges the first into the second,
// combining the two objects first when the vertices belong to different ones. Each merge is
// one undo step.

#include "Tools/Tool.h"

class Shape;
class Vertex;
class Viewport;

class MergeTool : public Tool {
public:
    Vertex* sourceVertex = nullptr;
    Vertex* targetVertex = nullptr;
    // The first selected objects whose vertex lists hold the two vertices.
    Shape* sourceShape = nullptr;
    Shape* targetShape = nullptr;
    bool lockMode = false;
    int savedSelectionMode = 4;

    MergeTool();
    ~MergeTool() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool enterPressed() override;
    bool allowsSelectionModeChange() override;
    bool usesSnapTargets() override;
    void draw() override;
    bool begin() override;
    void end() override;

    void reset();

private:
    // The first selected object, in selection order, that holds the vertex.
    Shape* selectedOwnerOf(Vertex* vertex) const;
};
