#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "support/MeshAssertions.h"
#include "support/ListHelpers.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

int countDiagonals(const InnerShape& mesh)
{
    int n = 0;
    for (const Edge* e : mesh.edges)
        n += e->isDiagonal() ? 1 : 0;
    return n;
}

// Gives back the faces a triangulation took out, as the undo record would at its end.
void recycleRemoved(const std::vector<Face*>& before, const InnerShape& mesh)
{
    for (Face* f : before)
        if (!mesh.faces.contains(f))
            f->recycle();
}

std::vector<Face*> facesOf(const InnerShape& mesh) { return std::vector<Face*>(mesh.faces.begin(), mesh.faces.end()); }

} // namespace

TEST(TriangulateAll, QuadGetsOneDiagonal)
{
    InnerShape mesh;
    buildQuad(mesh);
    std::vector<Edge*> sides(mesh.edges.begin(), mesh.edges.end());
    std::vector<Face*> before = facesOf(mesh);
    int count = mesh.changeCount();

    mesh.triangulateAll();
    EXPECT_GT(mesh.changeCount(), count);
    ASSERT_EQ(mesh.faces.count, 2);
    for (const Face* f : mesh.faces)
        EXPECT_EQ(f->corners.count, 3);
    ASSERT_EQ(mesh.edges.count, 5);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(mesh.edges[i], sides[i]); // the old edges stay, first
        EXPECT_FALSE(mesh.edges[i]->isDiagonal());
        EXPECT_TRUE(mesh.edges[i]->isBoundary());
    }
    Edge* diagonal = mesh.edges[4];
    EXPECT_TRUE(diagonal->isDiagonal());
    EXPECT_EQ(diagonal->faces.count, 2);
    EXPECT_FALSE(diagonal->isBoundary());
    EXPECT_MESH_VALID(mesh);
    recycleRemoved(before, mesh);
}

// A closed cube: every side split once, and the result is still closed.
TEST(TriangulateAll, CubeStaysClosedWithSixDiagonals)
{
    InnerShape mesh;
    buildCube(mesh);
    std::vector<Face*> before = facesOf(mesh);
    mesh.triangulateAll();
    EXPECT_EQ(mesh.faces.count, 12);
    EXPECT_EQ(mesh.edges.count, 18);
    EXPECT_EQ(countDiagonals(mesh), 6);
    EXPECT_EQ(mesh.countEdgesWithFaces(2), 18);
    for (const Face* f : mesh.faces) {
        // Each triangle faces out, as its quad did.
        Point3D centre;
        setToFaceCenter(centre, f);
        EXPECT_GT(Point3D::dot(f->normal, centre - Point3D(0.5f, 0.5f, 0.5f)), 0.0f);
    }
    EXPECT_MESH_VALID(mesh);
    recycleRemoved(before, mesh);
}

// A mesh without faces (an empty object, a line) stays as it is.
TEST(TriangulateAll, AMeshWithoutFacesStaysEmpty)
{
    InnerShape mesh;
    mesh.triangulateAll();
    EXPECT_EQ(mesh.faces.count, 0);
    addVertex(mesh, 0, 0, 0);
    mesh.triangulateAll();
    EXPECT_EQ(mesh.faces.count, 0);
    EXPECT_EQ(mesh.vertices.count, 1);
    EXPECT_MESH_VALID(mesh);
}

// The bit names the edges this triangulation added: a second run over triangles adds none,
// so the earlier diagonals lose it; a stale bit on an old edge is cleared too.
TEST(TriangulateAll, DiagonalBitIsOnlyOnEdgesThisRunAdded)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    mesh.edges[0]->setDiagonal(true);
    std::vector<Face*> before = facesOf(mesh);
    mesh.triangulateAll();
    EXPECT_EQ(mesh.faces.count, 8);
    EXPECT_EQ(countDiagonals(mesh), 4);
    EXPECT_FALSE(mesh.edges[0]->isDiagonal());
    EXPECT_MESH_VALID(mesh);
    recycleRemoved(before, mesh);

    before = facesOf(mesh);
    mesh.triangulateAll();
    EXPECT_EQ(mesh.faces.count, 8);
    EXPECT_EQ(mesh.edges.count, 16);
    EXPECT_EQ(countDiagonals(mesh), 0);
    EXPECT_MESH_VALID(mesh);
    recycleRemoved(before, mesh);
}

