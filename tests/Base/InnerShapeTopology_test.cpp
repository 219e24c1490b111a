#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

bool joins(const Edge* e, const Vertex* a, const Vertex* b)
{
    return (e->end1 == a && e->end2 == b) || (e->end1 == b && e->end2 == a);
}

std::vector<Face*> facesOf(const Edge* e) { return std::vector<Face*>(e->faces.begin(), e->faces.end()); }

// A closed fan of n triangles round one centre (a pole). With spokesFromCentre the first
// face to use each spoke runs it from the centre, so the centre is its first end.
Vertex* buildFanForTest(InnerShape& mesh, int n, bool spokesFromCentre)
{
    Vertex* centre = addVertex(mesh, 0, 0, 1);
    for (int k = 0; k < n; k++)
        addVertex(mesh, float(k), float(k % 3), 0);
    for (int k = 0; k < n; k++) {
        Vertex* a = mesh.vertices.data[1 + k];
        Vertex* b = mesh.vertices.data[1 + (k + 1) % n];
        if (spokesFromCentre)
            addFace(mesh, {centre, b, a});
        else
            addFace(mesh, {centre, a, b});
    }
    return centre;
}

} // namespace

// ---- finishTopology

TEST(FinishTopology, CubeHasTwelveSharedEdgesAndValenceThree)
{
    InnerShape mesh;
    buildCube(mesh, Point3D(0.5f, 0.5f, 0.5f), 0.5f, false);
    int count = mesh.changeCount();
    mesh.finishTopology();
    EXPECT_GT(mesh.changeCount(), count);
    ASSERT_EQ(mesh.edges.count, 12);
    for (Edge* e : mesh.edges) {
        EXPECT_EQ(e->faces.count, 2);
        EXPECT_FALSE(e->isBoundary());
    }
    GrowArray<Vertex*> valence3;
    mesh.collectVerticesByValence(CountEqual, 3, valence3);
    EXPECT_EQ(valence3.count, 8);
    for (int i = 0; i < mesh.edges.count; i++)
        EXPECT_EQ(mesh.edges[i]->index, i);
    EXPECT_MESH_VALID(mesh);
}

TEST(FinishTopology, SingleQuadHasFourBoundaryEdgesInCornerOrder)
{
    InnerShape mesh;
    buildQuad(mesh);
    ASSERT_EQ(mesh.edges.count, 4);
    Face* f = mesh.faces[0];
    for (int k = 0; k < 4; k++) {
        Edge* e = mesh.edges[k];
        EXPECT_TRUE(e->isBoundary());
        // The first end is the corner's vertex, the edge is the corner's.
        EXPECT_EQ(e->end1, f->corners[k].vertex);
        EXPECT_EQ(e->end2, f->corners[(k + 1) % 4].vertex);
        EXPECT_EQ(f->corners[k].edge, e);
        EXPECT_EQ(facesOf(e), std::vector<Face*>{f});
    }
    EXPECT_MESH_VALID(mesh);
}

TEST(FinishTopology, HoleRingEdgesNameTheFaceHoldingTheHole)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    EXPECT_EQ(mesh.edges.count, 8);
    Face* f = mesh.faces[0];
    for (const FaceCorner& c : f->holes[0].corners) {
        ASSERT_NE(c.edge, nullptr);
        EXPECT_EQ(facesOf(c.edge), std::vector<Face*>{f});
        EXPECT_TRUE(c.edge->isBoundary());
    }
    EXPECT_MESH_VALID(mesh);
}

TEST(FinishTopology, WireEdgesStayFirstAndAreShared)
{
    InnerShape mesh;
    buildQuad(mesh, false);
    Vertex* loose = addVertex(mesh, 5, 5, 5);
    Edge* wire = new Edge(mesh.vertices[0], loose);
    // A loose edge that joins two corners of the face: the face uses it, no second edge.
    Edge* side = new Edge(mesh.vertices[2], mesh.vertices[1]);
    side->faces.append(mesh.faces[0]); // stale entry; the pass rebuilds face lists
    mesh.edges.append(wire);
    mesh.edges.append(side);

    mesh.finishTopology();
    ASSERT_EQ(mesh.edges.count, 5);
    EXPECT_EQ(mesh.edges[0], wire);
    EXPECT_EQ(mesh.edges[1], side);
    EXPECT_EQ(wire->faces.count, 0);
    EXPECT_TRUE(wire->isBoundary());
    EXPECT_EQ(mesh.faces[0]->corners[1].edge, side);
    EXPECT_EQ(facesOf(side), std::vector<Face*>{mesh.faces[0]});
    EXPECT_MESH_VALID(mesh);
}

