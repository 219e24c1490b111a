#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

// A cols x rows grid in z = 0 moved by dx along x: vertex (i, j) sits at x = i + dx.
void buildShiftedGrid(InnerShape& mesh, int cols, int rows, float dx)
{
    buildGrid(mesh, cols, rows);
    for (Vertex* v : mesh.vertices)
        v->x += dx;
    for (Face* f : mesh.faces)
        f->computeNormal();
}

// The grid from x = -cols/2 to cols/2, mirrored by the plane x = 0: vertex (i, j) mirrors
// vertex (cols - i, j), face (i, j) mirrors face (cols - 1 - i, j). With even cols a vertex
// column lies on the plane; with odd cols the middle faces straddle it.
struct MirroredGrid {
    InnerShape mesh;
    int cols, rows;
    MirroredGrid(int c, int r) : cols(c), rows(r) { buildShiftedGrid(mesh, c, r, -0.5f * float(c)); }
    Vertex* vertex(int i, int j) const { return mesh.vertices.data[j * (cols + 1) + i]; }
    Face* face(int i, int j) const { return mesh.faces.data[j * cols + i]; }
    Vertex* mirrorOf(int i, int j) const { return vertex(cols - i, j); }
    Face* mirrorFace(int i, int j) const { return face(cols - 1 - i, j); }
};

void expectGridPaired(const MirroredGrid& g)
{
    for (int j = 0; j <= g.rows; j++) {
        for (int i = 0; i <= g.cols; i++) {
            Vertex* v = g.vertex(i, j);
            EXPECT_EQ(g.mirrorOf(i, j), v->partner) << "vertex " << i << ", " << j;
            EXPECT_EQ(2 * i == g.cols, v->isOnMirrorPlane()) << "vertex " << i << ", " << j;
        }
    }
    for (int j = 0; j < g.rows; j++)
        for (int i = 0; i < g.cols; i++)
            EXPECT_EQ(g.mirrorFace(i, j), g.face(i, j)->partner) << "face " << i << ", " << j;
}

// The edge of the mesh joining a and b; null when none.
Edge* edgeJoining(const InnerShape& mesh, const Vertex* a, const Vertex* b)
{
    for (Edge* e : mesh.edges)
        if (e->joins(a, b))
            return e;
    return nullptr;
}

// A cube centred on the origin (half 0.5): vertex k mirrors k ^ 1 across x = 0, the -x and
// +x faces (4 and 5) mirror each other and the other four straddle the plane.
void expectCubePaired(const InnerShape& mesh, int firstVertex = 0, int firstFace = 0)
{
    for (int k = 0; k < 8; k++) {
        Vertex* v = mesh.vertices.data[firstVertex + k];
        EXPECT_EQ(mesh.vertices.data[firstVertex + (k ^ 1)], v->partner) << "vertex " << k;
        EXPECT_FALSE(v->isOnMirrorPlane());
    }
    const int mirrorFace[6] = {0, 1, 2, 3, 5, 4};
    for (int f = 0; f < 6; f++)
        EXPECT_EQ(mesh.faces.data[firstFace + mirrorFace[f]], mesh.faces.data[firstFace + f]->partner)
            << "face " << f;
}

struct PositionBits {
    std::vector<float> coords;
    explicit PositionBits(const InnerShape& mesh)
    {
        for (const Vertex* v : mesh.vertices) {
            coords.push_back(v->x);
            coords.push_back(v->y);
            coords.push_back(v->z);
        }
    }
    bool operator==(const PositionBits& o) const
    {
        return coords.size() == o.coords.size() &&
               std::memcmp(coords.data(), o.coords.data(), coords.size() * sizeof(float)) == 0;
    }
};

} // namespace

TEST(LiveSymmetry, MirroredGridPairsAcrossItsVertexColumnAndStraddlingFaces)
{
    // Even columns: a vertex column on x = 0. Odd columns: the middle faces straddle it.
    for (int cols : {2, 6, 3, 5}) {
        SCOPED_TRACE(cols);
        MirroredGrid g(cols, 3);
        g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0001f);
        expectGridPaired(g);
        EXPECT_MESH_VALID(g.mesh);
    }
}

TEST(LiveSymmetry, CubeWithNoVertexOnThePlanePairsFromItsStraddlingFaces)
{
    InnerShape mesh;
    buildCube(mesh, Point3D(0, 0, 0), 0.5f);
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    expectCubePaired(mesh);
}

