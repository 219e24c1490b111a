/*
 * Stores the displacement of a shape's subdivision levels in per-face entries and later writes it
 * back onto whatever vertices those faces then have. The two halves meet through order: capture
 * appends values level by level as its region walk yields vertices, and restore walks the same
 * face's region again, reading them with one running index. Vertex tags carry the displaced flag
 * during a capture, and face marks select the faces during a restore.
 */
#include "Shapes/DisplacementSnapshot.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/LevelEntryFinder.h"
#include "Shapes/Shape.h"
#include "Shapes/SubdivisionLevels.h"

#include <algorithm>

namespace {

// A vector that is not exactly zero (a NaN component counts as non-zero).
bool isDisplaced(const Vertex* v)
{
    const FloatTriple* d = v->displacement;
    return d && !(d->x == 0.0f && d->y == 0.0f && d->z == 0.0f);
}

} // namespace

void DisplacementSnapshot::clear()
{
    entries.clear();
    shape = nullptr;
    levelCount = 0;
}

void DisplacementSnapshot::capture(Shape* source)
{
    clear();
    if (!source)
        return;
    levelCount = source->highestLevel();
    if (levelCount < 1) {
        levelCount = 0;
        return;
    }
    // Set before the early return below, so a shape with levels but no displacement still gets its
    // level count back and a refresh from restore.
    shape = source;
    bool any = false;
    for (int level = 1; level <= levelCount; level++)
        for (Vertex* v : source->levelMesh(level)->vertices) {
            v->tag = isDisplaced(v) ? 1 : 0;
            any = any || v->tag == 1;
        }
    // Nothing displaced: no entries, since a restore writes back only displaced vertices.
    if (!any)
        return;

    // Each face's map entry at each level (face-major), found level by level: an edit may
    // have renumbered the base since the maps were made, and the finder then looks faces up
    // in a table made once per level instead of searching the map for each.
    const int faceCount = source->faces.count;
    // Slot i * levelCount + level - 1: with three levels, face 2 at level 2 is slot 7. The count
    // is set directly, as the loops below fill every slot.
    GrowArray<int> mapEntry;
    mapEntry.reserve(faceCount * levelCount);
    mapEntry.count = faceCount * levelCount;
    for (int level = 1; level <= levelCount; level++) {
        const SubdivisionLevel* record = source->levels.record(level);
        GrowArray<FaceMapEntry> noEntries;
        LevelEntryFinder<FaceMapEntry, Face> finder(record ? record->faceMap : noEntries);
        for (int i = 0; i < faceCount; i++) {
            const Face* face = source->faces.data[i];
            mapEntry.data[i * levelCount + level - 1] = finder.find(face, face->index);
        }
    }

    entries.reserve(faceCount + 1);
    GrowArray<Vertex*> region;
    for (int i = 0; i < faceCount; i++) {
        Face* face = source->faces.data[i];
        DisplacementSnapshotEntry& entry = entries.data[entries.append(DisplacementSnapshotEntry()) - 1];
        entry.face = face;
        for (const FaceCorner& c : face->corners)
            entry.corners.append(c.vertex);
        for (int level = 1; level <= levelCount; level++) {
            region.count = 0;
            source->collectEntryChildVertices(mapEntry.data[i * levelCount + level - 1], level, region);
            for (const Vertex* v : region) {
                const bool displaced = v->tag == 1;
                Point3D value(0.0f, 0.0f, 0.0f);
                if (displaced) {
                    // A vertex without a stencil has no computed position to offset from, so its
                    // whole position is stored; restore makes the same test to tell the two kinds
                    // of value apart.
                    if (v->stencil().count == 0)
                        value = Point3D(v->x, v->y, v->z);
                    else
                        value = Point3D(v->displacement->x, v->displacement->y, v->displacement->z);
                }
                // Undisplaced vertices get a zero placeholder, which keeps both lists in step with
                // the region order that restore counts through.
                entry.displacements.append(value);
                entry.displaced.append(displaced ? 1 : 0);
            }
        }
    }
}

void DisplacementSnapshot::restore(const GrowArray<Face*>* excluded)
{
    if (!shape || levelCount < 1)
        return;
    if (shape->highestLevel() < levelCount)
        shape->ensureLevelCount(levelCount);

    // The order matters: recorded faces start at -1, the shape's own faces then get 1, and
    // excluded ones drop back to -1, so a recorded face that has left the shape is passed over.
    // Each recorded face must still exist, since its mark is written here.
    for (DisplacementSnapshotEntry& entry : entries)
        entry.face->mark = -1;
    shape->fillFaceMarks(1);
    if (excluded)
        for (Face* f : *excluded)
            if (f)
                f->mark = -1;

    const int top = std::min(shape->highestLevel(), levelCount);
    GrowArray<Vertex*> region;
    for (const DisplacementSnapshotEntry& entry : entries) {
        Face* face = entry.face;
        if (face->mark != 1 || face->corners.count != entry.corners.count)
            continue;
        int k = 0;
        for (int level = 1; level <= top; level++) {
            region.count = 0;
            shape->collectChildFaceVertices(face, level, region);
            // k runs on across levels and advances past undisplaced vertices too; otherwise later
            // values would land on the wrong vertices.
            for (int i = 0; i < region.count && k < entry.displacements.count; i++, k++) {
                if (!entry.displaced.data[k])
                    continue;
                Vertex* v = region.data[i];
                const Point3D& value = entry.displacements.data[k];
                if (v->stencil().count == 0) {
                    v->set(value.x, value.y, value.z);
                    continue;
                }
                v->ensureDisplacement().set(value.x, value.y, value.z);
                const Point3D s = InnerShape::stencilPosition(*v);
                // Set from the stencil position, not added to the old one, so a vertex reached
                // through two neighbouring faces is not moved twice.
                v->set(s.x + value.x, s.y + value.y, s.z + value.z);
            }
        }
    }
    shape->refresh(true, true, shape->shadingMode());
}

void DisplacementSnapshot::restoreOnto(Shape* target)
{
    shape = target;
    restore(nullptr);
}

void clearLevelDisplacement(Shape* shape)
{
    for (int level = 1; level <= shape->highestLevel(); level++) {
        InnerShape* mesh = shape->levelMesh(level);
        if (mesh == shape)
            continue;
        for (Vertex* v : mesh->vertices)
            if (v->displacement)
                v->displacement->set(0.0f, 0.0f, 0.0f);
    }
}
