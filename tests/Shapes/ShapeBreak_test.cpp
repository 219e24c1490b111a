#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/LevelSculpt.h"
#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Faces reachable from the first face through shared vertices.
int connectedPieces(const InnerShape& mesh)
{
    std::vector<const Face*> left(mesh.faces.begin(), mesh.faces.end());
    int pieces = 0;
    while (!left.empty()) {
        pieces++;
        std::set<const Vertex*> reached;
        for (const FaceCorner& c : left.front()->corners)
            reached.insert(c.vertex);
        left.erase(left.begin());
        bool grew = true;
        while (grew) {
            grew = false;
            for (auto it = left.begin(); it != left.end();) {
                bool touches = false;
                for (const FaceCorner& c : (*it)->corners)
                    touches = touches || reached.count(c.vertex);
                if (!touches) {
                    ++it;
                    continue;
                }
                for (const FaceCorner& c : (*it)->corners)
                    reached.insert(c.vertex);
                it = left.erase(it);
                grew = true;
            }
        }
    }
    return pieces;
}

Edge* gridEdge(InnerShape& s, int cols, int i0, int j0, int i1, int j1)
{
    return s.findEdge(s.vertices.data[j0 * (cols + 1) + i0], s.vertices.data[j1 * (cols + 1) + i1]);
}

} // namespace

// ---- Breaking edges

TEST(ShapeBreakEdges, InteriorEdgeOfClosedCubeBecomesASlit)
{
    Shape s;
    buildCube(s);
    Vertex* a = s.vertices.data[0];
    Vertex* b = s.vertices.data[1];
    Edge* e = s.findEdge(a, b);
    const int before = s.changeCount();
    EXPECT_EQ(0, s.breakEdges(listOf({e})));
    EXPECT_GT(s.changeCount(), before);
    // The cut ends inside the surface at both ends: a slit, one edge in each face.
    EXPECT_MESH_VALID_WITH_SLITS(s, 1);
    EXPECT_EQ(8, s.vertices.count);
    EXPECT_EQ(13, s.edges.count);
    EXPECT_FALSE(s.edges.contains(e));
    int joining = 0;
    for (const Edge* x : s.edges)
        if (x->joins(a, b)) {
            joining++;
            EXPECT_EQ(1, x->faces.count);
        }
    EXPECT_EQ(2, joining);
}