TEST(LiveSymmetry, GivenPlaneReplacesTheCurrentOne)
{
    // The grid is mirrored by x = 0; the mesh starts with the plane y = 5.
    MirroredGrid g(4, 2);
    g.mesh.setMirrorPlane(MirrorPlane(Point3D(0, 5, 0), Point3D(0, 1, 0)));
    Vertex point(0, 0, 0), normal(1, 0, 0);
    g.mesh.updateSymmetry(&point, &normal, nullptr, 0.0002f);
    expectGridPaired(g);
    EXPECT_FLOAT_EQ(1.0f, g.mesh.mirror.normal.x);
}

TEST(LiveSymmetry, SeamEdgePutsThePlaneThroughItWhateverTheTolerance)
{
    MirroredGrid g(4, 2);
    g.mesh.setMirrorPlane(MirrorPlane(Point3D(3, 5, 0), Point3D(0, 1, 0)));
    // The inner seam edge between vertices (2, 1) and (2, 2); a tolerance that would put
    // every vertex on the plane plays no part.
    Edge* seam = edgeJoining(g.mesh, g.vertex(2, 1), g.vertex(2, 2));
    ASSERT_NE(nullptr, seam);
    g.mesh.updateSymmetry(nullptr, nullptr, seam, 10.0f);
    const MirrorPlane& plane = g.mesh.mirror;
    EXPECT_NEAR(1.0f, std::fabs(plane.normal.x), 1e-6f);
    EXPECT_NEAR(0.0f, plane.point.x, 1e-6f);
    EXPECT_NEAR(1.5f, plane.point.y, 1e-6f);
    expectGridPaired(g);
}

TEST(LiveSymmetry, BorderSeamEdgeKeepsTheCurrentPlane)
{
    // Half a grid, its border on x = 0: the seam edge has one face and gives no plane.
    InnerShape mesh;
    buildShiftedGrid(mesh, 2, 2, 0.0f);
    mesh.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    Edge* seam = edgeJoining(mesh, mesh.vertices.data[0], mesh.vertices.data[3]);
    ASSERT_NE(nullptr, seam);
    ASSERT_EQ(1, seam->faces.count);
    mesh.updateSymmetry(nullptr, nullptr, seam, 0.0002f);
    expectPoint(mesh.mirror.normal, 1, 0, 0);
    // The plane still tells the sides apart: only the seam is on it.
    int onPlane = 0;
    for (const Vertex* v : mesh.vertices)
        onPlane += v->isOnMirrorPlane();
    EXPECT_EQ(2, onPlane);
}

TEST(LiveSymmetry, OnPlaneToleranceHasAFloor)
{
    // Plane x = 0, tolerance 0.0001 (raised to 0.0002): a vertex whose image lies 0.00015
    // from it is on the plane, one whose image lies 0.0003 away is not.
    InnerShape mesh;
    Vertex* near = addVertex(mesh, 0.000075f, 1, 0);
    Vertex* far = addVertex(mesh, 0.00015f, 2, 0);
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0001f);
    EXPECT_TRUE(near->isOnMirrorPlane());
    EXPECT_EQ(near, near->partner);
    EXPECT_FALSE(far->isOnMirrorPlane());
    EXPECT_EQ(nullptr, far->partner);
}

