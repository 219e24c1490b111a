// Finding where the edges of one boolean copy cross the triangles of the other, and
// splitting the crossed edges at those points.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

BooleanPoint BooleanSide::pointOf(const Vertex* v) const
{
    const int i = v->index;
    if (moves.empty() || i < 0 || i >= int(moves.size()) || i >= mesh->vertices.count || mesh->vertices.data[i] != v)
        return BooleanPoint(*v, nullptr);
    return BooleanPoint(*v, &moves[size_t(i)]);
}

namespace {

// A box in single precision, as the positions are.
struct FloatBox {
    float lo[3], hi[3];

    void add(const Point3D& p)
    {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    static FloatBox of(const Point3D& p)
    {
        FloatBox b;
        for (int k = 0; k < 3; k++)
            b.lo[k] = b.hi[k] = (&p.x)[k];
        return b;
    }
    // Closed boxes: touching counts, as a vanishing move can make a touch a crossing.
    bool overlaps(const FloatBox& o) const
    {
        for (int k = 0; k < 3; k++)
            if (lo[k] > o.hi[k] || hi[k] < o.lo[k])
                return false;
        return true;
    }
};

// The triangles of one copy in a uniform grid of cells about as large as its triangles:
// each triangle is listed in every cell its box meets, and an edge asks the cells its own
// box meets. Built once per call in two flat passes; a box tree's upkeep and ray index are
// not needed here. Faces are known by their numbers (the copy was renumbered).
class TriangleGrid {
public:
    explicit TriangleGrid(const InnerShape& mesh)
    {
        const int count = mesh.faces.count;
        boxes.resize(size_t(count));
        double extent = 0.0;
        bool any = false;
        for (int i = 0; i < count; i++) {
            const Face* f = mesh.faces.data[i];
            FloatBox b = FloatBox::of(f->corners.count > 0 ? *f->corners.data[0].vertex : Point3D(0, 0, 0));
            for (const FaceCorner& c : f->corners)
                b.add(*c.vertex);
            boxes[size_t(i)] = b;
            if (f->corners.count < 3)
                continue;
            if (!any) {
                bounds = b;
                any = true;
            } else {
                bounds.add(Point3D(b.lo[0], b.lo[1], b.lo[2]));
                bounds.add(Point3D(b.hi[0], b.hi[1], b.hi[2]));
            }
            extent += std::max({double(b.hi[0]) - b.lo[0], double(b.hi[1]) - b.lo[1], double(b.hi[2]) - b.lo[2]});
        }
        if (!any)
            return;
        double span[3], largest = 0.0;
        for (int k = 0; k < 3; k++) {
            span[k] = double(bounds.hi[k]) - bounds.lo[k];
            largest = std::max(largest, span[k]);
        }
        // Cells a little larger than the mean triangle, and never many more cells than
        // triangles; a flat or point-like copy still gets one cell across.
        double side = 1.5 * extent / double(count);
        const double most = 8.0 * double(count) + 64.0;
        if (!(side > 0.0) || !std::isfinite(side))
            side = largest > 0.0 ? largest : 1.0;
        // Points at infinity or not numbers: one cell holds everything.
        if (!std::isfinite(largest) || !std::isfinite(side)) {
            side = 1.0;
            for (int k = 0; k < 3; k++)
                span[k] = 0.0;
        }
        // Never many more cells than triangles, and never many more listings than triangles
        // (long thin triangles across a fine grid): coarser cells until both hold.
        const double mostListed = 32.0 * double(count) + 1024.0;
        for (;; side *= 1.5) {
            double cells = 1.0;
            for (int k = 0; k < 3; k++)
                cells *= std::floor(span[k] / side) + 1.0;
            if (cells > most)
                continue;
            cellSide = side;
            for (int k = 0; k < 3; k++)
                cellsAlong[k] = int(std::floor(span[k] / side)) + 1;
            double listings = 0.0;
            for (int i = 0; i < count; i++) {
                if (mesh.faces.data[i]->corners.count < 3)
                    continue;
                int from[3], to[3];
                range(boxes[size_t(i)], from, to);
                listings += double(to[0] - from[0] + 1) * double(to[1] - from[1] + 1) * double(to[2] - from[2] + 1);
            }
            if (listings <= mostListed || cells <= 1.0)
                break;
        }
        const size_t cellCount = size_t(cellsAlong[0]) * size_t(cellsAlong[1]) * size_t(cellsAlong[2]);
        start.assign(cellCount + 1, 0);
        auto eachCell = [&](const FloatBox& b, auto visit) {
            int from[3], to[3];
            range(b, from, to);
            for (int z = from[2]; z <= to[2]; z++)
                for (int y = from[1]; y <= to[1]; y++)
                    for (int x = from[0]; x <= to[0]; x++)
                        visit(size_t(x) + size_t(cellsAlong[0]) * (size_t(y) + size_t(cellsAlong[1]) * size_t(z)));
        };
        for (int i = 0; i < count; i++)
            if (mesh.faces.data[i]->corners.count >= 3)
                eachCell(boxes[size_t(i)], [&](size_t c) { start[c + 1]++; });
        for (size_t c = 0; c < cellCount; c++)
            start[c + 1] += start[c];
        std::vector<int> fill(start.begin(), start.end() - 1);
        listed.resize(size_t(start[cellCount]));
        for (int i = 0; i < count; i++)
            if (mesh.faces.data[i]->corners.count >= 3)
                eachCell(boxes[size_t(i)], [&](size_t c) { listed[size_t(fill[c]++)] = i; });
        seen.assign(size_t(count), -1);
    }

