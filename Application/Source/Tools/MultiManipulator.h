#pragma once
// Several value and orient manipulators shown side by side along the up-right screen
// diagonal from the frame origin; a press goes to the member under the cursor, which then
// runs its own operation. Its members are not owned.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Tools/Manipulator.h"

struct ViewMatrices;

class MultiManipulator : public Manipulator {
public:
    // End of the guide line, in frame units.
    Point3D lineEnd;
    GrowArray<Manipulator*> manipulators;
    // Where each member is drawn, in frame units.
    GrowArray<Point3D> slotPositions;
    // The up-right screen diagonal in frame coordinates.
    Point3D layoutDirection;

    explicit MultiManipulator(ShapeAdjuster* frame);

    void addManipulator(Manipulator* manipulator);

    // Each to the member under the cursor (currentHandle), whose needs-redraw flag this
    // one takes over.
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    // The member's release and end; the frame then goes back onto the selection.
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool enterPressed() override;
    void selectionChanged() override;
    void setDragHandle(int handle) override;
    void drawHandles() override;
    // Picking names are member indices.
    void drawHandlesForPicking() override;
    // The first member whose handle is under (x, y); -1 when none.
    int pickHandle(int x, int y, Viewport* viewport) override;

    // Lays the members out under the given matrices (the frame already applied): fills
    // layoutDirection, lineEnd and slotPositions.
    void layOut(const ViewMatrices& inFrame);

private:
    // The member under the cursor, or null.
    Manipulator* currentMember() const;
    // This one needs a redraw when the member does.
    void takeRedraw(Manipulator* member);
};
