// The topology brush's crossing search, which works in place on the two strokes, checked
// against two plain statements of what it must give: the halving search written out on
// copies of the halves (the same pairs, the same inserted points, in the same order), and a
// check of every segment of one stroke against every segment of the other (every close pair
// of segments has a crossing on it, and every crossing is close).
#include "Tools/TopologyBrush.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Points = std::vector<Point3D>;

struct StrokePair {
    std::string name;
    Points a, b;
    float tol;
    // The first point again as the last entry, as a stroke closed by the brush.
    bool closeA = false;
};

GrowArray<Vertex*> makeStroke(const Points& points, bool closed)
{
    GrowArray<Vertex*> stroke;
    for (const Point3D& p : points)
        stroke.append(new Vertex(p));
    if (closed && stroke.count > 2)
        stroke.append(stroke[0]);
    return stroke;
}

// Gives back every point the strokes hold (a closed stroke's shared end once).
void recycleStrokes(GrowArray<Vertex*>& a, GrowArray<Vertex*>& b)
{
    std::set<Vertex*> points(a.begin(), a.end());
    points.insert(b.begin(), b.end());
    for (Vertex* p : points)
        p->recycle();
    a.clear();
    b.clear();
}

// The halving search on copies of the halves, joined back into the caller's list after.
void halvingOnCopies(GrowArray<Vertex*>& a, GrowArray<Vertex*>& b, GrowArray<Vertex*>& crossings, float tol)
{
    if (a.count < 2 || b.count < 2)
        return;
    if (a.count == 2 && b.count == 2) {
        const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (const auto& pair : order) {
            if (a[pair[0]]->distanceTo(*b[pair[1]]) < tol) {
                crossings.append(a[pair[0]]);
                crossings.append(b[pair[1]]);
                return;
            }
        }
        Edge segmentA(a[0], a[1]);
        Edge segmentB(b[0], b[1]);
        Point3D direction, onA, onB;
        const float d = segmentA.distanceToEdge(segmentB, direction, &onA, &onB);
        if (d >= 0.0f && d <= tol) {
            Vertex* pointA = new Vertex(onA);
            Vertex* pointB = new Vertex(onB);
            crossings.append(pointA);
            crossings.append(pointB);
            a.insertAt(1, pointA);
            b.insertAt(1, pointB);
        }
        return;
    }
    Point3D minA, maxA, minB, maxB;
    TopologyBrush::strokeBounds(a, minA, maxA);
    TopologyBrush::strokeBounds(b, minB, maxB);
    if (!TopologyBrush::boxesOverlap(minA, maxA, minB, maxB, 2.0f * tol))
        return;
    auto split = [](const GrowArray<Vertex*>& list, GrowArray<Vertex*>& first, GrowArray<Vertex*>& second) {
        if (list.count == 2) {
            first = list;
            return;
        }
        const int h = list.count / 2;
        for (int i = 0; i <= h; i++)
            first.append(list[i]);
        for (int i = h; i < list.count; i++)
            second.append(list[i]);
    };
    GrowArray<Vertex*> a1, a2, b1, b2;
    split(a, a1, a2);
    split(b, b1, b2);
    halvingOnCopies(a1, b1, crossings, tol);
    if (a2.count)
        halvingOnCopies(a2, b1, crossings, tol);
    if (b2.count) {
        halvingOnCopies(a1, b2, crossings, tol);
        if (a2.count)
            halvingOnCopies(a2, b2, crossings, tol);
    }
    auto join = [](GrowArray<Vertex*>& list, const GrowArray<Vertex*>& first, const GrowArray<Vertex*>& second) {
        if (first.count + second.count == list.count)
            return;
        list.clear();
        for (Vertex* p : first)
            list.append(p);
        for (int i = 1; i < second.count; i++)
            list.append(second[i]);
    };
    join(a, a1, a2);
    join(b, b1, b2);
}

