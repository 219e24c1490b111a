#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/MeshMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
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
