/*
 * Tests edges and the functions that work on them: flag bits and the pool, equality and copying,
 * distances, plane intersections, and putting a loose list of edges into chain order. The geometry
 * tests build one Segment per edge, while the sorting tests build a Chain whose edges share
 * vertices by letter. Output arguments are often filled with marker values first, so that a call
 * which must write nothing can be told from one that does. Faces appear as mere addresses, since
 * only the edges' face lists matter here.
 */
#include "Base/Edge.h"

#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {
// Gives each n from 1 up its own non-null address: 1 is 0x100, 2 is 0x200. No face lives there, so
// the result may be stored and compared but not dereferenced.
Face* fakeFace(int n) { return reinterpret_cast<Face*>(static_cast<uintptr_t>(0x100 * n)); }

// Two-vertex segments owned by the test.
struct Segment {
    // The vertices stand before the edge because members are built in this order and the edge is
    // given their addresses.
    Vertex a, b;
    Edge edge;
    Segment(P3 p, P3 q) : a(p.x, p.y, p.z), b(q.x, q.y, q.z), edge(&a, &b) {}
};

// Named vertices and edges written "KL" (end1 K, end2 L).
struct Chain {
    // Map nodes stay in place when more letters are added, so the vertex pointers held by earlier
    // edges remain valid.
    std::map<char, Vertex> vertices;
    // A deque grown at its end leaves its elements where they are; a vector could move them and
    // break the pointers in the list below.
    std::deque<Edge> storage;
    GrowArray<Edge*> edges;
    explicit Chain(std::vector<std::string> names)
    {
        // A letter's vertex is created at its first use and found again later, so "KL" and "LM"
        // meet in the same L. Each name needs two letters.
        for (const std::string& n : names) {
            storage.emplace_back(&vertices[n[0]], &vertices[n[1]]);
            edges.append(&storage.back());
        }
    }
    std::string name(const Edge* e)
    {
        // Vertices are visited in letter order, so end1 goes in front and end2 behind. For "BA", A
        // matches end2 and gives "A", then B matches end1 and gives "BA". A loop on A matches
        // twice and gives "AA".
        std::string s;
        for (auto& [c, v] : vertices) {
            if (&v == e->end1)
                s = std::string(1, c) + s;
            if (&v == e->end2)
                s += c;
        }
        return s;
    }
    std::vector<std::string> order()
    {
        std::vector<std::string> out;
        for (Edge* e : edges)
            out.push_back(name(e));
        return out;
    }
};
} // namespace

TEST(Edge, ConstructionAndFlags)
{
    Edge* e = new Edge;
    EXPECT_EQ(e->flags, GeomPooled);
    EXPECT_EQ(e->flags2 & EdgeDiagonal, 0);
    EXPECT_EQ(e->end1, nullptr);
    EXPECT_EQ(e->faces.count, 0);
    EXPECT_EQ(e->geometryType(), GeometryEdge);

    struct {
        void (Edge::*set)(bool);
        bool (Edge::*get)() const;
        uint8_t Geometry::*field;
        uint8_t bit;
    } bits[] = {
        {&Edge::setCreased, &Edge::isCreased, &Geometry::flags, 1 << 3},
        {&Edge::setBoundary, &Edge::isBoundary, &Geometry::flags, 1 << 5},
        {&Edge::setSubdivisionMark, &Edge::hasSubdivisionMark, &Geometry::flags, 1 << 6},
        {&Edge::setDiagonal, &Edge::isDiagonal, &Geometry::flags2, 1 << 0},
        {&Edge::setSeam, &Edge::isSeam, &Geometry::flags2, 1 << 3},
    };
    // The raw byte is checked besides the getter, so a setter and getter that agree on the wrong
    // bit still fail.
    for (auto& b : bits) {
        (e->*b.set)(true);
        EXPECT_TRUE((e->*b.get)());
        EXPECT_EQ(e->*b.field & b.bit, b.bit);
        (e->*b.set)(false);
        EXPECT_EQ(e->*b.field & b.bit, 0);
    }
    EXPECT_TRUE(e->isPooled()) << "flag setters leave the pooled bit alone";

    // The face gives recycling something to clear: the edge handed out again below must have an
    // empty list.
    e->addFace(fakeFace(1));
    int freeBefore = Edge::edgePool.freeCount();
    e->recycle();
    EXPECT_EQ(Edge::edgePool.freeCount(), freeBefore + 1);
    // The pool hands out the edge returned last, so the same address comes back.
    Edge* again = new Edge;
    EXPECT_EQ(again, e);
    EXPECT_EQ(again->faces.count, 0);
    again->recycle();
}