int firstIndexOf(const GrowArray<Vertex*>& stroke, const Vertex* p)
{
    for (int i = 0; i < stroke.count; i++)
        if (stroke[i] == p)
            return i;
    return -1;
}

// The strokes and crossings as text that does not depend on which pool slots were used:
// each point by position, and whether it was there before the search; each crossing by
// its place in its stroke.
std::string describe(const GrowArray<Vertex*>& a, const GrowArray<Vertex*>& b, const GrowArray<Vertex*>& crossings,
                     const std::set<Vertex*>& originals)
{
    std::string text;
    auto point = [&](const Vertex* p) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "(%a %a %a%s)", double(p->x), double(p->y), double(p->z),
                      originals.count(const_cast<Vertex*>(p)) ? "" : " new");
        text += buffer;
    };
    for (const GrowArray<Vertex*>* stroke : {&a, &b}) {
        for (const Vertex* p : *stroke)
            point(p);
        text += "\n";
    }
    for (int i = 0; i + 1 < crossings.count; i += 2)
        text += std::to_string(firstIndexOf(a, crossings[i])) + "-" +
                std::to_string(firstIndexOf(b, crossings[i + 1])) + " ";
    return text;
}

// Where each point the stroke had before the search stands in it now (the search keeps them
// in order, inserting only between them).
std::vector<int> placesOf(const GrowArray<Vertex*>& stroke, const std::vector<Vertex*>& before)
{
    std::vector<int> places;
    size_t next = 0;
    for (int i = 0; i < stroke.count && next < before.size(); i++)
        if (stroke[i] == before[next]) {
            places.push_back(i);
            next++;
        }
    return places;
}

// Whether two segments come within tol, by the same tests the search uses on its segments.
bool segmentsClose(Vertex* a0, Vertex* a1, Vertex* b0, Vertex* b1, float tol)
{
    if (a0->distanceTo(*b0) < tol || a0->distanceTo(*b1) < tol || a1->distanceTo(*b0) < tol ||
        a1->distanceTo(*b1) < tol)
        return true;
    Edge segmentA(a0, a1);
    Edge segmentB(b0, b1);
    Point3D direction;
    const float d = segmentA.distanceToEdge(segmentB, direction, nullptr, nullptr);
    return d >= 0.0f && d <= tol;
}

