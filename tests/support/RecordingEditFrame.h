#pragma once
// Test-only manipulation frame: records what a mesh operation hands it and moves the moving
// points by the frame's value rule (start position plus direction times amount x weight).
// No refresh: tests look at the positions and the recorded calls.

#include "Base/EditFrame.h"
#include "Base/Point3D.h"

class RecordingEditFrame : public EditFrame {
public:
    GrowArray<InnerShape*> editedShapes;
    GrowArray<Vertex*> movingPoints;
    GrowArray<Point3D> directions;         // for positive amounts (and all, when one-sided)
    GrowArray<Point3D> negativeDirections; // for negative amounts when two-sided
    GrowArray<Point3D> startPositions;
    GrowArray<Face*> facesToRebuild;
    bool twoSided = false;
    float value = 0.0f;
    int valueCalls = 0;

    int addEditedShape(InnerShape* shape) override;
    void addMovingPoint(Vertex* point, const Point3D& direction) override;
    void addSlidingPoint(Vertex* point, const Point3D& positive, const Point3D& negative) override;
    void setFacesToRebuild(const GrowArray<Face*>& list) override;
    void setValue(float amount) override;
};