// An edge that already joins a quad's split corners (a wire edge here) becomes the side the
// two triangles share: no second edge for the pair, and no diagonal bit, as it was there
// before; the other quad's new diagonal gets the bit.
TEST(TriangulateAll, AnEdgeAlreadyAlongTheSplitIsSharedAndNoDiagonal)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 1);
    Face* first = mesh.faces[0];
    Vertex* from = first->corners.data[0].vertex;
    Vertex* to = first->corners.data[2].vertex;
    Edge* wire = new Edge(from, to);
    mesh.edges.append(wire);
    const int edgesBefore = mesh.edges.count;
    std::vector<Face*> before = facesOf(mesh);

    mesh.triangulateAll();
    ASSERT_EQ(mesh.faces.count, 4);
    EXPECT_EQ(mesh.edges.count, edgesBefore + 1);
    EXPECT_EQ(wire->faces.count, 2);
    EXPECT_FALSE(wire->isDiagonal());
    EXPECT_EQ(countDiagonals(mesh), 1);
    EXPECT_TRUE(mesh.edges[edgesBefore]->isDiagonal());
    EXPECT_MESH_VALID(mesh);
    recycleRemoved(before, mesh);
}

TEST(TriangulateFaces, OnlyListedFacesOfTheMeshEachOnce)
{
    InnerShape mesh;
    buildGrid(mesh, 3, 1);
    InnerShape other;
    buildQuad(other);
    Face* f0 = mesh.faces[0];
    Face* f1 = mesh.faces[1];
    Face* f2 = mesh.faces[2];
    f1->setSelected(true);
    Material material;
    f2->material = &material;
    GrowArray<Face*> list;
    list.append(f2);
    list.append(other.faces[0]);
    list.append(f0);
    list.append(f2);
    list.append(nullptr);
    int count = mesh.changeCount();

    mesh.triangulateFaces(list);
    EXPECT_GT(mesh.changeCount(), count);
    // The unlisted face keeps its place; the triangles follow in face-list order of their
    // sources (f0's before f2's, whatever the list order).
    ASSERT_EQ(mesh.faces.count, 5);
    EXPECT_EQ(mesh.faces[0], f1);
    EXPECT_TRUE(f1->isSelected());
    for (int i = 1; i < 5; i++)
        EXPECT_EQ(mesh.faces[i]->corners.count, 3);
    EXPECT_EQ(mesh.faces[1]->material, f0->material);
    EXPECT_EQ(mesh.faces[3]->material, &material);
    EXPECT_EQ(mesh.faces[4]->material, &material);
    EXPECT_EQ(mesh.edges.count, 12);
    // Taken out, not recycled (the undo record's), and the other mesh untouched.
    if (recycledElementsDetectable()) {
        EXPECT_FALSE(elementIsRecycled(f0));
        EXPECT_FALSE(elementIsRecycled(f2));
    }
    EXPECT_EQ(f0->corners.count, 4);
    EXPECT_EQ(other.faces.count, 1);
    EXPECT_EQ(other.faces[0]->corners.count, 4);
    EXPECT_MESH_VALID(mesh);
    EXPECT_MESH_VALID(other);
    f0->recycle();
    f2->recycle();
}

TEST(TriangulateFaces, HoleFaceAndEmptyList)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    Face* holed = mesh.faces[0];
    mesh.triangulateFaces(mesh.faces);
    EXPECT_EQ(mesh.faces.count, 8);
    for (const Face* f : mesh.faces) {
        EXPECT_EQ(f->corners.count, 3);
        EXPECT_EQ(f->holes.count, 0);
        EXPECT_GT(f->normal.z, 0.0f);
    }
    // The ring and the hole's edges are all still there, now between two triangles.
    EXPECT_EQ(mesh.edges.count, 16);
    EXPECT_EQ(mesh.countEdgesWithFaces(2), 8);
    EXPECT_MESH_VALID(mesh);
    holed->recycle();

    int count = mesh.changeCount();
    mesh.triangulateFaces(GrowArray<Face*>());
    EXPECT_GT(mesh.changeCount(), count);
    EXPECT_EQ(mesh.faces.count, 8);
    EXPECT_MESH_VALID(mesh);
}

