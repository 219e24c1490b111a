#pragma once
// The base of the tools that build geometry one clicked point at a time: a click on a
// highlighted mesh vertex takes that vertex, a click elsewhere makes a new point under the
// cursor that follows a held button. Return, a right click or a click on the first point
// finishes; what a finish builds is the subclass's. The tool stays for the next chain.

#include "Base/Face.h"
#include "Base/GrowArray.h"
#include "Tools/Tool.h"

class Shape;
class Vertex;
class Viewport;

class AddPointsTool : public Tool {
public:
    // The chain in click order: mesh vertices and the tool's own; a point may occur twice
    // (a chain closed on its first point).
    GrowArray<Point3D*> points;
    // Every vertex taken from the pool since the last reset; the tool owns them until a
    // commit hands them to a mesh.
    GrowArray<Vertex*> createdPoints;
    // Its corners mirror points; the polygon preview.
    Face previewFace;
    // A held button moves the last point.
    bool dragging = false;
    bool reuseAnyPoint = false;
    bool reuseFirstPoint = true;
    // Appending the first point again finishes.
    bool closeFinishes = true;
    bool snapLastPoint = true;
    // The objects selected at the last reset; the colour-id buffer shows their vertices.
    GrowArray<Shape*> pickShapes;

    explicit AddPointsTool(ShapeAdjuster* adjuster);
    ~AddPointsTool() override;

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool stepBack() override;
    bool enterPressed() override;
    // The undo command takes the last point off instead; with no points it is not handled.
    bool undo() override;
    const char* ownUndoStep() override;
    bool suspendsPickRefresh() override;
    bool allowsSelectionModeChange() override;
    bool snapsWhileDragging() override;
    bool usesSnapTargets() override;
    void draw() override;
    void grabFreeHandle() override;
    bool collectSnapPoints(GrowArray<Vertex*>& points) override;
    bool begin() override;
    void end() override;
    // Unless dragging: the colour-id buffer of the current view shows pickShapes' vertices.
    void refreshPickBuffer() override;
    // Stores the options, then reset.
    virtual bool beginWithOptions(bool reuseAny, bool reuseFirst, bool closeFinishes);

    // Gives the created points back, empties the chain, hands the frame nothing and takes
    // the selected objects as pickShapes.
    void reset();
    // The last point (nothing with clear or no points) becomes the frame's selection.
    void updateFrameSelection(bool clear);
    Point3D* findPointNear(int x, int y);
    // Places the last point for the cursor by the chain's length (see PointChain.h); the
    // frame follows it.
    void moveLastPoint(int x, int y);

protected:
    // What a finish builds from the chain.
    struct Commit {
        // The fewest points that build anything; fewer are dropped.
        int fewest;
        // A polygon (else a chain of edges).
        bool polygon;
        // The option group whose "Subsegments" the new object reads.
        int optionsGroup;
    };
    // The finish of the subclasses: with no points the tools end; too few are dropped;
    // exactly one selected mesh object gets the chain (one URChangeGeometry); otherwise a
    // new object is made from it (one URaddShapes), selected, in vertex mode. allowModeChange
    // is the subclass's flag, opened around the mode change.
    bool commitChain(const Commit& commit, bool& allowModeChange);
    // The common start of the subclasses: the options, the cursor, vertex mode for a single
    // selected object.
    bool beginDrawing(int cursorShape, bool& allowModeChange);
    Viewport* currentViewport() const;

private:
    // Appends a point to the chain and a corner to the preview.
    void appendPoint(Point3D* point);
    // The chain onto the object's mesh.
    void commitOnto(Shape* object, const Commit& commit);
    // The chain as a new object; false (points kept, a message shown) when it cannot be built.
    bool commitAsNewObject(const Commit& commit, bool& allowModeChange);
};