// Equality depends on direction and on the face lists, while hasSameEnds accepts the two ends in
// either order.
TEST(Edge, EqualitySameEndsAndReplaceEnd)
{
    Vertex a, b, c;
    Edge ab(&a, &b), ba(&b, &a), ab2(&a, &b);
    EXPECT_TRUE(ab == ab2);
    EXPECT_FALSE(ab == ba);
    EXPECT_TRUE(ab.hasSameEnds(ba));
    EXPECT_FALSE(ab.hasSameEnds(Edge(&a, &c)));

    // Face lists must match in order too.
    ab.addFace(fakeFace(1));
    ab.addFace(fakeFace(2));
    ab2.addFace(fakeFace(2));
    ab2.addFace(fakeFace(1));
    EXPECT_FALSE(ab == ab2);

    // Both ends are the vertex being replaced, so both must change, not just the first match.
    Edge loop(&a, &a);
    loop.replaceEnd(&a, &c);
    EXPECT_EQ(loop.end1, &c);
    EXPECT_EQ(loop.end2, &c);
    Edge plain(&a, &b);
    plain.replaceEnd(&b, &c);
    EXPECT_EQ(plain.end1, &a);
    EXPECT_EQ(plain.end2, &c);
}

TEST(Edge, CopyFromKeepsCreaseAndSeam)
{
    Vertex a, b;
    Edge source(&a, &b);
    source.addFace(fakeFace(1));
    source.addFace(fakeFace(2));
    source.addFace(fakeFace(3));
    source.mark = 17;
    source.setDiagonal(true);
    source.setSubdivisionMark(true);
    source.setSeam(true);
    source.setCreased(true);

    // The target starts with a face of its own, seam and crease unlike the source's, and a
    // selection the source lacks, so that whatever the copy replaces or keeps shows up.
    Edge target;
    target.addFace(fakeFace(9));
    target.setSeam(false);
    target.setCreased(false);
    target.setSelected(true);
    target.copyFrom(&source);
    // Equality holds although seam, crease and selection differ, so those flags take no part in
    // it. It also shows that the target's old face 9 is gone.
    EXPECT_TRUE(target == source);
    EXPECT_EQ(target.faces.capacity, 4) << "refilled by appending";
    EXPECT_EQ(target.mark, 17);
    EXPECT_TRUE(target.isDiagonal());
    EXPECT_TRUE(target.hasSubdivisionMark());
    EXPECT_FALSE(target.isSeam());
    EXPECT_FALSE(target.isCreased());
    EXPECT_TRUE(target.isSelected());

    // Cleared flags must be copied too: merely adding the source's set bits would leave both on in
    // the target.
    source.setDiagonal(false);
    source.setSubdivisionMark(false);
    target.copyFrom(&source);
    EXPECT_FALSE(target.isDiagonal());
    EXPECT_FALSE(target.hasSubdivisionMark());
}