TEST(FinishTopology, ReplacesCornerEdgesAndLeavesAFacelessMeshAlone)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    Edge* old = mesh.edges[3];
    mesh.finishTopology(); // every corner edge made afresh
    EXPECT_EQ(mesh.edges.count, 12);
    EXPECT_FALSE(mesh.edges.contains(old));
    EXPECT_MESH_VALID(mesh);

    InnerShape wires;
    Vertex* a = addVertex(wires, 0, 0, 0);
    Vertex* b = addVertex(wires, 1, 0, 0);
    Edge* e = new Edge(a, b);
    e->index = 42;
    wires.edges.append(e);
    int count = wires.changeCount();
    wires.finishTopology();
    EXPECT_EQ(wires.changeCount(), count + 1);
    EXPECT_EQ(wires.edges.count, 1);
    EXPECT_EQ(e->index, 42); // not even renumbered
}

// ---- rebuildEdges

TEST(FinishTopology, FanRoundAPoleSharesEverySpokeWhicheverWayItRuns)
{
    const int n = 64;
    for (bool spokesFromCentre : {true, false}) {
        SCOPED_TRACE(spokesFromCentre ? "spokes from the centre" : "spokes from the rim");
        InnerShape mesh;
        Vertex* centre = buildFanForTest(mesh, n, spokesFromCentre);
        mesh.finishTopology();
        EXPECT_MESH_VALID(mesh);
        ASSERT_EQ(mesh.edges.count, 2 * n);
        int spokes = 0;
        for (Edge* e : mesh.edges) {
            const bool spoke = e->hasEnd(centre);
            spokes += spoke;
            EXPECT_EQ(e->faces.count, spoke ? 2 : 1);
            EXPECT_EQ(e->isBoundary(), !spoke);
        }
        EXPECT_EQ(spokes, n);

        // An edited face takes the fan's own edges back instead of making new ones.
        Face* edited = mesh.faces.data[n / 2];
        for (FaceCorner& c : edited->corners)
            c.edge = nullptr;
        mesh.rebuildEdges(false);
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.edges.count, 2 * n);
    }
}

// Two joined poles: a closed fan of n triangles round p whose rim runs through q, and an
// open fan of n triangles round q outside p's rim. The edge p-q is looked up between two
// vertices of n edges each, and both ends' long tables must agree on it.
TEST(FinishTopology, EdgeBetweenTwoPolesIsSharedOnce)
{
    const int n = 80;
    InnerShape mesh;
    Vertex* p = addVertex(mesh, 0, 0, 1);
    std::vector<Vertex*> rim, arc;
    for (int k = 0; k < n; k++)
        rim.push_back(addVertex(mesh, float(std::cos(0.07 * k)), float(std::sin(0.07 * k)), 0));
    Vertex* q = rim[0];
    arc.push_back(rim[1]);
    for (int k = 1; k < n; k++)
        arc.push_back(addVertex(mesh, 2.0f + float(k), -1.0f, 0));
    arc.push_back(rim[size_t(n - 1)]);
    for (int k = 0; k < n; k++)
        addFace(mesh, {p, rim[size_t(k)], rim[size_t((k + 1) % n)]});
    for (size_t k = 0; k + 1 < arc.size(); k++)
        addFace(mesh, {q, arc[k + 1], arc[k]});
    mesh.finishTopology();
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.edges.count, 4 * n - 1);
    Edge* joining = mesh.findEdge(p, q);
    ASSERT_NE(joining, nullptr);
    EXPECT_EQ(joining->faces.count, 2);

    // Both faces on p-q edited: the rebuild finds the pair again instead of adding one.
    for (Face* f : {mesh.faces.data[0], mesh.faces.data[n - 1]})
        for (FaceCorner& c : f->corners)
            c.edge = nullptr;
    mesh.rebuildEdges(false);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.edges.count, 4 * n - 1);
    EXPECT_EQ(mesh.findEdge(p, q), joining);
    EXPECT_EQ(joining->faces.count, 2);
}

