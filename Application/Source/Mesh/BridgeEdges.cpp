// Bridging two separate runs of edges (open chains or closed loops) by a band of quads.
//
// The edges are split into two connected groups; the pair of edges that face each other
// best once group A is moved onto group B's centroid starts the band, and the band then
// grows one edge of each group at a time along the two sides of the first quad. The quads
// are appended in order as appendPolygon appends one (orientation, texture coordinates,
// symmetry), only after all marking is done, and without a pass over the whole mesh each.
//
//   A:  a1 ---- a0 ---- ...        first quad (closed bridge): a1, a0, b0, b1
//       |7      |8                 vertex marks 7 and 8 name the two sides along
//   B:  b1 ---- b0 ---- ...        which the band grows, pairing a vertex of A with one of B
//
// Thousands of bridged edges stay cheap: the grouping's sweeps, the nearest pair and the
// first free edge on a side are found through per-vertex edge lists, heaps of list
// positions and a tree of midpoints, giving what the plain scans give.

#include "Base/InnerShape.h"
#include "Mesh/AppendPolygons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace {

const int EdgeFree = -1;
const int EdgeBridged = 9;
const int SideOne = 7;
const int SideTwo = 8;

// For each end vertex, the positions in a list of edges that end there.
class EdgesAtVertex {
public:
    explicit EdgesAtVertex(const GrowArray<Edge*>& list)
    {
        number.reserve(size_t(list.count));
        for (const Edge* e : list)
            for (const Vertex* v : {e->end1, e->end2})
                if (number.emplace(v, int(number.size())).second)
                    start.push_back(0);
        start.push_back(0);
        for (const Edge* e : list) {
            start[size_t(number[e->end1])]++;
            if (e->end2 != e->end1)
                start[size_t(number[e->end2])]++;
        }
        int sum = 0;
        for (int& s : start) {
            const int n = s;
            s = sum;
            sum += n;
        }
        positions.resize(size_t(sum));
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int k = 0; k < list.count; k++) {
            const Edge* e = list.data[k];
            positions[size_t(fill[size_t(number[e->end1])]++)] = k;
            if (e->end2 != e->end1)
                positions[size_t(fill[size_t(number[e->end2])]++)] = k;
        }
    }

    template <class Visit>
    void forEach(const Vertex* v, Visit visit) const
    {
        auto found = number.find(v);
        if (found == number.end())
            return;
        const size_t n = size_t(found->second);
        for (int k = start[n]; k < start[n + 1]; k++)
            visit(positions[size_t(k)]);
    }

private:
    std::unordered_map<const Vertex*, int> number;
    std::vector<int> start;
    std::vector<int> positions;
};

using MinHeap = std::priority_queue<int64_t, std::vector<int64_t>, std::greater<int64_t>>;

// Gathers into group the work-list edges connected through shared vertices to the first
// free one, in the order they join: repeated sweeps over the list in which an edge joins when
// an end already carries groupMark (the first free edge of the first sweep joins anyway).
// The sweeps are not run: an edge at position k next to a vertex marked at position j of
// sweep s would join at (s, k) when k > j, else at (s + 1, k); taking the joins in that
// order from a heap gives the sweeps' order at the cost of the edges' own ends.
void collectGroup(const GrowArray<Edge*>& work, const EdgesAtVertex& at, int groupMark, GrowArray<Edge*>& group)
{
    int first = 0;
    while (first < work.count && work.data[first]->mark != EdgeFree)
        first++;
    if (first == work.count)
        return;
    const int64_t n = work.count;
    MinHeap joins; // sweep * n + position
    joins.push(first);
    while (!joins.empty()) {
        const int64_t key = joins.top();
        joins.pop();
        const int64_t sweep = key / n;
        const int j = int(key % n);
        Edge* e = work.data[j];
        if (e->mark != EdgeFree)
            continue;
        e->mark = groupMark;
        group.append(e);
        for (Vertex* v : {e->end1, e->end2}) {
            if (v->mark == groupMark)
                continue;
            v->mark = groupMark;
            at.forEach(v, [&](int k) {
                if (work.data[k]->mark == EdgeFree)
                    joins.push((k > j ? sweep : sweep + 1) * n + k);
            });
        }
    }
}

Point3D midpoint(const Edge* e) { return *e->end1 + (*e->end2 - *e->end1) * 0.5f; }