TEST(LiveSymmetry, PairingByPositionWithinReachOfFoldedImages)
{
    struct Case {
        const char* what;
        Point3D a, b;
        bool paired;
    };
    const Case cases[] = {
        {"images 0.0019 apart", Point3D(0.5f, 0.2f, 0.1f), Point3D(-0.5019f, 0.2f, 0.1f), true},
        {"images 0.0021 apart", Point3D(0.5f, 0.2f, 0.1f), Point3D(-0.5021f, 0.2f, 0.1f), false},
        {"exact images", Point3D(3, -1, 2), Point3D(-3, -1, 2), true},
        {"same side, close", Point3D(0.5f, 0.2f, 0.1f), Point3D(0.5005f, 0.2f, 0.1f), false},
        {"same side, behind the plane", Point3D(-0.5f, 0, 0), Point3D(-0.5005f, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InnerShape mesh;
        Vertex* a = addVertex(mesh, c.a.x, c.a.y, c.a.z);
        Vertex* b = addVertex(mesh, c.b.x, c.b.y, c.b.z);
        mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
        EXPECT_EQ(c.paired ? b : nullptr, a->partner);
        EXPECT_EQ(c.paired ? a : nullptr, b->partner);
    }
}

TEST(LiveSymmetry, EqualPositionsNeverPair)
{
    // Two vertices at one point, whatever the plane; their mirror image is there as well.
    for (const Point3D& normal : {Point3D(1, 0, 0), Point3D(0, 1, 0)}) {
        InnerShape mesh;
        Vertex* a = addVertex(mesh, 0.5f, 0.5f, 0);
        Vertex* b = addVertex(mesh, 0.5f, 0.5f, 0);
        Vertex* image = addVertex(mesh, -0.5f, 0.5f, 0);
        Vertex point(0, 0, 0), n(normal);
        mesh.updateSymmetry(&point, &n, nullptr, 0.0002f);
        EXPECT_EQ(nullptr, a->partner);
        EXPECT_EQ(nullptr, b->partner);
        EXPECT_EQ(nullptr, image->partner);
    }
}

TEST(LiveSymmetry, TiltedPlaneUpdateLeavesEveryPositionBitIdentical)
{
    // Loose vertices and their images across a tilted plane, paired by position (the path
    // that folds positions), plus a mirrored cube paired through its faces.
    InnerShape mesh;
    const MirrorPlane plane(Point3D(0.1f, 0.2f, 0.3f), Point3D::normalized(Point3D(1, 2, 3)));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    for (int n = 0; n < 200; n++) {
        Point3D p(coordinate(random), coordinate(random), coordinate(random));
        addVertex(mesh, p.x, p.y, p.z);
        Point3D q = plane.reflectPoint(p);
        addVertex(mesh, q.x, q.y, q.z);
    }
    const PositionBits before(mesh);
    Vertex point(plane.point), normal(plane.normal);
    mesh.updateSymmetry(&point, &normal, nullptr, 0.0001f);
    EXPECT_TRUE(PositionBits(mesh) == before);

    int paired = 0;
    for (const Vertex* v : mesh.vertices)
        if (v->partner && v->partner != v)
            paired++;
    EXPECT_GT(paired, 100); // the folding path ran
    // Once more, on links already in place.
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0001f);
    EXPECT_TRUE(PositionBits(mesh) == before);
}

TEST(LiveSymmetry, ReapplyOnlyUnderLiveSymmetry)
{
    MirroredGrid g(4, 2);
    const PositionBits before(g.mesh);
    g.mesh.setSymmetryOn(false);
    g.mesh.reapplySymmetry();
    for (const Vertex* v : g.mesh.vertices) {
        EXPECT_EQ(nullptr, v->partner);
        EXPECT_FALSE(v->isOnMirrorPlane());
    }
    for (const Face* f : g.mesh.faces)
        EXPECT_EQ(nullptr, f->partner);

    g.mesh.setSymmetryOn(true);
    g.mesh.reapplySymmetry();
    expectGridPaired(g);
    EXPECT_TRUE(PositionBits(g.mesh) == before);
}

TEST(LiveSymmetry, FullUpdateDropsLinksToElementsNoLongerThere)
{
    MirroredGrid g(4, 2);
    g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    // A stray vertex that claims a partner and a face linked to nothing of the mesh.
    Vertex outside(9, 9, 9);
    Vertex* stray = addVertex(g.mesh, 7, 7, 7);
    stray->partner = &outside;
    stray->setOnMirrorPlane(true);
    g.mesh.reapplySymmetry(); // live symmetry is off: nothing changes
    EXPECT_EQ(&outside, stray->partner);
    g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    EXPECT_EQ(nullptr, stray->partner);
    EXPECT_FALSE(stray->isOnMirrorPlane());
    expectGridPaired(g);
}

TEST(LiveSymmetry, AWholeUpdateThatPairsEveryVertexLeavesNoFaceLinkedOutsideTheMesh)
{
    // The 4 x 2 mirrored grid without face (1, 0): every vertex is still in some face and
    // the flood pairs them all, so no pass over the faces follows it; face (2, 0) has no
    // mirror left and must end unlinked whatever it named before.
    //
    //   +--+--+--+--+
    //   |  |  |  |  |
    //   +--+--+--+--+
    //   |  |  |* |  |     * face (2, 0)
    //   +--+--+--+--+     x = -2 .. 2, the plane x = 0
    InnerShape mesh;
    Vertex* v[3][5];
    for (int j = 0; j <= 2; j++)
        for (int i = 0; i <= 4; i++)
            v[j][i] = addVertex(mesh, float(i - 2), float(j), 0);
    Face* face[2][4] = {};
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 4; i++)
            if (j != 0 || i != 1)
                face[j][i] = addFace(mesh, {v[j][i], v[j][i + 1], v[j + 1][i + 1], v[j + 1][i]});
    mesh.finishTopology();
    mesh.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));

    Face outside;
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
        EXPECT_MESH_VALID(mesh);
        for (int j = 0; j <= 2; j++)
            for (int i = 0; i <= 4; i++)
                EXPECT_EQ(v[j][4 - i], v[j][i]->partner) << i << ", " << j;
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 4; i++)
                if (face[j][i]) {
                    EXPECT_EQ(face[j][3 - i], face[j][i]->partner) << i << ", " << j;
                }
        // Every face names something for the next update to drop.
        for (Face* f : mesh.faces)
            f->partner = &outside;
    }
}

