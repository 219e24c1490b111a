#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Counts the level rebuilds and refreshes a shape would run.
class CountingMesh : public InnerShape {
public:
    void rebuildLevels() override { rebuilds++; }
    void refresh(bool normals, bool positions, int mode) override
    {
        refreshes++;
        lastRefresh = {normals, positions, mode};
        InnerShape::refresh(normals, positions, mode);
    }
    int rebuilds = 0;
    int refreshes = 0;
    struct Args {
        bool normals, positions;
        int mode;
    } lastRefresh = {false, false, 0};
};

// The ring as a cycle starting at its first occurrence of start.
std::vector<Vertex*> cycleFrom(const Face* f, const Vertex* start)
{
    std::vector<Vertex*> ring = ringOf(f);
    auto at = std::find(ring.begin(), ring.end(), start);
    if (at != ring.end())
        std::rotate(ring.begin(), at, ring.end());
    return ring;
}

// The unit square cut along p = (0,0) - q = (1,1): A = (p, q, a1), B = (q, p, b1).
struct TwoTriangles {
    CountingMesh mesh;
    Vertex *p, *q, *a1, *b1;
    Face *a, *b;
    Edge* diagonal;
    explicit TwoTriangles(bool sameWay = false)
    {
        p = addVertex(mesh, 0, 0, 0);
        q = addVertex(mesh, 1, 1, 0);
        a1 = addVertex(mesh, 0, 1, 0);
        b1 = addVertex(mesh, 1, 0, 0);
        a = addFace(mesh, {p, q, a1});
        b = sameWay ? addFace(mesh, {p, q, b1}) : addFace(mesh, {q, p, b1});
        mesh.finishTopology();
        for (Face* f : mesh.faces)
            f->computeNormal();
        diagonal = a->corners[0].edge;
    }
};

} // namespace

TEST(SpinEdge, TheDiagonalOfTwoTrianglesFlips)
{
    TwoTriangles t;
    const int count = t.mesh.changeCount();

    EXPECT_TRUE(t.mesh.spinEdge(t.diagonal, false));
    EXPECT_MESH_VALID(t.mesh);
    EXPECT_GT(t.mesh.changeCount(), count);
    EXPECT_EQ(std::vector<Vertex*>({t.a1, t.p, t.b1}), ringOf(t.a));
    EXPECT_EQ(std::vector<Vertex*>({t.b1, t.q, t.a1}), ringOf(t.b));
    EXPECT_EQ(t.a1, t.diagonal->end1);
    EXPECT_EQ(t.b1, t.diagonal->end2);
    EXPECT_EQ(5, t.mesh.edges.count);
    // The shape is brought up to date once, by the call itself.
    EXPECT_EQ(1, t.mesh.rebuilds);
    EXPECT_EQ(1, t.mesh.refreshes);
    EXPECT_TRUE(t.mesh.lastRefresh.normals);
    EXPECT_FALSE(t.mesh.lastRefresh.positions);
    EXPECT_EQ(-1, t.mesh.lastRefresh.mode);
}

TEST(SpinEdge, SpunTwiceTheDiagonalReturnsWithTheTrianglesExchanged)
{
    TwoTriangles t;
    ASSERT_TRUE(t.mesh.spinEdge(t.diagonal, false));
    ASSERT_TRUE(t.mesh.spinEdge(t.diagonal, false));
    EXPECT_MESH_VALID(t.mesh);
    EXPECT_TRUE(t.diagonal->joins(t.p, t.q));
    EXPECT_EQ(std::vector<Vertex*>({t.p, t.b1, t.q}), cycleFrom(t.a, t.p));
    EXPECT_EQ(std::vector<Vertex*>({t.q, t.a1, t.p}), cycleFrom(t.b, t.q));
}

TEST(SpinEdge, ASecondFaceRunningTheSameWayComesOutInTheFirstFacesOrientation)
{
    TwoTriangles t(true);
    const Point3D up = t.a->normal;

    ASSERT_TRUE(t.mesh.spinEdge(t.diagonal, false));
    EXPECT_MESH_VALID(t.mesh);
    t.a->computeNormal();
    t.b->computeNormal();
    EXPECT_GT(Point3D::dot(up, t.a->normal), 0.5f);
    EXPECT_GT(Point3D::dot(up, t.b->normal), 0.5f);
    EXPECT_TRUE(t.diagonal->joins(t.a1, t.b1));
}

TEST(SpinEdge, BetweenTwoQuadsTheEdgeMovesOneCornerAndCoordinatesStayWithTheirVertices)
{
    CountingMesh mesh;
    buildGrid(mesh, 2, 1);
    // u names the vertex, v the face the corner was in.
    for (int f = 0; f < 2; f++)
        for (FaceCorner& c : mesh.faces[f]->corners) {
            c.u = float(std::find(mesh.vertices.begin(), mesh.vertices.end(), c.vertex) - mesh.vertices.begin());
            c.v = float(f);
        }
    Edge* shared = mesh.faces[0]->corners[1].edge;

    ASSERT_TRUE(mesh.spinEdge(shared, false));
    EXPECT_MESH_VALID(mesh);
    for (Face* f : mesh.faces) {
        ASSERT_EQ(4, f->corners.count);
        for (const FaceCorner& c : f->corners) {
            const int vertex = int(std::find(mesh.vertices.begin(), mesh.vertices.end(), c.vertex) - mesh.vertices.begin());
            EXPECT_EQ(float(vertex), c.u);
        }
    }
    // Vertices (0,1) and (2,0): one corner along each face from (1,0)-(1,1).
    EXPECT_TRUE(shared->joins(mesh.vertices[3], mesh.vertices[2]));
    EXPECT_EQ(2, shared->faces.count);
}

