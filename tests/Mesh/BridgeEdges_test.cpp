#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

// A run of wire edges: its vertices in order and its edges in the order they are listed.
struct WireRun {
    std::vector<Vertex*> v;
    std::vector<Edge*> e;
};

// count edges along x from x = 0 at height y, each edge from lower to higher x; reversed
// lists (and joins) them from the far end.
WireRun addLine(InnerShape& mesh, int count, float y, bool reversed = false)
{
    WireRun run;
    for (int i = 0; i <= count; i++)
        run.v.push_back(addVertex(mesh, float(i), y, 0.0f));
    for (int k = 0; k < count; k++) {
        int i = reversed ? count - k : k;
        int j = reversed ? i - 1 : i + 1;
        run.e.push_back(addEdge(mesh, run.v[i], run.v[j]));
    }
    return run;
}

// A closed loop of eight edges round the z axis at height z; vertex k at 45k degrees, edge k
// from vertex k to vertex k + 1 (the other way round when backwards), listed from edge
// firstListed on.
WireRun addOctagon(InnerShape& mesh, float z, int firstListed = 0, bool backwards = false)
{
    WireRun run;
    const double step = std::acos(-1.0) / 4.0;
    for (int k = 0; k < 8; k++)
        run.v.push_back(addVertex(mesh, float(std::cos(step * k)), float(std::sin(step * k)), z));
    for (int n = 0; n < 8; n++) {
        int k = (firstListed + n) % 8;
        Vertex* a = run.v[k];
        Vertex* b = run.v[(k + 1) % 8];
        run.e.push_back(backwards ? addEdge(mesh, b, a) : addEdge(mesh, a, b));
    }
    return run;
}

GrowArray<Edge*> listOfRuns(std::initializer_list<const WireRun*> runs)
{
    GrowArray<Edge*> list;
    for (const WireRun* r : runs)
        for (Edge* e : r->e)
            list.append(e);
    return list;
}

std::set<Vertex*> cornerSet(const Face* f)
{
    std::vector<Vertex*> ring = ringOf(f);
    return std::set<Vertex*>(ring.begin(), ring.end());
}

// Face k of the band joins edge (a[i], a[i + 1]) with (b[i], b[i + 1]).
void expectRungs(const InnerShape& mesh, const WireRun& a, const WireRun& b, int quads)
{
    ASSERT_EQ(mesh.faces.count, quads);
    std::set<std::set<Vertex*>> made, expected;
    for (const Face* f : mesh.faces)
        made.insert(cornerSet(f));
    for (int i = 0; i < quads; i++) {
        int j = (i + 1) % int(a.v.size());
        expected.insert({a.v[i], a.v[j], b.v[i], b.v[j % int(b.v.size())]});
    }
    EXPECT_EQ(made, expected);
}

} // namespace

TEST(BridgeEdges, TwoOpenChainsMakeOneQuadPerEdgeStartingAtTheNearestEnds)
{
    InnerShape mesh;
    WireRun a = addLine(mesh, 3, 0.0f);
    // Listed from the far end, so the nearest pair of end edges is not the first examined.
    WireRun b = addLine(mesh, 3, 2.0f, true);
    EXPECT_TRUE(mesh.bridgeEdges(listOfRuns({&a, &b})));
    EXPECT_MESH_VALID(mesh);
    expectRungs(mesh, a, b, 3);
    // The first quad joins the two chain ends and runs end of A, end of B, along B, back.
    EXPECT_EQ(ringOf(mesh.faces[0]), (std::vector<Vertex*>{a.v[0], b.v[0], b.v[1], a.v[1]}));
}

TEST(BridgeEdges, TwoLoopsOfEightCloseIntoABand)
{
    // B's edges run either way round; either way the first quad joins matching ends.
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "B's edges run backwards" : "both loops' edges run forwards");
        InnerShape mesh;
        WireRun a = addOctagon(mesh, 0.0f);
        // B's first listed edge lies across from A's: the start is the pair nearest after the
        // centroid offset, not the first pair examined.
        WireRun b = addOctagon(mesh, 2.0f, 3, backwards);
        EXPECT_TRUE(mesh.bridgeEdges(listOfRuns({&a, &b})));
        EXPECT_MESH_VALID(mesh);
        expectRungs(mesh, a, b, 8);
        EXPECT_EQ(ringOf(mesh.faces[0]), (std::vector<Vertex*>{a.v[1], a.v[0], b.v[0], b.v[1]}));
        // A closed band: every rung between the loops has a face on either side.
        for (int k = 0; k < 8; k++) {
            Edge* rung = mesh.findEdge(a.v[k], b.v[k]);
            ASSERT_NE(rung, nullptr);
            EXPECT_EQ(rung->faces.count, 2);
        }
    }
}