// The triangles face the way the ring winds even when the face's stored normal is stale.
TEST(TriangulateFaces, StaleStoredNormalDoesNotTurnTheTriangles)
{
    InnerShape mesh;
    buildQuad(mesh);
    Face* quad = mesh.faces[0];
    quad->normal.set(0, 0, -1); // the ring runs counter-clockwise seen from +z
    mesh.triangulateFaces(mesh.faces);
    ASSERT_EQ(mesh.faces.count, 2);
    for (const Face* f : mesh.faces)
        EXPECT_GT(f->normal.z, 0.5f);
    EXPECT_MESH_VALID(mesh);
    quad->recycle();
}

namespace {

// Two quads mirrored across x = 0, each the other's partner, and a quad across the plane
// that is its own partner; live symmetry on.
struct MirroredStrip {
    InnerShape mesh;
    Face *right, *left, *middle;

    MirroredStrip()
    {
        // Columns at x = -2, -1, 1, 2 (vertex pairs mirror each other), rows y = 0, 1.
        const float xs[4] = {-2, -1, 1, 2};
        Vertex* v[2][4];
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 4; i++)
                v[j][i] = addVertex(mesh, xs[i], float(j), 0);
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 4; i++)
                v[j][i]->partner = v[j][3 - i];
        left = addFace(mesh, {v[0][0], v[0][1], v[1][1], v[1][0]});
        middle = addFace(mesh, {v[0][1], v[0][2], v[1][2], v[1][1]});
        right = addFace(mesh, {v[0][2], v[0][3], v[1][3], v[1][2]});
        left->partner = right;
        right->partner = left;
        middle->partner = middle;
        mesh.finishTopology();
        mesh.setSymmetryOn(true);
    }
};

} // namespace

TEST(TriangulateFaces, LiveSymmetryTakesThePartnerAlong)
{
    MirroredStrip s;
    GrowArray<Face*> list;
    list.append(s.right);
    list.append(s.middle);
    list.append(s.left); // its partner's triangulation already replaced it
    s.mesh.triangulateFaces(list);

    // The right quad's two triangles and their mirror images, linked in pairs, and the two
    // triangles of the quad across the plane.
    ASSERT_EQ(s.mesh.faces.count, 6);
    int linked = 0;
    for (const Face* f : s.mesh.faces) {
        EXPECT_EQ(f->corners.count, 3);
        bool acrossThePlane = true;
        for (const FaceCorner& c : f->corners)
            acrossThePlane = acrossThePlane && c.vertex->x > -1.5f && c.vertex->x < 1.5f;
        if (acrossThePlane)
            continue;
        ASSERT_NE(f->partner, nullptr);
        EXPECT_TRUE(s.mesh.faces.contains(f->partner));
        EXPECT_EQ(f->partner->partner, f);
        // The mirror image sits on the partners of its triangle's corners and faces the same
        // way.
        for (const FaceCorner& c : f->corners)
            EXPECT_GE(f->partner->vertexIndex(c.vertex->partner), 0);
        EXPECT_GT(f->normal.z, 0.0f);
        linked++;
    }
    EXPECT_EQ(linked, 4);
    EXPECT_FALSE(s.mesh.faces.contains(s.left));
    EXPECT_FALSE(s.mesh.faces.contains(s.right));
    EXPECT_FALSE(s.mesh.faces.contains(s.middle));
    EXPECT_MESH_VALID(s.mesh);
    for (Face* f : {s.left, s.middle, s.right})
        f->recycle();
}

