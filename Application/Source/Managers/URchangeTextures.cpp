#include "Managers/URchangeTextures.h"

#include "Base/BulkElements.h"
#include "Base/Edge.h"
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

// Appends the face's snapshot and its corners; both lists have the room.
void takeSnapshot(Face* f, GrowArray<FaceUVSnapshot>& snapshots, GrowArray<CornerUV>& corners)
{
    FaceUVSnapshot snapshot;
    snapshot.face = f;
    snapshot.holeCount = f->holes.count;
    snapshot.firstCorner = corners.count;
    forEachCorner(f, [&](const FaceCorner& corner, int) {
        CornerUV saved;
        saved.u = corner.u;
        saved.v = corner.v;
        saved.w = corner.w;
        saved.seam = corner.edge && corner.edge->isSeam();
        corners.append(saved);
    });
    snapshot.cornerCount = corners.count - snapshot.firstCorner;
    snapshots.append(snapshot);
}

// True when the face has the rings (count and corners) it had when taken.
bool matchesRings(const FaceUVSnapshot& s)
{
    return s.face->holes.count == s.holeCount && allCornerCount(s.face) == s.cornerCount;
}

// True when the face's rings have other corner counts, or a corner's u, v or w (a NaN
// counts as different) or its edge's seam flag differs from the snapshot.
bool differsFromFace(const FaceUVSnapshot& s, const GrowArray<CornerUV>& corners)
{
    if (!matchesRings(s))
        return true;
    const CornerUV* saved = corners.data + s.firstCorner;
    bool differs = false;
    forEachCorner(s.face, [&](const FaceCorner& corner, int i) {
        // Written as "not equal" so that a NaN on either side counts as a change.
        if (!(corner.u == saved[i].u) || !(corner.v == saved[i].v) || !(corner.w == saved[i].w))
            differs = true;
        const bool seam = corner.edge && corner.edge->isSeam();
        if (seam != saved[i].seam)
            differs = true;
    });
    return differs;
}

// Writes the saved values back; a face whose rings changed is left alone.
void restore(const FaceUVSnapshot& s, const GrowArray<CornerUV>& corners)
{
    if (!matchesRings(s))
        return;
    const CornerUV* saved = corners.data + s.firstCorner;
    forEachCorner(s.face, [&](FaceCorner& corner, int i) {
        corner.u = saved[i].u;
        corner.v = saved[i].v;
        corner.w = saved[i].w;
        if (corner.edge)
            corner.edge->setSeam(saved[i].seam);
    });
}

} // namespace

URchangeTextures::URchangeTextures(InnerShape* changedShape) : shape(changedShape)
{
    if (!shape)
        return;
    shapeHasSeams = shape->flags2 & EdgeSeam;
    // Lent room of the exact sizes: the whole shape is taken only until commit keeps the
    // changed faces, and on a large shape fresh heap blocks of its size, cleared, were most
    // of the record.
    int corners = 0;
    for (const Face* face : shape->faces)
        corners += allCornerCount(face);
    lendExactly(faceSnapshots, shape->faces.count);
    lendExactly(cornerUVs, corners);
    for (Face* face : shape->faces)
        takeSnapshot(face, faceSnapshots, cornerUVs);
    for (Edge* edge : shape->edges)
        if (edge->faces.count == 0) {
            looseEdges.append(edge);
            looseSeams.append(char(edge->isSeam()));
        }
}

bool URchangeTextures::commit()
{
    // What the history keeps: the changed faces in lists of their own size.
    GrowArray<int> changed;
    int corners = 0;
    for (int i = 0; i < faceSnapshots.count; i++)
        if (differsFromFace(faceSnapshots.data[i], cornerUVs)) {
            changed.append(i);
            corners += faceSnapshots.data[i].cornerCount;
        }
    GrowArray<FaceUVSnapshot> keptSnapshots;
    GrowArray<CornerUV> keptCorners;
    keptSnapshots.reserveExactly(changed.count);
    keptCorners.reserveExactly(corners);
    for (int i : changed) {
        FaceUVSnapshot s = faceSnapshots.data[i];
        const int first = s.firstCorner;
        s.firstCorner = keptCorners.count;
        for (int k = 0; k < s.cornerCount; k++)
            keptCorners.append(cornerUVs.data[first + k]);
        keptSnapshots.append(s);
    }
    faceSnapshots = std::move(keptSnapshots);
    cornerUVs = std::move(keptCorners);
    GrowArray<Edge*> keptEdges;
    GrowArray<char> keptSeams;
    for (int i = 0; i < looseEdges.count; i++)
        if (looseEdges.data[i]->isSeam() != bool(looseSeams.data[i])) {
            keptEdges.append(looseEdges.data[i]);
            keptSeams.append(looseSeams.data[i]);
        }
    looseEdges = std::move(keptEdges);
    looseSeams = std::move(keptSeams);
    return true;
}

bool URchangeTextures::undo()
{
    // Fresh snapshots first: two corners of different faces share a seam edge, so every
    // saved value is read before any is written.
    int corners = 0;
    for (const FaceUVSnapshot& saved : faceSnapshots)
        corners += allCornerCount(saved.face);
    GrowArray<FaceUVSnapshot> current;
    GrowArray<CornerUV> currentCorners;
    current.reserveExactly(faceSnapshots.count);
    currentCorners.reserveExactly(corners);
    for (const FaceUVSnapshot& saved : faceSnapshots)
        takeSnapshot(saved.face, current, currentCorners);
    for (const FaceUVSnapshot& saved : faceSnapshots)
        restore(saved, cornerUVs);
    faceSnapshots = std::move(current);
    cornerUVs = std::move(currentCorners);
    for (int i = 0; i < looseEdges.count; i++) {
        const char now = char(looseEdges.data[i]->isSeam());
        looseEdges.data[i]->setSeam(looseSeams.data[i] != 0);
        looseSeams.data[i] = now;
    }
    if (shape) {
        const bool hadSeams = shape->flags2 & EdgeSeam;
        shape->setFlag2(EdgeSeam, shapeHasSeams);
        shapeHasSeams = hadSeams;
        shape->bumpChangeCount();
    }
    return true;
}
