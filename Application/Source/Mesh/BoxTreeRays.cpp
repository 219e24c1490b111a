// The ray queries of the box tree: the ray/box test, the nearest face hit and the node and
// face collections.
//
// nearestHit answers from a flat copy of the tree that the builds make (RayIndex): boxes and
// triangle edges in arrays, children visited nearest first, and boxes that start beyond the
// best hit so far skipped. None of that changes the answer: a box is still entered only when
// the candidate-plane test admits it, every triangle goes through the same arithmetic, and
// equal distances are settled by the triangles' order in the tree, as a walk of the nodes in
// list order would settle them. A tree changed after its build is searched node by node.

#include "Mesh/BoxTree.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <emmintrin.h>

using RayMath::Vec3;

namespace {

// Woo's candidate-plane test (Graphics Gems). o is the ray's start, d its unit direction.
// On a hit, entry is the distance along d at which the ray enters the box (0 when it starts
// inside).
//
// The walls are closed by a few units of rounding: a ray that enters through a box's edge
// or corner (along a face edge lying on a wall, through a vertex at a corner) computes its
// point on the candidate plane with rounding, which could put it just outside the wall and
// lose every face the box holds, while the triangle test still counts a hit there.
inline bool rayEntersBox(const Vec3& o, const Vec3& d, const float lo[3], const float hi[3], float& entry)
{
    const float O[3] = {o.x, o.y, o.z};
    const float D[3] = {d.x, d.y, d.z};
    float T[3] = {-1.0f, -1.0f, -1.0f};
    bool inside = true;
    for (int k = 0; k < 3; k++) {
        if (O[k] < lo[k]) {
            inside = false;
            if (D[k] != 0.0f)
                T[k] = (lo[k] - O[k]) / D[k];
        } else if (O[k] > hi[k]) {
            inside = false;
            if (D[k] != 0.0f)
                T[k] = (hi[k] - O[k]) / D[k];
        }
    }
    if (inside) {
        entry = 0.0f;
        return true;
    }
    int w = 0;
    if (T[1] > T[w])
        w = 1;
    if (T[2] > T[w])
        w = 2;
    if (std::signbit(T[w]))
        return false;
    for (int k = 0; k < 3; k++) {
        if (k == w)
            continue;
        const float c = O[k] + D[k] * T[w];
        // Rounding of c: of the start, of the product and of the plane it was measured from.
        const float slack = 4.0f * FLT_EPSILON * (std::fabs(O[k]) + std::fabs(D[k] * T[w]) + std::fabs(O[w]) +
                                                  std::max(std::fabs(lo[k]), std::fabs(hi[k])));
        if (c < lo[k] - slack || c > hi[k] + slack)
            return false;
    }
    entry = T[w];
    return true;
}

void cornersOf(const Point3D& lo, const Point3D& hi, float outLo[3], float outHi[3])
{
    outLo[0] = lo.x;
    outLo[1] = lo.y;
    outLo[2] = lo.z;
    outHi[0] = hi.x;
    outHi[1] = hi.y;
    outHi[2] = hi.z;
}

// The ray's start and unit direction as the box test takes them.
void rayOf(const Edge& ray, Vec3& o, Vec3& d)
{
    o = RayMath::vec(*ray.end1);
    d = RayMath::vec(Point3D::normalized(*ray.end2 - *ray.end1));
}

float largestMagnitude(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// A quick slab test against the boxes grown by a margin, four children at a time, run
// before the exact test: it may let through a box the exact test then turns down, never the
// other way round, because the margin is far above the rounding of either. It also gives a
// lower bound of the entry distance, for skipping boxes beyond the best hit.
struct QuickRay {
    Vec3 o;
    float D[3];
    bool zero[3];
    // Axes along which the direction is too small for a slab: they constrain nothing.
    bool tiny[3];
    float margin;
    bool usable;
    __m128 origin4[3], inverse4[3], margin4;

    QuickRay(const Vec3& start, const Vec3& d, float scale) : o(start)
    {
        D[0] = d.x;
        D[1] = d.y;
        D[2] = d.z;
        const float O[3] = {o.x, o.y, o.z};
        margin = 1e-5f * (scale + largestMagnitude(start)) + 1e-30f;
        for (int k = 0; k < 3; k++) {
            zero[k] = D[k] == 0.0f;
            tiny[k] = !zero[k] && std::fabs(D[k]) < 1e-20f;
            origin4[k] = _mm_set1_ps(O[k]);
            inverse4[k] = _mm_set1_ps(zero[k] || tiny[k] ? 0.0f : 1.0f / D[k]);
        }
        margin4 = _mm_set1_ps(margin);
        usable = std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(d.x) &&
                 std::isfinite(d.y) && std::isfinite(d.z) && std::isfinite(margin);
    }

    // Bit i set when child i of the group may be entered no farther than limit; enter[i]
    // then holds a lower bound of its entry distance (0 at least).
    unsigned candidates(const BoxTree::ChildGroup& g, float limit, float enter[4]) const
    {
        __m128 in = _mm_set1_ps(-INFINITY), out = _mm_set1_ps(INFINITY);
        __m128 ok = _mm_castsi128_ps(_mm_set1_epi32(-1));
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
        ok = _mm_and_ps(ok, _mm_cmpge_ps(out, _mm_setzero_ps()));
        ok = _mm_and_ps(ok, _mm_cmple_ps(in, _mm_set1_ps(limit)));
        _mm_storeu_ps(enter, _mm_max_ps(in, _mm_setzero_ps()));
        return unsigned(_mm_movemask_ps(ok));
    }

    // True when the exact test surely admits the box: the start lies in it, or the ray's
    // entry point lies inside the entry face by more than the margin, which leaves the exact
    // test's own rounding no say.
    bool surelyEnters(const float lo[3], const float hi[3]) const
    {
        const float O[3] = {o.x, o.y, o.z};
        // The candidate plane, as the exact test picks it.
        bool inside = true;
        int w = -1;
        float T = -INFINITY;
        for (int k = 0; k < 3; k++) {
            float plane;
            if (O[k] < lo[k])
                plane = lo[k];
            else if (O[k] > hi[k])
                plane = hi[k];
            else
                continue;
            inside = false;
            if (zero[k])
                continue;
            const float t = (plane - O[k]) / D[k];
            if (t > T) {
                T = t;
                w = k;
            }
        }
        if (inside)
            return true;
        if (w < 0 || !(T >= 0.0f))
            return false;
        for (int k = 0; k < 3; k++) {
            if (k == w)
                continue;
            const float c = O[k] + D[k] * T;
            if (!(c >= lo[k] + margin && c <= hi[k] - margin))
                return false;
        }
        return true;
    }
};

struct Pending {
    int node;
    float entry;
};

} // namespace

bool BoxTree::rayHitsBox(const Edge& ray) const
{
    if (!ray.end1 || !ray.end2)
        return false;
    Vec3 o, d;
    rayOf(ray, o, d);
    float lo[3], hi[3], entry;
    cornersOf(minCorner, maxCorner, lo, hi);
    return rayEntersBox(o, d, lo, hi, entry);
}

// ---- Nearest hit

bool BoxTree::nearestHit(const Edge& ray, const Point3D& direction, Face*& face, Point3D& point, Point3D& normal,
                         float& best)
{
    if (!ray.end1 || !ray.end2)
        return false;
    if (rayIndex && rayIndexStamp == shared->edits)
        return nearestHitInIndex(ray, direction, face, point, normal, best);
    return nearestHitInNodes(ray, Point3D(*ray.end1), direction, face, point, normal, best);
}

bool BoxTree::nearestHitInNodes(const Edge& ray, const Point3D& origin, const Point3D& direction, Face*& face,
                                Point3D& point, Point3D& normal, float& best)
{
    if (!rayHitsBox(ray))
        return false;
    if (best == -1.0f)
        best = ray.end1->distanceTo(*ray.end2);
    bool took = false;
    const Vec3 o = RayMath::vec(origin), dir = RayMath::vec(direction);
    for (Geometry* item : items) {
        if (item->geometryType() != GeometryFace)
            continue;
        Face* f = static_cast<Face*>(item);
        const FaceCorner* c = f->corners.data;
        for (int i = 1; i + 1 < f->corners.count; i++) {
            const Vec3 c0 = RayMath::vec(*c[0].vertex);
            float t, u, v;
            IntersectData::totalIntersections.fetch_add(1, std::memory_order_relaxed);
            if (!RayMath::rayTriangleEdges(o, dir, c0, RayMath::sub(RayMath::vec(*c[i].vertex), c0),
                                           RayMath::sub(RayMath::vec(*c[i + 1].vertex), c0), t, u, v))
                continue;
            // A hit behind the start would beat every real one.
            if (!(t >= 0.0f && t < best))
                continue;
            face = f;
            point = origin + direction * t;
            normal = IntersectData::interpolatedNormal(*f, i, u, v);
            best = t;
            took = true;
        }
    }
    for (BoxTree* child : children)
        if (child->nearestHitInNodes(ray, origin, direction, face, point, normal, best))
            took = true;
    return took;
}

void BoxTree::makeRayIndex(const std::vector<RayIndex::Triangle>* fans)
{
    rayIndex.reset(new RayIndex);
    RayIndex& index = *rayIndex;
    // Room for the usual case, triangles and quads, so the arrays are not copied as they grow.
    const size_t items = size_t(itemCount());
    index.triangles.reserve(2 * items);
    index.sources.reserve(2 * items);
    index.nodes.reserve(items / 4 + 1);
    index.nodes.resize(1);
    addToRayIndex(index, 0, fans);
    index.scale = std::max({std::fabs(minCorner.x), std::fabs(minCorner.y), std::fabs(minCorner.z),
                            std::fabs(maxCorner.x), std::fabs(maxCorner.y), std::fabs(maxCorner.z)});
    // The children's boxes side by side, four to a group, for the quick test. A box with a
    // coordinate that is not finite (a mesh gone wrong) leaves the decisions to the exact test.
    index.groups.clear();
    index.finiteBoxes = true;
    for (RayIndex::Node& node : index.nodes) {
        for (int k = 0; k < 3; k++)
            index.finiteBoxes = index.finiteBoxes && std::isfinite(node.lo[k]) && std::isfinite(node.hi[k]);
        node.firstGroup = int32_t(index.groups.size());
        for (int g = 0; g * 4 < node.childCount; g++) {
            ChildGroup group;
            for (int lane = 0; lane < 4; lane++) {
                // Lanes beyond the last child repeat it; the test masks them off.
                const int c = node.firstChild + std::min(g * 4 + lane, node.childCount - 1);
                for (int k = 0; k < 3; k++) {
                    group.lo[k][lane] = index.nodes[size_t(c)].lo[k];
                    group.hi[k][lane] = index.nodes[size_t(c)].hi[k];
                }
            }
            index.groups.push_back(group);
        }
    }
    rayIndexStamp = shared->edits;
}

void BoxTree::addToRayIndex(RayIndex& index, int slot, const std::vector<RayIndex::Triangle>* fans) const
{
    {
        RayIndex::Node& node = index.nodes[size_t(slot)];
        cornersOf(minCorner, maxCorner, node.lo, node.hi);
        node.firstTriangle = int32_t(index.triangles.size());
    }
    for (int k = 0; k < items.count; k++) {
        const ItemBox* box = cachedBox(k);
        if (fans && box && box->firstTriangle >= 0) {
            // A face of the build: its triangles were read then, in the same order.
            Face* f = static_cast<Face*>(items.data[k]);
            for (int j = 0; j < box->triangleCount; j++) {
                index.triangles.push_back((*fans)[size_t(box->firstTriangle + j)]);
                index.sources.push_back({f, 1 + j});
            }
            continue;
        }
        if (items.data[k]->geometryType() != GeometryFace)
            continue;
        Face* f = static_cast<Face*>(items.data[k]);
        const FaceCorner* c = f->corners.data;
        for (int i = 1; i + 1 < f->corners.count; i++) {
            const Vec3 c0 = RayMath::vec(*c[0].vertex);
            index.triangles.push_back({c0, RayMath::sub(RayMath::vec(*c[i].vertex), c0),
                                       RayMath::sub(RayMath::vec(*c[i + 1].vertex), c0)});
            index.sources.push_back({f, i});
        }
    }
    const int first = int(index.nodes.size());
    {
        RayIndex::Node& node = index.nodes[size_t(slot)];
        node.triangleCount = int32_t(index.triangles.size()) - node.firstTriangle;
        node.firstChild = first;
        node.childCount = children.count;
    }
    index.nodes.resize(size_t(first + children.count));
    for (int i = 0; i < children.count; i++)
        children.data[i]->addToRayIndex(index, first + i, fans);
}

bool BoxTree::nearestHitInIndex(const Edge& ray, const Point3D& direction, Face*& face, Point3D& point,
                                Point3D& normal, float& best)
{
    const RayIndex& index = *rayIndex;
    Vec3 o, d;
    rayOf(ray, o, d);
    float entry;
    if (!rayEntersBox(o, d, index.nodes[0].lo, index.nodes[0].hi, entry))
        return false;
    if (best == -1.0f)
        best = ray.end1->distanceTo(*ray.end2);
    const Vec3 dir = RayMath::vec(direction);

    // Box entries are distances along d, hits along direction: only when the two are the same
    // vector may a box that starts beyond the best hit be skipped. The margin covers the
    // rounding of the two computations, so a box is skipped only when nothing in it can win.
    const bool skipFarBoxes = dir.x == d.x && dir.y == d.y && dir.z == d.z;
    const float margin = 1e-4f * (index.scale + largestMagnitude(o));
    float bestT = best;
    float limit = bestT + margin + 1e-4f * std::fabs(bestT);
    int bestTriangle = -1;
    float bestU = 0.0f, bestV = 0.0f;
    int tests = 0;

    const QuickRay quick(o, d, index.scale);
    const bool quickTest = quick.usable && index.finiteBoxes;
    thread_local std::vector<Pending> stack;
    stack.clear();
    stack.push_back({0, entry});
    while (!stack.empty()) {
        const Pending here = stack.back();
        stack.pop_back();
        if (skipFarBoxes && here.entry > limit)
            continue;
        const RayIndex::Node& node = index.nodes[size_t(here.node)];
        const int end = node.firstTriangle + node.triangleCount;
        for (int k = node.firstTriangle; k < end; k++) {
            const RayIndex::Triangle& tri = index.triangles[size_t(k)];
            float t, u, v;
            tests++;
            if (!RayMath::rayTriangleEdges(o, dir, tri.c0, tri.e1, tri.e2, t, u, v))
                continue;
            if (!(t >= 0.0f))
                continue;
            // Strictly nearer wins; at an equal distance the triangle earlier in the tree does.
            if (t < bestT || (t == bestT && bestTriangle >= 0 && k < bestTriangle)) {
                bestT = t;
                bestTriangle = k;
                bestU = u;
                bestV = v;
                limit = bestT + margin + 1e-4f * std::fabs(bestT);
            }
        }
        // Children that the ray enters, pushed so that the nearest comes off the stack first.
        const size_t base = stack.size();
        auto consider = [&](int c, float e, bool sure) {
            const RayIndex::Node& child = index.nodes[size_t(c)];
            if (!sure && !rayEntersBox(o, d, child.lo, child.hi, e))
                return;
            if (skipFarBoxes && e > limit)
                return;
            // Kept in falling order of entry from base on.
            size_t at = stack.size();
            stack.push_back({c, e});
            while (at > base && stack[at - 1].entry < e) {
                stack[at] = stack[at - 1];
                at--;
            }
            stack[at] = {c, e};
        };
        if (quickTest) {
            const float farthest = skipFarBoxes ? limit : INFINITY;
            for (int g = 0; g * 4 < node.childCount; g++) {
                float enter[4];
                unsigned mask = quick.candidates(index.groups[size_t(node.firstGroup + g)], farthest, enter);
                const int lanes = std::min(4, node.childCount - g * 4);
                mask &= (1u << lanes) - 1;
                for (int lane = 0; lane < lanes; lane++) {
                    if (!(mask & (1u << lane)))
                        continue;
                    const int c = node.firstChild + g * 4 + lane;
                    const RayIndex::Node& child = index.nodes[size_t(c)];
                    consider(c, enter[lane], quick.surelyEnters(child.lo, child.hi));
                }
            }
        } else {
            for (int i = 0; i < node.childCount; i++)
                consider(node.firstChild + i, 0.0f, false);
        }
    }
    IntersectData::totalIntersections.fetch_add(tests, std::memory_order_relaxed);
    if (bestTriangle < 0)
        return false;
    const RayIndex::Source& source = index.sources[size_t(bestTriangle)];
    face = source.face;
    point = Point3D(*ray.end1) + direction * bestT;
    normal = IntersectData::interpolatedNormal(*source.face, source.fan, bestU, bestV);
    best = bestT;
    return true;
}

// ---- Collections

void BoxTree::collectNodesOnRay(const Edge& ray, GrowArray<BoxTree*>& nodes)
{
    if (items.count > 0 && rayHitsBox(ray))
        nodes.append(this);
    for (BoxTree* child : children)
        child->collectNodesOnRay(ray, nodes);
}

namespace {

// A segment prepared once for the box tests of one query: its start, its extent per axis
// and a margin far above the rounding of the coordinates, so that a point of the segment
// inside a box is never missed.
struct SegmentProbe {
    double start[3];
    double extent[3];
    double margin;