void checkCase(const StrokePair& c)
{
    SCOPED_TRACE(c.name);
    // The in-place search.
    TopologyBrush brush;
    GrowArray<Vertex*> a = makeStroke(c.a, c.closeA);
    GrowArray<Vertex*> b = makeStroke(c.b, false);
    const std::vector<Vertex*> aBefore(a.begin(), a.end());
    const std::vector<Vertex*> bBefore(b.begin(), b.end());
    std::set<Vertex*> originals(a.begin(), a.end());
    originals.insert(b.begin(), b.end());
    GrowArray<Vertex*> crossings;
    brush.findCrossings(a, b, crossings, c.tol);
    const std::string inPlace = describe(a, b, crossings, originals);

    // The same strokes searched on copies.
    GrowArray<Vertex*> refA = makeStroke(c.a, c.closeA);
    GrowArray<Vertex*> refB = makeStroke(c.b, false);
    std::set<Vertex*> refOriginals(refA.begin(), refA.end());
    refOriginals.insert(refB.begin(), refB.end());
    GrowArray<Vertex*> refCrossings;
    halvingOnCopies(refA, refB, refCrossings, c.tol);
    EXPECT_EQ(describe(refA, refB, refCrossings, refOriginals), inPlace);

    // Every crossing is a close pair, a point of each stroke.
    for (int i = 0; i + 1 < crossings.count; i += 2) {
        EXPECT_LE(crossings[i]->distanceTo(*crossings[i + 1]), c.tol * 1.001f + 1e-6f) << "crossing " << i / 2;
        EXPECT_GE(firstIndexOf(a, crossings[i]), 0);
        EXPECT_GE(firstIndexOf(b, crossings[i + 1]), 0);
    }
    // Every point the search inserted is a crossing.
    const std::set<Vertex*> named(crossings.begin(), crossings.end());
    for (const GrowArray<Vertex*>* stroke : {&a, &b})
        for (Vertex* p : *stroke)
            EXPECT_TRUE(originals.count(p) || named.count(p));
    // Every pair of segments clearly within the tolerance has a crossing between its ends.
    // (With no tolerance, a segment cut at a point rounded off its line may miss by a hair.)
    const std::vector<int> aPlaces = placesOf(a, aBefore);
    const std::vector<int> bPlaces = placesOf(b, bBefore);
    ASSERT_EQ(aBefore.size(), aPlaces.size());
    ASSERT_EQ(bBefore.size(), bPlaces.size());
    for (size_t i = 0; i + 1 < aBefore.size() && c.tol > 0.0f; i++)
        for (size_t j = 0; j + 1 < bBefore.size(); j++) {
            if (!segmentsClose(aBefore[i], aBefore[i + 1], bBefore[j], bBefore[j + 1], 0.5f * c.tol))
                continue;
            bool found = false;
            for (int k = 0; k + 1 < crossings.count && !found; k += 2)
                for (int pa = aPlaces[i]; pa <= aPlaces[i + 1] && !found; pa++)
                    for (int pb = bPlaces[j]; pb <= bPlaces[j + 1] && !found; pb++)
                        found = a[pa] == crossings[k] && b[pb] == crossings[k + 1];
            EXPECT_TRUE(found) << "segments " << i << " and " << j;
        }

    recycleStrokes(a, b);
    recycleStrokes(refA, refB);
}

Points line(const Point3D& from, const Point3D& to, int n)
{
    Points points;
    for (int i = 0; i < n; i++)
        points.push_back(from + (to - from) * (n > 1 ? float(i) / float(n - 1) : 0.0f));
    return points;
}

Points repeated(const Point3D& p, int n) { return Points(size_t(n), p); }

Points zigzag(int teeth)
{
    Points points;
    for (int i = 0; i <= teeth; i++)
        points.push_back(Point3D(0.25f * float(i), i % 2 ? 1.0f : -1.0f, 0.0f));
    return points;
}

const std::vector<StrokePair>& namedCases()
{
    static const std::vector<StrokePair> cases = {
        {"two segments crossing", line({0, 0, 0}, {2, 2, 0}, 2), line({0, 2, 0}, {2, 0, 0}, 2), 0.01f},
        {"two sampled lines crossing", line({0, 1, 0}, {4, 1, 0}, 17), line({1.1f, -1, 0}, {1.1f, 3, 0}, 9), 0.01f},
        {"crossing at a shared sample", line({0, 1, 0}, {2, 1, 0}, 5), line({1, 0, 0}, {1, 2, 0}, 5), 0.01f},
        {"collinear overlapping", line({0, 0, 0}, {2, 0, 0}, 5), line({1, 0, 0}, {3, 0, 0}, 7), 0.02f},
        {"collinear touching ends", line({0, 0, 0}, {1, 0, 0}, 4), line({1, 0, 0}, {2, 0, 0}, 4), 0.02f},
        {"end touching the other's middle", line({1, 0, 0}, {1, 1, 0}, 3), line({0, 0, 0}, {2, 0, 0}, 3), 0.02f},
        {"parallel within the tolerance", line({0, 0, 0}, {2, 0, 0}, 6), line({0, 0.01f, 0}, {2, 0.01f, 0}, 4),
         0.02f},
        {"parallel apart", line({0, 0, 0}, {2, 0, 0}, 6), line({0, 1, 0}, {2, 1, 0}, 6), 0.02f},
        {"one spot repeated on both", repeated({1, 1, 1}, 6), repeated({1, 1, 1}, 5), 0.01f},
        {"a repeated spot on a line", repeated({1, 0, 0}, 4), line({0, 0, 0}, {2, 0, 0}, 3), 0.01f},
        {"a line through a repeated spot", line({0, 0, 0}, {2, 0, 0}, 2), repeated({1, 0, 0}, 3), 0.01f},
        {"repeated points within a line", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         line({1, -1, 0}, {1, 1, 0}, 3), 0.01f},
        {"a zigzag across a line", zigzag(12), line({-0.5f, 0, 0}, {3.5f, 0, 0}, 5), 0.01f},
        {"skew lines in space", line({0, 0, 0}, {2, 0, 0}, 5), line({1, -1, 0.005f}, {1, 1, 0.005f}, 5), 0.01f},
        {"a closed loop across a line", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, line({-1, 1, 0}, {3, 1, 0}, 6),
         0.01f, true},
        {"zero tolerance", line({0, 0, 0}, {2, 2, 0}, 3), line({0, 2, 0}, {2, 0, 0}, 3), 0.0f},
    };
    return cases;
}