// Taken in double, compared in single precision.
float bridgeDistance(const Point3D& a, const Point3D& b)
{
    double dx = double(a.x - b.x), dy = double(a.y - b.y), dz = double(a.z - b.z);
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The group's edges with an end of valence 1 within the group (the ends of open chains);
// all its edges when there are fewer than two of those. Returns whether it fell back.
bool collectCandidates(const GrowArray<Edge*>& group, GrowArray<Edge*>& candidates)
{
    for (Edge* e : group)
        if (e->end1->tag == 1 || e->end2->tag == 1)
            candidates.append(e);
    if (candidates.count >= 2)
        return false;
    candidates = group;
    return true;
}

GrowArray<Vertex*> quadOf(Vertex* a, Vertex* b, Vertex* c, Vertex* d)
{
    GrowArray<Vertex*> quad;
    quad.reserve(4);
    quad.append(a);
    quad.append(b);
    quad.append(c);
    quad.append(d);
    return quad;
}

// The first edge of the group, in group order, not yet bridged and with an end on side
// (either side when side is 0). Each heap holds the group positions of the edges at the
// vertices that were put on its side; an entry no longer fit is dropped, since putting a
// vertex on the side again brings its edges back.
class SideQueues {
public:
    explicit SideQueues(const GrowArray<Edge*>& group) : group(group), at(group) {}

    void putOnSide(Vertex* v, int side)
    {
        v->mark = side;
        at.forEach(v, [&](int k) {
            anySide.push(k);
            (side == SideOne ? one : two).push(k);
        });
    }

    Edge* firstOnSide(int side)
    {
        MinHeap& heap = side == 0 ? anySide : side == SideOne ? one : two;
        while (!heap.empty()) {
            Edge* e = group.data[heap.top()];
            const int m1 = e->end1->mark, m2 = e->end2->mark;
            const bool fits = side == 0 ? (m1 == SideOne || m1 == SideTwo || m2 == SideOne || m2 == SideTwo)
                                        : (m1 == side || m2 == side);
            if (e->mark != EdgeBridged && fits)
                return e;
            heap.pop();
        }
        return nullptr;
    }

private:
    const GrowArray<Edge*>& group;
    EdgesAtVertex at;
    MinHeap anySide, one, two;
};

// A tree of the midpoints of B's candidates, so the pair nearest after the offset is found
// without trying every pair. Ties go to the earlier candidate, as in the plain double loop.
class MidpointTree {
public:
    explicit MidpointTree(const GrowArray<Edge*>& candidates)
    {
        for (int i = 0; i < candidates.count; i++) {
            points.push_back(midpoint(candidates.data[i]));
            order.push_back(i);
        }
        axes.resize(points.size());
        build(0, int(points.size()));
    }

    // Finds the candidate nearest to q if it is nearer than bound, or as near with a smaller
    // number than bestIndex; best and bestIndex are updated.
    void nearest(const Point3D& q, float& best, int& bestIndex) const { search(0, int(points.size()), q, best, bestIndex); }

private:
    static float coordinate(const Point3D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

    void build(int lo, int hi)
    {
        if (hi - lo <= 1)
            return;
        Point3D low = points[size_t(order[size_t(lo)])], high = low;
        for (int i = lo; i < hi; i++) {
            const Point3D& p = points[size_t(order[size_t(i)])];
            low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        const Point3D size = high - low;
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
        const int mid = (lo + hi) / 2;
        std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi, [&](int a, int b) {
            return coordinate(points[size_t(a)], axis) < coordinate(points[size_t(b)], axis);
        });
        axes[size_t(mid)] = axis;
        build(lo, mid);
        build(mid + 1, hi);
    }

    void search(int lo, int hi, const Point3D& q, float& best, int& bestIndex) const
    {
        if (lo >= hi)
            return;
        const int mid = (lo + hi) / 2;
        const int index = order[size_t(mid)];
        const Point3D& p = points[size_t(index)];
        const float d = bridgeDistance(p, q);
        if (d < best || (d == best && index < bestIndex)) {
            best = d;
            bestIndex = index;
        }
        if (hi - lo == 1)
            return;
        const int axis = axes[size_t(mid)];
        const double gap = double(coordinate(q, axis)) - double(coordinate(p, axis));
        const bool lowFirst = gap < 0.0;
        search(lowFirst ? lo : mid + 1, lowFirst ? mid : hi, q, best, bestIndex);
        // The distance is rounded to single precision: a margin keeps the cut safe.
        if (std::fabs(gap) <= double(best) * (1.0 + 1e-5) + 1e-30)
            search(lowFirst ? mid + 1 : lo, lowFirst ? hi : mid, q, best, bestIndex);
    }

    std::vector<Point3D> points;
    std::vector<int> order;
    std::vector<int> axes;
};

bool finiteMidpoints(const GrowArray<Edge*>& edges)
{
    for (const Edge* e : edges) {
        const Point3D m = midpoint(e);
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z))
            return false;
    }
    return true;
}

// The starting pair: the candidates nearest once A is moved by offset; the first pair
// examined (A outer, B inner) wins ties.
void nearestPair(const GrowArray<Edge*>& candidatesA, const GrowArray<Edge*>& candidatesB, const Point3D& offset,
                 Edge*& e1, Edge*& e2)
{
    const int64_t pairs = int64_t(candidatesA.count) * candidatesB.count;
    float best = 0.0f;
    if (pairs <= 4096 || !finiteMidpoints(candidatesA) || !finiteMidpoints(candidatesB) ||
        !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) {
        for (Edge* ca : candidatesA) {
            const Point3D movedA = midpoint(ca) + offset;
            for (Edge* cb : candidatesB) {
                float d = bridgeDistance(midpoint(cb), movedA);
                if (!e1 || d < best) {
                    e1 = ca;
                    e2 = cb;
                    best = d;
                }
            }
        }
        return;
    }
    const MidpointTree tree(candidatesB);
    best = std::numeric_limits<float>::infinity();
    for (Edge* ca : candidatesA) {
        float nearest = best;
        int index = std::numeric_limits<int>::max();
        tree.nearest(midpoint(ca) + offset, nearest, index);
        if (index != std::numeric_limits<int>::max() && (!e1 || nearest < best)) {
            e1 = ca;
            e2 = candidatesB.data[index];
            best = nearest;
        }
    }
}

} // namespace

