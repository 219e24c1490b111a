// One Catmull-Clark step: a new level mesh from its parent, every new vertex kept as a
// stencil (weighted parent vertices) so that the level follows the parent when it moves.
//
// A parent face f with corners v0 .. v(n-1) and corner edges e0 .. e(n-1) (ei runs from vi
// to v(i+1)) becomes n quads; child i sits at corner v(i+1):
//
//     VP(v(i+1)) --- EP(e(i+1)) --- v(i+2)       child i = FP, EP(ei), VP(v(i+1)), EP(e(i+1))
//         |   child i     |                      corner edges: interior i, the half of ei
//       EP(ei) -------- FP (face point)          at VP(v(i+1)), the half of e(i+1) at
//         |               |                      VP(v(i+1)), interior i+1
//        vi ----------- ...
//
// New mesh order: face points (parent face order), edge points (parent edge order), vertex
// points (parent vertex order); edges: both halves of every parent edge (first half at the
// edge's first end), then the interior edges face by face; faces: the children face by face.
//
// Flagged elements (boundary bit 0x20 or crease bit 0x08) keep sharp: a flagged edge between
// flagged ends takes its midpoint, a flagged vertex 3/4 of itself and 1/8 of each flagged
// neighbour, a vertex at three or more flagged edges (or with at most one edge) stays put.
#include "Shapes/SubdivisionLevels.h"

#include "Base/BulkElements.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/ListRoom.h"
#include "Base/MemoryChunks.h"
#include "Base/Vertex.h"
#include "Shapes/LevelFacelessStrings.h"
#include "Shapes/LevelMovedPoints.h"
#include "Shapes/LevelUpkeepClock.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <memory>
#include <type_traits>

namespace {

constexpr uint8_t SharpBits = EdgeBoundary | EdgeCreased;
static_assert(uint8_t(EdgeBoundary) == uint8_t(VertexBoundary) && uint8_t(EdgeCreased) == uint8_t(VertexCreased),
              "vertices and edges share the bits that make them sharp");
// Bits 5-9 of the mode word: the shading mode.
constexpr uint16_t ShadingBits = 0x03E0;

// What the step needs to know of each parent vertex, gathered before the stencils are made
// so that each stencil is allocated once at its final size.
struct VertexCounts {
    int valence = 0;      // edge ends at the vertex (a loop edge counts twice)
    int creased = 0;      // creased edge ends
    int flagged = 0;      // edge ends of flagged edges
    int cornerCount = 0;  // outer-ring corners holding the vertex
    bool sharp = false;   // the vertex is flagged (boundary or creased)
};

// A parent edge's ends by index, read once for the two edge passes.
struct EdgeEnds {
    int32_t a;
    int32_t b;
};

// A parent corner read once, in face order: its vertex's index, its edge's index, and
// whether that edge starts at the corner. The later face passes walk these flat records
// instead of chasing every corner's vertex and edge through memory again.
struct CornerRef {
    int32_t vertex;
    uint32_t edgeAndStart; // the edge's index times two, plus one when it starts here

