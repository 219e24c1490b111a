// Welding vertices: collapsing a selection into one point, dropping one vertex onto another,
// or merging every listed vertex into the earliest listed one within a distance; then the
// faces are repaired.
//
// A merged-away vertex is recorded against its survivor and every edge end and ring corner
// is redirected in one pass at the end, and the vertex list is compacted once, so the work
// stays proportional to the mesh however many vertices merge.
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Distance as the welding compares it: single-precision differences, summed in double,
// rounded to single precision.
float weldDistance(const Vertex* a, const Vertex* b)
{
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return float(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
}

bool hasFinitePosition(const Vertex* v) { return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z); }

// Survivors of the merge, by the vertices' tags (their list positions).
class MergeTable {
public:
    explicit MergeTable(InnerShape& mesh) : mesh(mesh)
    {
        mesh.numberVertexTags();
        into.reserve(mesh.vertices.count);
        for (int i = 0; i < mesh.vertices.count; i++)
            into.append(nullptr);
    }

    void merge(Vertex* from, Vertex* to)
    {
        if (from == to || !owned(from))
            return;
        into.data[from->tag] = to;
        from->setSelected(false);
        from->mark = -1;
        any = true;
    }
    bool merged(const Vertex* v) const { return owned(v) && into.data[v->tag]; }
    // Listed in the mesh (partners left outside it by an edit are not welded).
    bool owned(const Vertex* v) const
    {
        return v && v->tag >= 0 && v->tag < into.count && mesh.vertices.data[v->tag] == v;
    }

    // The final survivor; a vertex merged into one that merged on is followed along.
    Vertex* survivor(Vertex* v) const
    {
        for (int steps = 0; steps < into.count && owned(v) && into.data[v->tag]; steps++)
            v = into.data[v->tag];
        return v;
    }

    // Redirects every edge end and ring corner, then drops the merged vertices from the list.
    void apply()
    {
        if (!any)
            return;
        for (Edge* e : mesh.edges) {
            e->end1 = survivor(e->end1);
            e->end2 = survivor(e->end2);
        }
        auto redirect = [&](GrowArray<FaceCorner>& ring) {
            for (FaceCorner& c : ring)
                c.vertex = survivor(c.vertex);
        };
        for (Face* f : mesh.faces) {
            redirect(f->corners);
            for (Face& ring : f->holes)
                redirect(ring.corners);
        }
        mesh.vertices.compact([&](Vertex* v) { return !merged(v); });
    }

private:
    InnerShape& mesh;
    GrowArray<Vertex*> into;
    bool any = false;
};

// Each point k merges into point k + 1; the last survives at the average of them all.
Vertex* collapseChain(MergeTable& table, const GrowArray<Vertex*>& points)
{
    if (points.count == 0)
        return nullptr;
    double sx = 0, sy = 0, sz = 0;
    for (const Vertex* p : points) {
        sx += p->x;
        sy += p->y;
        sz += p->z;
    }
    Vertex* last = points.last();
    for (int k = 0; k + 1 < points.count; k++) {
        table.merge(points.data[k], last);
        last->setSelected(false);
    }
    const double n = points.count;
    last->set(float(sx / n), float(sy / n), float(sz / n));
    return last;
}