TEST(TopologyCrossings, NamedCasesMatchTheSearchOnCopiesAndEveryClosePair)
{
    const size_t before = Vertex::vertexPool.inUseCount();
    for (const StrokePair& c : namedCases())
        checkCase(c);
    EXPECT_EQ(before, Vertex::vertexPool.inUseCount());
}

// Small strokes on a coarse grid, so that collinear runs, repeated points and touching ends
// come up often, with now and then a point off the grid.
TEST(TopologyCrossings, RandomSmallStrokesMatchTheSearchOnCopiesAndEveryClosePair)
{
    const size_t before = Vertex::vertexPool.inUseCount();
    std::mt19937 random(67);
    std::uniform_int_distribution<int> grid(0, 4);
    std::uniform_int_distribution<int> length(2, 12);
    std::uniform_real_distribution<float> offGrid(0.0f, 1.0f);
    auto strokePoints = [&](bool flat) {
        Points points;
        const int n = length(random);
        for (int i = 0; i < n; i++) {
            if (random() % 5 == 0)
                points.push_back(Point3D(offGrid(random), offGrid(random), flat ? 0.0f : offGrid(random)));
            else
                points.push_back(
                    Point3D(0.25f * float(grid(random)), 0.25f * float(grid(random)), flat ? 0.0f : 0.25f * float(grid(random) % 2)));
        }
        return points;
    };
    for (int round = 0; round < 300; round++) {
        StrokePair c;
        c.name = "round " + std::to_string(round);
        const bool flat = round % 3 != 0;
        c.a = strokePoints(flat);
        c.b = strokePoints(flat);
        c.tol = (round % 4 == 0) ? 0.0f : 0.02f;
        c.closeA = round % 7 == 0;
        checkCase(c);
    }
    EXPECT_EQ(before, Vertex::vertexPool.inUseCount());
}

// Every point of one stroke pairs with every point of the other: the search stops at its
// bound on pairs, inserting nothing.
TEST(TopologyCrossings, StrokesPiledOnOneSpotStopAtTheBoundOnPairs)
{
    const size_t before = Vertex::vertexPool.inUseCount();
    TopologyBrush brush;
    GrowArray<Vertex*> a = makeStroke(repeated({1, 2, 3}, 400), false);
    GrowArray<Vertex*> b = makeStroke(repeated({1, 2, 3}, 300), false);
    GrowArray<Vertex*> crossings;
    brush.findCrossings(a, b, crossings, 0.01f);
    EXPECT_EQ(2 * TopologyBrush::maxCrossingPairs, crossings.count);
    EXPECT_EQ(400, a.count);
    EXPECT_EQ(300, b.count);
    recycleStrokes(a, b);
    EXPECT_EQ(before, Vertex::vertexPool.inUseCount());
}

} // namespace
