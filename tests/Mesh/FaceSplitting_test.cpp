#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Mesh/FaceSplitting.h"

#include "support/ListHelpers.h"
#include "support/MeshInvariants.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// buildQuad with unit texture coordinates: a b c d = vertices 0-3.
struct UnitQuad {
    InnerShape mesh;
    Face* face;
    Vertex* a;
    Vertex* b;
    Vertex* c;
    Vertex* d;
    UnitQuad()
    {
        buildQuad(mesh);
        mesh.setQuadUnitTextureCoordinates();
        face = mesh.faces[0];
        a = mesh.vertices[0];
        b = mesh.vertices[1];
        c = mesh.vertices[2];
        d = mesh.vertices[3];
    }
};

struct UV {
    float u, v;
};

// The unit coordinates setQuadUnitTextureCoordinates gave each corner of the quad, by vertex.
UV unitUVOf(const UnitQuad& q, const Vertex* v)
{
    static const UV table[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Vertex* order[4] = {q.a, q.b, q.c, q.d};
    for (int k = 0; k < 4; k++)
        if (order[k] == v)
            return table[k];
    return UV{0, 0};
}

void expectUnitUVs(const UnitQuad& q, const Face* f)
{
    for (const FaceCorner& c : f->corners) {
        UV want = unitUVOf(q, c.vertex);
        EXPECT_FLOAT_EQ(want.u, c.u);
        EXPECT_FLOAT_EQ(want.v, c.v);
    }
}

Edge* edgeJoining(InnerShape& mesh, Vertex* a, Vertex* b) { return mesh.findEdge(a, b); }

} // namespace

TEST(SplitFaceAtPoints, QuadCutAlongItsDiagonalGivesTwoTrianglesNewFaceFirstOnTheNewEdge)
{
    UnitQuad q;
    Material* material = new Material();
    const std::unique_ptr<Material> freedAtTheEnd(material);
    q.face->material = material;
    const int before = q.mesh.changeCount();
    Face* made = q.mesh.splitFaceAtPoints(listOf({q.a, q.c}), nullptr);
    ASSERT_MESH_VALID(q.mesh);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(q.mesh.changeCount(), before);
    EXPECT_EQ(q.mesh.faces.count, 2);
    EXPECT_EQ(q.mesh.faces.last(), made);
    EXPECT_EQ(ringOf(q.face), std::vector<Vertex*>({q.a, q.c, q.d}));
    EXPECT_EQ(ringOf(made), std::vector<Vertex*>({q.a, q.b, q.c}));
    EXPECT_EQ(made->material, material);
    Edge* cut = edgeJoining(q.mesh, q.a, q.c);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->faces.count, 2);
    EXPECT_EQ(cut->faces[0], made);
    EXPECT_EQ(cut->faces[1], q.face);
    expectUnitUVs(q, q.face);
    expectUnitUVs(q, made);
    EXPECT_FLOAT_EQ(made->normal.z, 1.0f);
}

TEST(SplitFaceAtPoints, AChainThroughANewInnerPointJoinsTheMeshWithZeroCoordinates)
{
    // Given either way round, the chain cuts the same two pieces.
    for (bool reversed : {false, true}) {
        UnitQuad q;
        Vertex* p = new Vertex(0.6f, 0.4f, 0.0f);
        GrowArray<Vertex*> chain = reversed ? listOf({q.c, p, q.a}) : listOf({q.a, p, q.c});
        Face* made = q.mesh.splitFaceAtPoints(chain, q.face);
        ASSERT_MESH_VALID(q.mesh);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(q.mesh.vertices.count, 5);
        EXPECT_EQ(q.mesh.vertices.last(), p);
        EXPECT_EQ(q.mesh.edges.count, 6);
        EXPECT_EQ(ringOf(q.face), std::vector<Vertex*>({q.a, p, q.c, q.d}));
        EXPECT_EQ(ringOf(made), std::vector<Vertex*>({q.a, q.b, q.c, p}));
        for (Face* f : {q.face, made})
            for (const FaceCorner& c : f->corners)
                if (c.vertex == p) {
                    EXPECT_EQ(c.u, 0.0f);
                    EXPECT_EQ(c.v, 0.0f);
                } else {
                    EXPECT_FLOAT_EQ(c.u, unitUVOf(q, c.vertex).u);
                    EXPECT_FLOAT_EQ(c.v, unitUVOf(q, c.vertex).v);
                }
    }
}