// Pairwise welding: every point, in list order, merges into the earliest earlier point that
// is still present and within the tolerance. Present points are kept in a grid of cells at
// least the tolerance wide, so only the 27 cells around a point hold candidates.
void weldPairwise(MergeTable& table, const GrowArray<Vertex*>& points, float tolerance)
{
    // NaN and negative tolerances weld nothing (no distance is at most them).
    if (!(tolerance >= 0.0f))
        return;
    if (std::isinf(tolerance)) {
        GrowArray<Vertex*> present;
        for (Vertex* p : points) {
            Vertex* target = nullptr;
            for (Vertex* q : present)
                if (weldDistance(q, p) <= tolerance) {
                    target = q;
                    break;
                }
            if (target)
                table.merge(p, target);
            else
                present.append(p);
        }
        return;
    }

    // Points with a non-finite coordinate are never within a finite tolerance of anything.
    Point3D lo(0, 0, 0), hi(0, 0, 0);
    bool first = true;
    for (const Vertex* p : points) {
        if (!hasFinitePosition(p))
            continue;
        if (first) {
            lo.set(p->x, p->y, p->z);
            hi = lo;
            first = false;
        }
        lo.set(std::min(lo.x, p->x), std::min(lo.y, p->y), std::min(lo.z, p->z));
        hi.set(std::max(hi.x, p->x), std::max(hi.y, p->y), std::max(hi.z, p->z));
    }
    if (first)
        return;
    const double extent = std::max({double(hi.x) - lo.x, double(hi.y) - lo.y, double(hi.z) - lo.z});
    const int64_t maxCell = (int64_t(1) << 20) - 1;
    // A cell a little wider than the tolerance, so rounding never puts a welding pair two
    // cells apart; never so narrow that the cell numbers overflow.
    const double cell = std::max({double(tolerance) * 1.001 + 1e-30, extent / double(maxCell), 1e-30});
    auto cellOf = [&](double c, double origin) {
        return std::min(maxCell, std::max<int64_t>(0, int64_t((c - origin) / cell)));
    };
    auto keyOf = [](int64_t i, int64_t j, int64_t k) { return uint64_t(i) << 42 | uint64_t(j) << 21 | uint64_t(k); };

    // Cell -> first present point in it; next links the points of a cell.
    std::unordered_map<uint64_t, int> head;
    head.reserve(size_t(points.count));
    GrowArray<int> next;
    next.reserve(points.count);
    for (int j = 0; j < points.count; j++) {
        next.append(-1);
        Vertex* p = points.data[j];
        if (!hasFinitePosition(p))
            continue;
        const int64_t ci = cellOf(p->x, lo.x), cj = cellOf(p->y, lo.y), ck = cellOf(p->z, lo.z);
        int best = -1;
        for (int64_t a = std::max<int64_t>(0, ci - 1); a <= std::min(maxCell, ci + 1); a++)
            for (int64_t b = std::max<int64_t>(0, cj - 1); b <= std::min(maxCell, cj + 1); b++)
                for (int64_t c = std::max<int64_t>(0, ck - 1); c <= std::min(maxCell, ck + 1); c++) {
                    auto it = head.find(keyOf(a, b, c));
                    if (it == head.end())
                        continue;
                    for (int i = it->second; i >= 0; i = next.data[i])
                        if ((best < 0 || i < best) && weldDistance(points.data[i], p) <= tolerance)
                            best = i;
                }
        if (best >= 0) {
            table.merge(p, points.data[best]);
        } else {
            auto it = head.find(keyOf(ci, cj, ck));
            if (it == head.end()) {
                head.emplace(keyOf(ci, cj, ck), j);
            } else {
                // Appended behind the cell's last point; the cells hold few points.
                int i = it->second;
                while (next.data[i] >= 0)
                    i = next.data[i];
                next.data[i] = j;
            }
        }
    }
}

// Walking the ring, a corner whose next corner has the same vertex goes (the later corner
// keeps its edge and coordinates); then a last corner repeating the first goes.
void dropCollapsedCorners(GrowArray<FaceCorner>& ring)
{
    int kept = 0;
    for (int j = 0; j < ring.count; j++) {
        if (j + 1 < ring.count && ring.data[j + 1].vertex == ring.data[j].vertex)
            continue;
        ring.data[kept++] = ring.data[j];
    }
    for (int j = kept; j < ring.count; j++)
        ring.data[j] = FaceCorner();
    ring.count = kept;
    if (ring.count > 1 && ring.data[0].vertex == ring.last().vertex) {
        ring.last() = FaceCorner();
        ring.count--;
    }
}