// The left quad no longer holds the partner of one of the right quad's corners (a Break gave
// it a copy there, which has no partner): mirror images of the right quad's triangles would
// join vertices the left quad does not use and leave its own sides without faces. The left
// quad is split on its own corners instead.
TEST(TriangulateFaces, APartnerThatLetGoOfAMirrorCornerIsSplitOnItsOwnCorners)
{
    MirroredStrip s;
    Vertex* old = s.left->corners.data[0].vertex;
    Vertex* copy = addVertex(s.mesh, old->x, old->y, old->z);
    s.left->corners.data[0].vertex = copy;
    Vertex* elsewhere[2] = {addVertex(s.mesh, -3, 0, 0), addVertex(s.mesh, -3, 1, 0)};
    addFace(s.mesh, {elsewhere[0], old, elsewhere[1]});
    s.mesh.finishTopology();
    ASSERT_MESH_VALID(s.mesh);
    std::vector<Vertex*> leftRing;
    for (const FaceCorner& c : s.left->corners)
        leftRing.push_back(c.vertex);
    std::vector<Face*> before = facesOf(s.mesh);

    s.mesh.triangulateFaces(listOf({s.right}));

    EXPECT_MESH_VALID(s.mesh);
    for (const Edge* e : s.mesh.edges)
        EXPECT_GT(e->faces.count, 0) << "an edge of the old quads was left without faces";
    int onTheLeft = 0;
    for (const Face* f : s.mesh.faces) {
        bool leftSide = true;
        for (const FaceCorner& c : f->corners)
            leftSide = leftSide && c.vertex->x > -2.5f && c.vertex->x < -0.5f;
        if (!leftSide)
            continue;
        onTheLeft++;
        for (const FaceCorner& c : f->corners)
            EXPECT_NE(std::find(leftRing.begin(), leftRing.end(), c.vertex), leftRing.end());
    }
    EXPECT_EQ(onTheLeft, 2);
    recycleRemoved(before, s.mesh);
}

namespace {

// Meshes whose triangulation must come out as the edge rebuild over all pairs makes it:
// quads and triangles split face by face, and the kinds that take the full rebuild.
struct TriangulateCase {
    const char* name;
    void (*build)(InnerShape&);
};

void gridOfQuads(InnerShape& mesh) { buildGrid(mesh, 3, 2); }

void quadsAndTriangles(InnerShape& mesh)
{
    Vertex* v[6];
    for (int i = 0; i < 3; i++) {
        v[i] = addVertex(mesh, float(i), 0, 0);
        v[i + 3] = addVertex(mesh, float(i), 1, 0);
    }
    addFace(mesh, {v[0], v[1], v[4], v[3]});
    addFace(mesh, {v[1], v[2], v[5]});
    addFace(mesh, {v[1], v[5], v[4]});
    mesh.finishTopology();
}

// The first quad is bent in at its corner 1: the tessellator splits it.
void concaveQuad(InnerShape& mesh)
{
    buildGrid(mesh, 2, 1);
    Vertex* dent = mesh.faces[0]->corners.data[1].vertex;
    dent->set(0.2f, 0.8f, 0.0f);
}

// The side two quads share is a slit: one edge per face on one vertex pair.
void slitPair(InnerShape& mesh)
{
    buildGrid(mesh, 2, 1);
    Face* second = mesh.faces[1];
    for (FaceCorner& c : second->corners) {
        Edge* shared = c.edge;
        if (shared->faces.count != 2)
            continue;
        shared->faces.remove(second);
        shared->setBoundary(true);
        Edge* slit = addEdge(mesh, shared->end1, shared->end2);
        slit->faces.append(second);
        slit->setBoundary(true);
        c.edge = slit;
        break;
    }
}

void wireAlongASplit(InnerShape& mesh)
{
    buildGrid(mesh, 2, 1);
    addEdge(mesh, mesh.faces[1]->corners.data[0].vertex, mesh.faces[1]->corners.data[2].vertex);
}

// Two quads whose corners 0 and 2 are the same two vertices: one diagonal for both.
void sharedDiagonal(InnerShape& mesh)
{
    Vertex* a = addVertex(mesh, 0, 0, 0);
    Vertex* b = addVertex(mesh, 1, 0, 0);
    Vertex* c = addVertex(mesh, 1, 1, 0);
    Vertex* d = addVertex(mesh, 0, 1, 0);
    Vertex* e = addVertex(mesh, 1, 0, 1);
    Vertex* f = addVertex(mesh, 0, 1, 1);
    addFace(mesh, {a, b, c, d});
    addFace(mesh, {a, f, c, e});
    mesh.finishTopology();
}

void pentagonBeside(InnerShape& mesh)
{
    Vertex* v[7];
    const float xy[7][2] = {{0, 0}, {1, 0}, {2, 0}, {2.5f, 0.5f}, {2, 1}, {1, 1}, {0, 1}};
    for (int i = 0; i < 7; i++)
        v[i] = addVertex(mesh, xy[i][0], xy[i][1], 0);
    addFace(mesh, {v[0], v[1], v[5], v[6]});
    addFace(mesh, {v[1], v[2], v[3], v[4], v[5]});
    mesh.finishTopology();
}

void holeBeside(InnerShape& mesh) { buildQuadWithHole(mesh); }

// Bent out of its plane, smooth shaded, every face storing a normal that points the wrong
// way: the triangles and every normal come from the rings.
void bentGridWithStaleNormals(InnerShape& mesh)
{
    buildGrid(mesh, 3, 3);
    for (int i = 0; i < mesh.vertices.count; i++)
        mesh.vertices.data[i]->z = 0.1f * float((i * 7) % 5);
    mesh.setShadingMode(1);
    for (Face* f : mesh.faces)
        f->normal = FloatTriple{0.0f, 0.0f, -1.0f};
}

const TriangulateCase triangulateCases[] = {
    {"grid of quads", gridOfQuads},       {"quads and triangles", quadsAndTriangles},
    {"concave quad", concaveQuad},        {"slit pair", slitPair},
    {"wire along a split", wireAlongASplit}, {"shared diagonal", sharedDiagonal},
    {"pentagon", pentagonBeside},         {"hole", holeBeside},
    {"bent grid, stale normals", bentGridWithStaleNormals},
};

// The mesh's elements by list position, so two meshes built alike compare element for
// element.
std::vector<int> layout(const InnerShape& mesh)
{
    auto position = [](const auto& list, const void* element) {
        for (int i = 0; i < list.count; i++)
            if (list.data[i] == element)
                return i;
        return -1;
    };
    std::vector<int> out;
    for (const Edge* e : mesh.edges) {
        out.push_back(position(mesh.vertices, e->end1));
        out.push_back(position(mesh.vertices, e->end2));
        out.push_back(e->isBoundary() ? 1 : 0);
        for (const Face* f : e->faces)
            out.push_back(position(mesh.faces, f));
        out.push_back(-2);
    }
    for (const Face* f : mesh.faces) {
        for (const FaceCorner& c : f->corners) {
            out.push_back(position(mesh.vertices, c.vertex));
            out.push_back(position(mesh.edges, c.edge));
        }
        out.push_back(-3);
    }
    return out;
}

} // namespace

