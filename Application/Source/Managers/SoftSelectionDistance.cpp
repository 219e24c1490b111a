#include "Managers/SoftSelectionDistance.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
    const double t = x / E;
    if (t >= 0.0 && t <= 1.0)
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

namespace {

// The front's tables, kept from one call to the next: a large mesh would otherwise fault in
// tens of megabytes of fresh pages at every selection change.
struct SurfaceTables {
    // Each face's triangles, made when the front first reaches it: first is -1 until then.
    std::vector<int> first, count;
    GrowArray<int> triangles;
    std::vector<std::pair<float, int>> heap;
    // Each vertex's faces: faceAt[start[v]] up to faceAt[start[v + 1]], outer and hole rings.
    std::vector<int> start, next, faceAt;
    GrowArray<int> reached;
};

struct SurfaceFront {
    InnerShape& shape;
    std::vector<float>& D;
    float limit = 0.0f;
    SurfaceTables& tables;
    std::vector<int>& first;
    std::vector<int>& count;
    GrowArray<int>& triangles;
    std::vector<std::pair<float, int>>& heap;
    std::vector<int>& start;
    std::vector<int>& faceAt;
    GrowArray<int>& reached;
    // The longest side of any face ring, found while the face lists are made.
    float longestSide = 0.0f;

    SurfaceFront(InnerShape& s, std::vector<float>& d, SurfaceTables& t)
        : shape(s), D(d), tables(t), first(t.first), count(t.count), triangles(t.triangles), heap(t.heap),
          start(t.start), faceAt(t.faceAt), reached(t.reached)
    {
        // Every entry is -1 between calls (reached faces are put back at the end), so only
        // new room is filled.
        if (first.size() < size_t(s.faces.count)) {
            first.resize(size_t(s.faces.count), -1);
            count.resize(size_t(s.faces.count), 0);
        }
        triangles.count = 0;
        heap.clear();
    }
    ~SurfaceFront()
    {
        for (int i = 0; i < reached.count; i++)
            first[size_t(reached[i])] = -1;
        reached.clear();
    }

    // The mesh keeps no face list per vertex, so one is made: a count per vertex, then the
    // faces filled in behind running starts. Corners whose vertex is not this shape's own
    // (by its numbered mark) are passed over.
    void listFacesOfVertices()
    {
        const int n = shape.vertices.count;
        start.assign(size_t(n) + 1, 0);
        auto eachCorner = [&](auto&& visit) {
            for (int fi = 0; fi < shape.faces.count; fi++) {
                const Face* f = shape.faces.data[fi];
                auto ring = [&](const GrowArray<FaceCorner>& corners) {
                    for (const FaceCorner& c : corners) {
                        const int m = c.vertex ? c.vertex->mark : -1;
                        if (m >= 0 && m < n && shape.vertices.data[m] == c.vertex)
                            visit(m, fi);
                    }
                };
                ring(f->corners);
                for (const Face& hole : f->holes)
                    ring(hole.corners);
            }
        };
        for (const Face* f : shape.faces) {
            auto ring = [&](const GrowArray<FaceCorner>& corners) {
                for (int i = 0; i < corners.count; i++) {
                    const Vertex* v = corners.data[i].vertex;
                    const Vertex* after = corners.data[(i + 1) % corners.count].vertex;
                    const int m = v ? v->mark : -1;
                    if (m >= 0 && m < n && shape.vertices.data[m] == v) {
                        start[size_t(m) + 1]++;
                        if (after)
                            longestSide = std::max(longestSide, SceneSelectionManager::pointDistance(*v, *after));
                    }
                }
            };
            ring(f->corners);
            for (const Face& hole : f->holes)
                ring(hole.corners);
        }
        for (int i = 0; i < n; i++)
            start[size_t(i) + 1] += start[size_t(i)];
        faceAt.resize(size_t(start[size_t(n)]));
        std::vector<int>& next = tables.next;
        next.assign(start.begin(), start.end() - 1);
        eachCorner([&](int m, int fi) { faceAt[size_t(next[size_t(m)]++)] = fi; });
    }

    Vertex* vertex(int i) const { return shape.vertices.data[i]; }