TEST(LiveSymmetry, VerticesOffTheirImagesArePairedByTheirNeighbours)
{
    // Two cubes mirrored across x = 0, apart: no seam and no straddling face, so position
    // decides; one corner is off its place, and its neighbours pair it with its mirror.
    InnerShape mesh;
    buildCube(mesh, Point3D(2, 0, 0), 0.5f);
    buildCube(mesh, Point3D(-2, 0, 0), 0.5f);
    mesh.vertices.data[0]->y += 0.01f;
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    // Vertex k of the first cube mirrors vertex k ^ 1 of the second; the faces pair alike.
    const int mirrorFace[6] = {0, 1, 2, 3, 5, 4};
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(mesh.vertices.data[8 + (k ^ 1)], mesh.vertices.data[k]->partner) << k;
        EXPECT_EQ(mesh.vertices.data[k], mesh.vertices.data[8 + (k ^ 1)]->partner) << k;
    }
    for (int f = 0; f < 6; f++)
        EXPECT_EQ(mesh.faces.data[6 + mirrorFace[f]], mesh.faces.data[f]->partner) << f;
}

TEST(LiveSymmetry, PairingByNeighboursReachesInwardPassByPass)
{
    // The two outer columns on each side lose their links: the inner ones pair in the first
    // pass through their linked neighbours, the outer ones in the next through the inner.
    MirroredGrid g(6, 2);
    g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    GrowArray<Vertex*> lone;
    for (int j = 0; j <= 2; j++) {
        for (int i : {0, 1, 5, 6}) {
            g.vertex(i, j)->partner = nullptr;
            lone.append(g.vertex(i, j));
        }
    }
    g.mesh.pairVerticesByNeighbours(lone, false);
    for (Vertex* v : lone)
        ASSERT_NE(nullptr, v->partner);
    expectGridPaired(g);

    // With the flag the listed vertices' links are cleared first, and found again.
    g.mesh.pairVerticesByNeighbours(lone, true);
    expectGridPaired(g);
}

TEST(LiveSymmetry, FacesFlatInThePlaneGiveUpTheSeam)
{
    // Caps lying in x = 0: a lone one loses the mark and links of all its corners; of two side
    // by side, each gives them back to the ends of the edge it shares with the other.
    for (int caps : {1, 2}) {
        SCOPED_TRACE(caps);
        InnerShape mesh;
        Vertex* v[2][3];
        for (int j = 0; j < 2; j++)
            for (int k = 0; k <= caps; k++)
                v[j][k] = addVertex(mesh, 0, float(k), float(j));
        for (int k = 0; k < caps; k++)
            addFace(mesh, {v[0][k], v[0][k + 1], v[1][k + 1], v[1][k]});
        mesh.finishTopology();
        mesh.markOnPlaneElements(mesh.vertices, 0.0002f);
        for (int j = 0; j < 2; j++) {
            for (int k = 0; k <= caps; k++) {
                const bool shared = caps == 2 && k == 1;
                EXPECT_EQ(shared, v[j][k]->isOnMirrorPlane()) << j << ", " << k;
                EXPECT_EQ(shared ? v[j][k] : nullptr, v[j][k]->partner) << j << ", " << k;
            }
        }
    }
}

TEST(LiveSymmetry, AnEdgeThatGaveUpTheSeamPairsNoFacesInAWholeUpdate)
{
    // A cap lying in x = 0 with a wing off its side edge: the cap gives up its corners'
    // marks, so that edge is no seam, and the cap and the wing (which has no mirror image)
    // must not be taken for each other's mirrors across it.
    InnerShape mesh;
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 0, 1, 0);
    Vertex* c = addVertex(mesh, 0, 1, 1);
    Vertex* d = addVertex(mesh, 0, 0, 1);
    Vertex* e = addVertex(mesh, 1, 0, 0);
    Vertex* f = addVertex(mesh, 1, 0, 1);
    Face* cap = addFace(mesh, {a, b, c, d});
    Face* wing = addFace(mesh, {d, f, e, a});
    mesh.finishTopology();
    mesh.setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    EXPECT_MESH_VALID(mesh);
    EXPECT_NE(wing, cap->partner);
    EXPECT_NE(cap, wing->partner);
    for (Vertex* v : {a, b, c, d})
        EXPECT_FALSE(v->isOnMirrorPlane());
    for (Vertex* v : {e, f})
        EXPECT_EQ(nullptr, v->partner);
}

