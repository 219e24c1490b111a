// Handing a selection to the manipulation frame: the dirty faces round the moving points
// found through a vertex-to-face table the shape keeps, and the changed bits cleared where
// the last hand-off set them, so an announcement costs in proportion to the selection and
// the faces round it, not to the shape.
#include "Shapes/ShapeHandOff.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

struct HandOffState {
    // Vertex i's faces (positions in the face list): faces[start[i] .. start[i + 1]).
    GrowArray<int> start;
    GrowArray<int> faces;
    int tableChange = 0;
    int tableFaceCount = -1;
    // The vertices the last hand-off gave the changed bit, and the change count then.
    PointerArray<Vertex> flagged;
    int flaggedChange = -1;
    // What the last hand-off was given and made, while flaggedChange stands: the list it was
    // handed, the corners of no list it flagged, its first ring and its dirty faces, and the
    // list sizes then. Handing the same list over again sets the same bits and list.
    PointerArray<Vertex> lastChanged;
    PointerArray<Vertex> strayFlagged;
    PointerArray<Face> lastRing;
    PointerArray<Face> lastDirty;
    int lastVertexCount = -1;
    int lastFaceCount = -1;
};

// Shapes are made and dropped on the GUI thread only.
std::unordered_map<const Shape*, std::unique_ptr<HandOffState>>& states()
{
    static std::unordered_map<const Shape*, std::unique_ptr<HandOffState>> kept;
    return kept;
}

HandOffState& stateOf(const Shape& shape)
{
    std::unique_ptr<HandOffState>& state = states()[&shape];
    if (!state)
        state = std::make_unique<HandOffState>();
    return *state;
}

// to becomes a copy of from in the room it has (a hand-off's lists are about the same size
// from one to the next).
template <class T>
void copyKeepingRoom(GrowArray<T>& to, const GrowArray<T>& from)
{
    to.count = 0;
    to.reserve(from.count);
    std::copy(from.begin(), from.end(), to.data);
    to.count = from.count;
}

// The vertex's position in the list by its index; -1 for a vertex of another list.
int vertexPosition(const PointerArray<Vertex>& vertices, const Vertex* v)
{
    const int i = v ? v->index : -1;
    return i >= 0 && i < vertices.count && vertices.data[i] == v ? i : -1;
}

bool tableCurrent(const Shape& shape, const HandOffState& state)
{
    return state.tableChange == shape.changeCount() && state.tableFaceCount == shape.faces.count &&
           state.start.count == shape.vertices.count + 1;
}

void buildTable(Shape& shape, HandOffState& state)
{
    // Positions are what the table speaks in: the indices are made to say them.
    for (int i = 0; i < shape.vertices.count; i++)
        shape.vertices.data[i]->index = i;
    for (int i = 0; i < shape.faces.count; i++)
        shape.faces.data[i]->index = i;
    const PointerArray<Vertex>& vertices = shape.vertices;
    state.start.clear();
    state.faces.clear();
    state.start.reserveExactly(vertices.count + 1);
    state.start.count = vertices.count + 1;
    std::fill(state.start.begin(), state.start.end(), 0);
    int corners = 0;
    for (const Face* face : shape.faces) {
        for (const FaceCorner& c : face->corners) {
            const int v = vertexPosition(vertices, c.vertex);
            if (v >= 0) {
                state.start.data[v + 1]++;
                corners++;
            }
        }
    }
    for (int i = 0; i < vertices.count; i++)
        state.start.data[i + 1] += state.start.data[i];
    state.faces.reserveExactly(corners);
    state.faces.count = corners;
    GrowArray<int> fill;
    fill.assign(state.start);
    for (int f = 0; f < shape.faces.count; f++) {
        for (const FaceCorner& c : shape.faces.data[f]->corners) {
            const int v = vertexPosition(vertices, c.vertex);
            if (v >= 0)
                state.faces.data[fill.data[v]++] = f;
        }
    }
    state.tableChange = shape.changeCount();
    state.tableFaceCount = shape.faces.count;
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

// Sets the bits of the faces around the listed vertex positions (but those in skip),
// without reading the faces themselves.
void addCornerFaces(const Shape& shape, const HandOffState& state, const GrowArray<int>& around, FaceBits& bits,
                    const FaceBits* skip)
{
    for (int v : around) {
        for (int k = state.start.data[v]; k < state.start.data[v + 1]; k++) {
            const int f = state.faces.data[k];
            if (f < shape.faces.count && (!skip || !skip->has(f)))
                bits.set(f);
        }
    }
}

template <class T>
void setChangedAhead(const PointerArray<T>& list)
{
    const int ahead = 16;
    for (int i = 0; i < list.count; i++) {
        if (i + ahead < list.count)
            __builtin_prefetch(list.data[i + ahead], 1);
        list.data[i]->setChanged(true);
    }
}

} // namespace

void clearHandOffChangedFlags(Shape& shape)
{
    HandOffState& state = stateOf(shape);
    if (state.flaggedChange == shape.changeCount()) {
        for (Vertex* v : state.flagged)
            v->setChanged(false);
    } else {
        shape.clearVertexChangedFlags();
    }
    state.flagged.count = 0;
    state.flaggedChange = -1;
}

