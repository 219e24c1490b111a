// The topology brush's build: the strokes' crossings become vertices, the runs of a stroke
// between consecutive crossings edges, and the cycles of those edges faces.
#include "Tools/TopologyBrush.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Mesh/FillHoles.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace {

// Each level halves one run or both, so two runs of a few ten thousand points are searched
// within about 32 levels; past this many the search goes no deeper.
const int maxCrossingDepth = 64;

// Scratch marks of the stroke points during the build.
const int CrossingPoint = -2;
const int InRun = -7;
const int Used = -9;

bool finite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Points that are not finite numbers lie on no surface and would make every box overlap
// every other: they leave the stroke (a closed stroke's shared end once).
void dropNonFinitePoints(GrowArray<Vertex*>& stroke)
{
    const int n = stroke.count;
    const bool closed = n > 1 && stroke[0] == stroke[n - 1];
    const bool firstBad = n > 0 && !finite(*stroke[0]);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        Vertex* p = stroke[i];
        if (i == n - 1 && closed) {
            if (!firstBad)
                stroke[kept++] = p;
            continue;
        }
        if (finite(*p))
            stroke[kept++] = p;
        else
            p->recycle();
    }
    stroke.count = kept;
}

void growBox(Point3D& minimum, Point3D& maximum, const Point3D& p)
{
    minimum.set(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
    maximum.set(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
}

// The box of the points first..last (at least one) of a stroke.
void rangeBounds(const GrowArray<Vertex*>& stroke, int first, int last, Point3D& minimum, Point3D& maximum)
{
    const Vertex* p = stroke[first];
    float x0 = p->x, y0 = p->y, z0 = p->z;
    float x1 = x0, y1 = y0, z1 = z0;
    // As growBox, spelt out: this runs at every step of the crossing search.
    for (int i = first + 1; i <= last; i++) {
        p = stroke[i];
        x0 = p->x < x0 ? p->x : x0;
        y0 = p->y < y0 ? p->y : y0;
        z0 = p->z < z0 ? p->z : z0;
        x1 = x1 < p->x ? p->x : x1;
        y1 = y1 < p->y ? p->y : y1;
        z1 = z1 < p->z ? p->z : z1;
    }
    minimum.set(x0, y0, z0);
    maximum.set(x1, y1, z1);
}

// The vertices are the ones the build made: their marks hold their list positions.
uint64_t edgeKey(const Vertex* a, const Vertex* b)
{
    const uint32_t i = uint32_t(std::min(a->mark, b->mark));
    const uint32_t j = uint32_t(std::max(a->mark, b->mark));
    return (uint64_t(i) << 32) | j;
}

} // namespace

void TopologyBrush::settleSettings()
{
    faceLimit = std::max(3, std::min(faceLimit, 64));
    if (!std::isfinite(mergeTolerance) || mergeTolerance < 0.0f)
        mergeTolerance = 0.01f;
    if (!std::isfinite(offset))
        offset = 0.0f;
}

void TopologyBrush::strokeBounds(const GrowArray<Vertex*>& stroke, Point3D& minimum, Point3D& maximum)
{
    if (stroke.count == 0) {
        minimum.set(0.0f, 0.0f, 0.0f);
        maximum.set(0.0f, 0.0f, 0.0f);
        return;
    }
    rangeBounds(stroke, 0, stroke.count - 1, minimum, maximum);
}

bool TopologyBrush::boxesOverlap(const Point3D& minA, const Point3D& maxA, const Point3D& minB, const Point3D& maxB,
                                 float t)
{
    if (minA.x - t > maxB.x || minB.x - t > maxA.x)
        return false;
    if (minA.y - t > maxB.y || minB.y - t > maxA.y)
        return false;
    if (minA.z - t > maxB.z || minB.z - t > maxA.z)
        return false;
    return true;
}

namespace {

// The halving search over runs of two strokes, in place. A run is the points first..last of
// its stroke; a point the search inserts moves the rest of its stroke up one, and the run's
// last index with it. The two segments are kept here so a comparison makes no edges.
struct CrossingSearch {
    GrowArray<Vertex*>& a;
    GrowArray<Vertex*>& b;
    GrowArray<Vertex*>& crossings;
    const float tol;
    long& tests;
    Edge segmentA;
    Edge segmentB;

    CrossingSearch(GrowArray<Vertex*>& a, GrowArray<Vertex*>& b, GrowArray<Vertex*>& crossings, float tol,
                   long& tests)
        : a(a), b(b), crossings(crossings), tol(tol), tests(tests)
    {
    }

    // Ends within the tolerance pair up as they are; otherwise the closest points of two
    // segments close enough become new points of both strokes.
    void compareSegments(int aFirst, int& aLast, int bFirst, int& bLast)
    {
        const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (const auto& pair : order) {
            if (a[aFirst + pair[0]]->distanceTo(*b[bFirst + pair[1]]) < tol) {
                crossings.append(a[aFirst + pair[0]]);
                crossings.append(b[bFirst + pair[1]]);
                return;
            }
        }
        segmentA.end1 = a[aFirst];
        segmentA.end2 = a[aLast];
        segmentB.end1 = b[bFirst];
        segmentB.end2 = b[bLast];
        Point3D direction, onA, onB;
        const float d = segmentA.distanceToEdge(segmentB, direction, &onA, &onB);
        if (d >= 0.0f && d <= tol) {
            Vertex* pointA = new Vertex(onA);
            Vertex* pointB = new Vertex(onB);
            crossings.append(pointA);
            crossings.append(pointB);
            a.insertAt(aFirst + 1, pointA);
            aLast++;
            b.insertAt(bFirst + 1, pointB);
            bLast++;
        }
    }

    void search(int aFirst, int& aLast, int bFirst, int& bLast, int depth)
    {
        if (aLast - aFirst < 1 || bLast - bFirst < 1 || tests >= TopologyBrush::maxSegmentTests ||
            crossings.count >= 2 * TopologyBrush::maxCrossingPairs || depth >= maxCrossingDepth)
            return;
        // Every comparison counts, of two segments or of the boxes of two runs: the halving
        // itself is most of the work when strokes pile up.
        tests++;
        if (aLast - aFirst == 1 && bLast - bFirst == 1) {
            compareSegments(aFirst, aLast, bFirst, bLast);
            return;
        }
        Point3D minA, maxA, minB, maxB;
        rangeBounds(a, aFirst, aLast, minA, maxA);
        rangeBounds(b, bFirst, bLast, minB, maxB);
        if (!TopologyBrush::boxesOverlap(minA, maxA, minB, maxB, 2.0f * tol))
            return;
        // Halves that share their middle point; a two-point run stays whole. After each
        // call the later halves move up by what it inserted.
        //   a0 .. ah .. an   ->   first half a0 .. ah, second half ah .. an
        const bool splitA = aLast - aFirst > 1;
        const bool splitB = bLast - bFirst > 1;
        int a1Last = splitA ? aFirst + (aLast - aFirst + 1) / 2 : aLast;
        int b1Last = splitB ? bFirst + (bLast - bFirst + 1) / 2 : bLast;
        int a2Last = aLast;
        int b2Last = bLast;
        int was1 = a1Last, was2 = b1Last;
        search(aFirst, a1Last, bFirst, b1Last, depth + 1);
        a2Last += a1Last - was1;
        b2Last += b1Last - was2;
        if (splitA) {
            was2 = b1Last;
            search(a1Last, a2Last, bFirst, b1Last, depth + 1);
            b2Last += b1Last - was2;
        }
        if (splitB) {
            was1 = a1Last;
            search(aFirst, a1Last, b1Last, b2Last, depth + 1);
            a2Last += a1Last - was1;
            if (splitA)
                search(a1Last, a2Last, b1Last, b2Last, depth + 1);
        }
        aLast = splitA ? a2Last : a1Last;
        bLast = splitB ? b2Last : b1Last;
    }
};

} // namespace

void TopologyBrush::findCrossings(GrowArray<Vertex*>& a, GrowArray<Vertex*>& b, GrowArray<Vertex*>& crossings,
                                  float tol)
{
    int aLast = a.count - 1;
    int bLast = b.count - 1;
    CrossingSearch(a, b, crossings, tol, segmentTests).search(0, aLast, 0, bLast, 0);
}

Shape* TopologyBrush::buildShape()
{
    settleSettings();
    segmentTests = 0;

    // 1. Strokes too short to cross anything are dropped, their points given back.
    GrowArray<Vertex*> allPoints;
    allPoints.reserve(200);
    {
        int kept = 0;
        for (int s = 0; s < strokes.count; s++) {
            dropNonFinitePoints(strokes[s]);
            if (strokes[s].count < 2) {
                for (Vertex* p : strokes[s])
                    p->recycle();
                strokes[s].clear();
                continue;
            }
            if (kept != s)
                strokes[kept] = std::move(strokes[s]);
            kept++;
        }
        while (strokes.count > kept)
            strokes.removeAt(strokes.count - 1);
        if (currentStroke >= strokes.count)
            currentStroke = strokes.count - 1;
    }

    // 2. Every stroke's box, grown by the tolerance, and the box of them all.
    GrowArray<Point3D> boxes;
    boxes.reserveExactly(2 * strokes.count);
    Point3D overallMin, overallMax;
    for (int s = 0; s < strokes.count; s++) {
        for (Vertex* p : strokes[s])
            allPoints.append(p);
        Point3D minimum, maximum;
        strokeBounds(strokes[s], minimum, maximum);
        if (s == 0) {
            overallMin = minimum;
            overallMax = maximum;
        }
        const Point3D grow(mergeTolerance, mergeTolerance, mergeTolerance);
        minimum = minimum - grow;
        maximum = maximum + grow;
        growBox(overallMin, overallMax, minimum);
        growBox(overallMin, overallMax, maximum);
        boxes.append(minimum);
        boxes.append(maximum);
    }

    // 3. Without strokes there are no bounds, and the tolerance stays as it was.
    if (autoTolerance && strokes.count > 0) {
        const double dx = double(overallMax.x) - overallMin.x;
        const double dy = double(overallMax.y) - overallMin.y;
        const double dz = double(overallMax.z) - overallMin.z;
        mergeTolerance = float(std::sqrt(dx * dx + dy * dy + dz * dz) / (strokes.count * 0.25 + 300.0));
        settleSettings();
    }

    // 4. Crossings of every pair of strokes whose boxes meet.
    GrowArray<Vertex*> crossings;
    for (int i = 0; i < strokes.count; i++)
        for (int j = i + 1; j < strokes.count; j++)
            if (boxesOverlap(boxes[2 * i], boxes[2 * i + 1], boxes[2 * j], boxes[2 * j + 1], mergeTolerance))
                findCrossings(strokes[i], strokes[j], crossings, mergeTolerance);

    // 5. A crossing point's tag becomes the index of the stroke it crosses.
    for (GrowArray<Vertex*>& stroke : strokes)
        for (Vertex* p : stroke) {
            p->mark = -1;
            p->tag = -1;
        }
    for (Vertex* p : crossings)
        p->mark = CrossingPoint;
    for (int s = 0; s < strokes.count; s++)
        for (Vertex* p : strokes[s])
            if (p->mark == CrossingPoint)
                p->mark = s;
    for (int i = 0; i + 1 < crossings.count; i += 2) {
        crossings[i]->tag = crossings[i + 1]->mark;
        crossings[i + 1]->tag = crossings[i]->mark;
    }

    // 6. A run of crossings with the same stroke, with the ordinary points after them,
    // becomes one vertex at about the middle of the run; the run's points name it by tag.
    GrowArray<Vertex*> made;
    for (GrowArray<Vertex*>& stroke : strokes) {
        int i = 0;
        while (i < stroke.count) {
            Vertex* p = stroke[i];
            if (p->tag == -1) {
                i++;
                continue;
            }
            const int partner = p->tag;
            Vertex* vertex = new Vertex();
            vertex->mark = -1;
            const int k = made.append(vertex) - 1;
            p->mark = InRun;
            p->tag = k;
            double f = i + 0.1;
            int j = i + 1;
            for (; j < stroke.count; j++) {
                Vertex* q = stroke[j];
                if (q->tag == partner)
                    f += 0.5;
                else if (q->tag != -1)
                    break;
                q->mark = InRun;
                q->tag = k;
            }
            *vertex = *stroke[int(f)];
            i = j;
        }
    }
    for (int i = 0; i + 1 < crossings.count; i += 2)
        crossings[i + 1]->tag = crossings[i]->tag;

    // 7. The vertices the crossings name; their marks become their positions in the shape.
    Shape* shape = new Shape();
    for (int i = 0; i + 1 < crossings.count; i += 2) {
        Vertex* a = crossings[i];
        if (a->mark != InRun)
            continue;
        if (a->tag >= 0 && a->tag < made.count && made[a->tag]->mark < 0) {
            made[a->tag]->mark = shape->vertices.count;
            shape->vertices.append(made[a->tag]);
        }
        a->mark = Used;
        crossings[i + 1]->mark = Used;
    }

    // 8. Each stroke joins the vertices along it; a closed stroke closes its loop. Two
    // strokes that run together give an edge once.
    std::unordered_set<uint64_t> joined;
    auto join = [&](Vertex* from, Vertex* to) {
        if (from == to || !joined.insert(edgeKey(from, to)).second)
            return;
        Edge* edge = new Edge(from, to);
        edge->setBoundary(true);
        shape->edges.append(edge);
    };
    for (GrowArray<Vertex*>& stroke : strokes) {
        GrowArray<Vertex*> along;
        for (Vertex* p : stroke) {
            if (p->mark != Used || p->tag < 0 || p->tag >= made.count || made[p->tag]->mark < 0)
                continue;
            Vertex* v = made[p->tag];
            if (along.count == 0 || along.last() != v)
                along.append(v);
        }
        for (int i = 0; i + 1 < along.count; i++)
            join(along[i], along[i + 1]);
        if (along.count >= 3 && stroke[0]->distanceTo(*stroke[stroke.count - 1]) < 3.0f * mergeTolerance)
            join(along.last(), along[0]);
    }
    // Vertices no crossing named belong to no mesh.
    for (Vertex* v : made)
        if (v->mark < 0)
            v->recycle();

    // 9. Faces from the cycles of the edges, then holes filled while that adds faces.
    if (shape->edges.count > 0)
        shape->makeFacesFromEdges(faceLimit);
    // The faces go in on the bare mesh, as the cycles' faces do: the shape's own append
    // would bring its levels and normals in step after every face. Step 11 refreshes the
    // new shape once.
    fillHoles(*shape, faceLimit);

    // 10. The strokes get back exactly the points they had; the inserted ones go.
    for (GrowArray<Vertex*>& stroke : strokes)
        for (Vertex* p : stroke)
            p->mark = -1;
    for (Vertex* p : allPoints)
        p->mark = 1;
    for (GrowArray<Vertex*>& stroke : strokes) {
        int kept = 0;
        for (int i = 0; i < stroke.count; i++) {
            Vertex* p = stroke[i];
            if (p->mark == 1)
                stroke[kept++] = p;
            else
                p->recycle();
        }
        stroke.count = kept;
    }

    // 11. Normals, pivot, and the lift off the surface.
    shape->refresh(true, false, 1);
    shape->resetAxes();
    if (offset != 0.0f && shape->vertices.count > 0) {
        for (Vertex* v : shape->vertices) {
            v->x += v->normal.x * offset;
            v->y += v->normal.y * offset;
            v->z += v->normal.z * offset;
        }
        // The faces follow their moved corners.
        shape->refresh(true, true, 1);
    }
    return shape;
}