// Every vertex meets every other (triangles i, j, j+1 over all pairs): whichever vertex a
// pair is registered at, that vertex's edges run past the length that is hashed, and every
// pair must still get exactly one edge, holding each face that names it.
TEST(FinishTopology, EveryPairOfAVertexOfManyEdgesGetsOneEdge)
{
    const int n = 40;
    InnerShape mesh;
    for (int k = 0; k < n; k++)
        addVertex(mesh, float(k), float(k * k % 7), float(k % 5));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            if (j != i && (j + 1) % n != i)
                addFace(mesh, {mesh.vertices.data[i], mesh.vertices.data[j], mesh.vertices.data[(j + 1) % n]});
    mesh.finishTopology();
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.edges.count, n * (n - 1) / 2);
    std::set<std::pair<Vertex*, Vertex*>> pairs;
    for (Edge* e : mesh.edges)
        EXPECT_TRUE(pairs.insert(std::minmax(e->end1, e->end2)).second);
    std::map<Edge*, int> named;
    for (Face* f : mesh.faces)
        for (int k = 0; k < f->corners.count; k++) {
            const FaceCorner& c = f->corners[k];
            ASSERT_TRUE(joins(c.edge, c.vertex, f->corners[(k + 1) % f->corners.count].vertex));
            named[c.edge]++;
        }
    for (Edge* e : mesh.edges)
        EXPECT_EQ(e->faces.count, named[e]);
}

TEST(RebuildEdges, TwoQuadsSharingASide)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1, false);
    Face* first = mesh.faces[0];
    Face* second = mesh.faces[1];
    mesh.rebuildEdges(false);
    ASSERT_EQ(mesh.edges.count, 7);
    // The first quad's four edges, then the three new ones of the second.
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(mesh.edges[k], first->corners[k].edge);
    Edge* shared = first->corners[1].edge;
    EXPECT_EQ(second->corners[3].edge, shared);
    EXPECT_EQ(facesOf(shared), (std::vector<Face*>{first, second}));
    EXPECT_FALSE(shared->isBoundary());
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 6);
    for (Edge* e : mesh.edges)
        EXPECT_EQ(e->isBoundary(), e != shared);
    EXPECT_MESH_VALID(mesh);
}

// A dropped duplicate goes back to the pool only when the caller asks (the mirror
// operation); otherwise an undo record may still hold it. That holds for a duplicate that
// was in the edge list and for one the rebuild made itself for an empty corner.
TEST(RebuildEdges, DroppedEdgesAreRecycledOnlyWhenAsked)
{
    for (bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "recycle duplicates" : "keep duplicates");
        InnerShape mesh;
        buildGrid(mesh, 2, 1, false);
        Face* first = mesh.faces[0];
        Face* second = mesh.faces[1];
        mesh.rebuildEdges(false);
        // Give the second quad ring edges of its own: one duplicates the shared edge.
        for (FaceCorner& c : second->corners)
            c.edge = nullptr;
        for (Edge* e : second->createRingEdges())
            mesh.edges.append(e);
        Edge* listedDuplicate = second->corners[3].edge;
        Edge* shared = first->corners[1].edge;
        ASSERT_NE(listedDuplicate, shared);

        mesh.rebuildEdges(recycle);
        EXPECT_EQ(mesh.edges.count, 7);
        EXPECT_EQ(second->corners[3].edge, shared);
        EXPECT_FALSE(mesh.edges.contains(listedDuplicate));
        EXPECT_MESH_VALID(mesh);
        if (recycledElementsDetectable()) {
            EXPECT_EQ(elementIsRecycled(listedDuplicate), recycle);
        }
        if (!recycle) {
            EXPECT_EQ(listedDuplicate->faces.count, 0);
            listedDuplicate->recycle(); // the test plays the undo record
        }
    }
}

// A corner without an edge takes the edge its vertex pair already has: the second quad's
// shared side is never made twice, so nothing is made only to be dropped (and, without
// recycling, lost), whichever the flag.
TEST(RebuildEdges, EmptyCornerOnAnExistingPairMakesNoEdge)
{
    for (bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "recycle duplicates" : "keep duplicates");
        InnerShape mesh;
        buildGrid(mesh, 2, 1, false);
        const size_t inUseBefore = Edge::edgePool.bytesInUse();
        mesh.rebuildEdges(recycle);
        EXPECT_EQ(mesh.edges.count, 7);
        EXPECT_EQ(Edge::edgePool.bytesInUse(), inUseBefore + 7 * sizeof(Edge));
        EXPECT_MESH_VALID(mesh);
    }

    // The same when the new face comes after a finished mesh, as appending a polygon does.
    InnerShape mesh;
    buildQuad(mesh);
    Edge* side = mesh.edges[1];
    GrowArray<Vertex*> corners;
    corners.append(mesh.vertices[1]);
    corners.append(addVertex(mesh, 2, 0, 0));
    corners.append(addVertex(mesh, 2, 1, 0));
    corners.append(mesh.vertices[2]);
    const size_t inUseBefore = Edge::edgePool.bytesInUse();
    mesh.appendPolygon(corners);
    Face* added = mesh.faces.last();
    EXPECT_EQ(Edge::edgePool.bytesInUse(), inUseBefore + 3 * sizeof(Edge));
    EXPECT_EQ(added->corners[3].edge, side);
    EXPECT_EQ(mesh.edges.count, 7);
    EXPECT_MESH_VALID(mesh);
}

