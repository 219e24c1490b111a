#include "Managers/URchangeTextures.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

void FaceUVSnapshot::take(Face* f)
{
    face = f;
    // Lent room of the ring's size: a heap block per face was most of recording a large
    // layout, and reserve would take 2, then 4, for a quad.
    lendExactly(cornerUVs, f->corners.count);
    for (const FaceCorner& corner : f->corners) {
        CornerUV saved;
        saved.u = corner.u;
        saved.v = corner.v;
        saved.w = corner.w;
        saved.seam = corner.edge && corner.edge->isSeam();
        cornerUVs.append(saved);
    }
}

bool FaceUVSnapshot::differsFromFace() const
{
    if (face->corners.count != cornerUVs.count)
        return true;
    for (int i = 0; i < cornerUVs.count; i++) {
        const FaceCorner& corner = face->corners.data[i];
        const CornerUV& saved = cornerUVs.data[i];
        // Written as "not equal" so that a NaN on either side counts as a change.
        if (!(corner.u == saved.u) || !(corner.v == saved.v) || !(corner.w == saved.w))
            return true;
        const bool seam = corner.edge && corner.edge->isSeam();
        if (seam != saved.seam)
            return true;
    }
    return false;
}

void FaceUVSnapshot::restore() const
{
    if (face->corners.count != cornerUVs.count)
        return;
    for (int i = 0; i < cornerUVs.count; i++) {
        FaceCorner& corner = face->corners.data[i];
        const CornerUV& saved = cornerUVs.data[i];
        corner.u = saved.u;
        corner.v = saved.v;
        corner.w = saved.w;
        if (corner.edge)
            corner.edge->setSeam(saved.seam);
    }
}

URchangeTextures::URchangeTextures(InnerShape* changedShape) : shape(changedShape)
{
    if (!shape)
        return;
    shapeHasSeams = shape->flags2 & EdgeSeam;
    faceSnapshots.reserveExactly(shape->faces.count);
    for (Face* face : shape->faces) {
        FaceUVSnapshot snapshot;
        snapshot.take(face);
        faceSnapshots.append(std::move(snapshot));
    }
}

bool URchangeTextures::commit()
{
    faceSnapshots.compact([](const FaceUVSnapshot& s) { return s.differsFromFace(); });
    return true;
}

bool URchangeTextures::undo()
{
    // Fresh snapshots first: two corners of different faces share a seam edge, so every
    // saved value is read before any is written.
    GrowArray<FaceUVSnapshot> current;
    current.reserveExactly(faceSnapshots.count);
    for (const FaceUVSnapshot& saved : faceSnapshots) {
        FaceUVSnapshot now;
        now.take(saved.face);
        current.append(std::move(now));
    }
    for (const FaceUVSnapshot& saved : faceSnapshots)
        saved.restore();
    faceSnapshots = std::move(current);
    if (shape) {
        const bool hadSeams = shape->flags2 & EdgeSeam;
        shape->setFlag2(EdgeSeam, shapeHasSeams);
        shapeHasSeams = hadSeams;
        shape->bumpChangeCount();
    }
    return true;
}