// Sketch, ring a b X c d X e (X at corners 2 and 5): the new face takes X c d, this face
// keeps a b X e, each closed at X. The new faces are listed in made too.
void repairFaces(InnerShape& mesh, GrowArray<Face*>& made)
{
    for (int fi = 0; fi < mesh.faces.count; fi++) {
        Face* f = mesh.faces.data[fi];
        if (f->corners.count == 0)
            continue;
        for (;;) {
            dropCollapsedCorners(f->corners);
            if (f->corners.count < 3)
                break;
            int e = -1, d = -1;
            for (int k = 0; k < f->corners.count; k++) {
                Vertex* v = f->corners.data[k].vertex;
                const int at = v->mark;
                if (at >= 0 && at < k && f->corners.data[at].vertex == v) {
                    e = at;
                    d = k;
                }
                v->mark = k;
            }
            if (e < 0) {
                for (Face& ring : f->holes)
                    dropCollapsedCorners(ring.corners);
                f->holes.compact([](const Face& ring) { return ring.corners.count > 2; });
                break;
            }
            // The piece split off keeps the face's material.
            Face* piece = new Face();
            piece->material = f->material;
            piece->corners.reserve(d - e);
            for (int k = e; k < d; k++)
                piece->corners.append(f->corners.data[k]);
            GrowArray<FaceCorner> rest;
            rest.reserve(f->corners.count - (d - e));
            for (int k = 0; k < e; k++)
                rest.append(f->corners.data[k]);
            for (int k = d; k < f->corners.count; k++)
                rest.append(f->corners.data[k]);
            f->corners = std::move(rest);
            mesh.faces.append(piece);
            made.append(piece);
        }
    }
}

} // namespace

void InnerShape::mergePoints(const GrowArray<Vertex*>& list, float tolerance)
{
    bumpChangeCount();
    if (list.count < 2)
        return;
    const bool symmetric = isSymmetryOn();

    // The listed vertices of this mesh, each once, in list order.
    for (Vertex* v : list)
        if (v)
            v->mark = 0;
    fillVertexMarks(1);
    GrowArray<Vertex*> points;
    for (Vertex* v : list) {
        if (v && v->mark == 1) {
            v->mark = 2;
            points.append(v);
        }
    }
    for (Vertex* v : points)
        v->mark = 1;

    // Partners of the points that are not points themselves, each once.
    GrowArray<Vertex*> mirrorPoints;
    bool onPlane = list.count == 2 && list.data[0] && list.data[0]->partner == list.data[1];
    if (symmetric) {
        const int stamp = getUniqueLargeInt();
        for (Vertex* p : points)
            p->tag = stamp;
        for (Vertex* p : points) {
            Vertex* q = p->partner;
            if (q && q->tag != stamp) {
                q->tag = stamp;
                mirrorPoints.append(q);
            }
            if (q && p->isOnMirrorPlane())
                onPlane = true;
        }
    }

    MergeTable table(*this);
    mirrorPoints.compact([&](Vertex* v) { return table.owned(v); });
    const bool collapse = tolerance == 0.0f;
    if (!collapse && points.count == 2) {
        Vertex* a = points.data[0];
        Vertex* b = points.data[1];
        table.merge(a, b);
        b->setSelected(false);
        if (symmetric) {
            if (a->partner == b) {
                b->set((a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f);
            } else {
                GrowArray<Vertex*> extended = points;
                addSymmetryPartnersToList(extended);
                extended.compact([&](Vertex* v) { return table.owned(v); });
                if (extended.count == 4) {
                    table.merge(extended.data[2], extended.data[3]);
                    extended.data[3]->setSelected(false);
                } else if (extended.count == 3) {
                    table.merge(extended.data[2], b);
                }
            }
        }
    } else if (!collapse) {
        if (symmetric) {
            addSymmetryPartnersToList(points);
            points.compact([&](Vertex* v) { return table.owned(v); });
        }
        weldPairwise(table, points, tolerance);
    } else if (points.count > 0) {
        if (symmetric) {
            if (onPlane) {
                addSymmetryPartnersToList(points);
                points.compact([&](Vertex* v) { return table.owned(v); });
            } else
                collapseChain(table, mirrorPoints);
        }
        Vertex* survivor = collapseChain(table, points);
        if (onPlane)
            survivor->set(mirrorPlane().projectPoint(*survivor));
    }
    table.apply();

    GrowArray<Face*> pieces;
    repairFaces(*this, pieces);
    edges.compact([](const Edge* e) { return e->end1 != e->end2; });
    faces.compact([](const Face* f) { return f->corners.count > 2; });
    // A piece split off with fewer than three corners (ring a X b X gives X b) leaves the
    // list with the collapsed faces; no one else has seen it, so it goes back to the pool.
    // A face the mesh had before stays out of the pool: an undo record may bring it back.
    for (Face* piece : pieces)
        if (piece->corners.count <= 2)
            piece->recycle();
    rebuildEdges(false);
    if (symmetric)
        reapplySymmetry();
}
