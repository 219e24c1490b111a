#include "Shapes/SubdivisionLevels.h"

#include "Shapes/LevelUpdateState.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

namespace {

// Asked once per cage element on every still frame, so shifts: 4^(level-1) x sides
// (sides / 4 truncated at level 0, where only a re-sort's maps reach) and 2^level.
int childFaceCountFor(int sides, int level)
{
    if (level <= 0)
        return level == 0 ? sides / 4 : 0;
    return sides << (2 * (level - 1));
}
int childEdgeCountFor(int level) { return level < 0 ? 0 : 1 << level; }

// The position of an element in a list: its index when that names it, else a search.
template <class T>
int positionIn(const PointerArray<T>& list, const T* element)
{
    if (!element)
        return -1;
    int i = element->index;
    if (i >= 0 && i < list.count && list.data[i] == element)
        return i;
    return list.indexOf(const_cast<T*>(element));
}

template <class Entry, class T>
int findEntry(const GrowArray<Entry>& map, const T* element)
{
    if (!element)
        return -1;
    int i = element->index;
    if (i >= 0 && i < map.count && map.data[i].base == element)
        return i;
    for (int k = 0; k < map.count; k++)
        if (map.data[k].base == element)
            return k;
    return -1;
}

// The first of count children in list, when all count of them lie in it.
template <class T>
T** childRun(const PointerArray<T>& list, const T* firstChild, int count)
{
    int at = positionIn(list, firstChild);
    if (at < 0 || count <= 0 || at + count > list.count)
        return nullptr;
    return list.data + at;
}

} // namespace

void SubdivisionLevel::release()
{
    if (mesh)
        mesh->recycle();
    mesh = nullptr;
    faceMap.clear();
    edgeMap.clear();
    vertexMap.clear();
}

SubdivisionLevels::SubdivisionLevels(InnerShape* base) : baseMesh(base)
{
    spareLevel = new SubdivisionLevel();
    spareLevel->mesh = base;
    reset();
    forgetLevelUpdateState(*this);
}

SubdivisionLevels::~SubdivisionLevels()
{
    releaseLevelsAbove(0);
    freeSpareLevel();
    levels.clear();
    clearBaseFaceRecords();
    forgetLevelUpdateState(*this);
}

void SubdivisionLevels::freeSpareLevel()
{
    if (!spareLevel)
        return;
    // The spare record's mesh is the shape itself: never released through it.
    spareLevel->mesh = nullptr;
    spareLevel->release();
    delete spareLevel;
    spareLevel = nullptr;
    if (levels.count > 0)
        levels.data[0] = nullptr;
}

void SubdivisionLevels::releaseLevelsAbove(int level)
{
    if (level < 0)
        level = 0;
    while (levels.count - 1 > level) {
        SubdivisionLevel* top = levels.data[levels.count - 1];
        levels.data[--levels.count] = nullptr;
        if (top) {
            top->release();
            delete top;
        }
        ++meshStamp;
    }
}

void SubdivisionLevels::reset()
{
    releaseLevelsAbove(0);
    levels.clear();
    // A mesh emptied for reuse (a texture shape rebuilt from its source) is shown again:
    // it needs its level-0 record back before anything subdivides it.
    if (!spareLevel) {
        spareLevel = new SubdivisionLevel();
        spareLevel->mesh = baseMesh;
    }
    levels.append(spareLevel);
    displayLevel = 0;
}

void SubdivisionLevels::removeLevelsAbove(int level)
{
    if (level < 0)
        level = displayLevel;
    releaseLevelsAbove(level);
    // Also when nothing was released, and also above the old display level: the incremental
    // update passes the highest level that carries displacement. Never beyond the stack.
    displayLevel = level < levels.count ? level : levels.count - 1;
}

void SubdivisionLevels::collectLevelMeshes(GrowArray<InnerShape*>& out) const
{
    for (const SubdivisionLevel* record : levels)
        if (record && record->mesh)
            out.append(record->mesh);
}

void SubdivisionLevels::clearBaseFaceRecords() { baseFaceRecords.clear(); }

void SubdivisionLevels::retakeBaseFaceRecords()
{
    const int n = baseMesh ? baseMesh->faces.count : 0;
    if (n == 0) {
        clearBaseFaceRecords();
        return;
    }
    // One buffer, filled in place, with a sixteenth to spare for the faces the next edits
    // add: a full one would move every record (each with its corner copy) on the first.
    // The buffer the records have is kept when it is about that size (each level built
    // retakes them): every copy then takes its face's corners into the room it already
    // has, and no record is made or freed. Records past the count hold nothing.
    const int wanted = n + n / 16 + 16;
    if (baseFaceRecords.room() < n || baseFaceRecords.room() > 2 * wanted) {
        clearBaseFaceRecords();
        baseFaceRecords.reserveExactly(wanted);
    } else {
        for (int i = n; i < baseFaceRecords.count; i++)
            baseFaceRecords.data[i] = BaseFaceRecord();
    }
    for (int i = 0; i < n; i++) {
        BaseFaceRecord& r = baseFaceRecords.data[i];
        r.face = baseMesh->faces.data[i];
        r.copy.copyFrom(r.face);
    }
    baseFaceRecords.count = n;
}

// ---- Look-ups

int SubdivisionLevels::findFaceEntry(const GrowArray<FaceMapEntry>& map, const Face* face)
{
    return findEntry(map, face);
}

