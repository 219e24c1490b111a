#include "Managers/SoftSelectionDistance.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

// ---- The two distances

float SceneSelectionManager::pointDistance(const Point3D& p, const Point3D& q)
{
    const double dx = double(p.x) - double(q.x);
    const double dy = double(p.y) - double(q.y);
    const double dz = double(p.z) - double(q.z);
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// In the plane of the triangle, s at (0, 0), g at (e, 0), w above the line s-g and the
// source below it, where its distances to s and g are ds and dg:
//
//          w
//         / \          the straight line from the source to w crosses s-g at t (0 at s,
//        /   \         1 at g); only a crossing inside the side gives a path through the
//       s-----g        triangle, else the way round by s or by g.
//        \   /
//        source
float SceneSelectionManager::unfoldedDistance(float e, float a, float ds, float o, float dg)
{
    const float around = std::min(a + ds, o + dg);
    if (e >= ds + dg || dg >= ds + e || ds >= e + dg)
        return around;
    // A side of length 0 leaves an angle undefined; NaN ends here too.
    if (!(e > 0.0f && a > 0.0f && o > 0.0f && ds > 0.0f && dg > 0.0f))
        return around;
    const double E = e, A = a, O = o, S = ds, G = dg;
    // Rounding can push a cosine of a flat triangle just past 1.
    const double cosW = std::clamp((A * A + E * E - O * O) / (2.0 * A * E), -1.0, 1.0);
    const double cosSource = std::clamp((S * S + E * E - G * G) / (2.0 * S * E), -1.0, 1.0);
    const double wx = A * cosW, wy = A * std::sqrt(1.0 - cosW * cosW);
    const double sx = S * cosSource, sy = -S * std::sqrt(1.0 - cosSource * cosSource);
    const double rise = wy - sy;
    if (!(rise > 0.0))
        return around;
    const double x = sx + (-sy / rise) * (wx - sx);
    // Between s and g exactly when x / E lies in [0, 1]; the division only where x itself
    // does not already tell (x / E may round to 1 from above E, or to -0 from below 0).
    if ((x >= 0.0 && x <= E) || (x / E >= 0.0 && x / E <= 1.0))
        return float(std::sqrt((wx - sx) * (wx - sx) + (wy - sy) * (wy - sy)));
    return around;
}

// ---- Nearest seed

namespace {

bool isFinitePoint(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Summed as pointDistance sums, so that a seed inside the box is never nearer than this.
float boxDistance(const float low[3], const float high[3], const Point3D& p)
{
    const double c[3] = {p.x, p.y, p.z};
    double g[3];
    for (int k = 0; k < 3; k++) {
        if (c[k] < low[k])
            g[k] = double(low[k]) - c[k];
        else if (c[k] > high[k])
            g[k] = c[k] - double(high[k]);
        else
            g[k] = 0.0;
    }
    return float(std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]));
}

} // namespace

SeedPointTree::SeedPointTree(const GrowArray<Vertex*>& seeds)
{
    std::vector<float> source;
    source.reserve(size_t(seeds.count) * 3);
    for (const Vertex* v : seeds) {
        if (!isFinitePoint(*v))
            continue;
        source.push_back(v->x);
        source.push_back(v->y);
        source.push_back(v->z);
    }
    const int n = int(source.size() / 3);
    if (n == 0)
        return;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        order[size_t(i)] = i;
    xyz.reserve(source.size());
    nodes.reserve(size_t(2 * (n / leafSize + 1)));
    build(order, 0, n, source);
}

int SeedPointTree::build(std::vector<int>& order, int lo, int hi, const std::vector<float>& source)
{
    const int self = int(nodes.size());
    nodes.push_back(Node{});
    Node node{};
    for (int k = 0; k < 3; k++) {
        node.low[k] = source[size_t(order[size_t(lo)]) * 3 + size_t(k)];
        node.high[k] = node.low[k];
    }
    for (int i = lo + 1; i < hi; i++)
        for (int k = 0; k < 3; k++) {
            const float c = source[size_t(order[size_t(i)]) * 3 + size_t(k)];
            node.low[k] = std::min(node.low[k], c);
            node.high[k] = std::max(node.high[k], c);
        }
    if (hi - lo <= leafSize) {
        node.first = int(xyz.size() / 3);
        for (int i = lo; i < hi; i++)
            for (int k = 0; k < 3; k++)
                xyz.push_back(source[size_t(order[size_t(i)]) * 3 + size_t(k)]);
        node.end = node.first + (hi - lo);
        node.right = -1;
        nodes[size_t(self)] = node;
        return self;
    }
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (node.high[k] - node.low[k] > node.high[axis] - node.low[axis])
            axis = k;
    const int mid = (lo + hi) / 2;
    std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi, [&](int l, int r) {
        return source[size_t(l) * 3 + size_t(axis)] < source[size_t(r) * 3 + size_t(axis)];
    });
    node.first = self + 1;
    node.end = 0;
    build(order, lo, mid, source);
    node.right = build(order, mid, hi, source);
    nodes[size_t(self)] = node;
    return self;
}