TEST(SplitFaceAtPoints, ChainsThatFitNoCutChangeNothing)
{
    struct Case {
        const char* name;
        int first, last; // corners of the quad; -1: a vertex outside it
        bool singlePoint;
    };
    const Case cases[] = {
        {"neighbouring corners", 0, 1, false},
        {"last and first corner", 3, 0, false},
        {"an end outside the face", 0, -1, false},
        {"one point only", 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        UnitQuad q;
        Vertex* outside = addVertex(q.mesh, 5, 5, 0);
        Vertex* corners[4] = {q.a, q.b, q.c, q.d};
        auto pick = [&](int i) { return i < 0 ? outside : corners[i]; };
        GrowArray<Vertex*> chain = k.singlePoint ? listOf({pick(k.first)}) : listOf({pick(k.first), pick(k.last)});
        const int count = q.mesh.changeCount();
        EXPECT_EQ(q.mesh.splitFaceAtPoints(chain, nullptr), nullptr);
        EXPECT_EQ(q.mesh.changeCount(), count + 1);
        EXPECT_EQ(q.mesh.faces.count, 1);
        EXPECT_EQ(q.mesh.edges.count, 4);
        EXPECT_EQ(ringOf(q.face), std::vector<Vertex*>({q.a, q.b, q.c, q.d}));
        EXPECT_MESH_VALID(q.mesh);
    }
}

// What a caller may get wrong is refused with nothing changed, in this mesh or another: a
// face of another mesh, a null point, one end twice, a named face without the ends.
TEST(SplitFaceAtPoints, InputThatDoesNotFitThisMeshIsRefused)
{
    struct Case {
        const char* name;
        int chain; // 0 a-c, 1 a-null-c, 2 a-a, 3 the other quad's corners
        int face;  // 0 none, 1 this quad, 2 the other quad's face
    };
    const Case cases[] = {
        {"the other mesh's face", 3, 2}, {"the other mesh's face, this chain", 0, 2},
        {"a null inner point", 1, 1},    {"one end twice", 2, 1},
        {"the ends of another face", 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        UnitQuad q, other;
        Vertex* inner = new Vertex(0.5f, 0.5f, 0.0f);
        GrowArray<Vertex*> chains[4] = {listOf({q.a, q.c}), listOf<Vertex>({q.a, nullptr, q.c}), listOf({q.a, inner, q.a}),
                                        listOf({other.a, other.c})};
        Face* faces[3] = {nullptr, q.face, other.face};
        EXPECT_EQ(q.mesh.splitFaceAtPoints(chains[k.chain], faces[k.face]), nullptr);
        for (InnerShape* mesh : {&q.mesh, &other.mesh}) {
            EXPECT_EQ(mesh->faces.count, 1);
            EXPECT_EQ(mesh->edges.count, 4);
            EXPECT_EQ(mesh->vertices.count, 4);
            EXPECT_MESH_VALID(*mesh);
        }
        inner->recycle();
    }
}

TEST(SplitFaceAtPoints, AHoleGoesToTheHalfThatHoldsIt)
{
    // The square (0,0)-(4,4) cut from (0,0) to (4,4); a small hole below or above the cut.
    for (bool below : {true, false}) {
        SCOPED_TRACE(below);
        InnerShape mesh;
        Vertex* a = addVertex(mesh, 0, 0, 0);
        Vertex* b = addVertex(mesh, 4, 0, 0);
        Vertex* c = addVertex(mesh, 4, 4, 0);
        Vertex* d = addVertex(mesh, 0, 4, 0);
        const float x = below ? 3.0f : 1.0f, y = below ? 1.0f : 3.0f;
        Vertex* h0 = addVertex(mesh, x - 0.25f, y - 0.25f, 0);
        Vertex* h1 = addVertex(mesh, x - 0.25f, y + 0.25f, 0);
        Vertex* h2 = addVertex(mesh, x + 0.25f, y + 0.25f, 0);
        Vertex* h3 = addVertex(mesh, x + 0.25f, y - 0.25f, 0);
        Face* face = addFace(mesh, {a, b, c, d});
        addHoleRing(face, {h0, h1, h2, h3});
        mesh.finishTopology();
        face->computeNormal();

        Face* made = mesh.splitFaceAtPoints(listOf({a, c}), face);
        ASSERT_MESH_VALID(mesh);
        ASSERT_NE(made, nullptr);
        Face* holder = below ? made : face; // made is (a, b, c), below the cut
        Face* other = below ? face : made;
        ASSERT_EQ(holder->holes.count, 1);
        EXPECT_EQ(other->holes.count, 0);
        EXPECT_EQ(holder->holes[0].corners[0].vertex, h0);
    }
}

TEST(SplitFaceAtPoints, ChainsToHoleRingsOpenOrCutTheHole)
{
    // Outer corner to hole corner: the hole opens into the outer ring, the face itself returns.
    {
        InnerShape mesh;
        buildQuadWithHole(mesh);
        Face* face = mesh.faces[0];
        Face* made = mesh.splitFaceAtPoints(listOf({mesh.vertices[0], mesh.vertices[4]}), nullptr);
        ASSERT_MESH_VALID(mesh);
        EXPECT_EQ(made, face);
        EXPECT_EQ(face->holes.count, 0);
        EXPECT_EQ(mesh.faces.count, 1);
    }
    // Two corners of one hole through an inner point: a new face between the chain and the hole.
    {
        InnerShape mesh;
        buildQuadWithHole(mesh);
        Vertex* p = new Vertex(0.5f, 1.5f, 0.0f);
        Face* made = mesh.splitFaceAtPoints(listOf({mesh.vertices[4], p, mesh.vertices[5]}), nullptr);
        ASSERT_MESH_VALID(mesh);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(mesh.faces.count, 2);
        EXPECT_EQ(mesh.vertices.count, 9);
    }
}

TEST(SplitFaceAtPoints, UnderLiveSymmetryTheMirrorFaceIsCutWithALinkedMirrorVertex)
{
    // Two quads mirrored across x = 1; the left one is cut through a new inner point.
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Vertex point(1, 0, 0), normal(1, 0, 0);
    mesh.updateSymmetry(&point, &normal, nullptr, 0.0002f);
    mesh.setSymmetryOn(true);
    Face* left = mesh.faces[0];
    Face* right = mesh.faces[1];
    ASSERT_EQ(left->partner, right);

    Vertex* p = new Vertex(0.5f, 0.4f, 0.0f);
    Face* made = mesh.splitFaceAtPoints(listOf({mesh.vertices[0], p, mesh.vertices[4]}), left);
    ASSERT_MESH_VALID(mesh);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mesh.faces.count, 4);
    EXPECT_EQ(mesh.vertices.count, 8);
    ASSERT_NE(p->partner, nullptr);
    EXPECT_NE(p->partner, p);
    EXPECT_TRUE(mesh.vertices.contains(p->partner));
    EXPECT_FLOAT_EQ(p->partner->x, 1.5f);
    EXPECT_FLOAT_EQ(p->partner->y, 0.4f);
    EXPECT_EQ(p->partner->partner, p);
    EXPECT_NE(mesh.findEdge(mesh.vertices[2], p->partner), nullptr);
    EXPECT_NE(mesh.findEdge(p->partner, mesh.vertices[4]), nullptr);
}

TEST(SplitFaceAtPoints, AChainWhoseInnerPointsTheMeshAlreadyHoldsIsRefused)
{
    // Two quads side by side (vertices 0 1 2 below, 3 4 5 above); the left one cut from
    // corner 0 to corner 4. An inner point the mesh holds would be appended a second time.
    struct Case {
        const char* name;
        int inner[2]; // vertex numbers; -1: a new point (the same one both times)
        int innerCount;
        bool mirrored;
        bool alone;
    };
    const Case cases[] = {
        {"a corner of the cut face", {1, 0}, 1, false, false},
        {"a vertex of the other face only", {2, 0}, 1, false, false},
        {"a new point then a corner", {-1, 5}, 2, false, false},
        {"one new point twice", {-1, -1}, 2, false, false},
        {"a corner, under live symmetry", {1, 0}, 1, true, false},
        {"a corner, without the mirror pass", {1, 0}, 1, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InnerShape mesh;
        buildGrid(mesh, 2, 1);
        if (k.mirrored) {
            Vertex point(1, 0, 0), normal(1, 0, 0);
            mesh.updateSymmetry(&point, &normal, nullptr, 0.0002f);
            mesh.setSymmetryOn(true);
        }
        Face* left = mesh.faces[0];
        Vertex* fresh = new Vertex(0.5f, 0.4f, 0.0f);
        GrowArray<Vertex*> chain = listOf({mesh.vertices[0]});
        for (int i = 0; i < k.innerCount; i++)
            chain.append(k.inner[i] < 0 ? fresh : mesh.vertices[k.inner[i]]);
        chain.append(mesh.vertices[4]);
        const std::vector<Vertex*> ring = ringOf(left);
        const std::vector<Vertex*> vertices(mesh.vertices.begin(), mesh.vertices.end());

        Face* made = k.alone ? splitFaceAtPointsAlone(mesh, chain, left) : mesh.splitFaceAtPoints(chain, left);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(mesh.faces.count, 2);
        EXPECT_EQ(mesh.edges.count, 7);
        EXPECT_EQ(std::vector<Vertex*>(mesh.vertices.begin(), mesh.vertices.end()), vertices);
        EXPECT_EQ(ringOf(left), ring);
        EXPECT_EQ(fresh->partner, nullptr);
        EXPECT_MESH_VALID(mesh);
        fresh->recycle();
    }
}

TEST(ConnectVertices, ThreeCornersOfAHexagonLeaveFourTriangles)
{
    InnerShape mesh;
    GrowArray<Vertex*> ring;
    for (int k = 0; k < 6; k++) {
        const double t = k * 3.14159265358979 / 3.0;
        ring.append(addVertex(mesh, float(std::cos(t)), float(std::sin(t)), 0));
    }
    Face* hex = new Face(ring);
    mesh.faces.append(hex);
    mesh.finishTopology();
    Vertex* const* v = ring.data;

    mesh.connectVertices(listOf({v[0], v[2], v[4]}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 4);
    EXPECT_EQ(mesh.edges.count, 9);
    for (Face* f : mesh.faces)
        EXPECT_EQ(f->corners.count, 3);
    EXPECT_NE(mesh.findEdge(v[0], v[2]), nullptr);
    EXPECT_NE(mesh.findEdge(v[2], v[4]), nullptr);
    EXPECT_NE(mesh.findEdge(v[0], v[4]), nullptr);
}

TEST(ConnectVertices, PairsAlreadyJoinedOrInNoCommonFaceStayAsTheyAre)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    // An edge's two ends, and two vertices that share no face.
    mesh.connectVertices(listOf({mesh.vertices[0], mesh.vertices[1]}));
    mesh.connectVertices(listOf({mesh.vertices[0], mesh.vertices[8]}));
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 4);
    EXPECT_EQ(mesh.edges.count, 12);
}

TEST(ConnectVertices, ADiagonalAcrossEveryQuadOfAGrid)
{
    // Each quad of the grid holds two listed corners across it: one cut per quad.
    InnerShape mesh;
    buildGrid(mesh, 3, 3);
    GrowArray<Vertex*> diagonal;
    for (int k = 0; k <= 3; k++)
        diagonal.append(mesh.vertices[k * 4 + k]);
    diagonal.append(mesh.vertices[1]); // (1, 0): an edge away from every listed corner it shares a face with
    mesh.connectVertices(diagonal);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faces.count, 12);
    for (int k = 0; k < 3; k++)
        EXPECT_NE(mesh.findEdge(mesh.vertices[k * 5], mesh.vertices[(k + 1) * 5]), nullptr);
}