TEST(Edge, DistanceToEdge)
{
    // Two perpendicular segments crossing one above the other.
    Segment a({-1, 0, 0}, {1, 0, 0});
    // The common perpendicular runs from the origin up to 0, 0, 1, and the direction points from
    // this edge to the other one.
    Segment b({0, -1, 1}, {0, 1, 1});
    Point3D direction, onA, onB;
    EXPECT_FLOAT_EQ(a.edge.distanceToEdge(b.edge, direction, &onA, &onB), 1.0f);
    expectPoint(onA, {0, 0, 0});
    expectPoint(onB, {0, 0, 1});
    expectPoint(direction, {0, 0, 1});

    // Parallel overlapping segments: this edge's far end (s = 1) against the other.
    Segment p({0, 0, 0}, {1, 0, 0});
    // This segment reaches past the first at both ends, so each point of the first is at distance
    // 1 and the expected pair is a matter of choice.
    Segment q({-1, 1, 0}, {2, 1, 0});
    EXPECT_FLOAT_EQ(p.edge.distanceToEdge(q.edge, direction, &onA, &onB), 1.0f);
    expectPoint(onA, {1, 0, 0});
    expectPoint(onB, {1, 1, 0});
    expectPoint(direction, {0, 1, 0});

    // Closest points outside the segments: the end points decide, the first smallest wins
    // (A2 to the other edge ties with B1 to this one), and direction is not written.
    Segment r({0, 0, 0}, {1, 0, 0});
    // The two lines meet at 3, 0, 0, which lies outside both segments. The nearest ends are 1, 0,
    // 0 and 3, 1, 0, so the distance is the root of 2² + 1².
    Segment s({3, 1, 0}, {3, 2, 0});
    direction.set(7, 7, 7);
    EXPECT_FLOAT_EQ(r.edge.distanceToEdge(s.edge, direction, &onA, &onB), std::sqrt(5.0f));
    expectPoint(onA, {1, 0, 0});
    expectPoint(onB, {3, 1, 0});
    expectPoint(direction, {7, 7, 7}, 0);

    // A zero-length edge on either side gives −1 and writes nothing.
    Segment dot({2, 2, 2}, {2, 2, 2});
    // Marker values to prove the outputs untouched; direction still holds its 7s from the case
    // before.
    onA.set(5, 5, 5);
    onB.set(6, 6, 6);
    EXPECT_EQ(a.edge.distanceToEdge(dot.edge, direction, &onA, &onB), -1.0f);
    EXPECT_EQ(dot.edge.distanceToEdge(a.edge, direction, &onA, &onB), -1.0f);
    expectPoint(onA, {5, 5, 5}, 0);
    expectPoint(onB, {6, 6, 6}, 0);
    expectPoint(direction, {7, 7, 7}, 0);
}

TEST(Edge, PointDistances)
{
    Segment e({0, 0, 0}, {2, 0, 0});
    // The line distance ignores where the edge stops, the edge distance does not. For 5, 4, 0 the
    // line is 4 away, but the nearest point of the edge is its end 2, 0, 0, at 3 across and 4 up,
    // so 5.
    struct {
        P3 p;
        float lineDistance, edgeDistance;
        P3 closest;
    } cases[] = {
        {{1, 3, 0}, 3, 3, {1, 0, 0}},                  // beside: foot of the perpendicular
        {{5, 4, 0}, 4, 5, {2, 0, 0}},                  // beyond end2
        {{-3, 0, 4}, 4, 5, {0, 0, 0}},                 // before end1
        {{2, 0, 0}, 0, 0, {2, 0, 0}},                  // on the end
    };
    for (auto& c : cases) {
        Point3D p(c.p.x, c.p.y, c.p.z), closest;
        EXPECT_FLOAT_EQ(pointToLineDistance(p, e.edge), c.lineDistance);
        EXPECT_FLOAT_EQ(pointToEdgeDistance(p, e.edge, &closest), c.edgeDistance);
        expectPoint(closest, c.closest);
        EXPECT_FLOAT_EQ(pointToEdgeDistance(p, e.edge), c.edgeDistance) << "no output needed";
    }
}

