#pragma once
// The manipulator of an operation whose result depends on a single amount. Its begin
// prepares the operation (the shape operations register moving points with the frame) and
// starts a drag at once; every drag event then changes the amount by the world length of
// the horizontal mouse motion at the depth of the frame origin, right adding and left
// taking away. A label beside the origin names the operation and shows the amount.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Base/Point3D.h"
#include "Tools/Manipulator.h"

#include <string>

class Edge;
class Face;
class Shape;
class Vertex;

class ValueManipulator : public Manipulator {
public:
    bool dragging = false;
    // The next drag event records the move undo first.
    bool startPending = false;
    GrowString label;
    // World point and window x of the previous drag event.
    Point3D lastDragPoint;
    float lastDragX = 0.0f;
    // The next drag event only records its position.
    bool resetDragPoint = false;
    bool highlightAllowed = true;
    // The label formats the amount as a length.
    bool showsUnits = true;
    // The drag was begun by a press on the handle rather than by the start.
    bool pressDrag = false;

    explicit ValueManipulator(ShapeAdjuster* frame);

    void setLabel(const GrowString& text);
    // The label's text for the frame's current amount.
    std::string labelText() const;

    bool begin() override;
    void end() override;
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool stepBack() override;
    bool enterPressed() override;
    bool allowsHighlight() override;
    void grabFreeHandle() override;
    void setDragHandle(int handle) override;
    void selectionChanged() override;
    void holdKeyReleased() override;
    void drawHandles() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;
    // Picks with the scale of the view picked in, worked out first: the frame drawn last
    // may have been drawn in another view or at another zoom.
    int pickHandle(int x, int y, Viewport* viewport) override;

protected:
    // Ends the active tools through the tool manager.
    void endTools();
    // The frame onto the selection where the drag left it, so that the manipulator that
    // comes next sits on the moved elements rather than where they started.
    void followSelection();

    // The selection's targets a value operation works on.
    struct Targets {
        GrowArray<Shape*> shapes;
        GrowArray<Face*> faces;
        GrowArray<Edge*> edges;
        GrowArray<Vertex*> vertices;
        bool isEmpty() const { return faces.count == 0 && edges.count == 0 && vertices.count == 0; }
    };
    // False without a selection manager or a frame; the flag is targetVertices' own.
    bool gatherTargets(bool withElementVertices, Targets& out) const;
    // Says text in the status line, when there is one.
    void refuse(const char* text) const;
    // After an operation that put new elements in place of selected ones: the selection's
    // lists made again from the bits, so that none names an element the step's record now
    // holds (and frees once the history drops it). The tools are not told: that would start
    // this operation again.
    void relistSelection() const;
};