TEST(RebuildEdges, EdgeListedTwiceStaysOnceAndIsNotRecycled)
{
    InnerShape mesh;
    buildQuad(mesh);
    Edge* e = mesh.edges[2];
    mesh.edges.append(e);
    mesh.rebuildEdges(true);
    EXPECT_EQ(mesh.edges.count, 4);
    if (recycledElementsDetectable()) {
        EXPECT_FALSE(elementIsRecycled(e));
    }
    EXPECT_EQ(mesh.faces[0]->corners[2].edge, e);
    EXPECT_MESH_VALID(mesh);
}

TEST(RebuildEdges, SpikeListsTheFaceTwice)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    Vertex* x = addVertex(mesh, 2, -1, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    Vertex* d = addVertex(mesh, 0, 1, 0);
    Face* f = addFace(mesh, {a, b, x, b, c, d});
    mesh.rebuildEdges(false);
    EXPECT_EQ(mesh.edges.count, 5);
    Edge* bx = mesh.findEdge(b, x);
    ASSERT_NE(bx, nullptr);
    EXPECT_EQ(facesOf(bx), (std::vector<Face*>{f, f}));
    EXPECT_FALSE(bx->isBoundary());
    EXPECT_EQ(f->corners[1].edge, bx);
    EXPECT_EQ(f->corners[2].edge, bx);
    EXPECT_MESH_VALID(mesh);
}

TEST(RebuildEdges, VerticesAreMatchedByIdentityNotPosition)
{
    InnerShape mesh;
    buildQuad(mesh, false);
    // A second quad whose shared side uses copies of the vertices at the same place.
    Vertex* b2 = addVertex(mesh, 1, 0, 0);
    Vertex* c2 = addVertex(mesh, 1, 1, 0);
    addFace(mesh, {b2, addVertex(mesh, 2, 0, 0), addVertex(mesh, 2, 1, 0), c2});
    mesh.rebuildEdges(false);
    EXPECT_EQ(mesh.edges.count, 8);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 8);
    EXPECT_MESH_VALID(mesh);
}

// A corner vertex missing from the vertex list (an edit that has not added it yet) is still
// matched by identity, whatever its mark says.
TEST(RebuildEdges, VertexOutsideTheListIsStillShared)
{
    for (bool finish : {false, true}) {
        InnerShape mesh;
        buildGrid(mesh, 2, 1, false);
        Vertex* shared = mesh.vertices[4];
        mesh.vertices.removeAt(4);
        shared->mark = 0; // looks like the first vertex's number
        if (finish)
            mesh.finishTopology();
        else
            mesh.rebuildEdges(false);
        EXPECT_EQ(mesh.edges.count, 7) << finish;
        Edge* middle = mesh.faces[0]->corners[1].edge;
        EXPECT_EQ(mesh.faces[1]->corners[3].edge, middle) << finish;
        EXPECT_EQ(middle->faces.count, 2) << finish;
        mesh.vertices.append(shared);
        EXPECT_MESH_VALID(mesh);
    }
}

TEST(RebuildEdges, ClosingAHoleClearsTheBoundaryBits)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 3, true, 4);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 16);
    GrowArray<Vertex*> hole;
    for (int i : {5, 6, 10, 9})
        hole.append(mesh.vertices[i]);
    mesh.appendPolygon(hole);
    EXPECT_EQ(mesh.edges.count, 24);
    EXPECT_EQ(mesh.countEdgesWithFaces(1), 12);
    EXPECT_MESH_VALID(mesh);
}

TEST(RebuildEdges, StaleCornerEdgeIsReplaced)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* f = mesh.faces[1];
    // An edit left corner 0 holding an edge between other vertices.
    f->corners[0].edge = mesh.faces[0]->corners[0].edge;
    mesh.rebuildEdges(false);
    EXPECT_TRUE(joins(f->corners[0].edge, f->corners[0].vertex, f->corners[1].vertex));
    EXPECT_EQ(mesh.edges.count, 7);
    EXPECT_MESH_VALID(mesh);
}