TEST(LiveSymmetry, PartnerEdgesOfAnEdgeList)
{
    MirroredGrid g(4, 2);
    g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    Edge* seam = edgeJoining(g.mesh, g.vertex(2, 0), g.vertex(2, 1));
    Edge* left = edgeJoining(g.mesh, g.vertex(0, 1), g.vertex(1, 1));
    Edge* right = edgeJoining(g.mesh, g.vertex(4, 1), g.vertex(3, 1));
    Edge* upLeft = edgeJoining(g.mesh, g.vertex(1, 1), g.vertex(1, 2));
    Edge* upRight = edgeJoining(g.mesh, g.vertex(3, 1), g.vertex(3, 2));

    // A seam edge is its own mirror and ends up listed twice.
    GrowArray<Edge*> list = listOf({seam});
    g.mesh.addSymmetryPartnerEdges(list);
    EXPECT_EQ((std::vector<Edge*>{seam, seam}), toVector(list));

    list = listOf({left, upLeft});
    g.mesh.addSymmetryPartnerEdges(list);
    ASSERT_EQ(4, list.count);
    EXPECT_EQ((std::set<Edge*>{right, upRight}), (std::set<Edge*>{list.data[2], list.data[3]}));

    // Listing both halves doubles both.
    list = listOf({left, right});
    g.mesh.addSymmetryPartnerEdges(list);
    EXPECT_EQ(4, list.count);

    EXPECT_EQ(right, g.mesh.symmetryPartnerEdge(left));
    EXPECT_EQ(seam, g.mesh.symmetryPartnerEdge(seam));
}

TEST(LiveSymmetry, PartnerOfOneEdgeAndItsNullCases)
{
    MirroredGrid g(4, 2);
    g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    Edge* inner = edgeJoining(g.mesh, g.vertex(1, 0), g.vertex(1, 1));
    Edge* mirror = edgeJoining(g.mesh, g.vertex(3, 0), g.vertex(3, 1));
    ASSERT_EQ(2, inner->faces.count);
    EXPECT_EQ(mirror, g.mesh.symmetryPartnerEdge(inner));

    // The first face with a partner decides: a partner face without the mirror edge gives
    // null, though the edge's other face would have found it.
    Face* first = inner->faces.data[0];
    Face* rightful = first->partner;
    first->partner = g.face(3, 1);
    EXPECT_EQ(nullptr, g.mesh.symmetryPartnerEdge(inner));
    first->partner = nullptr;
    EXPECT_EQ(mirror, g.mesh.symmetryPartnerEdge(inner)); // the second face decides now
    first->partner = rightful;

    // An end without a partner: no partner edge.
    Vertex* end = inner->end1;
    Vertex* endPartner = end->partner;
    end->partner = nullptr;
    EXPECT_EQ(nullptr, g.mesh.symmetryPartnerEdge(inner));
    end->partner = endPartner;

    // Wire edges have no faces: the search by partners finds the mirror, or nothing.
    Edge* wire = new Edge(g.vertex(0, 0), g.vertex(1, 2));
    Edge* wireMirror = new Edge(g.vertex(3, 2), g.vertex(4, 0));
    Edge* loneWire = new Edge(g.vertex(0, 2), g.vertex(1, 0));
    for (Edge* e : {wire, wireMirror, loneWire})
        g.mesh.edges.append(e);
    EXPECT_EQ(wireMirror, g.mesh.symmetryPartnerEdge(wire));
    EXPECT_EQ(wire, g.mesh.symmetryPartnerEdge(wireMirror));
    EXPECT_EQ(nullptr, g.mesh.symmetryPartnerEdge(loneWire));
}

TEST(LiveSymmetry, LocalUpdatesRestoreTheLinksOfTheirElements)
{
    enum Entry { ByVertices, ByFaces, ByEdges };
    for (Entry entry : {ByVertices, ByFaces, ByEdges}) {
        SCOPED_TRACE(entry);
        MirroredGrid g(4, 2);
        g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
        // The left column of faces forgets its links, and so do its corners.
        GrowArray<Face*> faces = listOf({g.face(0, 0), g.face(0, 1)});
        GrowArray<Vertex*> corners;
        collectFaceVertices(faces, corners);
        GrowArray<Edge*> edges;
        collectFaceEdges(faces, edges);
        for (Face* f : faces)
            f->partner = nullptr;
        for (Vertex* v : corners)
            v->partner = nullptr;

        if (entry == ByVertices)
            g.mesh.updateSymmetryForVertices(corners);
        else if (entry == ByFaces)
            g.mesh.updateSymmetryForFaces(faces);
        else
            g.mesh.updateSymmetryForEdges(edges);
        expectGridPaired(g);
    }
}

