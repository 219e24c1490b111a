#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

bool listed(const InnerShape& mesh, const Vertex* v)
{
    return std::find(mesh.vertices.begin(), mesh.vertices.end(), v) != mesh.vertices.end();
}
bool listed(const InnerShape& mesh, const Edge* e)
{
    return std::find(mesh.edges.begin(), mesh.edges.end(), e) != mesh.edges.end();
}
bool listed(const InnerShape& mesh, const Face* f)
{
    return std::find(mesh.faces.begin(), mesh.faces.end(), f) != mesh.faces.end();
}

Edge* edgeJoining(const InnerShape& mesh, const Vertex* a, const Vertex* b)
{
    for (Edge* e : mesh.edges)
        if (e->joins(a, b))
            return e;
    return nullptr;
}

// Three quads standing on one edge (0,0,0)-(0,0,1), like pages of a book.
struct ThreePages {
    InnerShape mesh;
    Edge* spine;
    ThreePages()
    {
        Vertex* a = addVertex(mesh, 0, 0, 0);
        Vertex* b = addVertex(mesh, 0, 0, 1);
        const float dirs[3][2] = {{1, 0}, {0, 1}, {-1, 0}};
        for (const auto& d : dirs) {
            Vertex* c = addVertex(mesh, d[0], d[1], 1);
            Vertex* e = addVertex(mesh, d[0], d[1], 0);
            addFace(mesh, {a, b, c, e});
        }
        mesh.finishTopology();
        spine = edgeJoining(mesh, a, b);
    }
};


} // namespace

// ---- Deleting faces

