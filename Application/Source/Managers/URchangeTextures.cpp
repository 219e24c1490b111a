#include "Managers/URchangeTextures.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"

namespace {

// Every corner of a face, the outer ring's first and then each hole ring's: a hole's
// border carries texture coordinates and seams as much as the outer ring does.
int allCornerCount(const Face* f)
{
    int n = f->corners.count;
    for (const Face& hole : f->holes)
        n += hole.corners.count;
    return n;
}

template <class Visit>
void forEachCorner(Face* f, Visit visit)
{
    int i = 0;
    for (FaceCorner& corner : f->corners)
        visit(corner, i++);
    for (Face& hole : f->holes)
        for (FaceCorner& corner : hole.corners)
            visit(corner, i++);
}

} // namespace

void FaceUVSnapshot::take(Face* f)
{
    face = f;
    holeCount = f->holes.count;
    // Lent room of the rings' size: a heap block per face was most of recording a large
    // layout, and reserve would take 2, then 4, for a quad.
    lendExactly(cornerUVs, allCornerCount(f));
    forEachCorner(f, [&](const FaceCorner& corner, int) {
        CornerUV saved;
        saved.u = corner.u;
        saved.v = corner.v;
        saved.w = corner.w;
        saved.seam = corner.edge && corner.edge->isSeam();
        cornerUVs.append(saved);
    });
}

bool FaceUVSnapshot::matchesRings() const
{
    return face->holes.count == holeCount && allCornerCount(face) == cornerUVs.count;
}

bool FaceUVSnapshot::differsFromFace() const
{
    if (!matchesRings())
        return true;
    bool differs = false;
    forEachCorner(face, [&](const FaceCorner& corner, int i) {
        const CornerUV& saved = cornerUVs.data[i];
        // Written as "not equal" so that a NaN on either side counts as a change.
        if (!(corner.u == saved.u) || !(corner.v == saved.v) || !(corner.w == saved.w))
            differs = true;
        const bool seam = corner.edge && corner.edge->isSeam();
        if (seam != saved.seam)
            differs = true;
    });
    return differs;
}

void FaceUVSnapshot::restore() const
{
    if (!matchesRings())
        return;
    forEachCorner(face, [&](FaceCorner& corner, int i) {
        const CornerUV& saved = cornerUVs.data[i];
        corner.u = saved.u;
        corner.v = saved.v;
        corner.w = saved.w;
        if (corner.edge)
            corner.edge->setSeam(saved.seam);
    });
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