TEST(ShapeBreakEdges, InteriorChainSplitsItsInnerVerticesOnly)
{
    // 4 x 3 grid: the chain (1,1)-(2,1)-(3,1) lies inside; (2,1) splits, the ends stay.
    Shape s;
    buildGrid(s, 4, 3);
    Vertex* inner = s.vertices.data[1 * 5 + 2];
    Vertex* end = s.vertices.data[1 * 5 + 1];
    s.breakEdges(listOf({gridEdge(s, 4, 1, 1, 2, 1), gridEdge(s, 4, 2, 1, 3, 1)}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(21, s.vertices.count);
    EXPECT_EQ(31 + 2, s.edges.count);
    EXPECT_FALSE(s.vertices.contains(inner));
    EXPECT_TRUE(s.vertices.contains(end));
    EXPECT_EQ(1, connectedPieces(s));
}

TEST(ShapeBreakEdges, LoopRoundACylinderCutsItInTwo)
{
    Shape s;
    buildCylinderStrip(s, 6, 2);
    GrowArray<Edge*> loop;
    for (int i = 0; i < 6; i++)
        loop.append(s.findEdge(s.vertices.data[6 + i], s.vertices.data[6 + (i + 1) % 6]));
    s.breakEdges(loop);
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(24, s.vertices.count);
    EXPECT_EQ(6 * 5 - 6 + 12, s.edges.count);
    EXPECT_EQ(2, connectedPieces(s));
}

TEST(ShapeBreakEdges, BorderEdgeKeepsConnectivity)
{
    Shape s;
    buildGrid(s, 2, 1);
    Edge* border = gridEdge(s, 2, 0, 0, 1, 0);
    s.breakEdges(listOf({border}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(6, s.vertices.count);
    EXPECT_EQ(7, s.edges.count);
    EXPECT_FALSE(s.edges.contains(border));
    EXPECT_EQ(1, connectedPieces(s));
    // The two faces still share their middle edge.
    EXPECT_EQ(1, s.countEdgesWithFaces(2));
}

TEST(ShapeBreakEdges, WireEdgesAndOtherShapesEdgesTakeNoPart)
{
    Shape s;
    buildGrid(s, 2, 2);
    Vertex* a = addVertex(s, 5, 5, 0);
    Vertex* b = addVertex(s, 6, 5, 0);
    Edge* wire = addEdge(s, a, b);
    Shape other;
    buildGrid(other, 2, 2);
    Edge* foreign = gridEdge(other, 2, 1, 0, 1, 1);
    const int vertexCount = s.vertices.count;
    const int edgeCount = s.edges.count;

    s.breakEdges(listOf({wire, foreign}));
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(other);
    EXPECT_EQ(vertexCount, s.vertices.count);
    EXPECT_EQ(edgeCount, s.edges.count);
    EXPECT_TRUE(s.edges.contains(wire));
    EXPECT_TRUE(s.vertices.contains(a) && s.vertices.contains(b));
    EXPECT_TRUE(other.edges.contains(foreign));
    EXPECT_EQ(9, other.vertices.count);
}

TEST(ShapeBreakEdges, SplitVertexStillUsedByAWireEdgeStays)
{
    // The cut runs out over the border at (0,1), where a wire edge also ends: the faces get
    // copies, the wire edge keeps the original, which therefore stays listed.
    Shape s;
    buildGrid(s, 2, 2);
    Vertex* end = s.vertices.data[3];
    Vertex* far = addVertex(s, -1, 1, 0);
    addEdge(s, end, far);
    s.breakEdges(listOf({gridEdge(s, 2, 0, 1, 1, 1)}));
    EXPECT_MESH_VALID(s);
    EXPECT_TRUE(s.vertices.contains(end));
    for (const Face* f : s.faces)
        EXPECT_LT(f->vertexIndex(end), 0);
}

TEST(ShapeBreakEdges, LiveSymmetryCutsTheMirrorEdgeToo)
{
    Shape s;
    buildMirroredGrid(s, 4, 2);
    const int vertexCount = s.vertices.count;
    const int edgeCount = s.edges.count;
    // (0,1)-(1,1) runs in from the left border; its mirror is (3,1)-(4,1).
    s.breakEdges(listOf({gridEdge(s, 4, 0, 1, 1, 1)}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(edgeCount + 2, s.edges.count);
    EXPECT_EQ(vertexCount + 2, s.vertices.count);
}

// Cubes [0,1]^3 and [1,2] x [1,2] x [0,1], touching along the edge (1,1,0)-(1,1,1) and
// nowhere else: that edge has four faces, every other edge two.
void buildCubesOnOneEdge(InnerShape& s)
{
    auto cube = [&s](Vertex* v[8]) {
        // v[0..3] the bottom ring, v[4..7] the top ring above them, outward faces.
        addFace(s, {v[0], v[3], v[2], v[1]});
        addFace(s, {v[4], v[5], v[6], v[7]});
        addFace(s, {v[0], v[1], v[5], v[4]});
        addFace(s, {v[1], v[2], v[6], v[5]});
        addFace(s, {v[2], v[3], v[7], v[6]});
        addFace(s, {v[3], v[0], v[4], v[7]});
    };
    Vertex* first[8];
    const float ring[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 8; i++)
        first[i] = addVertex(s, ring[i % 4][0], ring[i % 4][1], float(i / 4));
    Vertex* second[8];
    for (int i = 0; i < 8; i++)
        second[i] = i % 4 == 0 ? first[i + 2] : addVertex(s, ring[i % 4][0] + 1, ring[i % 4][1] + 1, float(i / 4));
    cube(first);
    cube(second);
    s.finishTopology();
}

TEST(ShapeBreakEdges, AnEdgeOfFourFacesGivesEachFanItsOwnEnds)
{
    Shape s;
    buildCubesOnOneEdge(s);
    ASSERT_MESH_VALID(s);
    Edge* shared = s.findEdge(s.vertices.data[2], s.vertices.data[6]);
    ASSERT_NE(nullptr, shared);
    ASSERT_EQ(4, shared->faces.count);
    ASSERT_EQ(1, connectedPieces(s));
    s.breakEdges(listOf({shared}));
    // The ends lie inside no one surface: each cube takes its own copies of them and keeps
    // a slit where the edge was.
    EXPECT_MESH_VALID_WITH_SLITS(s, 2);
    EXPECT_EQ(16, s.vertices.count);
    EXPECT_EQ(2, connectedPieces(s));
}

TEST(ShapeBreakEdges, AnEdgeOfThreeFacesOnTheBorderComesApart)
{
    // Three triangles on one edge, each with its own border: three pieces.
    Shape s;
    Vertex* a = addVertex(s, 0, 0, 0);
    Vertex* b = addVertex(s, 1, 0, 0);
    addFace(s, {a, b, addVertex(s, 0, 1, 0)});
    addFace(s, {b, a, addVertex(s, 0, -1, 0)});
    addFace(s, {a, b, addVertex(s, 0, 0, 1)});
    s.finishTopology();
    s.breakEdges(listOf({s.findEdge(a, b)}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(9, s.vertices.count);
    EXPECT_EQ(3, connectedPieces(s));
}

TEST(ShapeBreakEdges, FacesTheCutCannotPartKeepOneEdge)
{
    // Three quads on the same four corners: around either end of a cut edge they stay one
    // fan, so their new edges would all join the same two copies.
    Shape s;
    Vertex* v[4] = {addVertex(s, 0, 0, 0), addVertex(s, 1, 0, 0), addVertex(s, 1, 1, 0), addVertex(s, 0, 1, 0)};
    for (int i = 0; i < 3; i++)
        addFace(s, {v[0], v[1], v[2], v[3]});
    s.finishTopology();
    s.breakEdges(listOf({s.findEdge(v[0], v[1])}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(4, s.vertices.count);
    EXPECT_EQ(4, s.edges.count);
    for (const Edge* e : s.edges)
        EXPECT_EQ(3, e->faces.count);
}

// ---- Breaking vertices

TEST(ShapeBreakVertices, VertexOfFourQuadsGivesEachQuadItsOwn)
{
    Shape s;
    buildGrid(s, 2, 2);
    Vertex* centre = s.vertices.data[4];
    Shape other;
    buildGrid(other, 1, 1);
    const int before = s.changeCount();
    s.breakVertices(listOf({centre, other.vertices.data[0]}));
    EXPECT_GT(s.changeCount(), before);
    EXPECT_MESH_VALID(s);
    EXPECT_MESH_VALID(other);
    EXPECT_EQ(12, s.vertices.count);
    EXPECT_EQ(16, s.edges.count);
    EXPECT_EQ(4, other.vertices.count);
    // The first face keeps the vertex; the four faces now hold four different vertices
    // at the same place, and no edge there has two faces.
    EXPECT_GE(s.faces.data[0]->vertexIndex(centre), 0);
    std::set<Vertex*> atCentre;
    for (Face* f : s.faces)
        for (const FaceCorner& c : f->corners)
            if (c.vertex->x == 1.0f && c.vertex->y == 1.0f)
                atCentre.insert(c.vertex);
    EXPECT_EQ(4u, atCentre.size());
    for (const Edge* e : s.edges) {
        if (atCentre.count(e->end1) || atCentre.count(e->end2)) {
            EXPECT_EQ(1, e->faces.count);
        }
    }
    // They still meet at the edge midpoints' vertices.
    EXPECT_EQ(1, connectedPieces(s));
}

TEST(ShapeBreakVertices, TwoWireEdgesAtAVertexComeApart)
{
    Shape s;
    Vertex* a = addVertex(s, 0, 0, 0);
    Vertex* b = addVertex(s, 1, 0, 0);
    Vertex* c = addVertex(s, 0, 1, 0);
    Edge* first = addEdge(s, a, b);
    Edge* second = addEdge(s, a, c);
    s.breakVertices(listOf({a}));
    EXPECT_MESH_VALID(s);
    EXPECT_EQ(4, s.vertices.count);
    EXPECT_EQ(2, s.edges.count);
    EXPECT_EQ(a, first->end1);
    EXPECT_NE(a, second->end1);
    EXPECT_EQ(0.0f, second->end1->x);
    EXPECT_EQ(0.0f, second->end1->y);
}
