// The four-wide box hierarchy: a binary tree built by binned surface-area splits, folded
// into nodes of four children, and the nearest-first search through it.
#include "Mesh/RayHierarchy.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

using RayMath::Vec3;

namespace {

const int binCount = 16;
const int leafMost = 8;
// The cost of entering a node against one triangle test, for the split decisions.
const float nodeCost = 1.0f;

// A triangle while the tree is built: its box and its place in the input.
struct Prim {
    float lo[3];
    float hi[3];
    int32_t id;
    float centre(int axis) const { return 0.5f * (lo[axis] + hi[axis]); }
};

struct Box {
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    void grow(const float a[3], const float b[3])
    {
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], a[k]);
            hi[k] = std::max(hi[k], b[k]);
        }
    }
    void grow(const Box& b) { grow(b.lo, b.hi); }
    // Half the surface area; an empty box has none.
    float area() const
    {
        if (!(lo[0] <= hi[0]))
            return 0.0f;
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return dx * dy + dy * dz + dz * dx;
    }
};

struct BinaryNode {
    Box box;
    int32_t left = -1, right = -1; // -1: a leaf
    int32_t first = 0, count = 0;
};

// Splits prims[begin, end) in two; returns where the second part starts, or begin when the
// part is better kept as a leaf.
int splitPrims(std::vector<Prim>& prims, int begin, int end, const Box& box)
{
    const int n = end - begin;
    if (n <= 1)
        return begin;
    Box centres;
    for (int i = begin; i < end; i++) {
        const float c[3] = {prims[size_t(i)].centre(0), prims[size_t(i)].centre(1), prims[size_t(i)].centre(2)};
        centres.grow(c, c);
    }
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis])
            axis = k;
    const float extent = centres.hi[axis] - centres.lo[axis];
    auto byCount = [&]() {
        if (n <= leafMost)
            return begin;
        const int mid = begin + n / 2;
        std::nth_element(prims.begin() + begin, prims.begin() + mid, prims.begin() + end,
                         [axis](const Prim& a, const Prim& b) { return a.centre(axis) < b.centre(axis); });
        return mid;
    };
    if (!(extent > 0.0f))
        return byCount();

    Box bins[binCount];
    int counts[binCount] = {};
    const float toBin = float(binCount) / extent;
    auto binOf = [&](const Prim& p) {
        const int b = int((p.centre(axis) - centres.lo[axis]) * toBin);
        return std::min(std::max(b, 0), binCount - 1);
    };
    for (int i = begin; i < end; i++) {
        const Prim& p = prims[size_t(i)];
        const int b = binOf(p);
        bins[b].grow(p.lo, p.hi);
        counts[b]++;
    }
    // Cost of each cut between bins, swept from both sides.
    float rightCost[binCount];
    Box sweep;
    int inSweep = 0;
    for (int b = binCount - 1; b > 0; b--) {
        sweep.grow(bins[b]);
        inSweep += counts[b];
        rightCost[b] = sweep.area() * float(inSweep);
    }
    sweep = Box();
    inSweep = 0;
    float bestCost = INFINITY;
    int bestCut = -1;
    for (int b = 0; b + 1 < binCount; b++) {
        sweep.grow(bins[b]);
        inSweep += counts[b];
        if (inSweep == 0 || inSweep == n)
            continue;
        const float cost = sweep.area() * float(inSweep) + rightCost[b + 1];
        if (cost < bestCost) {
            bestCost = cost;
            bestCut = b + 1;
        }
    }
    if (bestCut < 0)
        return byCount();
    const float area = box.area();
    if (n <= leafMost && float(n) * area <= nodeCost * area + bestCost)
        return begin;
    auto mid = std::partition(prims.begin() + begin, prims.begin() + end,
                              [&](const Prim& p) { return binOf(p) < bestCut; });
    return int(mid - prims.begin());
}

// Woo-style slab test of four boxes at a time against the boxes grown by a margin: it may let
// through a box the ray misses, never turn down one it meets. It also gives a lower bound of
// each entry distance, for skipping boxes beyond the best hit.
struct QuickRay {
    bool zero[3];
    // Axes along which the direction is too small for a slab: they constrain nothing.
    bool tiny[3];
    __m128 origin4[3], inverse4[3], margin4;