float SeedPointTree::nearestWithin(const Point3D& p, float limit) const
{
    if (nodes.empty() || !(limit > 0.0f))
        return -1.0f;
    // Most vertices of a large mesh lie well away from every seed: one axis tells.
    const Node& root = nodes[0];
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; k++)
        if (double(root.low[k]) - c[k] >= limit || c[k] - double(root.high[k]) >= limit)
            return -1.0f;
    float best = limit;
    // Depth stays below 2 log2(seeds) + 2: halves to the leaves, the far sibling of each.
    std::pair<int, float> stack[128];
    int top = 0;
    stack[top++] = {0, boxDistance(nodes[0].low, nodes[0].high, p)};
    while (top > 0) {
        const std::pair<int, float> entry = stack[--top];
        if (!(entry.second < best))
            continue;
        const Node& node = nodes[size_t(entry.first)];
        if (node.end > 0) {
            for (int i = node.first; i < node.end; i++) {
                const Point3D seed(xyz[size_t(i) * 3], xyz[size_t(i) * 3 + 1], xyz[size_t(i) * 3 + 2]);
                const float d = SceneSelectionManager::pointDistance(p, seed);
                if (d < best)
                    best = d;
            }
            continue;
        }
        const Node& left = nodes[size_t(node.first)];
        const Node& right = nodes[size_t(node.right)];
        const float dl = boxDistance(left.low, left.high, p);
        const float dr = boxDistance(right.low, right.high, p);
        // The nearer child is looked at first, so the farther one is often passed over.
        if (dl <= dr) {
            stack[top++] = {node.right, dr};
            stack[top++] = {node.first, dl};
        } else {
            stack[top++] = {node.first, dl};
            stack[top++] = {node.right, dr};
        }
    }
    return best < limit ? best : -1.0f;
}

void sphericalSoftDistances(const InnerShape& shape, const SeedPointTree& seeds, float radius, std::vector<float>& D)
{
    if (seeds.isEmpty() || !(radius > 0.0f))
        return;
    for (int j = 0; j < shape.vertices.count; j++) {
        if (D[size_t(j)] == 0.0f)
            continue;
        const Vertex* v = shape.vertices.data[j];
        if (!isFinitePoint(*v))
            continue;
        const float d = seeds.nearestWithin(*v, radius);
        if (d >= 0.0f && (D[size_t(j)] < 0.0f || D[size_t(j)] > d))
            D[size_t(j)] = d;
    }
}

// ---- Distance along the surface

SurfaceDistances::SurfaceDistances() : stampKey(getUniqueLargeInt()) {}

