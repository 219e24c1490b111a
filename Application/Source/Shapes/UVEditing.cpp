// Editing an existing UV layout: nudging and rotating points, smoothing, breaking the
// layout apart along new seams, and merging UV points. Every operation leaves the source's
// corner coordinates in step with the layout.
#include "Shapes/TextureProxy.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Matrix4D.h"
#include "Base/Vertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// ---- Grid of merge candidates ----

struct CellKey {
    int64_t x, y, z;
    bool operator<(const CellKey& o) const
    {
        if (x != o.x)
            return x < o.x;
        if (y != o.y)
            return y < o.y;
        return z < o.z;
    }
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellEntry {
    CellKey key;
    int point; // position in the working list
};

int64_t cellOf(float c, double cellSize)
{
    const double q = std::floor(double(c) / cellSize);
    const double limit = 4.0e18;
    return int64_t(std::max(-limit, std::min(limit, q)));
}

int64_t exactKeyOf(float c)
{
    c += 0.0f; // -0 and +0 are one position
    int32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    return bits;
}

bool finitePoint(const Vertex* v) { return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z); }

// Clusters of the working list, each measured from its first point only: p and every later
// point still free within tolerance of p. Candidates come from the grid cells next to p's
// (cells a little wider than the tolerance), so the work grows with the points, not with
// their pairs; exact positions for a tolerance of 0.
class MergeGrid {
public:
    MergeGrid(const GrowArray<Vertex*>& points, float tolerance) : list(points), tol(tolerance)
    {
        exact = !(tolerance > 0.0f);
        cellSize = double(tolerance) * (1.0 + 1e-6);
        for (int i = 0; i < list.count; i++)
            if (finitePoint(list.data[i]))
                cells.append(CellEntry{keyOf(list.data[i]), i});
        std::stable_sort(cells.begin(), cells.end(),
                         [](const CellEntry& a, const CellEntry& b) { return a.key < b.key; });
    }

    // Later points (by list position) still marked 1 within tolerance of point i, ascending.
    void neighbours(int i, GrowArray<int>& out) const
    {
        out.count = 0;
        const Vertex* p = list.data[i];
        if (!finitePoint(p))
            return;
        const CellKey k = keyOf(p);
        const int reach = exact ? 0 : 1;
        for (int dx = -reach; dx <= reach; dx++)
            for (int dy = -reach; dy <= reach; dy++)
                for (int dz = -reach; dz <= reach; dz++)
                    collectCell(CellKey{k.x + dx, k.y + dy, k.z + dz}, i, out);
        std::sort(out.begin(), out.end());
    }

private:
    CellKey keyOf(const Vertex* v) const
    {
        if (exact)
            return CellKey{exactKeyOf(v->x), exactKeyOf(v->y), exactKeyOf(v->z)};
        return CellKey{cellOf(v->x, cellSize), cellOf(v->y, cellSize), cellOf(v->z, cellSize)};
    }

    void collectCell(const CellKey& key, int i, GrowArray<int>& out) const
    {
        const CellEntry probe{key, 0};
        const CellEntry* it = std::lower_bound(cells.begin(), cells.end(), probe,
                                               [](const CellEntry& a, const CellEntry& b) { return a.key < b.key; });
        const Vertex* p = list.data[i];
        for (; it != cells.end() && it->key == key; ++it) {
            const Vertex* q = list.data[it->point];
            if (it->point <= i || q->mark != 1)
                continue;
            const double dx = double(q->x) - p->x, dy = double(q->y) - p->y, dz = double(q->z) - p->z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= double(tol))
                out.append(it->point);
        }
    }

    const GrowArray<Vertex*>& list;
    float tol;
    bool exact;
    double cellSize;
    GrowArray<CellEntry> cells;
};