TEST(BridgeEdges, TwoBoundaryLoopsOfSeparateTubesJoinIntoOneTube)
{
    InnerShape mesh;
    buildCylinderStrip(mesh, 8, 1, false);
    const int second = mesh.vertices.count;
    buildCylinderStrip(mesh, 8, 1, false);
    for (int k = second; k < mesh.vertices.count; k++)
        mesh.vertices[k]->z += 3.0f;
    mesh.finishTopology();
    // The facing rims: the top of the first tube (z = 1) and the bottom of the second (z = 3).
    GrowArray<Edge*> rims;
    for (Edge* e : mesh.edges)
        if (e->faces.count == 1 && e->end1->z == e->end2->z && (e->end1->z == 1.0f || e->end1->z == 3.0f))
            rims.append(e);
    ASSERT_EQ(rims.count, 16);
    EXPECT_TRUE(mesh.bridgeEdges(rims));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 24);
    for (Edge* e : rims)
        EXPECT_EQ(e->faces.count, 2);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 16); // only the two outer rims stay open
    // The band follows the tubes' winding: one consistently oriented tube.
    EXPECT_EQ(orientationFault(mesh), "");
}

TEST(BridgeEdges, ASingleEdgeAgainstAChainMakesOneQuad)
{
    InnerShape mesh;
    WireRun a = addLine(mesh, 1, 0.0f);
    WireRun b = addLine(mesh, 3, 2.0f);
    EXPECT_TRUE(mesh.bridgeEdges(listOfRuns({&a, &b})));
    EXPECT_MESH_VALID(mesh);
    expectRungs(mesh, a, b, 1);
}

TEST(BridgeEdges, FiveAgainstThreeStopsWhereTheShorterChainEnds)
{
    for (bool shorterFirst : {false, true}) {
        SCOPED_TRACE(shorterFirst ? "three listed first" : "five listed first");
        InnerShape mesh;
        WireRun five = addLine(mesh, 5, 0.0f);
        WireRun three = addLine(mesh, 3, 2.0f);
        EXPECT_TRUE(mesh.bridgeEdges(shorterFirst ? listOfRuns({&three, &five}) : listOfRuns({&five, &three})));
        EXPECT_MESH_VALID(mesh);
        // The ends nearest after the centroid offset pair up; the two extra edges stay open.
        if (shorterFirst)
            expectRungs(mesh, three, five, 3);
        else
            expectRungs(mesh, five, three, 3);
    }
}

TEST(BridgeEdges, OnlyTheFirstTwoGroupsAreBridged)
{
    InnerShape mesh;
    WireRun bottom = addLine(mesh, 3, 0.0f);
    WireRun middle = addLine(mesh, 3, 2.0f);
    WireRun top = addLine(mesh, 3, 4.0f);
    // The group of the first listed edge, then the group of the first edge not joined to it.
    EXPECT_TRUE(mesh.bridgeEdges(listOfRuns({&bottom, &top, &middle})));
    EXPECT_MESH_VALID(mesh);
    expectRungs(mesh, bottom, top, 3);
    for (Edge* e : middle.e)
        EXPECT_EQ(e->faces.count, 0);
}