bool SurfaceDistances::prepare(InnerShape& mesh)
{
    if (shape == &mesh && !mesh.hasChangedSinceStamp(stampKey) && vertexCount == mesh.vertices.count &&
        faceCount == mesh.faces.count)
        return true;
    shape = &mesh;
    vertexCount = mesh.vertices.count;
    faceCount = mesh.faces.count;
    mesh.stampChangeCount(stampKey);
    weighedKnown = false;
    weighedLast.clear();
    const int n = vertexCount;
    // Indices become list positions: a seed finds its place by its index.
    for (int j = 0; j < n; j++) {
        mesh.vertices.data[j]->index = j;
        mesh.vertices.data[j]->mark = j;
    }
    // Each face's corners by position (outer ring, then holes), -1 for a corner whose vertex
    // is not this shape's own; and the longest side of any ring.
    longestSide = 0.0f;
    std::vector<int> faceStart(size_t(faceCount) + 1, 0);
    faceCorners.clear();
    for (int fi = 0; fi < faceCount; fi++) {
        const Face* f = mesh.faces.data[fi];
        auto ring = [&](const GrowArray<FaceCorner>& corners) {
            for (int i = 0; i < corners.count; i++) {
                const Vertex* v = corners.data[i].vertex;
                const Vertex* after = corners.data[(i + 1) % corners.count].vertex;
                const int m = v ? v->mark : -1;
                const bool own = m >= 0 && m < n && mesh.vertices.data[m] == v;
                faceCorners.push_back(own ? m : -1);
                if (own && after)
                    longestSide = std::max(longestSide, SceneSelectionManager::pointDistance(*v, *after));
            }
        };
        ring(f->corners);
        for (const Face& hole : f->holes)
            ring(hole.corners);
        faceStart[size_t(fi) + 1] = int(faceCorners.size());
    }
    // Each vertex's faces: a count per vertex, then the faces filled in behind running starts.
    vertexStart.assign(size_t(n) + 1, 0);
    for (int m : faceCorners)
        if (m >= 0)
            vertexStart[size_t(m) + 1]++;
    for (int i = 0; i < n; i++)
        vertexStart[size_t(i) + 1] += vertexStart[size_t(i)];
    fan.resize(size_t(vertexStart[size_t(n)]));
    std::vector<int> next(vertexStart.begin(), vertexStart.end() - 1);
    for (int fi = 0; fi < faceCount; fi++)
        for (int k = faceStart[size_t(fi)]; k < faceStart[size_t(fi) + 1]; k++)
            if (faceCorners[size_t(k)] >= 0)
                fan[size_t(next[size_t(faceCorners[size_t(k)])]++)] = FanEntry{fi, -1, 0, 0.0f};
    reach.resize(size_t(n));
    for (int i = 0; i < n; i++)
        reach[size_t(i)] = Reach{0u, 0.0f, vertexStart[size_t(i)], vertexStart[size_t(i) + 1]};
    seen.assign(size_t(n), Seen{0u, 0u, 0.0f, 0.0f, 0.0f});
    run = 0;
    moveClock = 1;
    faceTriangles.resize(size_t(faceCount));
    for (int fi = 0; fi < faceCount; fi++)
        faceTriangles[size_t(fi)] = FaceTriangles{-1, 0, 0u, 0u, 0.0f, faceStart[size_t(fi)], faceStart[size_t(fi) + 1]};
    triangles.clear();
    wastedTriangles = 0;
    return false;
}

int SurfaceDistances::positionOf(const Vertex* v) const
{
    const int i = v->index;
    return shape && i >= 0 && i < vertexCount && shape->vertices.data[i] == v ? i : -1;
}

void SurfaceDistances::beginRun()
{
    if (++run == 0) {
        // The stamps went round: none may look current.
        for (Seen& p : seen)
            p.checked = 0u;
        for (FaceTriangles& f : faceTriangles)
            f.stamp = 0u;
        run = 1;
    }
    // The set clock far on: every time back to 0 before it can go round.
    if (setClock > 0x80000000u) {
        for (Reach& r : reach)
            r.setAt = 0u;
        for (Triangle& tr : triangles)
            tr.relaxedAt = 0u;
        setClock = 1;
    }
    runStart = ++setClock;
    // Every face made afresh when the clock is near its end or the list mostly waste.
    if (moveClock > 0xf0000000u || (wastedTriangles > 65536 && wastedTriangles > int(triangles.size() / 2))) {
        for (FaceTriangles& f : faceTriangles) {
            f.first = -1;
            f.count = 0;
            f.madeAt = 0u;
        }
        for (Seen& p : seen)
            p.moved = 0u;
        for (FanEntry& e : fan)
            e.first = -1;
        moveClock = 1;
        triangles.clear();
        wastedTriangles = 0;
    }
    // Emptied in their room: each run lists about as many as the last.
    reachedVertices.count = 0;
    reachedFaces.count = 0;
    cornersToSee.count = 0;
    heap.clear();
}

void SurfaceDistances::seed(int i)
{
    Reach& r = reach[size_t(i)];
    if (!(r.setAt > runStart))
        reachedVertices.append(i);
    r.setAt = tick();
    r.distance = 0.0f;
}