    void set(int i, float d)
    {
        D[size_t(i)] = d;
        if (d < limit) {
            heap.emplace_back(d, i);
            std::push_heap(heap.begin(), heap.end(), std::greater<>());
        }
    }

    // A triangle's corners as the passes apply them: straight distances from the seeds in
    // it, else, with two corners known, each corner from the next two in turn.
    void relax(const int t[3])
    {
        const float d0 = D[size_t(t[0])], d1 = D[size_t(t[1])], d2 = D[size_t(t[2])];
        if (d0 == 0.0f || d1 == 0.0f || d2 == 0.0f) {
            for (int k = 0; k < 3; k++) {
                if (D[size_t(t[k])] != 0.0f)
                    continue;
                for (int m = 1; m < 3; m++) {
                    const int h = t[(k + m) % 3];
                    const float o = SceneSelectionManager::pointDistance(*vertex(t[k]), *vertex(h));
                    if (D[size_t(h)] < 0.0f || D[size_t(h)] > o)
                        set(h, o);
                }
            }
            return;
        }
        if ((d0 > 0.0f) + (d1 > 0.0f) + (d2 > 0.0f) < 2)
            return;
        for (int k = 0; k < 3; k++) {
            const int s = t[k], g = t[(k + 1) % 3], w = t[(k + 2) % 3];
            const float ds = D[size_t(s)], dg = D[size_t(g)];
            if (!(ds >= 0.0f && dg >= 0.0f))
                continue;
            const Vertex* vs = vertex(s);
            const Vertex* vg = vertex(g);
            const Vertex* vw = vertex(w);
            const float F = SceneSelectionManager::unfoldedDistance(SceneSelectionManager::pointDistance(*vs, *vg),
                                                                    SceneSelectionManager::pointDistance(*vs, *vw), ds,
                                                                    SceneSelectionManager::pointDistance(*vg, *vw), dg);
            if (D[size_t(w)] < 0.0f || D[size_t(w)] > F)
                set(w, F);
        }
    }

    void trianglesOf(Face* f, int fi)
    {
        const int start = triangles.count;
        f->triangleIndices(triangles);
        // Whole triples only, each corner a vertex of this shape.
        int n = (triangles.count - start) / 3 * 3;
        for (int i = start; i < start + n; i++)
            if (triangles.data[i] < 0 || triangles.data[i] >= shape.vertices.count)
                n = 0;
        triangles.count = start + n;
        first[size_t(fi)] = start;
        count[size_t(fi)] = n / 3;
        reached.append(fi);
    }

    void expand(int u)
    {
        for (int k = start[size_t(u)]; k < start[size_t(u) + 1]; k++) {
            const int fi = faceAt[size_t(k)];
            Face* f = shape.faces.data[fi];
            if (first[size_t(fi)] < 0)
                trianglesOf(f, fi);
            for (int k = 0; k < count[size_t(fi)]; k++) {
                int t[3];
                for (int c = 0; c < 3; c++)
                    t[c] = triangles.data[first[size_t(fi)] + 3 * k + c];
                if (t[0] == u || t[1] == u || t[2] == u)
                    relax(t);
            }
        }
    }

    void run(float radius)
    {
        listFacesOfVertices();
        // A corner at or beyond this distance cannot bring a neighbour below the radius: an
        // unfolded distance is at least the corner's own less the side between them. (The
        // sides of the faces are the shape's edges that the front can cross.)
        limit = radius + longestSide;
        for (int i = 0; i < shape.vertices.count; i++)
            if (D[size_t(i)] == 0.0f)
                heap.emplace_back(0.0f, i);
        std::make_heap(heap.begin(), heap.end(), std::greater<>());
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const std::pair<float, int> top = heap.back();
            heap.pop_back();
            // An entry left behind when the vertex's distance dropped since.
            if (top.first != D[size_t(top.second)])
                continue;
            expand(top.second);
        }
    }
};

} // namespace

void surfaceSoftDistances(InnerShape& shape, float radius, std::vector<float>& D)
{
    if (!(radius > 0.0f) || shape.vertices.count == 0)
        return;
    // The corners' marks become their list positions, which triangleIndices hands back.
    shape.numberVertexMarks();
    static SurfaceTables tables;
    SurfaceFront front(shape, D, tables);
    front.run(radius);
}