TEST(LiveSymmetry, FacesMatchedByTheirCornersPartners)
{
    MirroredGrid g(5, 2); // the middle column straddles
    g.mesh.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    GrowArray<Face*> list = listOf({g.face(0, 0), g.face(2, 1), g.face(4, 1)});
    GrowArray<Face*> found;
    g.mesh.findPartnerFaces(list, found);
    EXPECT_EQ((std::vector<Face*>{g.face(4, 0), g.face(2, 1), g.face(0, 1)}), toVector(found));

    // A face whose corners lost their partners has none.
    for (const FaceCorner& c : g.face(0, 0)->corners)
        c.vertex->partner = nullptr;
    g.mesh.findPartnerFaces(list, found);
    EXPECT_EQ(nullptr, found.data[0]);
    g.mesh.pairFacesByVertexPartners(list);
    EXPECT_EQ(nullptr, g.face(0, 0)->partner);
    EXPECT_EQ(g.face(2, 1), g.face(2, 1)->partner);
}

namespace {

// The flood as whole sweeps over the face list, repeated until one links nothing: the
// definition the product's queue must agree with, seeds included.
void sweepFloodForComparison(InnerShape& mesh)
{
    auto seam = [](const Edge* e) { return e->end1->isOnMirrorPlane() && e->end2->isOnMirrorPlane(); };
    for (Edge* e : mesh.edges) {
        if (e->faces.count == 2 && seam(e)) {
            e->faces.data[0]->partner = e->faces.data[1];
            e->faces.data[1]->partner = e->faces.data[0];
        }
    }
    for (Face* f : mesh.faces) {
        Edge* s = nullptr;
        for (const FaceCorner& c : f->corners)
            if (seam(c.edge))
                s = c.edge;
        Face* g = s ? f->neighbourAcross(s) : nullptr;
        if (!g)
            continue;
        f->partner = g;
        g->partner = f;
        mesh.pairSymmetricFaceVertices(f, g, s);
        s->end1->partner = s->end1;
        s->end2->partner = s->end2;
    }
    for (Face* f : mesh.faces)
        f->mark = 0;
    for (bool linked = true; linked;) {
        linked = false;
        for (Face* f : mesh.faces) {
            if (f->mark == 2 || !f->partner)
                continue;
            f->mark = 2;
            Face* p = f->partner;
            for (const FaceCorner& c : f->corners) {
                Edge* e = c.edge;
                Face* n = f->neighbourAcross(e);
                if (!n || n->mark != 0)
                    continue;
                Vertex* a = e->end1->partner;
                Vertex* b = e->end2->partner;
                Edge* q = nullptr;
                for (const FaceCorner& pc : p->corners)
                    if (!q && a && b && pc.edge->joins(a, b))
                        q = pc.edge;
                Face* m = q ? p->neighbourAcross(q) : nullptr;
                if (!m)
                    continue;
                n->partner = m;
                m->partner = n;
                n->mark = m->mark = 1;
                mesh.pairSymmetricFaceVertices(n, m, e);
                linked = true;
            }
        }
    }
}

// A grid mirrored by x = 0 whose quads are split into triangles at random, differently on
// the two sides, and whose face list is shuffled: the flood then links faces that do not
// mirror each other, and which links it makes depends on the order it visits them in.
void buildScrambledGrid(InnerShape& mesh, unsigned seed)
{
    const int cols = 8, rows = 6;
    std::mt19937 random(seed);
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            addVertex(mesh, float(i - cols / 2), float(j), 0);
    auto at = [&](int i, int j) { return mesh.vertices.data[j * (cols + 1) + i]; };
    std::vector<std::vector<Vertex*>> rings;
    for (int j = 0; j < rows; j++) {
        for (int i = 0; i < cols; i++) {
            Vertex *a = at(i, j), *b = at(i + 1, j), *c = at(i + 1, j + 1), *d = at(i, j + 1);
            switch (random() % 3) {
            case 0: rings.push_back({a, b, c, d}); break;
            case 1: rings.push_back({a, b, c}); rings.push_back({a, c, d}); break;
            default: rings.push_back({a, b, d}); rings.push_back({b, c, d}); break;
            }
        }
    }
    std::shuffle(rings.begin(), rings.end(), random);
    for (const auto& ring : rings) {
        Face* f = new Face();
        for (Vertex* v : ring)
            f->appendVertex(v);
        mesh.faces.append(f);
    }
    mesh.finishTopology();
}

} // namespace