    // The numbers of the triangles whose boxes meet box, each once, in increasing order.
    void collect(const FloatBox& box, int query, GrowArray<int>& out)
    {
        out.count = 0;
        if (start.empty() || !box.overlaps(bounds))
            return;
        int from[3], to[3];
        range(box, from, to);
        for (int z = from[2]; z <= to[2]; z++)
            for (int y = from[1]; y <= to[1]; y++)
                for (int x = from[0]; x <= to[0]; x++) {
                    const size_t c = size_t(x) + size_t(cellsAlong[0]) * (size_t(y) + size_t(cellsAlong[1]) * size_t(z));
                    for (int j = start[c]; j < start[c + 1]; j++) {
                        const int i = listed[size_t(j)];
                        if (seen[size_t(i)] == query)
                            continue;
                        seen[size_t(i)] = query;
                        if (boxes[size_t(i)].overlaps(box))
                            out.append(i);
                    }
                }
        std::sort(out.begin(), out.end());
    }

private:
    // The cells a box meets along each axis, clamped to the grid; the same rounding for
    // triangles and edges, so boxes that touch share a cell.
    void range(const FloatBox& b, int from[3], int to[3]) const
    {
        for (int k = 0; k < 3; k++) {
            from[k] = cellAlong((double(b.lo[k]) - bounds.lo[k]) / cellSide, cellsAlong[k]);
            to[k] = cellAlong((double(b.hi[k]) - bounds.lo[k]) / cellSide, cellsAlong[k]);
        }
    }

    // A place along one axis, in cells, as a cell number within 0 .. n - 1 (anything not a
    // number goes to the first).
    static int cellAlong(double at, int n)
    {
        if (!(at > 0.0))
            return 0;
        if (at >= double(n - 1))
            return n - 1;
        return int(at);
    }