// Corners without an edge get theirs (in face order) before the face pass makes an edge for
// a stale corner, even when the stale corner comes first: the new edges are listed in that
// order.
TEST(RebuildEdges, CornersWithoutEdgesGetTheirsBeforeAStaleCornerMakesOne)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    Face* stale = mesh.faces[1];
    Face* empty = mesh.faces[2];
    // Both bottom sides leave the edge list; the middle quad's corner holds the first
    // quad's bottom edge instead, the last quad's corner none.
    Edge* staleSide = stale->corners[0].edge;
    Edge* emptySide = empty->corners[0].edge;
    mesh.edges.remove(staleSide);
    mesh.edges.remove(emptySide);
    stale->corners[0].edge = mesh.faces[0]->corners[0].edge;
    empty->corners[0].edge = nullptr;
    const int kept = mesh.edges.count;

    mesh.rebuildEdges(false);
    ASSERT_EQ(mesh.edges.count, kept + 2);
    Edge* first = mesh.edges[kept];
    Edge* second = mesh.edges[kept + 1];
    EXPECT_TRUE(joins(first, empty->corners[0].vertex, empty->corners[1].vertex));
    EXPECT_TRUE(joins(second, stale->corners[0].vertex, stale->corners[1].vertex));
    EXPECT_EQ(empty->corners[0].edge, first);
    EXPECT_EQ(stale->corners[0].edge, second);
    EXPECT_EQ(facesOf(first), std::vector<Face*>{empty});
    EXPECT_EQ(facesOf(second), std::vector<Face*>{stale});
    EXPECT_EQ(facesOf(mesh.faces[0]->corners[0].edge), std::vector<Face*>{mesh.faces[0]});
    EXPECT_MESH_VALID(mesh);
    staleSide->recycle();
    emptySide->recycle();
}

TEST(RebuildEdges, EdgeOutsideTheListComesBackWithAFreshFaceList)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Edge* e = mesh.faces[0]->corners[0].edge;
    mesh.edges.remove(e);
    e->faces.append(mesh.faces[1]); // stale
    mesh.rebuildEdges(false);
    EXPECT_TRUE(mesh.edges.contains(e));
    EXPECT_EQ(facesOf(e), std::vector<Face*>{mesh.faces[0]});
    EXPECT_MESH_VALID(mesh);
}

TEST(RebuildEdges, UnusedEdgeStaysAsAWireEdge)
{
    InnerShape mesh;
    buildQuad(mesh);
    Vertex* v = addVertex(mesh, 3, 3, 3);
    Edge* wire = new Edge(mesh.vertices[0], v);
    wire->faces.append(mesh.faces[0]); // stale
    mesh.edges.append(wire);
    mesh.rebuildEdges(false);
    EXPECT_EQ(mesh.edges.count, 5);
    EXPECT_EQ(wire->faces.count, 0);
    EXPECT_TRUE(wire->isBoundary());
    EXPECT_TRUE(mesh.hasFacelessEdge());
    EXPECT_MESH_VALID(mesh);
}

// ---- The checker finds each kind of fault

TEST(MeshInvariants, EachFaultIsReported)
{
    struct Case {
        const char* name;
        std::function<void(InnerShape&)> breakIt;
        const char* expected; // part of the description
    };
    const std::vector<Case> cases = {
        {"vertex twice", [](InnerShape& m) { m.vertices.append(m.vertices[0]); }, "also listed"},
        {"null face", [](InnerShape& m) { m.faces.append(nullptr); }, "null"},
        {"corner without edge", [](InnerShape& m) { m.faces[0]->corners[1].edge = nullptr; }, "no edge"},
        {"corner edge between other vertices",
         [](InnerShape& m) { m.faces[0]->corners[1].edge = m.faces[0]->corners[2].edge; }, "instead of"},
        {"edge not listed", [](InnerShape& m) { m.edges.removeAt(0); }, "not in the edge list"},
        {"face missing from an edge",
         [](InnerShape& m) { m.faces[0]->corners[1].edge->faces.removeAt(0); }, "do not match"},
        {"face listed twice on an edge",
         [](InnerShape& m) { m.edges[0]->faces.append(m.edges[0]->faces[0]); }, "do not match"},
        {"boundary bit missing", [](InnerShape& m) { m.edges[0]->setBoundary(false); }, "no boundary bit"},
        {"boundary bit on an inner edge",
         [](InnerShape& m) { m.faces[0]->corners[1].edge->setBoundary(true); }, "but the boundary bit"},
        {"two edges for one pair",
         [](InnerShape& m) { m.edges.append(new Edge(m.edges[0]->end2, m.edges[0]->end1)); }, "both join"},
        {"edge end outside the mesh",
         [](InnerShape& m) {
             static Vertex outside;
             m.edges.append(new Edge(m.vertices[0], &outside));
         },
         "not a vertex of the mesh"},
        {"edge from a vertex to itself",
         [](InnerShape& m) { m.edges.append(new Edge(m.vertices[0], m.vertices[0])); }, "to itself"},
    };
    for (const Case& c : cases) {
        InnerShape mesh;
        buildGrid(mesh, 2, 1);
        ASSERT_MESH_VALID(mesh);
        c.breakIt(mesh);
        std::string fault = checkMeshInvariants(mesh);
        EXPECT_NE(fault.find(c.expected), std::string::npos) << c.name << ": \"" << fault << "\"";
        // Leave the lists something the destructor can recycle once each.
        mesh.faces.compact([](Face* f) { return f != nullptr; });
        PointerArray<Vertex> vertices;
        for (Vertex* v : mesh.vertices)
            if (!vertices.contains(v) && v->isPooled())
                vertices.append(v);
        mesh.vertices = std::move(vertices);
    }
}