void collectChangedFacesAround(Shape& shape, const GrowArray<Vertex*>& changed)
{
    HandOffState& state = stateOf(shape);
    const PointerArray<Vertex>& vertices = shape.vertices;
    const PointerArray<Face>& faces = shape.faces;
    // Sketch: the changed vertices' faces (first ring) are listed and marked changed, which
    // changes their other corners; the faces of those corners not listed yet follow. The
    // changed set is told by vertex marks, not by the bits, so bits left from other work do
    // not count. The table is trusted while the change count stands (every topology edit
    // moves it); a first-ring face without a changed corner still shows a stale table, which
    // is then made again before any bit has changed.
    const bool symmetry = shape.isSymmetryOn();
    state.lastVertexCount = -1;
    for (int attempt = 0; attempt < 2; attempt++) {
        if (attempt > 0 || !tableCurrent(shape, state))
            buildTable(shape, state);
        state.strayFlagged.count = 0;
        const int seeded = getUniqueLargeInt();
        GrowArray<int> seeds;
        auto seed = [&](Vertex* v) {
            const int i = vertexPosition(vertices, v);
            if (i >= 0 && v->mark != seeded) {
                v->mark = seeded;
                seeds.append(i);
            }
        };
        for (Vertex* v : changed) {
            if (vertexPosition(vertices, v) < 0)
                continue;
            seed(v);
            if (symmetry && v->partner)
                seed(v->partner);
        }
        FaceBits first(faces.count);
        addCornerFaces(shape, state, seeds, first, nullptr);
        PointerArray<Face> ring;
        first.forEach([&](int f) { ring.append(faces.data[f]); });

        // The corners that marking the first ring changes, each once.
        const int noted = getUniqueLargeInt();
        GrowArray<int> spread;
        bool stale = false;
        auto note = [&](const GrowArray<FaceCorner>& corners) {
            for (const FaceCorner& c : corners) {
                Vertex* v = c.vertex;
                if (v->mark == seeded || v->mark == noted)
                    continue;
                v->mark = noted;
                const int i = vertexPosition(vertices, v);
                if (i >= 0) {
                    spread.append(i);
                } else {
                    v->setChanged(true); // a hole corner of no list: not kept for clearing
                    state.strayFlagged.append(v);
                }
            }
        };
        for (const Face* face : ring) {
            bool holdsSeed = false;
            for (const FaceCorner& c : face->corners)
                holdsSeed = holdsSeed || c.vertex->mark == seeded;
            if (!holdsSeed) {
                stale = true;
                break;
            }
            note(face->corners);
            for (const Face& hole : face->holes)
                note(hole.corners);
        }
        if (stale)
            continue;
        FaceBits second(faces.count);
        addCornerFaces(shape, state, spread, second, &first);

        state.flagged.count = 0;
        state.flagged.reserve(seeds.count + spread.count);
        for (int i : seeds)
            state.flagged.append(vertices.data[i]);
        for (int i : spread)
            state.flagged.append(vertices.data[i]);
        for (Vertex* v : state.flagged)
            v->setChanged(true);
        state.flaggedChange = shape.changeCount();
        PointerArray<Face>& dirty = shape.dirtyFaces;
        dirty.count = 0;
        dirty.reserve(ring.count);
        for (Face* face : ring) {
            face->setChanged(true);
            dirty.append(face);
        }
        second.forEach([&](int f) { dirty.append(faces.data[f]); });
        // Kept for a hand-off of the same list; not with symmetry on, whose partners may
        // be paired otherwise with no element changed.
        if (!symmetry) {
            copyKeepingRoom(state.lastChanged, changed);
            copyKeepingRoom(state.lastRing, ring);
            copyKeepingRoom(state.lastDirty, dirty);
            state.lastVertexCount = vertices.count;
            state.lastFaceCount = faces.count;
        }
        return;
    }
    // The table cannot be trusted: the pass over every face, from the listed bits alone.
    shape.clearVertexChangedFlags();
    for (Vertex* v : changed) {
        if (vertexPosition(vertices, v) < 0)
            continue;
        v->setChanged(true);
    }
    shape.collectChangedFaces();
    state.flaggedChange = -1;
}

bool repeatLastHandOff(Shape& shape, const GrowArray<Vertex*>& changed)
{
    HandOffState& state = stateOf(shape);
    const int n = changed.count;
    if (state.lastVertexCount != shape.vertices.count || state.lastFaceCount != shape.faces.count ||
        state.flaggedChange != shape.changeCount() || !tableCurrent(shape, state) || shape.isSymmetryOn() ||
        state.lastChanged.count != n ||
        (n > 0 && std::memcmp(state.lastChanged.data, changed.data, sizeof(Vertex*) * size_t(n)) != 0))
        return false;
    // The bits the last hand-off set, whoever cleared them since, and its list. Each bit is
    // in an object of its own: fetching a little ahead keeps the walks off memory's pace.
    setChangedAhead(state.flagged);
    setChangedAhead(state.strayFlagged);
    setChangedAhead(state.lastRing);
    copyKeepingRoom(shape.dirtyFaces, state.lastDirty);
    return true;
}

void forgetHandOffState(const Shape* shape)
{
    states().erase(shape);
}