TEST(SpinEdge, EdgesThatCannotTurnAreRefusedWithoutRebuildOrRefresh)
{
    struct Case {
        const char* name;
        int which;
    };
    const Case cases[] = {{"an edge of another mesh", 0}, {"a border edge", 1}, {"no edge", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingMesh mesh;
        buildGrid(mesh, 2, 1);
        InnerShape other;
        buildGrid(other, 2, 1);
        Edge* edge = c.which == 0 ? other.faces[0]->corners[1].edge : c.which == 1 ? mesh.faces[0]->corners[0].edge : nullptr;
        std::vector<std::vector<Vertex*>> rings = {ringOf(mesh.faces[0]), ringOf(mesh.faces[1])};

        EXPECT_FALSE(mesh.spinEdge(edge, true));
        EXPECT_MESH_VALID(mesh);
        EXPECT_MESH_VALID(other);
        EXPECT_EQ(0, mesh.rebuilds);
        EXPECT_EQ(0, mesh.refreshes);
        EXPECT_EQ(rings[0], ringOf(mesh.faces[0]));
        EXPECT_EQ(rings[1], ringOf(mesh.faces[1]));
    }
}

// Turned edges on a cube soon reach a pair of corners another edge already joins (found by
// the edit soak: Spin Edge on several edges left two edges on one vertex pair). Such a turn
// is refused, leaving the faces as they were. Every ordered pair of cube edges is turned
// one after the other, each pair on a fresh cube.
TEST(SpinEdge, ATurnOntoAPairAlreadyJoinedIsRefused)
{
    for (int first = 0; first < 12; first++)
        for (int second = 0; second < 12; second++) {
            if (first == second)
                continue;
            SCOPED_TRACE(::testing::Message() << first << " then " << second);
            CountingMesh mesh;
            buildCube(mesh);
            Edge* a = mesh.edges[first];
            Edge* b = mesh.edges[second];
            mesh.spinEdge(a, true);
            std::vector<std::vector<Vertex*>> rings;
            for (const Face* f : mesh.faces)
                rings.push_back(ringOf(f));
            const bool turned = mesh.spinEdge(b, true);
            EXPECT_MESH_VALID(mesh);
            for (const Edge* e : mesh.edges)
                for (const Edge* o : mesh.edges)
                    if (e != o) {
                        ASSERT_FALSE(e->joins(o->end1, o->end2)) << "two edges on one vertex pair";
                    }
            if (!turned) {
                for (int i = 0; i < mesh.faces.count; i++)
                    EXPECT_EQ(rings[size_t(i)], ringOf(mesh.faces[i]));
            }
        }
}

// A closed cone: turning an edge of its cap would join the tip to a ring vertex it is
// joined to already, leaving two edges for one pair. The turn is refused.
TEST(SpinEdge, TurnOntoAPairAlreadyJoinedIsRefused)
{
    CountingMesh mesh;
    Vertex* tip = addVertex(mesh, 0.0f, 0.0f, 0.0f);
    Vertex* ring[4] = {addVertex(mesh, 1.0f, 0.0f, 1.0f), addVertex(mesh, 0.0f, 1.0f, 1.0f),
                       addVertex(mesh, -1.0f, 0.0f, 1.0f), addVertex(mesh, 0.0f, -1.0f, 1.0f)};
    addFace(mesh, {ring[3], ring[2], ring[1], ring[0]});
    for (int i = 0; i < 4; i++)
        addFace(mesh, {tip, ring[i], ring[(i + 1) % 4]});
    mesh.rebuildEdges(false);
    ASSERT_MESH_VALID(mesh);
    for (Edge* edge : std::vector<Edge*>(mesh.edges.begin(), mesh.edges.end())) {
        if (edge->end1 == tip || edge->end2 == tip)
            continue; // a side edge: its turn joins two ring vertices, which is sound
        std::vector<std::vector<Vertex*>> rings;
        for (const Face* f : mesh.faces)
            rings.push_back(ringOf(f));
        EXPECT_FALSE(mesh.spinEdge(edge, false));
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(0, mesh.rebuilds);
        for (int i = 0; i < mesh.faces.count; i++)
            EXPECT_EQ(rings[size_t(i)], ringOf(mesh.faces[i]));
    }
}

TEST(SpinEdge, UnderLiveSymmetryTheMirrorEdgeFollowsWithOneRebuild)
{
    // Four quads from x = -2 to 2; the edges at x = -1 and x = 1 mirror each other.
    CountingMesh mesh;
    buildMirroredGrid(mesh, 4, 1);
    Edge* left = mesh.faces[0]->corners[1].edge;
    Edge* right = mesh.symmetryPartnerEdge(left);
    ASSERT_NE(nullptr, right);
    ASSERT_NE(left, right);

    ASSERT_TRUE(mesh.spinEdge(left, true));
    EXPECT_MESH_VALID(mesh);
    ASSERT_NE(nullptr, left->end1->partner);
    ASSERT_NE(nullptr, left->end2->partner);
    EXPECT_TRUE(right->joins(left->end1->partner, left->end2->partner));
    EXPECT_EQ(right, mesh.symmetryPartnerEdge(left));
    for (Face* f : mesh.faces)
        EXPECT_NE(nullptr, f->partner);
    EXPECT_EQ(1, mesh.rebuilds);
    EXPECT_EQ(1, mesh.refreshes);
}