void SurfaceDistances::release()
{
    shape = nullptr;
    vertexCount = faceCount = 0;
    weighedKnown = false;
    weighedLast = GrowArray<int>();
    reachedVertices = GrowArray<int>();
    decltype(triangles)().swap(triangles);
    wastedTriangles = 0;
    corners = GrowArray<int>();
    moveClock = 1;
    reachedFaces = GrowArray<int>();
    cornersToSee = GrowArray<int>();
    runSeeds = GrowArray<int>();
    inRange = GrowArray<int>();
    sortRoom = GrowArray<int>();
    for (std::vector<int>* table : {&faceCorners, &vertexStart})
        std::vector<int>().swap(*table);
    std::vector<FanEntry>().swap(fan);
    std::vector<Seen>().swap(seen);
    std::vector<FaceTriangles>().swap(faceTriangles);
    std::vector<uint64_t>().swap(heap);
    std::vector<Reach>().swap(reach);
}

template <class T>
T* SurfaceDistances::LineAligned<T>::allocate(size_t n)
{
    const size_t bytes = (n * sizeof(T) + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

// One run of the front over a shape's kept tables.
struct SurfaceDistances::Front {
    SurfaceDistances& t;
    InnerShape& shape;
    float radius;
    // A corner at or beyond this distance cannot bring a neighbour below the radius: an
    // unfolded distance is at least the corner's own less the side between them.
    float limit;
    // The longest side of the faces reached, beside the one the tables were made with: the
    // two are the same unless the shape has been moved since.
    float longest;
    // Whether every face is looked at as it is first reached this run (corners seen, the
    // cut-off widened), or faces whose triangles were kept are taken as they are, their
    // corners seen once the front has stopped.
    bool careful;
    // A vertex seen to have moved since it was last seen.
    bool movesSeen = false;

    Front(SurfaceDistances& tables, InnerShape& s, float r, bool lookAtEachFace)
        : t(tables), shape(s), radius(r), limit(r + tables.longestSide), longest(tables.longestSide),
          careful(lookAtEachFace)
    {
    }

    // Appended in the room the list kept from the last run, growing only past it.
    static void add(GrowArray<int>& list, int x)
    {
        if (list.count < list.room())
            list.data[list.count++] = x;
        else
            list.append(x);
    }

    // A triangle's seedCorners: the corners at distance 0 in the low bits, and beside them
    // on a face's first triangle whether the triangles hold every corner of the face.
    static constexpr int seedMask = 7;
    static constexpr int allCorners = 8;

    float D(int i) const
    {
        const Reach& r = t.reach[size_t(i)];
        return r.setAt > t.runStart ? r.distance : -1.0f;
    }
    Vertex* vertex(int i) const { return shape.vertices.data[i]; }

    // ---- The heap: nearest first, the lower index first at equal distances. Only
    // distances below the limit enter it, so none is NaN, and none is negative: the bits
    // of the distance above those of the index order the keys as the pairs. A lower
    // distance enters as a new key rather than moving the old one, which then no longer
    // matches the vertex's distance and is passed over when it comes up: distances only
    // fall, so no key comes twice, and no place in the heap has to be kept per vertex.

    static uint64_t key(float d, int v)
    {
        uint32_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return uint64_t(bits) << 32 | uint32_t(v);
    }
    void push(int v, float d)
    {
        std::vector<uint64_t>& h = t.heap;
        const uint64_t k = key(d, v);
        size_t slot = h.size();
        h.push_back(k);
        while (slot > 0) {
            const size_t parent = (slot - 1) / 2;
            if (!(k < h[parent]))
                break;
            h[slot] = h[parent];
            slot = parent;
        }
        h[slot] = k;
    }
    uint64_t popTop()
    {
        std::vector<uint64_t>& h = t.heap;
        const uint64_t top = h[0];
        const uint64_t last = h.back();
        h.pop_back();
        const size_t n = h.size();
        if (n == 0)
            return top;
        size_t slot = 0;
        for (;;) {
            size_t child = 2 * slot + 1;
            if (child >= n)
                break;
            if (child + 1 < n && h[child + 1] < h[child])
                child++;
            if (!(h[child] < last))
                break;
            h[slot] = h[child];
            slot = child;
        }
        h[slot] = last;
        return top;
    }
    // The nearest vertex whose key is its distance now; -1 when none is left.
    int popNearest()
    {
        while (!t.heap.empty()) {
            const uint64_t k = popTop();
            const int v = int(uint32_t(k));
            if (k == key(t.reach[size_t(v)].distance, v))
                return v;
        }
        return -1;
    }

    void set(int i, float d)
    {
        Reach& r = t.reach[size_t(i)];
        if (!(r.setAt > t.runStart))
            add(t.reachedVertices, i);
        r.setAt = t.tick();
        r.distance = d;
        if (d < limit) {
            // Its faces are read when it comes up: fetched now, while the front is elsewhere.
            if (r.fanEnd > r.fanFirst) {
                __builtin_prefetch(t.fan.data() + r.fanFirst);
                __builtin_prefetch(t.fan.data() + r.fanEnd - 1);
            }
            push(i, d);
        }
    }

    // The triangles the vertex that comes up next will relax, fetched while this one is
    // expanded.
    void fetchNext() const
    {
        if (t.heap.empty())
            return;
        const Reach& r = t.reach[size_t(uint32_t(t.heap[0]))];
        for (int k = r.fanFirst; k < r.fanEnd; k++) {
            const FanEntry& e = t.fan[size_t(k)];
            if (e.first >= 0) {
                __builtin_prefetch(t.triangles.data() + e.first);
                __builtin_prefetch(t.triangles.data() + e.first + e.count - 1);
            }
        }
    }

    static bool sameBits(float a, float b)
    {
        uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }

    // A triangle's corners as the steps apply them: straight distances from the seeds in
    // it, else, with two corners known, each corner from the next two in turn. A step
    // whose two distances were both set before the triangle was last relaxed would read
    // what it read then (had one not been known then, it was set since), giving the same
    // distance, which its corner already has or beats: it is passed over. A step read
    // again after a set within the last relax only gives that distance again.
    void relax(Triangle& tr)
    {
        const int* c = tr.corner;
        const uint32_t before = tr.relaxedAt;
        tr.relaxedAt = std::min(t.setClock, UINT32_MAX - 1u);
        const Reach *r0 = &t.reach[size_t(c[0])], *r1 = &t.reach[size_t(c[1])], *r2 = &t.reach[size_t(c[2])];
        // Nothing set since: every step, and the seeds' distances, as they were.
        if (r0->setAt <= before && r1->setAt <= before && r2->setAt <= before)
            return;
        const float d0 = D(c[0]), d1 = D(c[1]), d2 = D(c[2]);
        if (d0 == 0.0f || d1 == 0.0f || d2 == 0.0f) {
            // The seed corners only grow in number; the same ones as last time lower nothing.
            const int seeds = (d0 == 0.0f ? 1 : 0) | (d1 == 0.0f ? 2 : 0) | (d2 == 0.0f ? 4 : 0);
            if (seeds == (tr.seedCorners & seedMask))
                return;
            tr.seedCorners = (tr.seedCorners & ~seedMask) | seeds;
            for (int k = 0; k < 3; k++) {
                if (D(c[k]) != 0.0f)
                    continue;
                for (int m = 1; m < 3; m++) {
                    const int h = c[(k + m) % 3];
                    // The side from corner k to h, whichever way it runs.
                    const float o = tr.side[m == 1 ? k : (k + 2) % 3];
                    const float dh = D(h);
                    if (dh < 0.0f || dh > o)
                        set(h, o);
                }
            }
            return;
        }
        if ((d0 > 0.0f) + (d1 > 0.0f) + (d2 > 0.0f) < 2)
            return;
        // What step 0 sets (corner 2) steps 1 and 2 read after it; what steps 1 and 2 set,
        // an earlier step read before it. So the relax has read every distance set up to its
        // end, or up to just before the first set of steps 1 and 2, when its corners differ.
        uint32_t readUpTo = UINT32_MAX;
        // Corner and side k + 1 and k + 2, round the triangle.
        static constexpr int after[3] = {1, 2, 0}, afterNext[3] = {2, 0, 1};
        for (int k = 0; k < 3; k++) {
            const int k1 = after[k], k2 = afterNext[k];
            const int s = c[k], g = c[k1], w = c[k2];
            const Reach& rs = t.reach[size_t(s)];
            const Reach& rg = t.reach[size_t(g)];
            if (rs.setAt <= before && rg.setAt <= before)
                continue;
            const float ds = D(s), dg = D(g);
            if (!(ds >= 0.0f && dg >= 0.0f))
                continue;
            // s-g is side k, s-w side k + 2 (from w to s), g-w side k + 1.
            const float F = SceneSelectionManager::unfoldedDistance(tr.side[k], tr.side[k2], ds, tr.side[k1], dg);
            const float dw = D(w);
            if (dw < 0.0f || dw > F) {
                if (k > 0 && readUpTo == UINT32_MAX)
                    readUpTo = t.setClock;
                set(w, F);
            }
        }
        if (c[0] != c[1] && c[1] != c[2] && c[2] != c[0])
            tr.relaxedAt = std::min(readUpTo == UINT32_MAX ? t.setClock : readUpTo, UINT32_MAX - 1u);
    }

    // Vertex i's position, looked at once a run: a move since it was last seen takes the
    // next value of the clock.
    void see(int i)
    {
        Seen& p = t.seen[size_t(i)];
        if (p.checked == t.run)
            return;
        p.checked = t.run;
        const Vertex* v = vertex(i);
        if (p.moved == 0u) {
            p.moved = 1u;
        } else if (sameBits(p.x, v->x) && sameBits(p.y, v->y) && sameBits(p.z, v->z)) {
            return;
        } else {
            p.moved = ++t.moveClock;
            movesSeen = true;
            // The faces round it are looked at again when next reached.
            for (int k = t.vertexStart[size_t(i)]; k < t.vertexStart[size_t(i) + 1]; k++)
                takeOutOfEntries(t.fan[size_t(k)].face);
        }
        p.x = v->x;
        p.y = v->y;
        p.z = v->z;
    }

    // Face fi's triangles taken out of its corners' entries, so that they are not taken
    // again without looking at the face. Each vertex puts them back into its own entry as
    // it next reaches the face by looking at it, so only a move needs to reach them all.
    void takeOutOfEntries(int fi)
    {
        const FaceTriangles& f = t.faceTriangles[size_t(fi)];
        for (int c = f.cornerFirst; c < f.cornerEnd; c++) {
            const int m = t.faceCorners[size_t(c)];
            if (m < 0)
                continue;
            for (int k = t.vertexStart[size_t(m)]; k < t.vertexStart[size_t(m) + 1]; k++)
                if (t.fan[size_t(k)].face == fi)
                    t.fan[size_t(k)] = FanEntry{fi, -1, 0, 0.0f};
        }
    }

    // The first reach this run of a face whose triangles were taken as they were kept:
    // reached, nothing relaxed yet.
    void forgetReads(Triangle* tr, int count)
    {
        for (int j = 0; j < count; j++) {
            tr[j].relaxedAt = t.runStart;
            tr[j].seedCorners &= ~seedMask;
        }
    }

    // The first time this run that the front reaches face fi: its kept triangles when no
    // corner has moved since they were made (their reads forgotten), else made again.
    void reachFace(int fi)
    {
        FaceTriangles& kept = t.faceTriangles[size_t(fi)];
        kept.stamp = t.run;
        // Every corner is looked at, so that triangles made now are made from positions seen.
        bool keep = kept.first >= 0 && kept.madeAt != 0u;
        bool ownCorners = true;
        for (int k = kept.cornerFirst; k < kept.cornerEnd; k++) {
            const int m = t.faceCorners[size_t(k)];
            if (m < 0) {
                ownCorners = false;
                continue;
            }
            see(m);
            keep = keep && t.seen[size_t(m)].moved <= kept.madeAt;
        }
        if (keep && ownCorners) {
            forgetReads(t.triangles.data() + kept.first, kept.count);
            longest = std::max(longest, kept.ringLongest);
            limit = radius + longest;
        } else {
            trianglesOf(fi, ownCorners);
        }
    }

    // Whether every corner of the face is a corner of one of its triangles (list, count
    // corners): then the triangles name all the corners to see. Large faces are not asked.
    bool heldInTriangles(const FaceTriangles& f, const int* list, int count) const
    {
        if (f.cornerEnd - f.cornerFirst > 16)
            return false;
        for (int c = f.cornerFirst; c < f.cornerEnd; c++) {
            const int m = t.faceCorners[size_t(c)];
            if (m < 0 || std::find(list, list + count, m) == list + count)
                return false;
        }
        return true;
    }

    void trianglesOf(int fi, bool keepable)
    {
        Face* f = shape.faces.data[fi];
        const int n = shape.vertices.count;
        // The corners' marks become their list positions, which triangleIndices hands back;
        // the sides of the face count towards the cut-off.
        int k = t.faceTriangles[size_t(fi)].cornerFirst;
        float ringLongest = 0.0f;
        auto ring = [&](const GrowArray<FaceCorner>& corners) {
            for (int i = 0; i < corners.count; i++, k++) {
                const int m = t.faceCorners[size_t(k)];
                if (m < 0)
                    continue;
                Vertex* v = corners.data[i].vertex;
                v->mark = m;
                if (const Vertex* after = corners.data[(i + 1) % corners.count].vertex)
                    ringLongest = std::max(ringLongest, SceneSelectionManager::pointDistance(*v, *after));
            }
        };
        ring(f->corners);
        for (const Face& hole : f->holes)
            ring(hole.corners);
        longest = std::max(longest, ringLongest);
        limit = radius + longest;
        GrowArray<int>& list = t.corners;
        list.count = 0;
        f->triangleIndices(list);
        // Whole triples only, each corner a vertex of this shape.
        int count = list.count / 3 * 3;
        for (int i = 0; i < count; i++)
            if (list.data[i] < 0 || list.data[i] >= n)
                count = 0;
        FaceTriangles& kept = t.faceTriangles[size_t(fi)];
        // Made again in the room the face had when they fit; else at the end.
        int at = kept.first;
        if (at >= 0 && count / 3 <= kept.count) {
            t.wastedTriangles += kept.count - count / 3;
        } else {
            if (at >= 0)
                t.wastedTriangles += kept.count;
            at = int(t.triangles.size());
            t.triangles.resize(t.triangles.size() + size_t(count / 3));
        }
        kept.first = at;
        kept.count = count / 3;
        kept.madeAt = keepable ? t.moveClock : 0u;
        kept.ringLongest = ringLongest;
        for (int i = 0; i < count; i += 3) {
            Triangle& tr = t.triangles[size_t(at + i / 3)];
            for (int m = 0; m < 3; m++)
                tr.corner[m] = list.data[i + m];
            for (int m = 0; m < 3; m++)
                tr.side[m] = SceneSelectionManager::pointDistance(*vertex(tr.corner[m]), *vertex(tr.corner[(m + 1) % 3]));
            // Reached, nothing relaxed yet.
            tr.relaxedAt = t.runStart;
            tr.seedCorners = 0;
        }
        if (count > 0 && heldInTriangles(kept, list.data, count))
            t.triangles[size_t(at)].seedCorners = allCorners;
    }

    void expand(int u)
    {
        const Reach& r = t.reach[size_t(u)];
        for (int k = r.fanFirst; k < r.fanEnd; k++) {
            const FanEntry e = t.fan[size_t(k)];
            int first = e.first, count = e.count;
            if (careful || first < 0) {
                if (t.faceTriangles[size_t(e.face)].stamp != t.run)
                    reachFace(e.face);
                const FaceTriangles& f = t.faceTriangles[size_t(e.face)];
                first = f.first;
                count = f.count;
                // Faces with no triangles are looked at every time, as are those made for
                // one run; any other face's triangles stay as they are until a corner is
                // seen to move, which takes them out of every entry.
                if (f.madeAt != 0u && count > 0)
                    t.fan[size_t(k)] = FanEntry{e.face, first, count, f.ringLongest};
            } else if (t.triangles[size_t(first)].relaxedAt < t.runStart) {
                // Kept triangles no corner was seen to move under, reached first this
                // run: as reachFace keeps them, the corners seen after the run (verify).
                forgetReads(t.triangles.data() + first, count);
                longest = std::max(longest, e.ringLongest);
                limit = radius + longest;
                if (t.triangles[size_t(first)].seedCorners & allCorners) {
                    // Its corners are its triangles' corners: those not seen yet this run
                    // (most were, before the front set out) are seen once it has stopped.
                    for (int j = 0; j < count; j++)
                        for (int m : t.triangles[size_t(first + j)].corner)
                            if (t.seen[size_t(m)].checked != t.run)
                                add(t.cornersToSee, m);
                } else {
                    add(t.reachedFaces, e.face);
                }
            }
            for (int j = 0; j < count; j++) {
                Triangle& tr = t.triangles[size_t(first + j)];
                if (tr.corner[0] == u || tr.corner[1] == u || tr.corner[2] == u)
                    relax(tr);
            }
        }
    }

    // After a run that took kept triangles as they were: their corners seen. True when
    // none has moved since, so that the run is the one that looking at each face would
    // have given.
    bool verify()
    {
        const GrowArray<int>& toSee = t.cornersToSee;
        for (int i = 0; i < toSee.count; i++) {
            if (i + 8 < toSee.count)
                __builtin_prefetch(&vertex(toSee.data[i + 8])->x);
            see(toSee.data[i]);
        }
        const GrowArray<int>& faces = t.reachedFaces;
        // The faces lie scattered over the tables, and each step of the way to a corner's
        // position waits on the one before: each is fetched a few faces ahead of the next.
        const int n = faces.count;
        auto faceAt = [&](int i) -> const FaceTriangles& { return t.faceTriangles[size_t(faces.data[i])]; };
        for (int i = 0; i < n; i++) {
            if (i + 12 < n)
                __builtin_prefetch(&faceAt(i + 12));
            if (i + 8 < n)
                __builtin_prefetch(t.faceCorners.data() + faceAt(i + 8).cornerFirst);
            if (i + 4 < n) {
                const FaceTriangles& f = faceAt(i + 4);
                for (int c = f.cornerFirst; c < f.cornerEnd; c++) {
                    const int m = t.faceCorners[size_t(c)];
                    if (m >= 0) {
                        __builtin_prefetch(shape.vertices.data + m);
                        __builtin_prefetch(t.seen.data() + m);
                    }
                }
            }
            if (i + 2 < n) {
                const FaceTriangles& f = faceAt(i + 2);
                for (int c = f.cornerFirst; c < f.cornerEnd; c++) {
                    const int m = t.faceCorners[size_t(c)];
                    if (m >= 0)
                        __builtin_prefetch(&vertex(m)->x);
                }
            }
            const FaceTriangles& f = faceAt(i);
            for (int c = f.cornerFirst; c < f.cornerEnd; c++)
                if (t.faceCorners[size_t(c)] >= 0)
                    see(t.faceCorners[size_t(c)]);
        }
        return !movesSeen;
    }

    void go()
    {
        // The seeds; the heap settles equal distances by position.
        const int seeds = t.reachedVertices.count;
        for (int i = 0; i < seeds; i++)
            push(t.reachedVertices.data[i], 0.0f);
        for (int u = popNearest(); u >= 0; u = popNearest()) {
            fetchNext();
            expand(u);
        }
    }
};

void SurfaceDistances::spread(float radius)
{
    if (!(radius > 0.0f) || !shape || vertexCount == 0)
        return;
    {
        runSeeds.count = 0;
        for (int i : reachedVertices)
            runSeeds.append(i);
        Front quick(*this, *shape, radius, false);
        // What a drag since the last run moved is what that run weighed: seen before the
        // front sets out, a move there sends the faces round it to be made again as they
        // are reached, rather than the whole run to be made again.
        if (weighedKnown) {
            for (int i = 0; i < weighedLast.count; i++) {
                if (i + 8 < weighedLast.count)
                    __builtin_prefetch(&quick.vertex(weighedLast.data[i + 8])->x);
                quick.see(weighedLast.data[i]);
            }
            quick.movesSeen = false;
        }
        quick.go();
        if (quick.verify())
            return;
        // A vertex moved since its faces' triangles were made: the run again, looking at
        // each face as it is reached.
        beginRun();
        for (int i : runSeeds)
            seed(i);
    }
    Front front(*this, *shape, radius, true);
    front.go();
}

void surfaceSoftDistances(InnerShape& shape, float radius, std::vector<float>& D)
{
    if (!(radius > 0.0f) || shape.vertices.count == 0)
        return;
    SurfaceDistances tables;
    tables.prepare(shape);
    tables.beginRun();
    for (int i = 0; i < shape.vertices.count; i++)
        if (D[size_t(i)] == 0.0f)
            tables.seed(i);
    tables.spread(radius);
    for (int i : tables.reached())
        D[size_t(i)] = tables.distance(i);
}

namespace SoftSurfaceTables {

namespace {
std::unordered_map<const SceneSelectionManager*, std::vector<std::shared_ptr<SurfaceDistances>>>& all()
{
    static std::unordered_map<const SceneSelectionManager*, std::vector<std::shared_ptr<SurfaceDistances>>> tables;
    return tables;
}
} // namespace

std::vector<std::shared_ptr<SurfaceDistances>>& of(const SceneSelectionManager* owner) { return all()[owner]; }

void drop(const SceneSelectionManager* owner) { all().erase(owner); }

} // namespace SoftSurfaceTables
