#pragma once
// What the mesh operations need of the manipulation frame that drags their result further:
// the value operations build their new geometry at zero size, register the points that move
// (with a direction scaled so that the dragged amount means something in space) and leave
// the size to the frame. The tool framework's frame implements it, so the mesh code never
// depends on the tool layer.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class Face;
class InnerShape;
class Vertex;

class EditFrame {
public:
    virtual ~EditFrame() = default;

    // Appends the shape to the edited shapes unless it is there already; returns its index.
    // The finishing step after every move rebuilds and refreshes the edited shapes.
    virtual int addEditedShape(InnerShape* shape) = 0;
    // Appends the point to the moving points and the direction to the direction list (padded
    // with zero vectors up to the number of moving points first). The point's position is
    // not recorded here: start positions are captured before the drag.
    virtual void addMovingPoint(Vertex* point, const Point3D& direction) = 0;
    // As addMovingPoint with one direction for positive amounts and one for negative ones;
    // switches the frame to two-sided directions.
    virtual void addSlidingPoint(Vertex* point, const Point3D& positive, const Point3D& negative) = 0;
    // Replaces the list of faces to rebuild with a copy of list.
    virtual void setFacesToRebuild(const GrowArray<Face*>& list) = 0;
    // Moves every moving point to its start position plus its direction times (amount x the
    // point's weight), the negative-side directions for a negative amount when two-sided;
    // stores the amount and refreshes the changed faces of the edited shapes.
    virtual void setValue(float amount) = 0;

protected:
    EditFrame() = default;
    EditFrame(const EditFrame&) = default;
    EditFrame& operator=(const EditFrame&) = default;
};