TEST(MeshInvariants, SlitsPassOnlyWhereExpected)
{
    // A 2 x 1 grid cut along its middle edge: the right face gets an edge of its own there,
    // so each of the two edges on that vertex pair has one face.
    struct Case {
        const char* name;
        std::function<void(InnerShape&, Edge*)> change; // given the right face's own edge
        int slits;
        const char* expected; // part of the description; "" when sound
    };
    // A triangle on the cut's two vertices with an edge of its own there: three edges of one
    // face each on one pair, as a seam along an edge of three faces leaves in a UV layout.
    const auto thirdSide = [](InnerShape& m, Edge* own) {
        Vertex* apex = new Vertex(0.5f, 0.5f, 1.0f);
        m.vertices.append(apex);
        Face* triangle = new Face;
        Vertex* const ring[3] = {own->end2, own->end1, apex};
        for (int k = 0; k < 3; k++) {
            Edge* e = new Edge(ring[k], ring[(k + 1) % 3]);
            triangle->appendCorner(ring[k], e);
            e->addFace(triangle);
            e->setBoundary(true);
            m.edges.append(e);
        }
        m.faces.append(triangle);
    };
    const std::vector<Case> cases = {
        {"slit expected", [](InnerShape&, Edge*) {}, 1, ""},
        {"slit of three sides expected", thirdSide, 1, ""},
        {"slit of three sides not expected", thirdSide, 0, "both join"},
        {"slit of three sides where two were expected", thirdSide, 2, "1 slits where 2"},
        {"slit not expected", [](InnerShape&, Edge*) {}, 0, "both join"},
        {"more slits expected", [](InnerShape&, Edge*) {}, 2, "1 slits where 2"},
        {"third edge on the pair",
         [](InnerShape& m, Edge* own) { m.edges.append(new Edge(own->end1, own->end2)); }, 1, "all join"},
        {"faceless edge doubling a border edge",
         [](InnerShape& m, Edge* own) {
             for (Edge* e : m.edges)
                 if (!e->joins(own->end1, own->end2)) {
                     Edge* wire = new Edge(e->end1, e->end2);
                     wire->setBoundary(true);
                     m.edges.append(wire);
                     return;
                 }
         },
         2, "no slit"},
    };
    for (const Case& c : cases) {
        InnerShape mesh;
        Edge* own = buildSlitGrid(mesh);
        c.change(mesh, own);
        const std::string fault = checkMeshInvariants(mesh, c.slits);
        if (*c.expected == 0)
            EXPECT_EQ(fault, "") << c.name;
        else
            EXPECT_NE(fault.find(c.expected), std::string::npos) << c.name << ": \"" << fault << "\"";
    }
}

TEST(MeshInvariants, RecycledElementIsReported)
{
    if (!recycledElementsDetectable())
        GTEST_SKIP() << "needs AddressSanitizer to see the pools";
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Edge* e = mesh.edges[0];
    e->recycle();
    std::string fault = checkMeshInvariants(mesh);
    EXPECT_NE(fault.find("recycled"), std::string::npos) << fault;
    mesh.edges.removeAt(0); // already back on the pool
    for (Face* f : mesh.faces)
        for (FaceCorner& c : f->corners)
            if (c.edge == e)
                c.edge = nullptr;
}

// ---- replaceVertex and removeDanglingCorners

namespace {

std::vector<Vertex*> ringVertices(const GrowArray<FaceCorner>& ring)
{
    std::vector<Vertex*> out;
    for (const FaceCorner& c : ring)
        out.push_back(c.vertex);
    return out;
}

// The face a, b, x, b, c, d: a spike from b out to x and back.
struct SpikeMesh {
    InnerShape mesh;
    Vertex *a, *b, *x, *c, *d;
    Face* face;