    CornerRef() = default;
    CornerRef(int32_t v, int32_t edge, bool startsHere)
        : vertex(v), edgeAndStart(uint32_t(edge) << 1 | (startsHere ? 1u : 0u))
    {
    }
    int32_t edge() const { return int32_t(edgeAndStart >> 1); }
    bool edgeStartsHere() const { return edgeAndStart & 1u; }
};

// What the vertex-point passes keep of each parent vertex, together so that each term they
// add touches one cache line and not the new vertex itself: the position summed so far, the
// weight of its smooth terms, and where its stencil's next entry goes.
struct VertexPointWork {
    FloatTriple sum;
    float smoothWeight; // 1/valence² for a smooth vertex, 0 for one that stays put, -1 for a sharp one
    StencilEntry* next;
    StencilEntry* end;
};
static_assert(sizeof(VertexPointWork) == 32, "two to a cache line");

// What the child faces need of a finished vertex point, together in one place: its
// position and the point.
struct VertexPointDone {
    FloatTriple position;
    Vertex* point;
};

// One slot per parent vertex: its counts until its vertex point is made, then that point's
// work, then the finished point. Sharing the room keeps the step's working memory down (it
// adds to a level's peak).
union VertexSlot {
    VertexCounts counts;
    VertexPointWork point;
    VertexPointDone done;
    VertexSlot() : counts() {}
};
static_assert(sizeof(VertexSlot) == sizeof(VertexPointWork), "the counts fit in the work");

// Writes the next entry of a vertex point's stencil; false (and nothing written) only if its
// room, sized from the counts, were too small.
inline bool addWorkEntry(VertexPointWork& work, Vertex* source, float weight, uint8_t kind)
{
    if (work.next == work.end)
        return false;
    *work.next++ = StencilEntry(source, weight, kind);
    return true;
}

// What the child faces need of a parent edge's point, together in one place: the point and
// its position.
struct EdgePointWork {
    Vertex* point;
    FloatTriple position;
};

bool isFlagged(const Geometry* g) { return g->flags & SharpBits; }

// The passes walk the parent's lists in order but reach neighbours through pointers, one
// cache miss after another on a large mesh; asking for the neighbours of an element a few
// places ahead lets those misses overlap.
constexpr int ahead = 8;
inline void prefetch(const void* p) { __builtin_prefetch(p); }
inline void prefetchForWrite(const void* p) { __builtin_prefetch(p, 1); }

// One stencil term, added exactly as InnerShape::stencilPosition adds it (same weights, same
// order, single precision), so a position evaluated here equals the stencil's evaluation.
inline void addTerm(FloatTriple& sum, float weight, const FloatTriple& p)
{
    sum.x += weight * p.x;
    sum.y += weight * p.y;
    sum.z += weight * p.z;
}

// The term of an edge's far end in a vertex point: a smooth vertex takes every neighbour at
// its smooth weight, a sharp one only those along flagged edges at 1/8, one that stays put
// none.
inline void addEdgeTerm(VertexPointWork& work, Vertex* farEnd, const FloatTriple& farPosition, bool sharpEdge)
{
    if (work.smoothWeight == 0.0f || (work.smoothWeight < 0.0f && !sharpEdge))
        return;
    const float w = work.smoothWeight > 0.0f ? work.smoothWeight : 0.125f;
    if (addWorkEntry(work, farEnd, w, 0))
        addTerm(work.sum, w, farPosition);
}

// A face is subdivided only when its ring is joined up (after an edge rebuild it always is).
bool hasEveryCornerEdge(const Face* f)
{
    for (const FaceCorner& c : f->corners)
        if (!c.edge)
            return false;
    return true;
}

// The step's working arrays, carved one after another from a block of lent room of their
// own (not pieces of a chunk the level's lists share, which would stay held beside them).
// A whole block is mapped in huge pages, a fault for every 2 MB instead of one for every
// 4 KB page. A block let go goes back to the system, or, while every level is built again,
// is kept for the next step. Small steps (a patch of the update) use the heap.
// Contents start undefined.
class ScratchBlock {
public:
    template <class T>
    static size_t bytesFor(size_t n)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain data only");
        static_assert(alignof(T) <= alignment, "carved at the block's alignment");
        return (n * sizeof(T) + alignment - 1) & ~(alignment - 1);
    }
    explicit ScratchBlock(size_t bytes) : size(bytes)
    {
        if (bytes > smallBytes)
            room = static_cast<char*>(ListRoom::takeBlock(bytes));
        if (!room && bytes > 0) {
            heap.reset(new char[bytes]);
            room = heap.get();
        }
    }
    ~ScratchBlock() { release(); }
    // Lets go of the room before the end of the step, so that the level's peak holds less.
    void release()
    {
        if (!heap)
            ListRoom::releaseBlock(room);
        heap.reset();
        room = nullptr;
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;

    // The next n elements of the block (its size was the sum of bytesFor of every carve).
    template <class T>
    T* carve(size_t n)
    {
        T* p = reinterpret_cast<T*>(room + used);
        used += bytesFor<T>(n);
        return used <= size ? p : nullptr;
    }

private:
    static constexpr size_t alignment = 64;
    static constexpr size_t smallBytes = size_t(64) << 10;
    size_t size;
    size_t used = 0;
    char* room = nullptr;
    std::unique_ptr<char[]> heap;
};

// A list filled from the start on lent room: what the filling left unused is cleared.
template <class T>
void clearUnusedRoom(PointerArray<T>& list)
{
    for (int i = list.count; i < list.room(); i++)
        list.data[i] = nullptr;
}

// Lent room for the lists of the elements a level makes by the hundred thousand, all of one
// size (an edge's two faces, a child's four corners): cut a run of lists at a time rather than
// one by one, each list the same room a single cut would give it. Each is still handed back
// on its own. A list the runs cannot lend gets heap room, as lendExactly would give it.
template <class T, int N>
class LentRuns {
public:
    explicit LentRuns(int64_t total) : remaining(total) {}
    LentRuns(const LentRuns&) = delete;
    LentRuns& operator=(const LentRuns&) = delete;
    // Room cut and not lent goes back (only when the total was more than was made).
    ~LentRuns()
    {
        for (; left > 0; left--, next += N)
            releaseLentListRoom(next);
    }

    // Lends room for N entries to a list that holds none yet.
    __attribute__((always_inline)) void lend(GrowArray<T>& list)
    {
        if (left == 0)
            refill();
        if (left == 0) {
            list.reserveExactly(N);
            return;
        }
        // The list is empty and holds no room: it takes the room without a release first.
        list.data = next;
        list.capacity = -N;
        next += N;
        left--;
    }

private:
    static_assert(N * sizeof(T) % 16 == 0, "each list of a run takes the room a single cut gives it");
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "lent room holds plain data only");
    // A run stays well inside the room of a chunk.
    static constexpr int runLists = int((size_t(16) << 10) / (N * sizeof(T)));

