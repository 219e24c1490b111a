#pragma once
// An object moved whole (turned, moved, scaled evenly) keeps its subdivision levels in
// step by the same map as its cage: a level point is a weighted average of cage points
// whose weights sum to one, so mapping the cage maps every level point alike. Carrying the
// levels costs one pass over them instead of every stencil and every normal sum.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class Shape;

class RigidLevelCarry {
public:
    RigidLevelCarry() = default;
    RigidLevelCarry(const RigidLevelCarry&) = delete;
    RigidLevelCarry& operator=(const RigidLevelCarry&) = delete;
    ~RigidLevelCarry();

    // Brings the shown levels of shape in step with its cage by the map that took the cage
    // from where it was at the last record to where it is now, and records the cage again.
    // False when there is no record, the shape changed otherwise since, or the cage did not
    // move by one such map: the caller then refreshes in full and records.
    bool carry(Shape* shape);
    // The cage as the refreshed levels stand for it now.
    void record(Shape* shape);
    // Forgets every record (a new selection or drag).
    void clear();

private:
    struct Entry {
        Shape* shape = nullptr;
        int changeCount = 0;
        int displayLevel = 0;
        GrowArray<Point3D> cage;
    };
    Entry* find(const Shape* shape) const;
    GrowArray<Entry*> entries;
};
