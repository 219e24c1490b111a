#pragma once
// Undo record of a change of one shape's texture coordinates and UV-seam flags (the UV
// commands, recreating UVs). Constructed before the change; commit keeps only the faces
// and faceless edges that changed; undo and redo swap the saved coordinates and seams, and
// the shape's seams-present flag, with the current ones.

#include "Base/GrowArray.h"
#include "Managers/UndoCommand.h"

class Edge;
class Face;
class InnerShape;

// One corner's texture coordinates and the UV-seam flag of its edge (false without one).
struct CornerUV {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
    bool seam = false;
};

// A face and where its corners are in the record's corner list: the outer ring's in ring
// order, then each hole ring's.
struct FaceUVSnapshot {
    Face* face = nullptr;
    int holeCount = 0;
    int firstCorner = 0;
    int cornerCount = 0;
};

class URchangeTextures : public UndoCommand {
public:
    // Every face of the shape at construction; after commit the changed ones only.
    GrowArray<FaceUVSnapshot> faceSnapshots;
    // The snapshots' corners, one flat list: a large shape's record is two blocks, not a
    // block per face.
    GrowArray<CornerUV> cornerUVs;
    // Edges no face has (a wire edge, a pasted edge outline): no corner carries their seam
    // flags, so they are kept by edge. Every such edge at construction; after commit the
    // ones whose flag changed. Parallel: the flag of the state not showing.
    GrowArray<Edge*> looseEdges;
    GrowArray<char> looseSeams;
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
