#pragma once
// Orient: the selected faces follow the cursor and tilt as they go, so that they keep
// pointing away from the centre of the ring of vertices around them, like a patch pulled
// out of its base.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Tools/Manipulator.h"

class Face;
class Shape;
class Vertex;

class OrientManipulator : public Manipulator {
public:
    // Window position of the frame origin, for the label.
    Point3D labelPosition;
    // The next drag records the move undo.
    bool needsUndo = true;
    // The next drag captures the start state.
    bool needsSetup = true;
    bool dragging = false;
    // The drag was begun by a press on the handle rather than by the start.
    bool pressDrag = false;
    // World point under the cursor when the start state was captured.
    Point3D pressPoint;
    // The far edges' vertices of the quads bordering the faces, each once, in order of
    // discovery.
    GrowArray<Vertex*> ring;
    // Their average; (0, 0, 0) when the ring is empty.
    Point3D ringCentre;
    // Unit vectors: from the ring centre to the origin at the start, and now.
    Point3D startDirection, currentDirection;
    // The faces the tool works on.
    GrowArray<Face*> faces;

    explicit OrientManipulator(ShapeAdjuster* frame);

    bool begin() override;
    void end() override;
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool allowsHighlight() override;
    void holdKeyReleased() override;
    void selectionChanged() override;
    void grabFreeHandle() override;
    void drawHandles() override;
    void handlePieces(std::vector<HandlePiece>& pieces, bool forPicking) override;

    // The ring of faces in shapes: for every edge of a face with a face on its other side
    // that is a quad not in the list, that quad's opposite edge gives its two vertices.
    // Face and vertex marks are used.
    static GrowArray<Vertex*> surroundingRing(const GrowArray<Face*>& faces, const GrowArray<Shape*>& shapes);
    // From the ring centre to the frame origin; the middle face's normal when they meet,
    // (0, 1, 0) without faces.
    void captureStartDirection();
    // One drag step at window (x, y): the selection follows the cursor from the press point,
    // then turns from the start direction onto the current one about the moved origin.
    void applyDrag(int x, int y, Viewport* viewport);
};