    FloatBox bounds{};
    double cellSide = 1.0;
    int cellsAlong[3] = {1, 1, 1};
    std::vector<FloatBox> boxes;
    std::vector<int> start;  // triangles of cell c: listed[start[c] .. start[c + 1])
    std::vector<int> listed;
    std::vector<int> seen;   // the last query that met each triangle
};

} // namespace

void findBooleanCrossings(BooleanSide& edgeSide, BooleanSide& faceSide, BooleanWork& work)
{
    InnerShape& edgeMesh = *edgeSide.mesh;
    InnerShape& faceMesh = *faceSide.mesh;
    TriangleGrid grid(faceMesh);

    // Reused for every edge.
    GrowArray<int> candidates;
    candidates.reserve(64);

    for (int edgeNumber = 0; edgeNumber < edgeMesh.edges.count; edgeNumber++) {
        Edge* e = edgeMesh.edges.data[edgeNumber];
        FloatBox box = FloatBox::of(*e->end1);
        box.add(*e->end2);
        grid.collect(box, edgeNumber, candidates);
        if (candidates.count == 0)
            continue;
        BooleanHit geometry;
        geometry.ends[0] = edgeSide.pointOf(e->end1);
        geometry.ends[1] = edgeSide.pointOf(e->end2);
        const BooleanPoint& p = geometry.ends[0];
        const BooleanPoint& q = geometry.ends[1];
        for (int faceNumber : candidates) {
            Face* f = faceMesh.faces.data[faceNumber];
            BooleanPoint* t = geometry.triangle;
            for (int k = 0; k < 3; k++)
                t[k] = faceSide.pointOf(f->corners.data[k].vertex);
            // The side test first: both ends on one side cannot cross.
            const int sp = booleanOrientation(t[0], t[1], t[2], p);
            const int sq = booleanOrientation(t[0], t[1], t[2], q);
            if (sp == 0 || sq == 0 || sp == sq)
                continue;
            const int s = booleanOrientation(p, q, t[0], t[1]);
            if (s == 0 || booleanOrientation(p, q, t[1], t[2]) != s || booleanOrientation(p, q, t[2], t[0]) != s)
                continue;
            // Where the edge meets the plane once the moves are gone: on both surfaces.
            const double along = booleanCrossingParameter(p, q, t[0], t[1], t[2]);
            Vertex* hit = new Vertex(float(p.at[0] + along * (q.at[0] - p.at[0])),
                                     float(p.at[1] + along * (q.at[1] - p.at[1])),
                                     float(p.at[2] + along * (q.at[2] - p.at[2])));
            hit->setChanged(true);
            geometry.endSides[0] = (signed char)sp;
            geometry.endSides[1] = (signed char)sq;
            const int number = work.hits.append(hit) - 1;
            work.hitGeometry.push_back(geometry);
            edgeSide.edgeHits[size_t(e->index)].append(number);
            faceSide.faceHits[size_t(f->index)].append(number);
            work.records.append(nullptr);
            work.records.append(f);
            work.records.append(e->faces.count > 0 ? e->faces.data[0] : nullptr);
            work.records.append(e->faces.count > 1 ? e->faces.data[1] : nullptr);
            edgeSide.edgesHit = true;
        }
    }
}

void splitCrossedEdges(BooleanSide& side, BooleanWork& work)
{
    InnerShape& mesh = *side.mesh;
    // The split edges stay where they are and the pieces go to the end, so the numbers of
    // the edges that were crossed still name them.
    const int crossable = int(side.edgeHits.size());
    GrowArray<Vertex*> points;
    GrowArray<int> order;
    for (int i = 0; i < crossable && i < mesh.edges.count; i++) {
        GrowArray<int>& made = side.edgeHits[size_t(i)];
        if (made.count == 0)
            continue;
        // In order from the edge's first end, decided exactly: hits that meet at one point
        // once the moves are gone still come in the order the moved copy has them.
        order = made;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const BooleanHit& ha = work.hitGeometry[size_t(a)];
            const BooleanHit& hb = work.hitGeometry[size_t(b)];
            return booleanCompareCrossings(ha.ends[0], ha.ends[1], ha.triangle, hb.triangle) < 0;
        });
        // One point at a time from the far end, so the order stays the one decided here,
        // whatever rounding did to the points' positions:
        //
        //   A ----------- B   split at hk:   A --- hk ---- B   (the new edge is A - hk)
        //   then that new edge at hk-1, and so on down to h1.
        //
        // Each piece lies on the side of the edge's end it runs towards, as seen from the
        // triangle pierced at either of its hits.
        Edge* rest = mesh.edges.data[i];
        Edge* const edge = rest;
        for (int j = order.count - 1; j >= 0; j--) {
            const int k = order.data[j];
            points.count = 0;
            points.append(work.hits.data[k]);
            const int before = mesh.edges.count;
            mesh.splitEdgeAtPoints(rest, points);
            if (mesh.edges.count != before + 1)
                break;
            // rest now runs from this hit towards B: from the next hit's (or B's) view.
            const BooleanHit& from = work.hitGeometry[size_t(j + 1 < order.count ? order.data[j + 1] : k)];
            const int sideOfRest = j + 1 < order.count ? from.endSides[0] : from.endSides[1];
            side.pieceSides.emplace_back(rest, sideOfRest > 0 ? 1 : 0);
            rest = mesh.edges.data[before];
        }
        // The piece from A to the first hit.
        if (rest != edge)
            side.pieceSides.emplace_back(rest, work.hitGeometry[size_t(order.data[0])].endSides[0] > 0 ? 1 : 0);
    }
    side.firstCutEdge = mesh.edges.count;
}