// The closing rebuild of a Cut gives back only the edges the Cut made. An edge the mesh
// already had and the rebuild drops (the second of two on one vertex pair, as Break leaves
// them) stays out of its pool for the undo record, even when the splits wrote every edge's
// tag on the way (the symmetry update does).
TEST(RebuildEdgesGivingBackMade, AnEdgeTheMeshHadStaysForTheRecordWhateverTheSplitsWrote)
{
    if (!recycledElementsDetectable())
        GTEST_SKIP() << "needs the pools' poisoning";
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    // The shared side of the two quads becomes two edges on one pair, one for each face.
    Face* right = mesh.faces[1];
    Edge* shared = nullptr;
    int corner = -1;
    for (int k = 0; k < right->corners.count; k++)
        if (right->corners[k].edge->faces.count == 2) {
            shared = right->corners[k].edge;
            corner = k;
        }
    ASSERT_NE(shared, nullptr);
    Edge* second = new Edge(shared->end1, shared->end2);
    shared->faces.remove(right);
    second->faces.append(right);
    right->corners[corner].edge = second;
    mesh.edges.append(second);
    mesh.renumberElements();

    const auto held = holdEdges(mesh);
    mesh.fillEdgeTags(-1);
    // And one made on the way on a pair that has an edge: the rebuild drops it.
    const Edge* first = mesh.faces[0]->corners[0].edge;
    Edge* made = new Edge(first->end1, first->end2);
    mesh.edges.append(made);
    rebuildEdgesGivingBackMade(mesh, held);

    EXPECT_FALSE(mesh.edges.contains(second));
    EXPECT_FALSE(elementIsRecycled(second)) << "an edge the mesh had went back to its pool";
    EXPECT_TRUE(elementIsRecycled(made)) << "an edge the operation made and the rebuild dropped is in use";
    EXPECT_MESH_VALID(mesh);
    second->recycle();
}
