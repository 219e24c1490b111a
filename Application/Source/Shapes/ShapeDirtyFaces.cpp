// The partial refresh while dragging: the cage faces a moved vertex touches (plus one ring
// of neighbours, so that every level vertex whose stencil reaches a moved vertex is among
// their children) and their children at every displayed level.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include <algorithm>
#include <cstdint>

namespace {

bool hasChangedOuterCorner(const Face* face)
{
    for (const FaceCorner& c : face->corners)
        if (c.vertex->isChanged())
            return true;
    return false;
}

bool outerRingHolds(const Face* face, const Vertex* v)
{
    for (const FaceCorner& c : face->corners)
        if (c.vertex == v)
            return true;
    return false;
}

// One bit per face position: the faces found come out in face-list order, as a pass over
// the list gives them, for the price of a scan of words.
struct FaceBits {
    GrowArray<uint64_t> words;
    explicit FaceBits(int faces)
    {
        words.reserveExactly((faces + 63) / 64);
        words.count = (faces + 63) / 64;
        std::fill(words.begin(), words.end(), uint64_t(0));
    }
    bool has(int i) const { return words.data[i >> 6] >> (i & 63) & 1; }
    void set(int i) { words.data[i >> 6] |= uint64_t(1) << (i & 63); }
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (int w = 0; w < words.count; w++)
            for (uint64_t bits = words.data[w]; bits; bits &= bits - 1)
                visit(w * 64 + __builtin_ctzll(bits));
    }
};

// The vertex's position in the list by its index; -1 for a vertex of another list.
int vertexPosition(const PointerArray<Vertex>& vertices, const Vertex* v)
{
    const int i = v ? v->index : -1;
    return i >= 0 && i < vertices.count && vertices.data[i] == v ? i : -1;
}

// Sets the bits of the faces around the listed vertex positions (but those in skip). False
// when the table no longer matches the faces (corners edited without a change count).
bool addCornerFaces(const Shape& shape, const GrowArray<int>& around, FaceBits& bits, const FaceBits* skip)
{
    for (int v : around) {
        const Vertex* vertex = shape.vertices.data[v];
        for (int k = shape.cornerFaceStart.data[v]; k < shape.cornerFaceStart.data[v + 1]; k++) {
            const int f = shape.cornerFaces.data[k];
            if (f >= shape.faces.count || !outerRingHolds(shape.faces.data[f], vertex))
                return false;
            if (!skip || !skip->has(f))
                bits.set(f);
        }
    }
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
    const int listed = getUniqueLargeInt();
    for (Face* face : faces) {
        if (hasChangedOuterCorner(face)) {
            face->mark = listed;
            dirtyFaces.append(face);
        }
    }
    const int firstRing = dirtyFaces.count;
    for (int i = 0; i < firstRing; i++)
        dirtyFaces.data[i]->markChanged();
    for (Face* face : faces) {
        if (face->mark != listed && hasChangedOuterCorner(face)) {
            face->mark = listed;
            dirtyFaces.append(face);
        }
    }
}

void Shape::buildCornerFaces()
{
    renumberVertexAndFacePositions();
    cornerFaceStart.clear();
    cornerFaces.clear();
    cornerFaceStart.reserveExactly(vertices.count + 1);
    cornerFaceStart.count = vertices.count + 1;
    std::fill(cornerFaceStart.begin(), cornerFaceStart.end(), 0);
    int corners = 0;
    for (const Face* face : faces) {
        for (const FaceCorner& c : face->corners) {
            const int v = vertexPosition(vertices, c.vertex);
            if (v >= 0) {
                cornerFaceStart.data[v + 1]++;
                corners++;
            }
        }
    }
    for (int i = 0; i < vertices.count; i++)
        cornerFaceStart.data[i + 1] += cornerFaceStart.data[i];
    cornerFaces.reserveExactly(corners);
    cornerFaces.count = corners;
    GrowArray<int> fill;
    fill.assign(cornerFaceStart);
    for (int f = 0; f < faces.count; f++) {
        for (const FaceCorner& c : faces.data[f]->corners) {
            const int v = vertexPosition(vertices, c.vertex);
            if (v >= 0)
                cornerFaces.data[fill.data[v]++] = f;
        }
    }
    cornerFacesChange = changeCount();
    cornerFacesFaceCount = faces.count;
}

void Shape::renumberVertexAndFacePositions()
{
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->index = i;
    for (int i = 0; i < faces.count; i++)
        faces.data[i]->index = i;
}

bool Shape::cornerFacesCurrent() const
{
    return cornerFacesChange == changeCount() && cornerFacesFaceCount == faces.count &&
           cornerFaceStart.count == vertices.count + 1;
}

void Shape::collectChangedFaces(const GrowArray<Vertex*>& changed)
{
    // Sketch: the changed vertices' faces (first ring) are listed and marked changed, which
    // changes their other corners; the faces of those corners not listed yet follow. The
    // table is checked on every entry read before anything but the partners' bits changes,
    // so a stale table is made again and the work repeated.
    const bool symmetry = isSymmetryOn();
    for (int attempt = 0; attempt < 2; attempt++) {
        if (attempt > 0 || !cornerFacesCurrent())
            buildCornerFaces();
        GrowArray<int> seeds;
        for (Vertex* v : changed) {
            const int i = vertexPosition(vertices, v);
            if (i < 0 || !v->isChanged())
                continue;
            seeds.append(i);
            if (symmetry && v->partner) {
                v->partner->setChanged(true);
                const int p = vertexPosition(vertices, v->partner);
                if (p >= 0)
                    seeds.append(p);
            }
        }
        FaceBits first(faces.count);
        if (!addCornerFaces(*this, seeds, first, nullptr))
            continue;
        PointerArray<Face> ring;
        first.forEach([&](int f) { ring.append(faces.data[f]); });

        // The corners that marking the first ring changes, each once.
        const int noted = getUniqueLargeInt();
        GrowArray<int> spread;
        auto note = [&](const GrowArray<FaceCorner>& corners) {
            for (const FaceCorner& c : corners) {
                Vertex* v = c.vertex;
                if (v->isChanged() || v->mark == noted)
                    continue;
                v->mark = noted;
                const int i = vertexPosition(vertices, v);
                if (i >= 0)
                    spread.append(i);
            }
        };
        for (const Face* face : ring) {
            note(face->corners);
            for (const Face& hole : face->holes)
                note(hole.corners);
        }
        FaceBits second(faces.count);
        if (!addCornerFaces(*this, spread, second, &first))
            continue;

        dirtyFaces.count = 0;
        dirtyFaces.reserve(ring.count);
        for (Face* face : ring) {
            face->markChanged();
            dirtyFaces.append(face);
        }
        second.forEach([this](int f) { dirtyFaces.append(faces.data[f]); });
        return;
    }
    collectChangedFaces();
}