    SegmentProbe(const Edge& segment, const Point3D& lo, const Point3D& hi)
    {
        const double a[3] = {segment.end1->x, segment.end1->y, segment.end1->z};
        const double b[3] = {segment.end2->x, segment.end2->y, segment.end2->z};
        double scale = std::max({std::fabs(double(lo.x)), std::fabs(double(lo.y)), std::fabs(double(lo.z)),
                                 std::fabs(double(hi.x)), std::fabs(double(hi.y)), std::fabs(double(hi.z))});
        for (int k = 0; k < 3; k++) {
            start[k] = a[k];
            extent[k] = b[k] - a[k];
            scale = std::max({scale, std::fabs(a[k]), std::fabs(b[k])});
        }
        margin = 1e-5 * scale + 1e-30;
    }

    // Slab test for t in [0, 1]; a NaN coordinate fails every comparison and misses.
    bool meets(const Point3D& lo, const Point3D& hi) const
    {
        const double l[3] = {lo.x - margin, lo.y - margin, lo.z - margin};
        const double h[3] = {hi.x + margin, hi.y + margin, hi.z + margin};
        double enter = 0.0, leave = 1.0;
        for (int k = 0; k < 3; k++) {
            const double d = extent[k];
            if (d == 0.0) {
                if (!(start[k] >= l[k] && start[k] <= h[k]))
                    return false;
                continue;
            }
            double t1 = (l[k] - start[k]) / d, t2 = (h[k] - start[k]) / d;
            if (t1 > t2)
                std::swap(t1, t2);
            enter = std::max(enter, t1);
            leave = std::min(leave, t2);
            if (!(enter <= leave))
                return false;
        }
        return true;
    }
};

void collectOnSegment(BoxTree* node, const SegmentProbe& probe, GrowArray<BoxTree*>& nodes)
{
    if (!probe.meets(node->minCorner, node->maxCorner))
        return;
    if (node->items.count > 0)
        nodes.append(node);
    for (BoxTree* child : node->children)
        collectOnSegment(child, probe, nodes);
}

} // namespace

bool BoxTree::segmentMeetsBox(const Edge& segment) const
{
    return SegmentProbe(segment, minCorner, maxCorner).meets(minCorner, maxCorner);
}

// The margin is set by the box the query starts from, which holds every box below it.
void BoxTree::collectNodesOnSegment(const Edge& segment, GrowArray<BoxTree*>& nodes)
{
    collectOnSegment(this, SegmentProbe(segment, minCorner, maxCorner), nodes);
}

void BoxTree::appendFaceItems(GrowArray<Face*>& faces) const
{
    for (Geometry* item : items)
        if (item->geometryType() == GeometryFace)
            faces.append(static_cast<Face*>(item));
}

void BoxTree::collectFacesNear(const Point3D& point, GrowArray<Face*>& faces, float radius)
{
    for (BoxTree* child : children) {
        const double dx = double(child->maxCorner.x) - child->minCorner.x;
        const double dy = double(child->maxCorner.y) - child->minCorner.y;
        const double dz = double(child->maxCorner.z) - child->minCorner.z;
        const float halfDiagonal = float(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz));
        const Point3D mid = child->center();
        const double px = double(point.x) - mid.x, py = double(point.y) - mid.y, pz = double(point.z) - mid.z;
        const float distance = float(std::sqrt(px * px + py * py + pz * pz));
        if (halfDiagonal + radius >= distance)
            child->collectFacesNear(point, faces, radius);
    }
    appendFaceItems(faces);
}