    QuickRay(const Vec3& o, const Vec3& d, float margin)
    {
        const float O[3] = {o.x, o.y, o.z};
        const float D[3] = {d.x, d.y, d.z};
        for (int k = 0; k < 3; k++) {
            zero[k] = D[k] == 0.0f;
            tiny[k] = !zero[k] && std::fabs(D[k]) < 1e-20f;
            origin4[k] = _mm_set1_ps(O[k]);
            inverse4[k] = _mm_set1_ps(zero[k] || tiny[k] ? 0.0f : 1.0f / D[k]);
        }
        margin4 = _mm_set1_ps(margin);
    }

    // Bit i set when child i may be entered no farther than limit; enter[i] then holds a
    // lower bound of its entry distance (0 at least).
    unsigned candidates(const RayHierarchy::Node& g, float limit, float enter[4]) const
    {
        __m128 in = _mm_setzero_ps(), out = _mm_set1_ps(limit);
        __m128 ok = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(g.count)),
                                                     _mm_set1_epi32(-1)));
        for (int k = 0; k < 3; k++) {
            const __m128 a = _mm_sub_ps(_mm_load_ps(g.lo[k]), margin4);
            const __m128 b = _mm_add_ps(_mm_load_ps(g.hi[k]), margin4);
            if (zero[k]) {
                ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpge_ps(origin4[k], a), _mm_cmple_ps(origin4[k], b)));
                continue;
            }
            if (tiny[k])
                continue;
            const __m128 t1 = _mm_mul_ps(_mm_sub_ps(a, origin4[k]), inverse4[k]);
            const __m128 t2 = _mm_mul_ps(_mm_sub_ps(b, origin4[k]), inverse4[k]);
            in = _mm_max_ps(in, _mm_min_ps(t1, t2));
            out = _mm_min_ps(out, _mm_max_ps(t1, t2));
        }
        ok = _mm_and_ps(ok, _mm_cmple_ps(in, out));
        _mm_storeu_ps(enter, in);
        return unsigned(_mm_movemask_ps(ok));
    }
};

struct Pending {
    int32_t ref;   // a node, or a leaf's first triangle
    int32_t count; // 0 for a node
    float entry;
};

} // namespace

void RayHierarchy::build(const std::vector<Triangle>& input)
{
    nodes.clear();
    triangles.clear();
    order.clear();
    const int n = int(input.size());
    if (n == 0)
        return;
    std::vector<Prim> prims(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        const Triangle& t = input[size_t(i)];
        const float a[3] = {t.c0.x, t.c0.y, t.c0.z};
        const float b[3] = {t.c0.x + t.e1.x, t.c0.y + t.e1.y, t.c0.z + t.e1.z};
        const float c[3] = {t.c0.x + t.e2.x, t.c0.y + t.e2.y, t.c0.z + t.e2.z};
        Prim& p = prims[size_t(i)];
        for (int k = 0; k < 3; k++) {
            p.lo[k] = std::min({a[k], b[k], c[k]});
            p.hi[k] = std::max({a[k], b[k], c[k]});
        }
        p.id = i;
    }

    // The binary tree, without recursion: a badly balanced input cannot exhaust the stack.
    std::vector<BinaryNode> binary;
    binary.reserve(size_t(n) + 1);
    binary.emplace_back();
    binary[0].first = 0;
    binary[0].count = n;
    std::vector<int> work{0};
    while (!work.empty()) {
        const int at = work.back();
        work.pop_back();
        const int begin = binary[size_t(at)].first, end = begin + binary[size_t(at)].count;
        Box box;
        for (int i = begin; i < end; i++)
            box.grow(prims[size_t(i)].lo, prims[size_t(i)].hi);
        binary[size_t(at)].box = box;
        const int mid = splitPrims(prims, begin, end, box);
        if (mid == begin)
            continue;
        const int left = int(binary.size());
        binary.emplace_back();
        binary.emplace_back();
        binary[size_t(left)].first = begin;
        binary[size_t(left)].count = mid - begin;
        binary[size_t(left) + 1].first = mid;
        binary[size_t(left) + 1].count = end - mid;
        binary[size_t(at)].left = left;
        binary[size_t(at)].right = left + 1;
        work.push_back(left + 1);
        work.push_back(left);
    }

    // Folded four-wide: a node takes its binary children, then opens the largest inner one
    // among them while there is room.
    nodes.reserve(binary.size() / 3 + 1);
    nodes.emplace_back();
    std::vector<std::pair<int, int>> fold{{0, 0}}; // binary node, four-wide node
    while (!fold.empty()) {
        const int b = fold.back().first, slot = fold.back().second;
        fold.pop_back();
        int lanes[4];
        int used = 0;
        if (binary[size_t(b)].left < 0) {
            lanes[used++] = b;
        } else {
            lanes[used++] = binary[size_t(b)].left;
            lanes[used++] = binary[size_t(b)].right;
        }
        while (used < 4) {
            int open = -1;
            for (int i = 0; i < used; i++) {
                const BinaryNode& c = binary[size_t(lanes[i])];
                if (c.left >= 0 && (open < 0 || c.box.area() > binary[size_t(lanes[open])].box.area()))
                    open = i;
            }
            if (open < 0)
                break;
            const BinaryNode& c = binary[size_t(lanes[open])];
            lanes[open] = c.left;
            lanes[used++] = c.right;
        }
        for (int i = 0; i < 4; i++) {
            int32_t child = 0, count = -1;
            Box box;
            if (i < used) {
                const BinaryNode& c = binary[size_t(lanes[i])];
                box = c.box;
                if (c.left < 0) {
                    child = c.first;
                    count = c.count;
                } else {
                    child = int32_t(nodes.size());
                    count = 0;
                    nodes.emplace_back();
                    fold.push_back({lanes[i], child});
                }
            } else {
                for (int k = 0; k < 3; k++)
                    box.lo[k] = box.hi[k] = 0.0f;
            }
            Node& node = nodes[size_t(slot)];
            for (int k = 0; k < 3; k++) {
                node.lo[k][i] = box.lo[k];
                node.hi[k][i] = box.hi[k];
            }
            node.child[i] = child;
            node.count[i] = count;
        }
    }

    triangles.resize(size_t(n));
    order.resize(size_t(n));
    for (int i = 0; i < n; i++) {
        triangles[size_t(i)] = input[size_t(prims[size_t(i)].id)];
        order[size_t(i)] = prims[size_t(i)].id;
    }
}