bool InnerShape::bridgeEdges(const GrowArray<Edge*>& list)
{
    bumpChangeCount();
    // Only this mesh's edges can be bridged: a face through another mesh's vertices would
    // tie the two meshes' elements together.
    PointerArray<Edge> work;
    collectOwnEdges(list, work);
    fillVertexMarks(-1);
    fillEdgeMarks(EdgeFree);

    PointerArray<Edge> groupA, groupB;
    {
        const EdgesAtVertex at(work);
        collectGroup(work, at, 1, groupA);
        collectGroup(work, at, 2, groupB);
    }
    if (groupA.count == 0 || groupB.count == 0)
        return false;

    PointerArray<Vertex> endsA, endsB;
    collectEdgeVertices(groupA, endsA);
    collectEdgeVertices(groupB, endsB);
    const Point3D offset = centroidOfPoints(endsB) - centroidOfPoints(endsA);

    for (Vertex* v : vertices) {
        v->mark = -1;
        v->tag = 0;
    }
    for (Edge* e : edges) {
        e->setSelected(false);
        e->mark = EdgeFree;
    }
    for (const PointerArray<Edge>* group : {&groupA, &groupB}) {
        for (Edge* e : *group) {
            e->end1->tag++;
            e->end2->tag++;
        }
    }

    PointerArray<Edge> candidatesA, candidatesB;
    const bool closedA = collectCandidates(groupA, candidatesA);
    const bool closedB = collectCandidates(groupB, candidatesB);
    const bool closed = closedA || closedB;

    Edge* e1 = nullptr;
    Edge* e2 = nullptr;
    nearestPair(candidatesA, candidatesB, offset, e1, e2);
    SideQueues sidesA(groupA), sidesB(groupB);

    GrowArray<GrowArray<Vertex*>> quads;
    Vertex* a0 = e1->end1;
    Vertex* a1 = e1->end2;
    Vertex* b0 = e2->end1;
    Vertex* b1 = e2->end2;
    if (closed) {
        const Point3D movedA0 = *a0 + offset;
        if (bridgeDistance(movedA0, *b1) > bridgeDistance(movedA0, *b0)) {
            quads.append(quadOf(a1, a0, b0, b1));
            sidesB.putOnSide(b0, SideTwo);
            sidesB.putOnSide(b1, SideOne);
        } else {
            quads.append(quadOf(a1, a0, b1, b0));
            sidesB.putOnSide(b1, SideTwo);
            sidesB.putOnSide(b0, SideOne);
        }
        sidesA.putOnSide(a1, SideOne);
        sidesA.putOnSide(a0, SideTwo);
    } else {
        Vertex* a = a0->tag == 1 ? a0 : a1;
        Vertex* b = b0->tag == 1 ? b0 : b1;
        Vertex* aOther = e1->otherEnd(a);
        Vertex* bOther = e2->otherEnd(b);
        quads.append(quadOf(a, b, bOther, aOther));
        sidesA.putOnSide(a, SideOne);
        sidesB.putOnSide(b, SideOne);
        sidesA.putOnSide(aOther, SideTwo);
        sidesB.putOnSide(bOther, SideTwo);
    }
    e1->mark = EdgeBridged;
    e2->mark = EdgeBridged;

    // The side is chosen by whichever of A's remaining edges comes first in group order;
    // the band stops for good once a side of A, or its match in B, has run out.
    for (;;) {
        Edge* ea = sidesA.firstOnSide(0);
        if (!ea)
            break;
        Vertex* p;
        if (ea->end1->mark == SideOne)
            p = ea->end1;
        else if (ea->end2->mark == SideOne)
            p = ea->end2;
        else if (ea->end1->mark == SideTwo)
            p = ea->end1;
        else
            p = ea->end2;
        const int side = p->mark;
        ea->mark = EdgeBridged;

        Edge* eb = sidesB.firstOnSide(side);
        if (!eb)
            break;
        Vertex* q = eb->end1->mark == side ? eb->end1 : eb->end2;
        eb->mark = EdgeBridged;

        Vertex* pNext = otherEndOfEdge(ea, p);
        Vertex* qNext = otherEndOfEdge(eb, q);
        sidesA.putOnSide(pNext, side);
        sidesB.putOnSide(qNext, side);
        quads.append(quadOf(q, p, pNext, qNext));
    }

    appendPolygons(*this, quads);
    return true;
}