    SpikeMesh()
    {
        a = addVertex(mesh, 0, 0, 0);
        b = addVertex(mesh, 1, 0, 0);
        x = addVertex(mesh, 2, -1, 0);
        c = addVertex(mesh, 1, 1, 0);
        d = addVertex(mesh, 0, 1, 0);
        face = addFace(mesh, {a, b, x, b, c, d});
    }
};

} // namespace

TEST(ReplaceVertex, EveryEdgeEndAndCornerOfEveryRingFollows)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    addFace(mesh, {mesh.vertices[4], mesh.vertices[5], addVertex(mesh, 1.5f, 1.5f, 0)});
    mesh.rebuildEdges(false);
    Vertex* old = mesh.vertices[4]; // a corner of the hole ring and of the triangle
    Vertex* replacement = addVertex(mesh, 1, 1, 0);
    std::vector<std::vector<Face*>> faceLists;
    for (Edge* e : mesh.edges)
        faceLists.push_back(facesOf(e));
    int count = mesh.changeCount();

    mesh.replaceVertex(old, replacement);
    EXPECT_GT(mesh.changeCount(), count);
    for (Edge* e : mesh.edges)
        EXPECT_FALSE(e->hasEnd(old));
    for (Face* f : mesh.faces) {
        EXPECT_EQ(f->vertexIndex(old), -1);
        for (const Face& hole : f->holes)
            for (const FaceCorner& corner : hole.corners)
                EXPECT_NE(corner.vertex, old);
    }
    EXPECT_EQ(mesh.faces[0]->holes[0].corners[0].vertex, replacement);
    EXPECT_EQ(mesh.faces[1]->corners[0].vertex, replacement);
    // Face lists are the caller's rebuild's business.
    for (int i = 0; i < mesh.edges.count; i++)
        EXPECT_EQ(facesOf(mesh.edges[i]), faceLists[i]);
    mesh.vertices.remove(old);
    old->recycle();
    EXPECT_MESH_VALID(mesh);
}

TEST(RemoveDanglingCorners, SpikeGoesWithItsTipAndEdge)
{
    SpikeMesh m;
    m.mesh.rebuildEdges(false);
    Edge* bx = m.mesh.findEdge(m.b, m.x);
    ASSERT_NE(bx, nullptr);
    int count = m.mesh.changeCount();

    m.mesh.removeDanglingCorners(m.face);
    EXPECT_GT(m.mesh.changeCount(), count);
    EXPECT_EQ(ringVertices(m.face->corners), (std::vector<Vertex*>{m.a, m.b, m.c, m.d}));
    EXPECT_FALSE(m.mesh.vertices.contains(m.x));
    EXPECT_FALSE(m.mesh.edges.contains(bx));
    EXPECT_EQ(m.mesh.vertices.count, 4);
    EXPECT_EQ(m.mesh.edges.count, 4);
    // Taken out, not recycled: an undo record may hold them.
    if (recycledElementsDetectable()) {
        EXPECT_FALSE(elementIsRecycled(m.x));
        EXPECT_FALSE(elementIsRecycled(bx));
    }
    EXPECT_MESH_VALID(m.mesh);
    m.mesh.rebuildEdges(false);
    EXPECT_EQ(m.mesh.edges.count, 4);
    EXPECT_MESH_VALID(m.mesh);
    m.x->recycle();
    bx->recycle();
}

TEST(RemoveDanglingCorners, RingThatFoldsBackEntirelyLosesEveryCorner)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    Vertex* c = addVertex(mesh, 2, 0, 0);
    Face* f = addFace(mesh, {a, b, c, b});
    mesh.rebuildEdges(false);
    Edge* ab = mesh.findEdge(a, b);
    Edge* bc = mesh.findEdge(b, c);

    mesh.removeDanglingCorners(f);
    // c and b-c first, then b and a-b; a was no tip and stays.
    EXPECT_EQ(f->corners.count, 0);
    EXPECT_EQ(mesh.vertices.count, 1);
    EXPECT_EQ(mesh.vertices[0], a);
    EXPECT_EQ(mesh.edges.count, 0);
    EXPECT_MESH_VALID(mesh);
    for (Geometry* g : std::vector<Geometry*>{b, c, ab, bc})
        g->recycle();
}