TEST(LiveSymmetry, FloodQueueLinksWhatTheSweepsLink)
{
    for (unsigned seed = 1; seed <= 20; seed++) {
        SCOPED_TRACE(seed);
        InnerShape queued, swept;
        buildScrambledGrid(queued, seed);
        buildScrambledGrid(swept, seed);
        for (InnerShape* mesh : {&queued, &swept})
            mesh->markOnPlaneElements(mesh->vertices, 0.0002f);
        queued.pairFacesAcrossPlane(queued.faces);
        sweepFloodForComparison(swept);
        for (int f = 0; f < queued.faces.count; f++) {
            const Face* q = queued.faces.data[f]->partner;
            const Face* s = swept.faces.data[f]->partner;
            EXPECT_EQ(q ? q->index : -1, s ? s->index : -1) << "face " << f;
        }
        for (int v = 0; v < queued.vertices.count; v++) {
            const Vertex* q = queued.vertices.data[v]->partner;
            const Vertex* s = swept.vertices.data[v]->partner;
            EXPECT_EQ(q ? q->index : -1, s ? s->index : -1) << "vertex " << v;
        }
    }
}

namespace {

// Caps lying in the plane x = 0 beside a grid mirrored across it: faces in the plane, seam
// edges beside them, and a wire edge along the plane.
void buildCapsBesideGrid(InnerShape& mesh)
{
    buildShiftedGrid(mesh, 4, 2, -2.0f);
    Vertex* a = addVertex(mesh, 0, 0, 1);
    Vertex* b = addVertex(mesh, 0, 1, 1);
    Vertex* c = addVertex(mesh, 0, 2, 1);
    Vertex* seam0 = mesh.vertices.data[2];
    Vertex* seam1 = mesh.vertices.data[7];
    Vertex* seam2 = mesh.vertices.data[12];
    addFace(mesh, {seam0, seam1, b, a});
    addFace(mesh, {seam1, seam2, c, b});
    mesh.finishTopology();
    addEdge(mesh, a, c);
}

struct MarkingCase {
    const char* name;
    void (*build)(InnerShape&);
};

const MarkingCase markingCases[] = {
    {"vertex column on the plane", [](InnerShape& m) { buildShiftedGrid(m, 4, 2, -2.0f); }},
    {"faces straddling the plane", [](InnerShape& m) { buildShiftedGrid(m, 5, 2, -2.5f); }},
    {"caps in the plane", buildCapsBesideGrid},
    {"scrambled triangles", [](InnerShape& m) { buildScrambledGrid(m, 3); }},
    {"off the plane", [](InnerShape& m) { buildShiftedGrid(m, 3, 2, 0.3f); }},
};

// Partners as list positions, the on-plane bits and the face marks, element by element.
std::vector<int> markingOf(const InnerShape& mesh)
{
    std::vector<int> out;
    for (const Vertex* v : mesh.vertices) {
        out.push_back(v->partner ? v->partner->index : -1);
        out.push_back(v->isOnMirrorPlane() ? 1 : 0);
    }
    for (const Face* f : mesh.faces) {
        out.push_back(f->partner ? f->partner->index : -1);
        out.push_back(f->mark);
    }
    return out;
}

} // namespace

// Marking every vertex takes passes of its own over the whole mesh; a list holding every
// vertex goes the way of any list. Both must mark and link the same elements.
TEST(LiveSymmetry, MarkingTheWholeMeshMatchesMarkingAListOfEveryVertex)
{
    for (const MarkingCase& tc : markingCases) {
        SCOPED_TRACE(tc.name);
        InnerShape whole, listed;
        tc.build(whole);
        tc.build(listed);
        whole.renumberElements();
        listed.renumberElements();
        whole.markOnPlaneElements(whole.vertices, 0.0002f);
        GrowArray<Vertex*> every;
        for (Vertex* v : listed.vertices)
            every.append(v);
        listed.markOnPlaneElements(every, 0.0002f);
        EXPECT_EQ(markingOf(whole), markingOf(listed));
        EXPECT_MESH_VALID(whole);
    }
}

namespace {

// A grid mirrored across its vertex column with a vertex in no face off to each side.
void buildGridWithLoneVertices(InnerShape& mesh)
{
    buildShiftedGrid(mesh, 4, 2, -2.0f);
    addVertex(mesh, -3.0f, 5.0f, 0.0f);
    addVertex(mesh, 3.0f, 5.0f, 0.0f);
    addVertex(mesh, 0.0f, 6.0f, 0.0f);
}

// A face lying in the plane x = 0 through three corners, none next to another, and a hole
// with one edge along the plane: only the hole ring has a seam edge, and that edge tells the
// update that the face lies in the plane.
void buildHoleSeamInPlaneFace(InnerShape& mesh)
{
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 1, 0);
    Vertex* c = addVertex(mesh, 0, 2, 0);
    Vertex* d = addVertex(mesh, 1, 3, 0);
    Vertex* e = addVertex(mesh, 0, 4, 0);
    Vertex* f = addVertex(mesh, -2, 2, 0);
    Vertex* h1 = addVertex(mesh, 0, 0.8f, 0);
    Vertex* h2 = addVertex(mesh, 0, 1.2f, 0);
    Vertex* h3 = addVertex(mesh, -0.5f, 1.0f, 0);
    Face* face = addFace(mesh, {a, b, c, d, e, f});
    addHoleRing(face, {h1, h3, h2});
    mesh.finishTopology();
}

