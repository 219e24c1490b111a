#pragma once
// Undo record of a change of one shape's texture coordinates and UV-seam flags (the UV
// commands, recreating UVs). Constructed before the change; commit keeps only the faces
// that changed; undo and redo swap the saved coordinates, and the shape's seams-present
// flag, with the current ones.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Face;
class InnerShape;

// One corner's texture coordinates and the UV-seam flag of its edge (false without one).
struct CornerUV {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
    bool seam = false;
};

// A face and its corners: the outer ring's in ring order, then each hole ring's.
struct FaceUVSnapshot {
    Face* face = nullptr;
    int holeCount = 0;
    GrowArray<CornerUV> cornerUVs;

    // Takes the face's current corners.
    void take(Face* f);
    // True when the face has other rings (count or corners) than when taken.
    bool matchesRings() const;
    // True when the face's rings have other corner counts, or a corner's u, v or w (a NaN
    // counts as different) or its edge's seam flag differs from the snapshot.
    bool differsFromFace() const;
    // Writes the saved values back; a face whose rings changed is left alone.
    void restore() const;
};

class URchangeTextures : public UndoCommand {
public:
    // Every face of the shape at construction; after commit the changed ones only.
    GrowArray<FaceUVSnapshot> faceSnapshots;
    // Not owned.
    InnerShape* shape = nullptr;
    // The shape's seams-present flag (the seam bit of its second flag byte) at construction,
    // the other side of the swap afterwards.
    bool shapeHasSeams = false;

    // Snapshots every face of the shape, in face-list order, before the change.
    explicit URchangeTextures(InnerShape* changedShape);

    bool commit() override;
    bool undo() override;
    bool redo() override { return undo(); }
};