TEST(DeleteFaces, OneFaceOfABoxLeavesAHoleAndKeepsEveryEdgeAndVertex)
{
    InnerShape mesh;
    buildCube(mesh);
    Face* top = mesh.faces[1];
    std::vector<Edge*> ring;
    for (const FaceCorner& c : top->corners)
        ring.push_back(c.edge);
    const int count = mesh.changeCount();

    mesh.deleteFaces(listOf({top}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_GT(mesh.changeCount(), count);
    EXPECT_EQ(5, mesh.faces.count);
    EXPECT_FALSE(listed(mesh, top));
    EXPECT_EQ(12, mesh.edges.count);
    EXPECT_EQ(8, mesh.vertices.count);
    for (Edge* e : ring) {
        EXPECT_EQ(1, e->faces.count);
        EXPECT_TRUE(e->isBoundary());
    }
    // The deleted face keeps its corners (an undo record may restore it).
    EXPECT_EQ(4, top->corners.count);
}

TEST(DeleteFaces, AWholeBoxGoesButAWireEdgeElsewhereStaysAndAnIsolatedVertexGoes)
{
    InnerShape mesh;
    buildCube(mesh);
    Vertex* w1 = addVertex(mesh, 5, 0, 0);
    Vertex* w2 = addVertex(mesh, 6, 0, 0);
    Edge* wire = addEdge(mesh, w1, w2);
    addVertex(mesh, 7, 0, 0); // on no edge
    GrowArray<Face*> all(mesh.faces);

    mesh.deleteFaces(all);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(0, mesh.faces.count);
    EXPECT_EQ(std::vector<Edge*>({wire}), toVector(mesh.edges));
    EXPECT_EQ(std::vector<Vertex*>({w1, w2}), toVector(mesh.vertices));
}

TEST(DeleteFaces, FacesOfAnotherMeshAndRepeatsAreIgnored)
{
    InnerShape mesh, other;
    buildGrid(mesh, 2, 1);
    buildQuad(other);
    Face* first = mesh.faces[0];

    mesh.deleteFaces(listOf({first, other.faces[0], first}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);
    EXPECT_EQ(1, mesh.faces.count);
    EXPECT_EQ(1, other.faces.count);
    // The first quad's three outer sides and the two vertices only it used go with it.
    EXPECT_EQ(4, mesh.edges.count);
    EXPECT_EQ(4, mesh.vertices.count);
}

TEST(DeleteFaces, UnderLiveSymmetryTheMirrorFaceGoesToo)
{
    InnerShape mesh;
    buildMirroredGrid(mesh, 4, 1);
    Face* leftEnd = mesh.faces[0];
    Face* rightEnd = mesh.faces[3];
    std::vector<Face*> middle = {mesh.faces[1], mesh.faces[2]};
    ASSERT_EQ(rightEnd, leftEnd->partner);

    mesh.deleteFaces(listOf({leftEnd}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(middle, toVector(mesh.faces));
    EXPECT_FALSE(listed(mesh, leftEnd));
    EXPECT_FALSE(listed(mesh, rightEnd));
    EXPECT_EQ(6, mesh.vertices.count);
    // Symmetry was worked out again on what is left.
    EXPECT_EQ(mesh.faces[1], mesh.faces[0]->partner);
}

// ---- Dissolving edges

TEST(DissolveEdges, TheEdgeBetweenTwoQuadsLeavesAHexagonWithTheSecondFacesCoordinates)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* left = mesh.faces[0];
    Face* right = mesh.faces[1];
    Edge* shared = left->corners[1].edge;
    ASSERT_EQ(left, shared->faces[0]);
    // Each corner's u names its vertex, v its face: the second face's corners are told apart.
    for (int f = 0; f < 2; f++)
        for (FaceCorner& c : mesh.faces[f]->corners) {
            c.u = float(std::find(mesh.vertices.begin(), mesh.vertices.end(), c.vertex) - mesh.vertices.begin());
            c.v = float(f);
        }

    mesh.dissolveEdges(listOf({shared}));
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(std::vector<Face*>({left}), toVector(mesh.faces));
    EXPECT_FALSE(listed(mesh, shared));
    EXPECT_FALSE(listed(mesh, right));
    EXPECT_EQ(6, mesh.edges.count);
    EXPECT_EQ(6, mesh.vertices.count);
    ASSERT_EQ(6, left->corners.count);
    std::set<Vertex*> ring;
    int fromRight = 0;
    for (const FaceCorner& c : left->corners) {
        ring.insert(c.vertex);
        const int vertex = int(std::find(mesh.vertices.begin(), mesh.vertices.end(), c.vertex) - mesh.vertices.begin());
        EXPECT_EQ(float(vertex), c.u);
        fromRight += c.v == 1.0f;
    }
    EXPECT_EQ(6u, ring.size());
    // (2,0) and (2,1) only the second face had; so did its corner at one shared end.
    EXPECT_EQ(3, fromRight);
}

TEST(DissolveEdges, ABorderEdgeTakesItsFaceAndWhatOnlyThatFaceUsed)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* corner = mesh.vertices[0];
    Edge* bottom = edgeJoining(mesh, mesh.vertices[0], mesh.vertices[1]);
    Edge* left = edgeJoining(mesh, mesh.vertices[0], mesh.vertices[3]);
    Face* face = mesh.faces[0];

    mesh.dissolveEdges(listOf({bottom}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(3, mesh.faces.count);
    EXPECT_FALSE(listed(mesh, face));
    EXPECT_FALSE(listed(mesh, bottom));
    EXPECT_FALSE(listed(mesh, left));
    EXPECT_FALSE(listed(mesh, corner));
    EXPECT_EQ(10, mesh.edges.count);
    EXPECT_EQ(8, mesh.vertices.count);
}

TEST(DissolveEdges, EdgesThatAreNotDissolvedChangeNothing)
{
    struct Case {
        const char* name;
        int which;
    };
    const Case cases[] = {{"an edge with three faces", 0}, {"an edge of another mesh", 1}, {"a null entry", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreePages pages;
        InnerShape other;
        buildQuad(other);
        Edge* edge = c.which == 0 ? pages.spine : c.which == 1 ? other.edges[0] : nullptr;
        std::vector<Face*> faces = toVector(pages.mesh.faces);
        std::vector<Edge*> edges = toVector(pages.mesh.edges);
        std::vector<Vertex*> vertices = toVector(pages.mesh.vertices);

        pages.mesh.dissolveEdges(listOf({edge}));
        EXPECT_MESH_VALID(pages.mesh);
        EXPECT_MESH_VALID(other);
        EXPECT_EQ(faces, toVector(pages.mesh.faces));
        EXPECT_EQ(edges, toVector(pages.mesh.edges));
        EXPECT_EQ(vertices, toVector(pages.mesh.vertices));
        EXPECT_EQ(1, other.faces.count);
        EXPECT_EQ(4, other.edges.count);
    }
}

TEST(DissolveEdges, AnEdgeListedTwiceIsDissolvedOnceAndIsolatedVerticesStay)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    Vertex* loose = addVertex(mesh, 9, 9, 0);
    Edge* shared = mesh.faces[0]->corners[1].edge;

    mesh.dissolveEdges(listOf({shared, shared}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(2, mesh.faces.count);
    EXPECT_EQ(6, mesh.faces[0]->corners.count);
    EXPECT_EQ(4, mesh.faces[1]->corners.count);
    EXPECT_TRUE(listed(mesh, loose));
    EXPECT_EQ(9, mesh.vertices.count);
}

TEST(DissolveEdges, AWireEdgeGoesWithTheEndsOnlyItHeld)
{
    InnerShape mesh;
    buildQuad(mesh);
    Vertex* far = addVertex(mesh, 3, 0, 0);
    Edge* wire = addEdge(mesh, mesh.vertices[1], far);

    mesh.dissolveEdges(listOf({wire}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_FALSE(listed(mesh, wire));
    EXPECT_FALSE(listed(mesh, far));
    EXPECT_EQ(4, mesh.vertices.count);
    EXPECT_EQ(4, mesh.edges.count);
}

TEST(DissolveEdges, UnderLiveSymmetryTheMirrorEdgeIsDissolvedToo)
{
    InnerShape mesh;
    buildMirroredGrid(mesh, 4, 1);
    Edge* leftInner = mesh.faces[0]->corners[1].edge;
    ASSERT_EQ(2, leftInner->faces.count);

    mesh.dissolveEdges(listOf({leftInner}));
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(2, mesh.faces.count);
    EXPECT_EQ(6, mesh.faces[0]->corners.count);
    EXPECT_EQ(6, mesh.faces[1]->corners.count);
    EXPECT_EQ(mesh.faces[1], mesh.faces[0]->partner);
}

// ---- Dissolving vertices

TEST(DissolveVertices, AVertexBetweenTwoEdgesLeavesTheRingsOnBothSides)
{
    // A pentagon above and a quad below share the straight run (0,0)-(1,0)-(2,0).
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* mid = addVertex(mesh, 1, 0, 0);
    Vertex* c = addVertex(mesh, 2, 0, 0);
    Vertex* d = addVertex(mesh, 2, 1, 0);
    Vertex* e = addVertex(mesh, 0, 1, 0);
    Vertex* low = addVertex(mesh, 1, -1, 0);
    Face* above = addFace(mesh, {a, mid, c, d, e});
    Face* below = addFace(mesh, {a, low, c, mid});
    mesh.finishTopology();

    mesh.dissolveVertices(listOf({mid}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_FALSE(listed(mesh, mid));
    EXPECT_EQ(std::vector<Vertex*>({a, c, d, e}), ringOf(above));
    EXPECT_EQ(std::vector<Vertex*>({a, low, c}), ringOf(below));
    EXPECT_EQ(6, mesh.edges.count);
    ASSERT_NE(nullptr, edgeJoining(mesh, a, c));
    EXPECT_EQ(2, edgeJoining(mesh, a, c)->faces.count);
}

TEST(DissolveVertices, AVertexWhereFourQuadsMeetLeavesAnOctagon)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Vertex* centre = mesh.vertices[4];

    mesh.dissolveVertices(listOf({centre}));
    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(1, mesh.faces.count);
    EXPECT_EQ(8, mesh.faces[0]->corners.count);
    EXPECT_EQ(0, mesh.faces[0]->holes.count);
    EXPECT_FALSE(listed(mesh, centre));
    EXPECT_EQ(8, mesh.vertices.count);
    EXPECT_EQ(8, mesh.edges.count);
    for (const FaceCorner& corner : mesh.faces[0]->corners)
        EXPECT_NE(centre, corner.vertex);
}

TEST(DissolveVertices, LooseVerticesAndWireEndsLeaveTheMesh)
{
    InnerShape mesh;
    buildQuad(mesh);
    Vertex* isolated = addVertex(mesh, 5, 5, 0);
    Vertex* tip = addVertex(mesh, 3, 0, 0);
    Edge* wire = addEdge(mesh, mesh.vertices[1], tip);
    InnerShape other;
    buildQuad(other);

    mesh.dissolveVertices(listOf({isolated, tip, other.vertices[0]}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);
    EXPECT_FALSE(listed(mesh, isolated));
    EXPECT_FALSE(listed(mesh, tip));
    EXPECT_FALSE(listed(mesh, wire));
    EXPECT_EQ(4, mesh.vertices.count);
    EXPECT_EQ(1, mesh.faces.count);
    EXPECT_EQ(4, other.vertices.count);
}

TEST(DissolveVertices, UnderLiveSymmetryThePartnerIsDissolvedToo)
{
    // 4 x 2 grid centred on x = 0: the inner vertices (1,1) and (3,1) mirror each other.
    InnerShape mesh;
    buildMirroredGrid(mesh, 4, 2);
    Vertex* left = mesh.vertices[6];
    Vertex* right = mesh.vertices[8];
    ASSERT_EQ(right, left->partner);

    mesh.dissolveVertices(listOf({left}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_FALSE(listed(mesh, left));
    EXPECT_FALSE(listed(mesh, right));
    ASSERT_EQ(2, mesh.faces.count);
    EXPECT_EQ(8, mesh.faces[0]->corners.count);
    EXPECT_EQ(8, mesh.faces[1]->corners.count);
}

TEST(DissolveEdges, StaleStampsOnOtherEdgesNeverMarkThemRemoved)
{
    // Earlier operations leave unique stamps in the marks; whatever the next stamp turns
    // out to be, an edge that was not listed stays.
    InnerShape mesh;
    buildGrid(mesh, 4, 1);
    Edge* shared = mesh.faces[0]->corners[1].edge;
    const int before = mesh.edges.count;
    const int next = getUniqueLargeInt() + 1;
    for (int i = 0; i < mesh.edges.count; i++)
        mesh.edges[i]->mark = next + i - 1;

    mesh.dissolveEdges(listOf({shared}));
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(before - 1, mesh.edges.count);
    EXPECT_EQ(3, mesh.faces.count);
}

// Every set of a cube's corners dissolved (Delete in vertex mode): the faces that are left
// each keep an outer ring of at least three corners. Merging faces round a closed surface
// can split a ring into an outer part and a hole, and the outer part can then come down to
// nothing but spikes; the face is then bounded by what was its hole (or goes, when nothing
// is left of it).
TEST(DissolveVertices, EverySetOfACubesCornersLeavesFacesWithAnOuterRing)
{
    for (int set = 1; set < 256; set++) {
        InnerShape mesh;
        buildCube(mesh);
        GrowArray<Vertex*> chosen;
        for (int k = 0; k < 8; k++)
            if (set & (1 << k))
                chosen.append(mesh.vertices.data[k]);
        mesh.dissolveVertices(chosen);
        ASSERT_MESH_VALID(mesh) << "set " << set;
        for (const Face* f : mesh.faces) {
            EXPECT_GE(f->corners.count, 3) << "set " << set;
            for (const Face& hole : f->holes)
                EXPECT_GE(hole.corners.count, 3) << "set " << set;
        }
    }
}

// Two faces that share two separate edges (a square ring made of a strip and a U round it):
// dissolving one shared edge leaves one face on both sides of the other, which no level can
// subdivide; that edge goes too, and the face becomes the square ring, an outer ring with a
// hole.
TEST(DissolveEdges, AFaceLeftOnBothSidesOfAnEdgeLosesThatEdge)
{
    InnerShape mesh;
    Vertex* o[4] = {addVertex(mesh, -2, -2, 0), addVertex(mesh, 2, -2, 0), addVertex(mesh, 2, 2, 0),
                    addVertex(mesh, -2, 2, 0)};
    Vertex* p[4] = {addVertex(mesh, -1, -1, 0), addVertex(mesh, 1, -1, 0), addVertex(mesh, 1, 1, 0),
                    addVertex(mesh, -1, 1, 0)};
    addFace(mesh, {o[0], o[1], p[1], p[0]});
    addFace(mesh, {o[1], o[2], o[3], o[0], p[0], p[3], p[2], p[1]});
    mesh.finishTopology();
    ASSERT_MESH_VALID(mesh);
    Edge* right = edgeJoining(mesh, o[1], p[1]);
    Edge* left = edgeJoining(mesh, o[0], p[0]);
    ASSERT_TRUE(right && left);

    mesh.dissolveEdges(listOf({right}));

    EXPECT_MESH_VALID(mesh);
    ASSERT_EQ(1, mesh.faces.count);
    EXPECT_FALSE(listed(mesh, left));
    const Face* f = mesh.faces.data[0];
    std::set<const Edge*> seen;
    auto once = [&](const GrowArray<FaceCorner>& ring) {
        for (const FaceCorner& k : ring)
            EXPECT_TRUE(seen.insert(k.edge).second) << "the face runs along an edge twice";
    };
    once(f->corners);
    for (const Face& hole : f->holes)
        once(hole.corners);
    EXPECT_EQ(4, f->corners.count);
    ASSERT_EQ(1, f->holes.count);
    EXPECT_EQ(4, f->holes.data[0].corners.count);
}