    void refill()
    {
        const int want = remaining < runLists ? int(remaining) : runLists;
        if (want <= 0)
            return;
        int got = 0;
        next = static_cast<T*>(ListRoom::takeRun(N * sizeof(T), want, got));
        left = got;
        remaining -= got;
    }

    int64_t remaining;
    T* next = nullptr;
    int left = 0;
};

// The stencil of a vertex just made, with lent room for size entries.
GrowArray<StencilEntry>& startStencil(Vertex* v, int size)
{
    v->lendStencil(size);
    return v->stencilToEdit();
}

// An edge of the new level, with room for the two faces it will have.
template <class Batch>
__attribute__((always_inline)) inline Edge* makeEdge(Batch& batch, LentRuns<Face*, 2>& faceRoom, Vertex* a,
                                                     Vertex* b)
{
    Edge* e = batch.make(a, b);
    faceRoom.lend(e->faces);
    return e;
}

// Appends to a list with room reserved, numbering as it goes, so the new mesh needs no
// numbering pass of its own. The room is there but for a count that was short.
template <class T>
__attribute__((always_inline)) inline void appendNumbered(PointerArray<T>& list, T* element)
{
    element->index = list.count;
    if (list.count < list.room())
        list.data[list.count++] = element;
    else
        list.append(element);
}

// A child's face in the list of one of its edges, which has the room for it but on a
// parent edge of more than two faces.
__attribute__((always_inline)) inline void addChildFace(Edge* e, Face* child)
{
    PointerArray<Face>& list = e->faces;
    if (list.count < list.room())
        list.data[list.count++] = child;
    else
        list.append(child);
}

// Appends within the room startStencil made (append grows if a count was ever short).
inline void addEntry(GrowArray<StencilEntry>& s, Vertex* source, float weight, uint8_t kind)
{
    if (s.count < s.room())
        s.data[s.count++] = StencilEntry(source, weight, kind);
    else
        s.append(StencilEntry(source, weight, kind));
}

// What Face::computeNormal gives a quad: the unit (c - b) x (a - b) of its first three
// corners, in the same single- and double-precision steps, without its temporaries. The
// corners come from the step's dense copies of the new positions, not the vertex objects.
FloatTriple quadNormal(const FloatTriple& a, const FloatTriple& b, const FloatTriple& c)
{
    const float ux = c.x - b.x, uy = c.y - b.y, uz = c.z - b.z;
    const float vx = a.x - b.x, vy = a.y - b.y, vz = a.z - b.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float squared = nx * nx + ny * ny + nz * nz;
    const double length = std::sqrt(double(squared));
    FloatTriple n;
    if (length != 0.0)
        n.set(float(double(nx) / length), float(double(ny) / length), float(double(nz) / length));
    return n;
}

// The normals of two quads at once, each what quadNormal gives: the square roots and the
// divisions two to a packed instruction, each half rounded as the single one would be.
void quadNormalPair(const FloatTriple& a, const FloatTriple* b, const FloatTriple* c, FloatTriple* out)
{
    float nx[2], ny[2], nz[2], squared[2];
    for (int i = 0; i < 2; i++) {
        const float ux = c[i].x - b[i].x, uy = c[i].y - b[i].y, uz = c[i].z - b[i].z;
        const float vx = a.x - b[i].x, vy = a.y - b[i].y, vz = a.z - b[i].z;
        nx[i] = uy * vz - uz * vy;
        ny[i] = uz * vx - ux * vz;
        nz[i] = ux * vy - uy * vx;
        squared[i] = nx[i] * nx[i] + ny[i] * ny[i] + nz[i] * nz[i];
    }
    const __m128d length = _mm_sqrt_pd(_mm_set_pd(double(squared[1]), double(squared[0])));
    const __m128 x = _mm_cvtpd_ps(_mm_div_pd(_mm_set_pd(double(nx[1]), double(nx[0])), length));
    const __m128 y = _mm_cvtpd_ps(_mm_div_pd(_mm_set_pd(double(ny[1]), double(ny[0])), length));
    const __m128 z = _mm_cvtpd_ps(_mm_div_pd(_mm_set_pd(double(nz[1]), double(nz[0])), length));
    float xs[4], ys[4], zs[4];
    double lengths[2];
    _mm_storeu_ps(xs, x);
    _mm_storeu_ps(ys, y);
    _mm_storeu_ps(zs, z);
    _mm_storeu_pd(lengths, length);
    for (int i = 0; i < 2; i++) {
        out[i] = FloatTriple();
        if (lengths[i] != 0.0)
            out[i].set(xs[i], ys[i], zs[i]);
    }
}

// float(1.0 / n), read from a table for the usual corner counts instead of divided (a
// division is correctly rounded, so the table holds the very same values).
constexpr float smallInverses[] = {0.0f, float(1.0 / 1), float(1.0 / 2), float(1.0 / 3), float(1.0 / 4),
                                   float(1.0 / 5), float(1.0 / 6), float(1.0 / 7), float(1.0 / 8)};