int RayHierarchy::nearest(const Vec3& o, const Vec3& d, float scale, float best, float& tOut, float& uOut,
                          float& vOut, int& tests) const
{
    if (nodes.empty())
        return -1;
    const float largest = std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)});
    const QuickRay quick(o, d, 1e-5f * (scale + largest) + 1e-30f);
    // Boxes are skipped when they start beyond the best hit by more than the rounding of the
    // two computations, so a box is skipped only when nothing in it can win or tie.
    const float margin = 1e-4f * (scale + largest);
    float bestT = best;
    float limit = bestT + margin + 1e-4f * std::fabs(bestT);
    int bestAt = -1, bestOrder = -1;
    float bestU = 0.0f, bestV = 0.0f;

    // The nearest child is taken next at once; the others wait on the stack, farthest at the
    // bottom. A node puts at most three there.
    thread_local std::vector<Pending> stack;
    size_t top = 0;
    Pending here{0, 0, 0.0f};
    for (;;) {
        if (here.count > 0) {
            const int end = here.ref + here.count;
            for (int k = here.ref; k < end; k++) {
                const Triangle& tri = triangles[size_t(k)];
                float t, u, v;
                tests++;
                if (!RayMath::rayTriangleEdges(o, d, tri.c0, tri.e1, tri.e2, t, u, v))
                    continue;
                if (!(t >= 0.0f))
                    continue;
                if (t < bestT || (t == bestT && bestAt >= 0 && order[size_t(k)] < bestOrder)) {
                    bestT = t;
                    bestAt = k;
                    bestOrder = order[size_t(k)];
                    bestU = u;
                    bestV = v;
                    limit = bestT + margin + 1e-4f * std::fabs(bestT);
                }
            }
        } else {
            const Node& node = nodes[size_t(here.ref)];
            float enter[4];
            const unsigned mask = quick.candidates(node, limit, enter);
            if (mask) {
                Pending next[4];
                int found = 0;
                for (int lane = 0; lane < 4; lane++) {
                    if (!(mask & (1u << lane)))
                        continue;
                    // Kept in falling order of entry.
                    const Pending p{node.child[lane], node.count[lane], enter[lane]};
                    int at = found++;
                    while (at > 0 && next[at - 1].entry < p.entry) {
                        next[at] = next[at - 1];
                        at--;
                    }
                    next[at] = p;
                }
                if (stack.size() < top + 4)
                    stack.resize(top + 64);
                for (int i = 0; i + 1 < found; i++)
                    stack[top++] = next[i];
                here = next[found - 1];
                continue;
            }
        }
        // The nearest box still waiting that may hold a hit.
        bool more = false;
        while (top > 0) {
            here = stack[--top];
            if (here.entry <= limit) {
                more = true;
                break;
            }
        }
        if (!more)
            break;
    }
    if (bestAt < 0)
        return -1;
    tOut = bestT;
    uOut = bestU;
    vOut = bestV;
    return bestOrder;
}