int SubdivisionLevels::findEdgeEntry(const GrowArray<EdgeMapEntry>& map, const Edge* edge)
{
    return findEntry(map, edge);
}

int SubdivisionLevels::findVertexEntry(const GrowArray<VertexMapEntry>& map, const Vertex* vertex)
{
    return findEntry(map, vertex);
}

Vertex* SubdivisionLevels::vertexAtDisplayLevel(int i) const
{
    if (displayLevel == 0) {
        if (!baseMesh || i < 0 || i >= baseMesh->vertices.count)
            return nullptr;
        return baseMesh->vertices.data[i];
    }
    const SubdivisionLevel* r = record(displayLevel);
    if (!r || i < 0 || i >= r->vertexMap.count)
        return nullptr;
    return r->vertexMap.data[i].child;
}

Vertex* SubdivisionLevels::levelVertexOf(Vertex* baseVertex, int level) const
{
    if (!baseMesh || baseMesh->vertices.count == 0 || !baseVertex)
        return nullptr;
    if (level == 0)
        return baseVertex;
    const SubdivisionLevel* r = record(level);
    if (!r || !r->mesh)
        return nullptr;
    int k = findVertexEntry(r->vertexMap, baseVertex);
    if (k < 0)
        return nullptr;
    Vertex* child = r->vertexMap.data[k].child;
    return positionIn(r->mesh->vertices, child) >= 0 ? child : nullptr;
}

Edge** SubdivisionLevels::childEdges(Edge* baseEdge, int level, int* count) const
{
    *count = 0;
    const SubdivisionLevel* r = record(level);
    if (!r || !r->mesh)
        return nullptr;
    int k = findEdgeEntry(r->edgeMap, baseEdge);
    if (k < 0)
        return nullptr;
    const int n = childEdgeCountFor(level);
    Edge** run = childRun(r->mesh->edges, r->edgeMap.data[k].child, n);
    if (run)
        *count = n;
    return run;
}

Edge** SubdivisionLevels::childEdgesByIndex(int i, int level, int* count) const
{
    *count = 0;
    const SubdivisionLevel* r = record(level);
    if (!r || !r->mesh || i < 0 || i >= r->edgeMap.count)
        return nullptr;
    const int n = childEdgeCountFor(level);
    Edge** run = childRun(r->mesh->edges, r->edgeMap.data[i].child, n);
    if (run)
        *count = n;
    return run;
}

int SubdivisionLevels::childFaceCount(int i, int level) const
{
    const SubdivisionLevel* r = record(level);
    if (!r || i < 0 || i >= r->faceMap.count)
        return 0;
    return childFaceCountFor(r->faceMap.data[i].sides, level);
}

Face** SubdivisionLevels::childFaces(Face* baseFace, int level, int* count) const
{
    *count = 0;
    if (!baseMesh)
        return nullptr;
    if (level == 0) {
        int at = positionIn(baseMesh->faces, baseFace);
        if (at < 0)
            return nullptr;
        *count = 1;
        return baseMesh->faces.data + at;
    }
    const SubdivisionLevel* r = record(level);
    if (!r || !r->mesh)
        return nullptr;
    int k = findFaceEntry(r->faceMap, baseFace);
    if (k < 0)
        return nullptr;
    const int n = childFaceCount(k, level);
    Face** run = childRun(r->mesh->faces, r->faceMap.data[k].child, n);
    if (run)
        *count = n;
    return run;
}

Face** SubdivisionLevels::childFacesByIndex(int i, int level, int* count) const
{
    *count = 0;
    if (!baseMesh)
        return nullptr;
    if (level == 0) {
        if (i < 0 || i >= baseMesh->faces.count)
            return nullptr;
        *count = 1;
        return baseMesh->faces.data + i;
    }
    const SubdivisionLevel* r = record(level);
    if (!r || !r->mesh || i < 0 || i >= r->faceMap.count)
        return nullptr;
    const int n = childFaceCount(i, level);
    Face** run = childRun(r->mesh->faces, r->faceMap.data[i].child, n);
    if (run)
        *count = n;
    return run;
}

int SubdivisionLevels::firstChildEdgeIndex(int i) const
{
    const SubdivisionLevel* r = record(displayLevel);
    if (!r || i < 0 || i >= r->edgeMap.count) {
        // Level 0's maps stay empty until a re-sort: there every base element is its own child.
        const bool baseIndex = displayLevel == 0 && baseMesh && i >= 0 && i < baseMesh->edges.count;
        return baseIndex ? i : -1;
    }
    const Edge* child = r->edgeMap.data[i].child;
    return child && r->mesh ? positionIn(r->mesh->edges, child) : -1;
}

int SubdivisionLevels::firstChildFaceIndex(int i) const
{
    const SubdivisionLevel* r = record(displayLevel);
    if (!r || i < 0 || i >= r->faceMap.count) {
        // Level 0's maps stay empty until a re-sort: there every base element is its own child.
        const bool baseIndex = displayLevel == 0 && baseMesh && i >= 0 && i < baseMesh->faces.count;
        return baseIndex ? i : -1;
    }
    const Face* child = r->faceMap.data[i].child;
    return child && r->mesh ? positionIn(r->mesh->faces, child) : -1;
}

int SubdivisionLevels::displayChildEdgeCount() const { return childEdgeCountFor(displayLevel); }