inline float inverseCount(int n)
{
    return n > 0 && n < 9 ? smallInverses[n] : float(1.0 / n);
}

// A nested face point's terms: each corner of its face (the n positions of its ring),
// weighted by the face point's own weight 1/n times the entry's weight, as stencilPosition
// sums them.
void addFacePointTerms(FloatTriple& sum, float weight, const FloatTriple* ring, int n)
{
    const float w = inverseCount(n) * weight;
    for (int k = 0; k < n; k++)
        addTerm(sum, w, ring[k]);
}

// 1 / n², n² formed in double; a zero divisor becomes 0.001.
float inverseSquare(int n)
{
    float d = float(double(n) * double(n));
    if (d == 0.0f)
        d = 0.001f;
    return 1.0f / d;
}

// A stencil that stays at the parent vertex: at most one edge, or a corner of three or
// more flagged edges.
bool staysPut(const VertexCounts& c) { return c.valence <= 1 || c.flagged > 2; }

} // namespace

InnerShape* SubdivisionLevels::buildLevel(InnerShape* parent, SubdivisionLevel* record)
{
    InnerShape* mesh = new InnerShape();
    record->mesh = mesh;

    PointerArray<Vertex>& pv = parent->vertices;
    PointerArray<Edge>& pe = parent->edges;
    PointerArray<Face>& pf = parent->faces;
    const int V = pv.count, E = pe.count, F = pf.count;

    // ---- A face's mark is its face point's place in the new vertex list; a face without
    // corners has none (-1) and no children.
    int faceCount = 0;
    int64_t cornerTotal = 0;
    for (int i = 0; i < F; i++) {
        Face* f = pf.data[i];
        const int n = f->corners.count;
        if (n == 0 || !hasEveryCornerEdge(f)) {
            f->mark = -1;
            continue;
        }
        f->mark = faceCount++;
        cornerTotal += n;
    }

    // The working arrays: those the child faces still read, and those let go before them.
    const size_t nV = size_t(V), nE = size_t(E), nF = size_t(faceCount) + 1, nC = size_t(cornerTotal);
    ScratchBlock kept(ScratchBlock::bytesFor<VertexSlot>(nV) + ScratchBlock::bytesFor<CornerRef>(nC) +
                      ScratchBlock::bytesFor<EdgePointWork>(nE));
    ScratchBlock early(ScratchBlock::bytesFor<FloatTriple>(nV) + ScratchBlock::bytesFor<EdgeEnds>(nE) +
                       ScratchBlock::bytesFor<int32_t>(nF) + ScratchBlock::bytesFor<FloatTriple>(nC));
    VertexSlot* vertexSlots = kept.carve<VertexSlot>(nV);
    CornerRef* cornerRefs = kept.carve<CornerRef>(nC);
    EdgePointWork* edgeWork = kept.carve<EdgePointWork>(nE);
    // Parent positions in one dense copy, which the new positions are evaluated from.
    FloatTriple* positions = early.carve<FloatTriple>(nV);
    EdgeEnds* edgeEnds = early.carve<EdgeEnds>(nE);
    int32_t* faceStart = early.carve<int32_t>(nF);
    FloatTriple* ringPositions = early.carve<FloatTriple>(nC);

    // ---- Classify the parent. Vertex and edge marks are their indices from here on.
    for (int i = 0; i < V; i++)
        vertexSlots[size_t(i)].counts = VertexCounts();
    for (int i = 0; i < V; i++) {
        Vertex* v = pv.data[i];
        v->flags &= uint8_t(~SharpBits);
        v->mark = i;
        positions[size_t(i)].set(v->x, v->y, v->z);
    }
    for (int i = 0; i < E; i++) {
        if (i + 2 * ahead < E)
            prefetchForWrite(pe.data[i + 2 * ahead]);
        if (i + ahead < E) {
            const Edge* next = pe.data[i + ahead];
            prefetchForWrite(next->end1);
            prefetchForWrite(next->end2);
        }
        Edge* e = pe.data[i];
        e->mark = i;
        const bool boundary = e->faces.count < 2;
        e->setBoundary(boundary);
        edgeEnds[size_t(i)] = EdgeEnds{e->end1->mark, e->end2->mark};
        VertexCounts& a = vertexSlots[size_t(edgeEnds[size_t(i)].a)].counts;
        VertexCounts& b = vertexSlots[size_t(edgeEnds[size_t(i)].b)].counts;
        if (boundary) {
            e->end1->setBoundary(true);
            e->end2->setBoundary(true);
        }
        a.valence++;
        b.valence++;
        if (e->isCreased()) {
            a.creased++;
            b.creased++;
        }
        if (isFlagged(e)) {
            a.flagged++;
            b.flagged++;
        }
    }
    for (int i = 0; i < V; i++) {
        if (vertexSlots[size_t(i)].counts.creased > 1)
            pv.data[i]->setFlag(VertexCreased, true);
        vertexSlots[size_t(i)].counts.sharp = isFlagged(pv.data[i]);
    }

    // Room for all-quad parents with some to spare, and never less than this parent needs:
    // the lists must not move while the step holds pointers into them.
    // A slack of a sixteenth lets the edits that follow merge their new elements in place:
    // a full list would be copied whole (and its new room faulted in) by the first of them.
    const int corners = int(cornerTotal);
    auto withSlack = [](int n) { return n + n / 16 + 64; };
    lendExactly(mesh->vertices, withSlack(V + E + F));
    lendExactly(mesh->edges, withSlack(std::max(2 * (E + 2 * F), 2 * E + corners)));
    lendExactly(mesh->faces, withSlack(std::max(4 * F, corners)));
    PoolBatch<Vertex> newVertices(Vertex::vertexPool, faceCount + int64_t(E) + V);
    PoolBatch<Edge> newEdges(Edge::edgePool, 2 * int64_t(E) + cornerTotal);
    PoolBatch<Face> newFaces(Face::facePool, cornerTotal);
    LentRuns<Face*, 2> edgeFaceRoom(2 * int64_t(E) + cornerTotal);
    LentRuns<FaceCorner, 4> cornerRoom(cornerTotal);

    // ---- Face points. faceStart[m] is where face point m's corners begin in cornerRefs.
    // The child faces' normals are made from the new positions as the step keeps them (edge
    // points' and vertex points' in their work records; face points', made in the order the
    // faces are walked, from the points themselves). The corners' positions are copied in
    // ring order, so that each later face-point term reads its face's ring in one place.
    int faceNumber = 0;
    CornerRef* ref = cornerRefs;
    for (int i = 0; i < F; i++) {
        // In stages: the face, its corner ring, the corners' edges and vertices, then what
        // the step keeps of those vertices.
        if (i + 4 * ahead < F)
            prefetch(pf.data[i + 4 * ahead]);
        if (i + 3 * ahead < F)
            prefetch(pf.data[i + 3 * ahead]->corners.data);
        if (i + 2 * ahead < F) {
            for (const FaceCorner& c : pf.data[i + 2 * ahead]->corners) {
                prefetch(c.edge);
                prefetch(c.vertex);
            }
        }
        if (i + ahead < F) {
            for (const FaceCorner& c : pf.data[i + ahead]->corners) {
                const int vertex = c.vertex->mark;
                prefetchForWrite(&vertexSlots[size_t(vertex)]);
                prefetch(&positions[size_t(vertex)]);
            }
        }
        Face* f = pf.data[i];
        const int n = f->corners.count;
        if (f->mark < 0)
            continue;
        f->setSubdivisionMark(true);
        faceStart[size_t(faceNumber++)] = int32_t(ref - cornerRefs);
        Vertex* fp = newVertices.make();
        GrowArray<StencilEntry>& fpStencil = startStencil(fp, n);
        const float w = inverseCount(n);
        FloatTriple sum;
        for (const FaceCorner& c : f->corners) {
            addEntry(fpStencil, c.vertex, w, 0);
            const int vertex = c.vertex->mark;
            vertexSlots[size_t(vertex)].counts.cornerCount++;
            const FloatTriple& p = positions[size_t(vertex)];
            addTerm(sum, w, p);
            ringPositions[size_t(ref - cornerRefs)] = p;
            *ref++ = CornerRef{vertex, c.edge->mark, c.edge->end1 == c.vertex};
        }
        fp->set(sum.x, sum.y, sum.z);
        appendNumbered(mesh->vertices, fp);
    }
    faceStart[size_t(faceCount)] = corners;
    Vertex** facePoints = mesh->vertices.data;

    // ---- Edge points.
    Vertex** edgePoints = mesh->vertices.data + faceCount;
    for (int i = 0; i < E; i++) {
        // In stages: the edge, then its face list, then the faces whose marks name the
        // face points, then where those faces' rings start (the ends are only named, never
        // read: positions has them).
        if (i + 4 * ahead < E)
            prefetch(pe.data[i + 4 * ahead]);
        if (i + 3 * ahead < E)
            prefetch(pe.data[i + 3 * ahead]->faces.data);
        if (i + 2 * ahead < E)
            for (const Face* f : pe.data[i + 2 * ahead]->faces)
                prefetch(f);
        if (i + ahead < E)
            for (const Face* f : pe.data[i + ahead]->faces)
                if (f->mark >= 0 && f->mark < faceCount)
                    prefetch(&faceStart[size_t(f->mark)]);
        Edge* e = pe.data[i];
        const EdgeEnds ends = edgeEnds[size_t(i)];
        Vertex* a = pv.data[ends.a];
        Vertex* b = pv.data[ends.b];
        Vertex* ep = newVertices.make();
        FloatTriple sum;
        if (isFlagged(e) && vertexSlots[size_t(ends.a)].counts.sharp && vertexSlots[size_t(ends.b)].counts.sharp) {
            GrowArray<StencilEntry>& st = startStencil(ep, 2);
            addEntry(st, a, 0.5f, 0);
            addEntry(st, b, 0.5f, 0);
            addTerm(sum, 0.5f, positions[size_t(ends.a)]);
            addTerm(sum, 0.5f, positions[size_t(ends.b)]);
        } else {
            GrowArray<StencilEntry>& st = startStencil(ep, 2 + e->faces.count);
            addEntry(st, a, 0.25f, 0);
            addEntry(st, b, 0.25f, 0);
            addTerm(sum, 0.25f, positions[size_t(ends.a)]);
            addTerm(sum, 0.25f, positions[size_t(ends.b)]);
            for (const Face* f : e->faces) {
                if (f->mark < 0 || f->mark >= faceCount)
                    continue;
                addEntry(st, facePoints[f->mark], 0.25f, StencilEntry::Nested);
                const int from = faceStart[size_t(f->mark)], to = faceStart[size_t(f->mark) + 1];
                addFacePointTerms(sum, 0.25f, ringPositions + from, to - from);
            }
        }
        ep->set(sum.x, sum.y, sum.z);
        edgeWork[size_t(i)].point = ep;
        edgeWork[size_t(i)].position = sum;
        appendNumbered(mesh->vertices, ep);
    }

    // ---- Vertex points, each with the room its final stencil needs. Their positions are
    // summed term by term as the entries are added, in the stencils' own order; the entries
    // after the first are written through the vertex's work, which takes its counts' slot, and
    // the count is set when they are complete.
    Vertex** vertexPoints = mesh->vertices.data + faceCount + E;
    for (int i = 0; i < V; i++) {
        Vertex* v = pv.data[i];
        const VertexCounts c = vertexSlots[size_t(i)].counts;
        Vertex* vp = newVertices.make();
        vp->setFlag2(VertexIsVertexPoint, true);
        if (v->tag >= 0 && v->tag < record->vertexMap.count)
            record->vertexMap.data[v->tag].child = vp;
        VertexPointWork w;
        float own;
        if (staysPut(c)) {
            addEntry(startStencil(vp, 1), v, own = 1.0f, 0);
            w.smoothWeight = 0.0f;
        } else if (c.sharp) {
            addEntry(startStencil(vp, 1 + c.flagged), v, own = 0.75f, StencilEntry::OwnParent);
            w.smoothWeight = -1.0f;
        } else {
            own = float(c.valence - 2) / float(c.valence);
            addEntry(startStencil(vp, 1 + c.cornerCount + c.valence), v, own, StencilEntry::OwnParent);
            w.smoothWeight = inverseSquare(c.valence);
        }
        addTerm(w.sum, own, positions[size_t(i)]);
        w.next = vp->stencil().data + vp->stencil().count;
        w.end = vp->stencil().data + vp->stencil().room();
        vertexSlots[size_t(i)].point = w;
        appendNumbered(mesh->vertices, vp);
    }

    // ---- Face-point terms of the smooth vertex points, face by face, corner by corner.
    ref = cornerRefs;
    const CornerRef* refEnd = cornerRefs + cornerTotal;
    for (int i = 0; i < faceCount; i++) {
        Vertex* fp = facePoints[i];
        const FloatTriple* ring = ringPositions + (ref - cornerRefs);
        const int n = faceStart[size_t(i) + 1] - faceStart[size_t(i)];
        for (int j = 0; j < n; j++, ref++) {
            if (ref + 2 * ahead < refEnd)
                prefetchForWrite(&vertexSlots[size_t(ref[2 * ahead].vertex)].point);
            if (ref + ahead < refEnd)
                prefetchForWrite(vertexSlots[size_t(ref[ahead].vertex)].point.next);
            VertexPointWork& w = vertexSlots[size_t(ref->vertex)].point;
            if (w.smoothWeight <= 0.0f)
                continue;
            if (addWorkEntry(w, fp, w.smoothWeight, StencilEntry::Nested))
                addFacePointTerms(w.sum, w.smoothWeight, ring, n);
        }
    }

    // ---- Edge terms of the vertex points, and the two halves of every parent edge.
    for (int i = 0; i < E; i++) {
        if (i + 2 * ahead < E) {
            const EdgeEnds next = edgeEnds[size_t(i + 2 * ahead)];
            prefetchForWrite(&vertexSlots[size_t(next.a)].point);
            prefetchForWrite(&vertexSlots[size_t(next.b)].point);
        }
        if (i + ahead < E) {
            const EdgeEnds next = edgeEnds[size_t(i + ahead)];
            prefetchForWrite(vertexSlots[size_t(next.a)].point.next);
            prefetchForWrite(vertexSlots[size_t(next.b)].point.next);
        }
        Edge* e = pe.data[i];
        const EdgeEnds ends = edgeEnds[size_t(i)];
        Vertex* a = pv.data[ends.a];
        Vertex* b = pv.data[ends.b];
        Vertex* vpa = vertexPoints[ends.a];
        Vertex* vpb = vertexPoints[ends.b];
        const bool sharpEdge = isFlagged(e);
        addEdgeTerm(vertexSlots[size_t(ends.a)].point, b, positions[size_t(ends.b)], sharpEdge);
        addEdgeTerm(vertexSlots[size_t(ends.b)].point, a, positions[size_t(ends.a)], sharpEdge);

        Edge* first = makeEdge(newEdges, edgeFaceRoom, vpa, edgePoints[i]);
        Edge* second = makeEdge(newEdges, edgeFaceRoom, edgePoints[i], vpb);
        // A parent edge without faces is a boundary too (it has fewer than two).
        const uint8_t sharp = e->flags & SharpBits;
        first->flags |= sharp;
        second->flags |= sharp;
        if (e->tag >= 0 && e->tag < record->edgeMap.count)
            record->edgeMap.data[e->tag].child = first;
        appendNumbered(mesh->edges, first);
        appendNumbered(mesh->edges, second);
    }

    // Every vertex point's stencil is complete: count its entries and evaluate it before the
    // faces need it.
    for (int i = 0; i < V; i++) {
        const VertexPointWork w = vertexSlots[size_t(i)].point;
        Vertex* vp = vertexPoints[i];
        vp->stencilToEdit().count = int32_t(w.next - vp->stencil().data);
        vp->set(w.sum.x, w.sum.y, w.sum.z);
        vertexSlots[size_t(i)].done = VertexPointDone{w.sum, vp};
    }

    // The child faces make most of the level: what they do not need goes first.
    early.release();

    // ---- Interior edges and child faces, face by face.
    Edge** halves = mesh->edges.data;
    GrowArray<Edge*> interior;
    GrowArray<FloatTriple> normals;
    ref = cornerRefs;
    bool holed = false;
    for (int i = 0; i < F; i++) {
        Face* f = pf.data[i];
        if (f->mark < 0)
            continue;
        holed = holed || f->holes.count > 0;
        const int n = f->corners.count;
        Vertex* fp = facePoints[f->mark];
        FloatTriple fpPosition;
        fpPosition.set(fp->x, fp->y, fp->z);
        const CornerRef* ring = ref;
        ref += n;
        // The halves the next faces' children are added to, then their face lists (the new
        // points are only named: their positions are in the dense copies).
        for (const CornerRef* next = ref + 3 * ahead; next < ref + 4 * ahead && next < refEnd; next++) {
            prefetch(&edgeWork[size_t(next->edge())]);
            prefetch(&halves[2 * size_t(next->edge())]);
        }
        for (const CornerRef* next = ref + 2 * ahead; next < ref + 3 * ahead && next < refEnd; next++) {
            prefetchForWrite(halves[2 * size_t(next->edge())]);
            prefetchForWrite(halves[2 * size_t(next->edge()) + 1]);
        }
        for (const CornerRef* next = ref + ahead; next < ref + 2 * ahead && next < refEnd; next++) {
            prefetchForWrite(halves[2 * size_t(next->edge())]->faces.data);
            prefetchForWrite(halves[2 * size_t(next->edge()) + 1]->faces.data);
            prefetch(&vertexSlots[size_t(next->vertex)].done);
        }
        interior.count = 0;
        interior.reserve(n);
        for (int j = 0; j < n; j++) {
            Edge* in = makeEdge(newEdges, edgeFaceRoom, fp, edgeWork[size_t(ring[j].edge())].point);
            interior.data[interior.count++] = in;
            appendNumbered(mesh->edges, in);
        }
        // The children's normals, two at a time: child k's corners FP, EP(ek), VP(v(k+1)).
        normals.reserve(n);
        for (int k = 0; k < n; k += 2) {
            FloatTriple b[2], c[2];
            for (int i = 0; i < 2 && k + i < n; i++) {
                const int at = k + i, next = at + 1 == n ? 0 : at + 1;
                b[i] = edgeWork[size_t(ring[at].edge())].position;
                c[i] = vertexSlots[size_t(ring[next].vertex)].done.position;
            }
            if (k + 1 < n)
                quadNormalPair(fpPosition, b, c, normals.data + k);
            else
                normals.data[k] = quadNormal(fpPosition, b[0], c[0]);
        }
        Face* firstChild = nullptr;
        for (int k = 0; k < n; k++) {
            const int k1 = k + 1 == n ? 0 : k + 1;
            const CornerRef& ek = ring[k];
            const CornerRef& ek1 = ring[k1];
            const EdgePointWork& wk = edgeWork[size_t(ek.edge())];
            const EdgePointWork& wk1 = edgeWork[size_t(ek1.edge())];
            Edge* toCorner = halves[2 * size_t(ek.edge()) + (ek.edgeStartsHere() ? 1 : 0)];
            Edge* fromCorner = halves[2 * size_t(ek1.edge()) + (ek1.edgeStartsHere() ? 0 : 1)];
            Face* child = newFaces.make(Face::WithoutRoom{});
            cornerRoom.lend(child->corners);
            FaceCorner* c = child->corners.data;
            c[0] = FaceCorner{fp, interior.data[k]};
            c[1] = FaceCorner{wk.point, toCorner};
            const VertexPointDone& corner = vertexSlots[size_t(ek1.vertex)].done;
            c[2] = FaceCorner{corner.point, fromCorner};
            c[3] = FaceCorner{wk1.point, interior.data[k1]};
            child->corners.count = 4;
            addChildFace(interior.data[k], child);
            addChildFace(toCorner, child);
            addChildFace(fromCorner, child);
            addChildFace(interior.data[k1], child);
            child->material = f->material;
            child->normal = normals.data[k];
            appendNumbered(mesh->faces, child);
            if (!firstChild)
                firstChild = child;
        }
        if (f->tag >= 0 && f->tag < record->faceMap.count)
            record->faceMap.data[f->tag].child = firstChild;
    }

    // Only outer rings have children: an edge of a hole ring that another face shares has
    // two faces in the parent and one in the level, where it is open. Its children take the
    // boundary bit from their own face lists, as the update after an edit gives it.
    if (holed)
        for (Edge* e : mesh->edges)
            if (e->faces.count < 2 && !e->isBoundary()) {
                e->setBoundary(true);
                e->end1->setBoundary(true);
                e->end2->setBoundary(true);
            }

    // The parent's marks end as their indices (vertices and edges already are).
    for (int i = 0; i < F; i++)
        pf.data[i]->mark = i;

    mesh->modeFlags = uint16_t((mesh->modeFlags & ~ShadingBits) | (parent->modeFlags & ShadingBits));
    mesh->setMode(ModeSubdividedQuads, true);
    clearUnusedRoom(mesh->vertices);
    clearUnusedRoom(mesh->edges);
    clearUnusedRoom(mesh->faces);

    // The closing refresh: positions and face normals were made as each element was
    // completed, while it was still in cache; smooth modes also want vertex normals.
    const int mode = mesh->shadingMode();
    if (InnerShape::isSmoothMode(mode))
        mesh->refresh(true, false, mode);
    return mesh;
}

