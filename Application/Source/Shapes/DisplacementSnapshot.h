#pragma once
// The displacement of every level of a shape, recorded base face by base face so that it
// survives a rebuild of the levels, a combine, a break and undo. Entries name their faces
// and vertices by pointer: restoring matches faces, not indices.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

#include <cstdint>

class Face;
class Shape;
class Vertex;

struct DisplacementSnapshotEntry {
    Face* face = nullptr;
    // The face's corner vertices at capture.
    GrowArray<Vertex*> corners;
    // One value per region vertex of the face at level 1, then level 2, and so on.
    GrowArray<Point3D> displacements;
    // 1 where the vertex was displaced (its value is restored), 0 where it was not.
    GrowArray<uint8_t> displaced;
};

class DisplacementSnapshot {
public:
    // The shape the snapshot was taken from; null when empty.
    Shape* shape = nullptr;
    GrowArray<DisplacementSnapshotEntry> entries;
    // The shape's highest level at capture.
    int levelCount = 0;

    void capture(Shape* source);
    // Writes the recorded displacement back, skipping the excluded base faces (null: none)
    // and faces whose corner count changed; then refreshes the shape.
    void restore(const GrowArray<Face*>* excluded);
    void restoreOnto(Shape* target);
    void clear();
};

// Clearing ahead of a restore.
// Sets every displacement vector of the shape's levels to zero: a snapshot writes back only
// the vertices displaced at capture, so this comes first for the state to come back whole.
void clearLevelDisplacement(Shape* shape);
