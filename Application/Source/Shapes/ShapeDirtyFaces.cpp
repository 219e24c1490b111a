// The partial refresh while dragging: the cage faces a moved vertex touches (plus one ring
// of neighbours, so that every level vertex whose stencil reaches a moved vertex is among
// their children) and their children at every displayed level.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/LevelUpkeepClock.h"

#include <algorithm>

namespace {

bool hasChangedOuterCorner(const Face* face)
{
    for (const FaceCorner& c : face->corners)
        if (c.vertex->isChanged())
            return true;
    return false;
}

// True when every vertex of every ring of face is marked changed already: marking the
// face's vertices would change no vertex.
bool allRingVerticesChanged(const Face* face)
{
    for (const FaceCorner& c : face->corners)
        if (!c.vertex->isChanged())
            return false;
    for (const Face& hole : face->holes)
        for (const FaceCorner& c : hole.corners)
            if (!c.vertex->isChanged())
                return false;
    return true;
}

} // namespace

void Shape::refreshDirtyFaces(bool normals, bool positions, int mode)
{
    if (mode == -1)
        mode = effectiveShadingMode();
    if (dirtyFaces.count == 0 || dirtyFaces.count == faces.count) {
        refresh(normals, positions, mode);
        return;
    }
    refreshFacesAndLevels(dirtyFaces, normals, positions, mode);
}

void Shape::refreshFacesAndLevels(const GrowArray<Face*>& list, bool normals, bool positions, int mode)
{
    if (mode == -1)
        mode = effectiveShadingMode();
    if (list.count == 0 || list.count == faces.count) {
        refresh(normals, positions, mode);
        return;
    }
    // Only the arrays' entries of the refreshed vertices change; a rebuild would cost a
    // pass over the whole display level at every drag step.
    const bool inPlace = fastDrawArraysMatchDisplayLevel();
    dropImperfectDrawArrays();
    refreshFaces(list, normals, false, mode);
    const int top = std::min(levels.displayLevel, levels.highestLevel());
    LevelUpkeepClock upkeep(top >= 1);
    PointerArray<Face> children;
    int room = list.count;
    for (int level = 1; level <= top; level++) {
        InnerShape* mesh = levels.levels.data[level]->mesh;
        if (!mesh)
            continue;
        children.count = 0;
        room = level == 1 ? list.count : room * 5;
        children.reserve(room);
        collectChildFacesAtLevel(list, children, level);
        mesh->refreshFaces(children, normals, positions, mode);
    }
    if (inPlace && top >= 1) {
        GrowArray<Vertex*> refreshed;
        collectFaceVertices(children, refreshed);
        if (updateFastDrawArrays(refreshed))
            return;
    }
    rebuildFastDrawArrays();
}

void Shape::collectChildFacesAtLevel(const GrowArray<Face*>& list, GrowArray<Face*>& out, int level) const
{
    if (level >= levels.levelCount())
        return;
    for (Face* face : list) {
        int count = 0;
        Face** run = levels.childFaces(face, level, &count);
        for (int k = 0; k < count; k++)
            out.append(run[k]);
    }
}

void Shape::collectChangedFaces()
{
    if (isSymmetryOn())
        for (Vertex* v : vertices)
            if (v->isChanged() && v->partner)
                v->partner->setChanged(true);
    dirtyFaces.count = 0;
    // Listed faces carry the stamp so the second pass adds only new ones.
    // A first-ring face whose vertices are all changed already only takes the flag itself;
    // the others mark their vertices after the pass. When none is left to do so, no vertex
    // changed since the pass and a second one would find no new face.
    const int listed = getUniqueLargeInt();
    GrowArray<Face*> spreading;
    for (Face* face : faces) {
        if (hasChangedOuterCorner(face)) {
            face->mark = listed;
            dirtyFaces.append(face);
            if (allRingVerticesChanged(face))
                face->setChanged(true);
            else
                spreading.append(face);
        }
    }
    for (Face* face : spreading)
        face->markChanged();
    if (spreading.count == 0)
        return;
    for (Face* face : faces) {
        if (face->mark != listed && hasChangedOuterCorner(face)) {
            face->mark = listed;
            dirtyFaces.append(face);
        }
    }
}