void mergeClusters(GrowArray<Vertex*>& work, float tolerance)
{
    if (tolerance < 0.0f || !(tolerance == tolerance))
        return;
    MergeGrid grid(work, tolerance);
    GrowArray<int> near;
    for (int i = 0; i < work.count; i++) {
        Vertex* p = work.data[i];
        if (p->mark != 1)
            continue;
        grid.neighbours(i, near);
        if (near.count == 0)
            continue;
        Point3D sum(p->x, p->y, p->z);
        for (int q : near)
            sum = sum + *work.data[q];
        const float inverse = 1.0f / float(near.count + 1);
        const Point3D average(sum.x * inverse, sum.y * inverse, sum.z * inverse);
        p->set(average);
        p->mark = 0;
        for (int q : near) {
            work.data[q]->set(average);
            work.data[q]->mark = 0;
        }
    }
}

} // namespace

// ---- Steps ----

void TextureProxy::nudgeU(const GrowArray<Vertex*>& points, bool positive, float amount)
{
    GrowArray<Vertex*> own;
    ownPoints(points, own);
    translatePoints(own, Point3D(positive ? amount : -amount, 0.0f, 0.0f));
    applyUVsToSource();
    resetAxes();
}

void TextureProxy::nudgeV(const GrowArray<Vertex*>& points, bool positive, float amount)
{
    GrowArray<Vertex*> own;
    ownPoints(points, own);
    translatePoints(own, Point3D(0.0f, positive ? amount : -amount, 0.0f));
    applyUVsToSource();
    refresh(true, false, -1);
    resetAxes();
}

void TextureProxy::rotateUVs(const GrowArray<Vertex*>& points, const Point3D& axis, const Point3D& centre, float degrees)
{
    GrowArray<Vertex*> list(points);
    translatePoints(list, -centre);
    rotatePoints(list, axis, degrees);
    translatePoints(list, centre);
    applyUVsToSource();
    refresh(true, false, -1);
    resetAxes();
}

// ---- Breaking the layout along new seams ----

int TextureProxy::breakEdges(const GrowArray<Edge*>& list)
{
    fillEdgeMarks(0);
    for (Edge* e : list)
        e->mark = 1;
    for (FacePair& pair : facePairs) {
        const Face* p = pair.proxyFace;
        const Face* s = pair.sourceFace;
        for (int k = 0; k < p->corners.count && k < s->corners.count; k++) {
            const Edge* pe = p->corners.data[k].edge;
            if (pe && pe->mark == 1 && s->corners.data[k].edge)
                s->corners.data[k].edge->setSeam(true);
        }
    }
    rebuildFromSource(nullptr, true, false);
    return 0;
}

Shape* TextureProxy::breakFaces(const GrowArray<Face*>& list, GrowArray<Geometry*>*)
{
    GrowArray<Edge*> border;
    borderEdgesOfFaces(list, border);
    breakEdges(border);
    return nullptr;
}

void TextureProxy::breakVertices(const GrowArray<Vertex*>& list)
{
    GrowArray<Edge*> around;
    edgesTouchingVertices(list, around);
    breakEdges(around);
}

// ---- Merging UV points ----

void TextureProxy::mergeWithinDistance(const GrowArray<Vertex*>& points, float tolerance)
{
    // Points of other shapes would move without being written back: only this layout's.
    GrowArray<Vertex*> own;
    ownPoints(points, own);
    if (own.count == 2) {
        own.data[0]->set(*own.data[1]);
        own.data[0]->normal = own.data[1]->normal;
    } else {
        for (Vertex* v : own)
            v->mark = 0;
        GrowArray<Vertex*> work;
        for (Vertex* v : own)
            if (v->mark == 0) {
                v->mark = 1;
                work.append(v);
            }
        mergeClusters(work, tolerance);
    }
    // Seams at the merged points go, so the rebuild can join the islands where they meet.
    renumberElements();
    fillVertexMarks(0);
    for (Vertex* v : own)
        v->mark = 1;
    bool seamRemoved = false;
    for (int i = 0; i < edges.count; i++) {
        const Edge* e = edges.data[i];
        if (e->end1->mark != 1 && e->end2->mark != 1)
            continue;
        Edge* s = sourceEdgeOf(i);
        if (s && s->isSeam()) {
            s->setSeam(false);
            seamRemoved = true;
        }
    }
    refresh(true, false, -1);
    applyUVsToSource();
    if (seamRemoved)
        rebuildFromSource(nullptr, true, false);
}