// triangulateAll against triangulating the same faces with the rebuild over all pairs: the
// same faces, edges, edge order, face lists and corner edges; the diagonal bit on exactly
// the edges added.
TEST(TriangulateAll, SameMeshAsTheRebuildOverAllPairs)
{
    for (const TriangulateCase& tc : triangulateCases) {
        SCOPED_TRACE(tc.name);
        InnerShape local, full;
        tc.build(local);
        tc.build(full);
        std::vector<Edge*> edgesBefore(local.edges.begin(), local.edges.end());
        std::vector<Edge*> fullEdgesBefore(full.edges.begin(), full.edges.end());
        std::vector<Face*> localBefore = facesOf(local);
        std::vector<Face*> fullBefore = facesOf(full);
        const int slits = tc.build == slitPair ? 1 : 0;
        EXPECT_MESH_VALID_WITH_SLITS(local, slits);

        local.triangulateAll();
        full.triangulateFaces(full.faces);
        EXPECT_EQ(layout(local), layout(full));
        // The normals too, face and vertex, as a whole refresh computes them.
        auto normals = [](const InnerShape& mesh) {
            std::vector<float> out;
            for (const Face* f : mesh.faces)
                out.insert(out.end(), {f->normal.x, f->normal.y, f->normal.z});
            for (const Vertex* v : mesh.vertices)
                out.insert(out.end(), {v->normal.x, v->normal.y, v->normal.z});
            return out;
        };
        std::vector<float> asTriangulated = normals(local);
        EXPECT_EQ(asTriangulated, normals(full));
        local.refresh(true, false, -1);
        EXPECT_EQ(asTriangulated, normals(local));
        for (const Edge* e : local.edges) {
            const bool old = std::find(edgesBefore.begin(), edgesBefore.end(), e) != edgesBefore.end();
            EXPECT_EQ(e->isDiagonal(), !old);
        }
        EXPECT_MESH_VALID(local);
        EXPECT_MESH_VALID(full);
        // The rebuild drops the slit's second edge, which nothing holds then.
        for (Edge* e : edgesBefore)
            if (!local.edges.contains(e))
                e->recycle();
        for (Edge* e : fullEdgesBefore)
            if (!full.edges.contains(e))
                e->recycle();
        recycleRemoved(localBefore, local);
        recycleRemoved(fullBefore, full);
    }
}