// ---- Adding a level

void SubdivisionLevels::tagParentForBuild(SubdivisionLevel* parent) const
{
    InnerShape* mesh = parent->mesh;
    if (mesh == baseMesh) {
        mesh->numberVertexTags();
        mesh->numberEdgeTags();
        mesh->numberFaceTags();
        return;
    }
    mesh->fillVertexTags(-1);
    mesh->fillEdgeTags(-1);
    mesh->fillFaceTags(-1);
    for (int i = 0; i < parent->vertexMap.count; i++)
        if (Vertex* v = parent->vertexMap.data[i].child)
            v->tag = i;
    for (int i = 0; i < parent->edgeMap.count; i++)
        if (Edge* e = parent->edgeMap.data[i].child)
            e->tag = i;
    for (int i = 0; i < parent->faceMap.count; i++)
        if (Face* f = parent->faceMap.data[i].child)
            f->tag = i;
}

void SubdivisionLevels::addLevel()
{
    LevelUpkeepClock upkeep;
    if (displayLevel + 1 < levels.count) {
        displayLevel = displayLevel + 1 < 0 ? 0 : displayLevel + 1;
        if (InnerShape* mesh = levels.data[displayLevel]->mesh)
            mesh->refresh(true, true, -1);
        return;
    }
    displayLevel = levels.count - 1;
    SubdivisionLevel* parent = levels.data[displayLevel];
    tagParentForBuild(parent);
    retakeBaseFaceRecords();
    retakeFacelessEdges(*this);
    retakeBasePoints(*this);

    // Each map with a sixteenth to spare: an edit appends the entries of what it made.
    auto withSlack = [](int n) { return n + n / 16 + 16; };
    SubdivisionLevel* made = new SubdivisionLevel();
    made->faceMap.reserveExactly(withSlack(baseMesh->faces.count));
    for (Face* f : baseMesh->faces)
        made->faceMap.data[made->faceMap.count++] = FaceMapEntry{f, nullptr, f->corners.count};
    made->edgeMap.reserveExactly(withSlack(baseMesh->edges.count));
    for (Edge* e : baseMesh->edges)
        made->edgeMap.data[made->edgeMap.count++] = EdgeMapEntry{e, nullptr};
    made->vertexMap.reserveExactly(withSlack(baseMesh->vertices.count));
    for (Vertex* v : baseMesh->vertices)
        made->vertexMap.data[made->vertexMap.count++] = VertexMapEntry{v, nullptr};

    InnerShape* mesh = buildLevel(parent->mesh, made);
    mesh->mirror.set(baseMesh->mirror.point, baseMesh->mirror.normal);
    levels.append(made);
    ++meshStamp;
    displayLevel = levels.count - 1;
}