TEST(Edge, LinePlaneIntersections)
{
    // The line through the edge, not just the segment, meets the plane y = 5.
    Segment e({1, 0, 0}, {1, 1, 1});
    Point3D hit;
    // The first argument is the plane's normal, which need not have unit length, and the second a
    // point on it. The edge climbs by 0, 1, 1 from 1, 0, 0 and reaches y = 5 after five such
    // steps.
    ASSERT_TRUE(intersectEdgeLineWithPlane(Point3D(0, 3, 0), Point3D(0, 5, 0), e.edge, hit));
    expectPoint(hit, {1, 5, 5}, 1e-5f);
    // Parallel: false, and hit stays as it was.
    Segment flat({0, 2, 0}, {1, 2, 1});
    hit.set(9, 9, 9);
    EXPECT_FALSE(intersectEdgeLineWithPlane(Point3D(0, 1, 0), Point3D(0, 5, 0), flat.edge, hit));
    expectPoint(hit, {9, 9, 9}, 0);

    Point3D k1(0, 0, 2), k2(1, 0, 2), k3(0, 1, 2);
    // The line is given by two points and runs on beyond them: from z = 0 and z = 1 it continues
    // to the plane z = 2.
    ASSERT_TRUE(intersectLineWithPlane(Point3D(1, 1, 0), Point3D(1, 1, 1), k1, k2, k3, hit));
    expectPoint(hit, {1, 1, 2});
    EXPECT_FALSE(intersectLineWithPlane(Point3D(0, 0, 0), Point3D(1, 0, 0), k1, k2, k3, hit));
    // Three collinear plane points span no plane.
    EXPECT_FALSE(intersectLineWithPlane(Point3D(1, 1, 0), Point3D(1, 1, 1), k1, k2, Point3D(2, 0, 2), hit));
}

// Sorting only reorders the list. Edges keep their own direction, so "BA" is still "BA" when the
// walk passes it from A to B.
TEST(Edge, SortEdgesIntoChain)
{
    struct Case {
        const char* name;
        std::vector<std::string> in, out;
    } cases[] = {
        {"open chain from its end", {"LM", "KL", "MN"}, {"KL", "LM", "MN"}},
        {"closed triangle from the last edge", {"KL", "LM", "MK"}, {"MK", "KL", "LM"}},
        {"open chains before loops", {"AB", "BC", "CA", "PQ", "QR"}, {"PQ", "QR", "CA", "AB", "BC"}},
        {"walked against edge direction", {"BA", "CB"}, {"BA", "CB"}},
        {"branch: the third edge starts its own chain", {"AB", "BC", "BD"}, {"AB", "BC", "BD"}},
        {"single edge", {"XY"}, {"XY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain(c.in);
        sortEdgesIntoChain(chain.edges);
        EXPECT_EQ(chain.order(), c.out);
        // The list comes back without spare room, and each edge in it carries mark 1.
        EXPECT_EQ(chain.edges.capacity, chain.edges.count);
        for (Edge* e : chain.edges)
            EXPECT_EQ(e->mark, 1);
    }

    // Vertex marks end as positions in order of first appearance.
    Chain chain({"LM", "KL", "MN"});
    // Numbers follow the input list, not the sorted one: "LM" gives L 0 and M 1, then "KL" adds K
    // as 2 and "MN" adds N as 3.
    sortEdgesIntoChain(chain.edges);
    EXPECT_EQ(chain.vertices['L'].mark, 0);
    EXPECT_EQ(chain.vertices['M'].mark, 1);
    EXPECT_EQ(chain.vertices['K'].mark, 2);
    EXPECT_EQ(chain.vertices['N'].mark, 3);

    GrowArray<Edge*> empty;
    sortEdgesIntoChain(empty);
    EXPECT_EQ(empty.count, 0);
}

TEST(Edge, SortEdgesIntoChainEndsOnOddLists)
{
    // An edge listed twice, and an edge joining a vertex to itself: the sort still ends
    // with every list entry placed once.
    Chain twice({"AB", "BC"});
    // The same pointer now stands first and last in the list.
    twice.edges.append(twice.edges[0]);
    sortEdgesIntoChain(twice.edges);
    EXPECT_EQ(twice.edges.count, 3);

    Chain loop({"AA", "AB"});
    sortEdgesIntoChain(loop.edges);
    ASSERT_EQ(loop.edges.count, 2);
    // The edge from A to itself comes out last although it was listed first.
    EXPECT_EQ(loop.order(), (std::vector<std::string>{"AB", "AA"}));
}