TEST(BridgeEdges, FewerThanTwoGroupsBuildNothing)
{
    struct Case {
        const char* name;
        int runs; // wire runs listed: 0 none, 1 an open chain, 2 a closed loop
    };
    const Case cases[] = {{"no edges", 0}, {"one open chain", 1}, {"one closed loop", 2}, {"another mesh's edges", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        InnerShape other;
        WireRun chain = addLine(mesh, 3, 0.0f);
        WireRun loop = addOctagon(mesh, 1.0f);
        WireRun foreignA = addLine(other, 2, 0.0f);
        WireRun foreignB = addLine(other, 2, 2.0f);
        for (Edge* e : mesh.edges)
            e->setSelected(true);
        GrowArray<Edge*> list = c.runs == 1   ? listOfRuns({&chain})
                                : c.runs == 2 ? listOfRuns({&loop})
                                : c.runs == 3 ? listOfRuns({&foreignA, &foreignB})
                                              : GrowArray<Edge*>();
        EXPECT_FALSE(mesh.bridgeEdges(list));
        EXPECT_EQ(mesh.faces.count, 0);
        EXPECT_EQ(other.faces.count, 0);
        for (Edge* e : mesh.edges)
            EXPECT_TRUE(e->isSelected());
        EXPECT_MESH_VALID(mesh);
    }
}

TEST(BridgeEdges, NoEdgeIsSelectedAfterABridge)
{
    InnerShape mesh;
    WireRun a = addLine(mesh, 2, 0.0f);
    WireRun b = addLine(mesh, 2, 2.0f);
    WireRun elsewhere = addLine(mesh, 2, 9.0f);
    for (Edge* e : mesh.edges)
        e->setSelected(true);
    EXPECT_TRUE(mesh.bridgeEdges(listOfRuns({&a, &b})));
    EXPECT_MESH_VALID(mesh);
    for (Edge* e : mesh.edges)
        EXPECT_FALSE(e->isSelected());
}

namespace {

// The bridge as it was first written, kept as the reference for the faster one: repeated
// sweeps to group, every pair of candidates tried, a scan of the group for every quad. Gives
// the quads in order; the mesh is only marked.
std::vector<std::vector<Vertex*>> referenceBridgeQuads(InnerShape& mesh, const GrowArray<Edge*>& work)
{
    const int freeMark = -1, bridged = 9, one = 7, two = 8;
    mesh.fillVertexMarks(-1);
    mesh.fillEdgeMarks(freeMark);
    auto collect = [&](int groupMark, std::vector<Edge*>& group) {
        bool first = true, added = true;
        while (added) {
            added = false;
            for (Edge* e : work) {
                if (e->mark != freeMark)
                    continue;
                if (!first && e->end1->mark != groupMark && e->end2->mark != groupMark)
                    continue;
                first = false;
                e->mark = e->end1->mark = e->end2->mark = groupMark;
                group.push_back(e);
                added = true;
            }
            if (first)
                return;
        }
    };
    std::vector<Edge*> groupA, groupB;
    collect(1, groupA);
    collect(2, groupB);
    std::vector<std::vector<Vertex*>> quads;
    if (groupA.empty() || groupB.empty())
        return quads;
    auto centroid = [](const std::vector<Edge*>& group) {
        GrowArray<Edge*> list;
        for (Edge* e : group)
            list.append(e);
        GrowArray<Vertex*> ends;
        collectEdgeVertices(list, ends);
        return centroidOfPoints(ends);
    };
    const Point3D offset = centroid(groupB) - centroid(groupA);
    for (Vertex* v : mesh.vertices) {
        v->mark = -1;
        v->tag = 0;
    }
    mesh.fillEdgeMarks(freeMark);
    for (const auto* group : {&groupA, &groupB})
        for (Edge* e : *group) {
            e->end1->tag++;
            e->end2->tag++;
        }
    auto candidates = [](const std::vector<Edge*>& group, std::vector<Edge*>& out) {
        for (Edge* e : group)
            if (e->end1->tag == 1 || e->end2->tag == 1)
                out.push_back(e);
        if (out.size() >= 2)
            return false;
        out = group;
        return true;
    };
    std::vector<Edge*> candA, candB;
    const bool closedA = candidates(groupA, candA);
    const bool closed = candidates(groupB, candB) || closedA;
    auto mid = [](const Edge* e) { return *e->end1 + (*e->end2 - *e->end1) * 0.5f; };
    auto distance = [](const Point3D& a, const Point3D& b) {
        double dx = double(a.x - b.x), dy = double(a.y - b.y), dz = double(a.z - b.z);
        return float(std::sqrt(dx * dx + dy * dy + dz * dz));
    };
    Edge* e1 = nullptr;
    Edge* e2 = nullptr;
    float best = 0.0f;
    for (Edge* ca : candA)
        for (Edge* cb : candB) {
            const float d = distance(mid(cb), mid(ca) + offset);
            if (!e1 || d < best) {
                e1 = ca;
                e2 = cb;
                best = d;
            }
        }
    Vertex *a0 = e1->end1, *a1 = e1->end2, *b0 = e2->end1, *b1 = e2->end2;
    if (closed) {
        const Point3D moved = *a0 + offset;
        if (distance(moved, *b1) > distance(moved, *b0)) {
            quads.push_back({a1, a0, b0, b1});
            b0->mark = two;
            b1->mark = one;
        } else {
            quads.push_back({a1, a0, b1, b0});
            b1->mark = two;
            b0->mark = one;
        }
        a1->mark = one;
        a0->mark = two;
    } else {
        Vertex* a = a0->tag == 1 ? a0 : a1;
        Vertex* b = b0->tag == 1 ? b0 : b1;
        Vertex* aOther = e1->otherEnd(a);
        Vertex* bOther = e2->otherEnd(b);
        quads.push_back({a, b, bOther, aOther});
        a->mark = b->mark = one;
        aOther->mark = bOther->mark = two;
    }
    e1->mark = e2->mark = bridged;
    auto firstOn = [&](const std::vector<Edge*>& group, int side) -> Edge* {
        for (Edge* e : group) {
            if (e->mark == bridged)
                continue;
            const int m1 = e->end1->mark, m2 = e->end2->mark;
            if (side == 0 ? (m1 == one || m1 == two || m2 == one || m2 == two) : (m1 == side || m2 == side))
                return e;
        }
        return nullptr;
    };
    for (;;) {
        Edge* ea = firstOn(groupA, 0);
        if (!ea)
            break;
        Vertex* p = ea->end1->mark == one   ? ea->end1
                    : ea->end2->mark == one ? ea->end2
                    : ea->end1->mark == two ? ea->end1
                                            : ea->end2;
        const int side = p->mark;
        ea->mark = bridged;
        Edge* eb = firstOn(groupB, side);
        if (!eb)
            break;
        Vertex* q = eb->end1->mark == side ? eb->end1 : eb->end2;
        eb->mark = bridged;
        Vertex* pNext = ea->otherEnd(p);
        Vertex* qNext = eb->otherEnd(q);
        pNext->mark = qNext->mark = side;
        quads.push_back({q, p, pNext, qNext});
    }
    return quads;
}

// The same cycle, read either way round from any corner.
bool sameCycle(std::vector<Vertex*> ring, const std::vector<Vertex*>& quad)
{
    for (int turn = 0; turn < 2; turn++) {
        for (size_t k = 0; k < ring.size(); k++) {
            if (ring == quad)
                return true;
            std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        }
        std::reverse(ring.begin(), ring.end());
    }
    return false;
}

// A closed loop of n wire edges round the z axis at height z with a wobbling radius, the
// edges listed in the order given by shuffle (0 none, 1 reversed, 2 random).
WireRun addWobblyLoop(InnerShape& mesh, int n, float z, float phase, bool open, int shuffle, std::mt19937& random)
{
    WireRun run;
    const double step = 2.0 * std::acos(-1.0) / n;
    const int points = open ? n + 1 : n;
    for (int k = 0; k < points; k++) {
        const double r = 1.0 + 0.2 * std::sin(3.0 * k * step + phase);
        run.v.push_back(addVertex(mesh, float(r * std::cos(k * step)), float(r * std::sin(k * step)), z));
    }
    for (int k = 0; k < n; k++)
        run.e.push_back(addEdge(mesh, run.v[k], run.v[(k + 1) % points]));
    if (shuffle == 1)
        std::reverse(run.e.begin(), run.e.end());
    else if (shuffle == 2)
        std::shuffle(run.e.begin(), run.e.end(), random);
    return run;
}

} // namespace

// The bridge against the reference on loops and chains listed in order, backwards and in a
// random order, interleaved, with a third group left out; the larger cases take the nearest
// pair from the tree of midpoints.
TEST(BridgeEdges, SameQuadsAsTheReferenceBridge)
{
    struct Case {
        const char* name;
        int edgesA, edgesB;
        bool openA, openB;
        int shuffle;
        bool interleave, thirdGroup;
    };
    const Case cases[] = {
        {"loops in order", 12, 12, false, false, 0, false, false},
        {"loops backwards", 12, 9, false, false, 1, false, false},
        {"chains shuffled", 10, 7, true, true, 2, false, false},
        {"chain and loop shuffled and interleaved", 9, 14, true, false, 2, true, false},
        {"loops shuffled with a third group", 20, 16, false, false, 2, true, true},
        {"large loops shuffled", 150, 140, false, false, 2, true, false},
        {"large chain and loop", 130, 160, true, false, 2, false, true},
    };
    std::mt19937 random(48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        WireRun a = addWobblyLoop(mesh, c.edgesA, 0.0f, 0.3f, c.openA, c.shuffle, random);
        WireRun b = addWobblyLoop(mesh, c.edgesB, 1.5f, 1.1f, c.openB, c.shuffle, random);
        WireRun third;
        if (c.thirdGroup)
            third = addWobblyLoop(mesh, 5, 4.0f, 0.0f, false, 0, random);
        std::vector<Edge*> order;
        const size_t longest = std::max(a.e.size(), b.e.size());
        if (c.interleave) {
            for (size_t k = 0; k < longest; k++) {
                if (k < b.e.size())
                    order.push_back(b.e[k]);
                if (k < a.e.size())
                    order.push_back(a.e[k]);
            }
        } else {
            order = a.e;
            order.insert(order.end(), b.e.begin(), b.e.end());
        }
        order.insert(order.end(), third.e.begin(), third.e.end());
        if (c.shuffle == 2)
            std::shuffle(order.begin(), order.end(), random);
        GrowArray<Edge*> work;
        for (Edge* e : order)
            work.append(e);

        const std::vector<std::vector<Vertex*>> expected = referenceBridgeQuads(mesh, work);
        ASSERT_FALSE(expected.empty());
        ASSERT_TRUE(mesh.bridgeEdges(work));
        ASSERT_EQ(mesh.faces.count, int(expected.size()));
        for (int k = 0; k < mesh.faces.count; k++)
            EXPECT_TRUE(sameCycle(ringOf(mesh.faces[k]), expected[size_t(k)])) << "quad " << k;
        EXPECT_MESH_VALID(mesh);
    }
}
