/*
 * Serves tools that build an ordered chain of clicked points. A click is matched against the chain
 * on screen, a cursor move yields a place for the last point without changing the chain, and a
 * commit turns the chain into vertices for a mesh. chainForMesh and recycleUnadopted sort vertices
 * by overwriting Vertex::mark, so earlier marks on them are lost. Chain entries are cast to Vertex
 * unchecked and must be vertices.
 */
#include "Tools/PointChain.h"

#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"

#include <cmath>

Point3D* findPointNear(const GrowArray<Point3D*>& points, const Viewport& viewport, int x, int y)
{
    for (Point3D* p : points) {
        if (!p)
            continue;
        const Point3D s = viewport.worldToScreen(*p);
        const float dx = s.x - float(x), dy = s.y - float(y);
        // Only window distance counts, not depth, and the first hit wins over a nearer later one.
        // An offset of (3, 4) gives 5 and hits; exactly 8 misses.
        if (std::sqrt(dx * dx + dy * dy) < pointNearPixels)
            return p;
    }
    return nullptr;
}

Point3D* pointToReuse(const GrowArray<Point3D*>& points, const Viewport& viewport, int x, int y, bool reuseAnyPoint,
                      bool reuseFirstPoint)
{
    Point3D* p = findPointNear(points, viewport, x, y);
    if (!p)
        return nullptr;
    // The search runs in chain order, so the first point, when within reach, is the one found and
    // this pointer comparison cannot miss it.
    if (reuseAnyPoint || (reuseFirstPoint && p == points[0]))
        return p;
    return nullptr;
}

namespace {

// The three points span a plane: their normal is not vanishingly short against their size.
bool spansPlane(const Point3D& a, const Point3D& b, const Point3D& c, Point3D& normal)
{
    const Point3D u = b - a, v = c - a;
    normal = Point3D::cross(u, v);
    // The normal's length over this product is the sine of the angle at a, so the limit does not
    // depend on the size of the chain.
    const float scale = u.length() * v.length();
    return scale > 0.0f && normal.length() > 1e-6f * scale;
}

} // namespace

bool lastPointTarget(const GrowArray<Point3D*>& points, const Point3D& frameOrigin, const Viewport& viewport, int x,
                     int y, Point3D& target)
{
    const int n = points.count;
    if (n == 0)
        return false;
    if (n == 1) {
        target = viewport.screenToWorld(frameOrigin, x, y);
        return true;
    }
    const Point3D& previous = *points[n - 2];
    Point3D normal;
    // The length test must come first, or n - 4 would index before the array.
    if (n <= 3 || !spansPlane(*points[n - 4], *points[n - 3], previous, normal)) {
        target = viewport.screenToWorld(previous, x, y);
        return true;
    }
    // The fourth point and on: in the plane of the three before.
    const Point3D from = viewport.unproject(x, y, 0.0f);
    const Point3D direction = viewport.unproject(x, y, 1.0f) - from;
    const float along = Point3D::dot(normal, direction);
    if (std::fabs(along) <= 1e-12f * normal.length() * direction.length() || !std::isfinite(along))
        return false;
    // Solves dot(normal, from + direction * t - point) = 0. With normal (0, 0, 1), the plane at z
    // = 0, from at z = 10 and direction z = -20, t is -10 / -20 = 0.5.
    const float t = Point3D::dot(normal, *points[n - 4] - from) / along;
    const Point3D hit = from + direction * t;
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y) || !std::isfinite(hit.z))
        return false;
    target = hit;
    return true;
}

void updateFrameSelection(SceneToolManager* tools, const GrowArray<Point3D*>& points, bool clear)
{
    if (!tools)
        return;
    GrowArray<Vertex*> handed;
    if (!clear) {
        // An empty chain makes no call, whereas clear does call, with an empty list.
        if (points.count == 0)
            return;
        handed.append(static_cast<Vertex*>(points[points.count - 1]));
    }
    tools->vertexSelectionChanged(handed, GrowArray<Vertex*>(), GrowArray<Shape*>(), true);
}

GrowArray<Point3D*> withoutRepeatsInRow(const GrowArray<Point3D*>& points)
{
    GrowArray<Point3D*> ring;
    ring.reserve(points.count);
    for (Point3D* p : points)
        if (ring.count == 0 || ring[ring.count - 1] != p)
            ring.append(p);
    // A, B, C, A becomes A, B, C. The count test keeps a lone point from matching itself and being
    // removed.
    while (ring.count > 1 && ring[ring.count - 1] == ring[0])
        ring.removeAt(ring.count - 1);
    return ring;
}

GrowArray<Vertex*> chainForMesh(const InnerShape& mesh, const GrowArray<Point3D*>& chainPoints,
                                const GrowArray<Vertex*>& createdPoints, bool closedPolygon,
                                GrowArray<Vertex*>& copies)
{
    const GrowArray<Point3D*> points = closedPolygon ? withoutRepeatsInRow(chainPoints) : chainPoints;
    // Marks: 0 a foreign vertex, stamp the mesh's or the tool's own, stamp + 1 a foreign
    // vertex already copied (its copy is found by its index in copies, kept in tag).
    const int stamp = getUniqueLargeInt();
    getUniqueLargeInt();
    // Zeroing comes before stamping: the other way round, the mesh's own chain points would lose
    // their stamp and be copied.
    for (Point3D* p : points)
        static_cast<Vertex*>(p)->mark = 0;
    for (Vertex* v : mesh.vertices)
        v->mark = stamp;
    for (Vertex* v : createdPoints)
        v->mark = stamp;

    GrowArray<Vertex*> chain;
    chain.reserve(points.count);
    GrowArray<int> savedTags;
    GrowArray<Vertex*> copied;
    for (Point3D* p : points) {
        Vertex* v = static_cast<Vertex*>(p);
        if (v->mark == 0) {
            savedTags.append(v->tag);
            copied.append(v);
            // The index is taken before the append: with two entries already in copies, the new
            // one lands at 2, where a repeat of v finds it.
            v->tag = copies.count;
            v->mark = stamp + 1;
            Vertex* copy = new Vertex(*v);
            copies.append(copy);
            chain.append(copy);
        } else if (v->mark == stamp + 1) {
            chain.append(copies[v->tag]);
        } else {
            chain.append(v);
        }
    }
    for (int i = 0; i < copied.count; i++)
        copied[i]->tag = savedTags[i];
    return chain;
}

void recycleUnadopted(const InnerShape* mesh, GrowArray<Vertex*>& created)
{
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : created)
        v->mark = 0;
    if (mesh)
        for (Vertex* v : mesh->vertices)
            v->mark = stamp;
    for (Vertex* v : created)
        if (v->mark != stamp)
            v->recycle();
    created.clear();
}
