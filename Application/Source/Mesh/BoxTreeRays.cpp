// The ray queries of the box tree: the ray/box test, the nearest face hit and the node and
// face collections.
//
// nearestHit answers from a hierarchy over the fan triangles that the builds make
// (RayIndex). That does not change the answer: every triangle goes through the same
// arithmetic, no box that holds a hit is passed over, and equal distances are settled by
// the triangles' order in the tree, as a walk of the nodes in list order would settle them.
// A tree changed after its build is searched node by node.

#include "Mesh/BoxTree.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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

void BoxTree::makeRayIndex(const std::vector<RayHierarchy::Triangle>* fans)
{
    rayIndex.reset(new RayIndex);
    RayIndex& index = *rayIndex;
    std::vector<RayHierarchy::Triangle> triangles;
    // Room for the usual case, triangles and quads, so the arrays are not copied as they grow.
    const size_t items = size_t(itemCount());
    triangles.reserve(2 * items);
    index.sources.reserve(2 * items);
    addToRayIndex(index, triangles, fans);
    cornersOf(minCorner, maxCorner, index.lo, index.hi);
    index.scale = std::max({std::fabs(minCorner.x), std::fabs(minCorner.y), std::fabs(minCorner.z),
                            std::fabs(maxCorner.x), std::fabs(maxCorner.y), std::fabs(maxCorner.z)});
    index.finite = std::isfinite(index.scale);
    for (const RayHierarchy::Triangle& t : triangles) {
        const float s = t.c0.x + t.c0.y + t.c0.z + t.e1.x + t.e1.y + t.e1.z + t.e2.x + t.e2.y + t.e2.z;
        // A sum of finite floats may overflow; that too is left to the node walk.
        index.finite = index.finite && std::isfinite(s);
    }
    if (index.finite)
        index.hierarchy.build(triangles);
    rayIndexStamp = shared->edits;
}

void BoxTree::addToRayIndex(RayIndex& index, std::vector<RayHierarchy::Triangle>& triangles,
                            const std::vector<RayHierarchy::Triangle>* fans) const
{
    for (int k = 0; k < items.count; k++) {
        const ItemBox* box = cachedBox(k);
        if (fans && box && box->firstTriangle >= 0) {
            // A face of the build: its triangles were read then, in the same order.
            Face* f = static_cast<Face*>(items.data[k]);
            for (int j = 0; j < box->triangleCount; j++) {
                triangles.push_back((*fans)[size_t(box->firstTriangle + j)]);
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
            triangles.push_back({c0, RayMath::sub(RayMath::vec(*c[i].vertex), c0),
                                 RayMath::sub(RayMath::vec(*c[i + 1].vertex), c0)});
            index.sources.push_back({f, i});
        }
    }
    for (const BoxTree* child : children)
        child->addToRayIndex(index, triangles, fans);
}

bool BoxTree::nearestHitInIndex(const Edge& ray, const Point3D& direction, Face*& face, Point3D& point,
                                Point3D& normal, float& best)
{
    const RayIndex& index = *rayIndex;
    Vec3 o, d;
    rayOf(ray, o, d);
    float entry;
    if (!rayEntersBox(o, d, index.lo, index.hi, entry))
        return false;
    // The hierarchy's boxes follow the triangles, not the tree's nodes: it answers as the
    // nodes would only when the triangles are tested along the direction the boxes are, and
    // every number is finite. Otherwise the nodes answer themselves.
    const Vec3 dir = RayMath::vec(direction);
    const bool finiteRay = std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(d.x) &&
                           std::isfinite(d.y) && std::isfinite(d.z) &&
                           std::isfinite(index.scale + largestMagnitude(o));
    if (!index.finite || !finiteRay || !(dir.x == d.x && dir.y == d.y && dir.z == d.z))
        return nearestHitInNodes(ray, Point3D(*ray.end1), direction, face, point, normal, best);
    if (best == -1.0f)
        best = ray.end1->distanceTo(*ray.end2);
    int tests = 0;
    float t = 0.0f, u = 0.0f, v = 0.0f;
    const int hit = index.hierarchy.nearest(o, d, index.scale, best, t, u, v, tests);
    IntersectData::totalIntersections.fetch_add(tests, std::memory_order_relaxed);
    if (hit < 0)
        return false;
    const RayIndex::Source& source = index.sources[size_t(hit)];
    face = source.face;
    point = Point3D(*ray.end1) + direction * t;
    normal = IntersectData::interpolatedNormal(*source.face, source.fan, u, v);
    best = t;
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