TEST(RemoveDanglingCorners, LoneCornerIsItsOwnSpike)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Face* f = addFace(mesh, {a});
    mesh.rebuildEdges(false);
    ASSERT_EQ(mesh.edges.count, 1);
    Edge* loop = mesh.edges[0];
    mesh.removeDanglingCorners(f);
    EXPECT_EQ(f->corners.count, 0);
    EXPECT_EQ(mesh.vertices.count, 0);
    EXPECT_EQ(mesh.edges.count, 0);
    EXPECT_MESH_VALID(mesh);
    a->recycle();
    loop->recycle();
}

// The tip or the spike edge may still be in use elsewhere; only what nothing uses leaves
// the mesh, and what stays keeps sound face lists.
TEST(RemoveDanglingCorners, TipAndEdgeStayWhileSomethingElseUsesThem)
{
    enum User { NeighbourAtTip, NeighbourAlongSpike, WireAtTip, HoleAtTip };
    for (User user : {NeighbourAtTip, NeighbourAlongSpike, WireAtTip, HoleAtTip}) {
        SCOPED_TRACE(user);
        SpikeMesh m;
        Face* other = nullptr;
        if (user == NeighbourAtTip)
            other = addFace(m.mesh, {m.x, addVertex(m.mesh, 3, -1, 0), addVertex(m.mesh, 3, -2, 0)});
        if (user == NeighbourAlongSpike)
            other = addFace(m.mesh, {m.x, m.b, addVertex(m.mesh, 2, -2, 0)});
        if (user == WireAtTip)
            m.mesh.edges.append(new Edge(m.x, addVertex(m.mesh, 4, 4, 0)));
        if (user == HoleAtTip) {
            // The spike face's own hole ring touches the tip: hole rings are not examined.
            addHoleRing(m.face, {m.x, addVertex(m.mesh, 0.5f, 0.5f, 0), addVertex(m.mesh, 0.6f, 0.5f, 0)});
        }
        m.mesh.rebuildEdges(false);
        Edge* bx = m.mesh.findEdge(m.b, m.x);
        ASSERT_NE(bx, nullptr);

        m.mesh.removeDanglingCorners(m.face);
        EXPECT_EQ(ringVertices(m.face->corners), (std::vector<Vertex*>{m.a, m.b, m.c, m.d}));
        EXPECT_TRUE(m.mesh.vertices.contains(m.x));
        EXPECT_EQ(m.mesh.edges.contains(bx), user == NeighbourAlongSpike);
        if (user == NeighbourAlongSpike) {
            EXPECT_EQ(facesOf(bx), std::vector<Face*>{other});
            EXPECT_TRUE(bx->isBoundary());
        }
        EXPECT_MESH_VALID(m.mesh);
        m.mesh.rebuildEdges(false);
        EXPECT_MESH_VALID(m.mesh);
    }
}

TEST(RemoveDanglingCorners, FaceWithoutSpikeOrEdgesIsLeftAlone)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    mesh.removeDanglingCorners(mesh.faces[0]);
    EXPECT_EQ(mesh.faces[0]->corners.count, 4);
    EXPECT_EQ(mesh.vertices.count, 6);
    EXPECT_EQ(mesh.edges.count, 7);
    EXPECT_MESH_VALID(mesh);

    // Corners without edges yet are no spikes.
    InnerShape bare;
    buildQuad(bare, false);
    bare.removeDanglingCorners(bare.faces[0]);
    EXPECT_EQ(bare.faces[0]->corners.count, 4);
    EXPECT_EQ(bare.vertices.count, 4);
}

// The merge of a vertex into its neighbour, as the merge operations run it: the two edges
// to the spike's tip become one at the rebuild, the spike goes, and a rebuild restores all.
TEST(RemoveDanglingCorners, CleansUpAfterAMergeOfVertices)
{
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    Vertex* x = addVertex(mesh, 2, -1, 0);
    Vertex* y = addVertex(mesh, 1.01f, 0, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    Vertex* d = addVertex(mesh, 0, 1, 0);
    Face* f = addFace(mesh, {a, b, x, y, c, d});
    mesh.rebuildEdges(false);
    ASSERT_MESH_VALID(mesh);

    mesh.replaceVertex(y, b);
    mesh.vertices.remove(y);
    mesh.rebuildEdges(false);
    ASSERT_MESH_VALID(mesh);
    mesh.removeDanglingCorners(f);
    mesh.rebuildEdges(false);
    EXPECT_EQ(ringVertices(f->corners), (std::vector<Vertex*>{a, b, c, d}));
    EXPECT_FALSE(mesh.vertices.contains(x));
    EXPECT_EQ(mesh.edges.count, 4);
    EXPECT_MESH_VALID(mesh);
}