const MarkingCase wholeUpdateCases[] = {
    {"a hole ring's seam edge in a face in the plane", buildHoleSeamInPlaneFace},
    {"vertex column on the plane", [](InnerShape& m) { buildShiftedGrid(m, 6, 3, -3.0f); }},
    {"faces straddling the plane", [](InnerShape& m) { buildShiftedGrid(m, 7, 3, -3.5f); }},
    {"caps in the plane", buildCapsBesideGrid},
    {"scrambled triangles", [](InnerShape& m) { buildScrambledGrid(m, 5); }},
    {"more scrambled triangles", [](InnerShape& m) { buildScrambledGrid(m, 11); }},
    {"off the plane", [](InnerShape& m) { buildShiftedGrid(m, 3, 2, 0.3f); }},
    {"straddling, the far columns off their images", [](InnerShape& m) {
         buildShiftedGrid(m, 7, 3, -3.5f);
         for (Vertex* v : m.vertices)
             if (v->x > 1.0f)
                 v->y += 0.25f * v->x;
     }},
    {"vertices in no face", buildGridWithLoneVertices},
    {"a hole ring along the plane", [](InnerShape& m) {
         buildQuadWithHole(m);
         for (Vertex* v : m.vertices)
             v->x -= 1.0f;
     }},
    {"a hole beside the seam", [](InnerShape& m) {
         buildGrid(m, 6, 3, true, 8);
         for (Vertex* v : m.vertices)
             v->x -= 3.0f;
     }},
};

// Partners as list positions (found by identity, whatever the numbers say) and the
// on-plane bits, element by element.
std::vector<int> linksByPosition(const InnerShape& mesh)
{
    auto vertexAt = [&](const Vertex* v) {
        for (int i = 0; i < mesh.vertices.count; i++)
            if (mesh.vertices.data[i] == v)
                return i;
        return v ? -2 : -1;
    };
    auto faceAt = [&](const Face* f) {
        for (int i = 0; i < mesh.faces.count; i++)
            if (mesh.faces.data[i] == f)
                return i;
        return f ? -2 : -1;
    };
    std::vector<int> out;
    for (const Vertex* v : mesh.vertices) {
        out.push_back(vertexAt(v->partner));
        out.push_back(v->isOnMirrorPlane() ? 1 : 0);
    }
    for (const Face* f : mesh.faces)
        out.push_back(faceAt(f->partner));
    return out;
}

} // namespace

// A whole update over numbered lists marks the vertices where the faces reach them and
// starts the flood from its own face pass; over lists whose numbers say nothing it takes a
// pass per step. The links must be the same, from stale links or none, twice over.
TEST(LiveSymmetry, AWholeUpdateLinksTheSameWhateverTheListsNumbers)
{
    for (const MarkingCase& tc : wholeUpdateCases) {
        SCOPED_TRACE(tc.name);
        InnerShape numbered, unnumbered;
        tc.build(numbered);
        tc.build(unnumbered);
        for (InnerShape* mesh : {&numbered, &unnumbered}) {
            mesh->setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
            // Stale links to start from: every vertex and face linked to the next one.
            for (int i = 0; i < mesh->vertices.count; i++)
                mesh->vertices.data[i]->partner = mesh->vertices.data[(i + 1) % mesh->vertices.count];
            for (int i = 0; i < mesh->faces.count; i++)
                mesh->faces.data[i]->partner = mesh->faces.data[(i + 1) % mesh->faces.count];
        }
        for (int round = 0; round < 2; round++) {
            SCOPED_TRACE(round);
            numbered.renumberElements();
            // Numbers one off from the positions: no face or vertex is where its number says.
            for (int i = 0; i < unnumbered.faces.count; i++)
                unnumbered.faces.data[i]->index = (i + 1) % unnumbered.faces.count;
            for (int i = 0; i < unnumbered.vertices.count; i++)
                unnumbered.vertices.data[i]->index = (i + 1) % unnumbered.vertices.count;
            numbered.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
            unnumbered.updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
            EXPECT_EQ(linksByPosition(numbered), linksByPosition(unnumbered));
            unnumbered.renumberElements();
            EXPECT_MESH_VALID(numbered);
            EXPECT_MESH_VALID(unnumbered);
        }
    }
}
