// Display refresh of a mesh: face and vertex normals by shading mode, the region refresh
// of a few faces, and level-vertex positions from stencils with nesting and displacement.
#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// The fixture grid of nx × ny quads (vertex (i, j) is vertices[j * (nx + 1) + i], face (i, j)
// is faces[j * nx + i], counter-clockwise seen from +z), lifted to height h(i, j).
InnerShape* makeGrid(int nx, int ny, const std::function<float(int, int)>& h)
{
    InnerShape* mesh = new InnerShape;
    buildGrid(*mesh, nx, ny);
    for (int j = 0; j <= ny; j++)
        for (int i = 0; i <= nx; i++)
            mesh->vertices.data[j * (nx + 1) + i]->z = h(i, j);
    return mesh;
}

// A bumpy height field, so that neighbouring faces have different normals.
float bumps(int i, int j) { return 0.3f * float((i * 7 + j * 3) % 5) - 0.2f * float(i % 2); }

struct MeshDeleter {
    void operator()(InnerShape* mesh) const { mesh->recycle(); }
};
using MeshPtr = std::unique_ptr<InnerShape, MeshDeleter>;

Point3D normalOf(const Vertex* v) { return Point3D(v->normal); }

// The expected smooth normal of v: the unit sum of the normals of the faces whose outer ring
// holds it (face normals computed afresh).
Point3D expectedVertexNormal(const InnerShape& mesh, const Vertex* v, const std::vector<Face*>* only = nullptr)
{
    Point3D sum(0, 0, 0);
    for (Face* f : mesh.faces) {
        if (only && std::find(only->begin(), only->end(), f) == only->end())
            continue;
        if (f->vertexIndex(v) < 0)
            continue;
        Face copy(*f);
        copy.computeNormal();
        sum = sum + copy.normal;
    }
    return Point3D::normalized(sum);
}

#define EXPECT_POINT_NEAR(p, q, tol)                                                           \
    do {                                                                                       \
        Point3D p_ = (p), q_ = (q);                                                            \
        EXPECT_NEAR(p_.x, q_.x, tol);                                                          \
        EXPECT_NEAR(p_.y, q_.y, tol);                                                          \
        EXPECT_NEAR(p_.z, q_.z, tol);                                                          \
    } while (0)

const Point3D sentinel(7.0f, 8.0f, 9.0f);

void setSentinelNormals(InnerShape& mesh)
{
    for (Vertex* v : mesh.vertices)
        v->normal.set(sentinel);
}

bool isSentinel(const Vertex* v)
{
    return v->normal.x == sentinel.x && v->normal.y == sentinel.y && v->normal.z == sentinel.z;
}

bool isZero(const Point3D& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

} // namespace

// ---- Whole-mesh refresh of normals

struct NormalsCase {
    const char* name;
    bool positions;
    int mode;      // passed to refresh
    int meshMode;  // the mesh's own shading mode
    enum { Zero, Smooth, Unchanged } vertexNormals;
};

void PrintTo(const NormalsCase& c, std::ostream* os) { *os << c.name; }

class RefreshNormals : public ::testing::TestWithParam<NormalsCase> {};

TEST_P(RefreshNormals, VertexNormalsFollowTheShadingMode)
{
    const NormalsCase& c = GetParam();
    MeshPtr mesh(makeGrid(4, 3, bumps));
    mesh->setShadingMode(c.meshMode);
    setSentinelNormals(*mesh);
    for (Face* f : mesh->faces)
        f->normal.set(0, 0, 0);

    mesh->refresh(true, c.positions, c.mode);

    for (Face* f : mesh->faces) {
        Face copy(*f);
        copy.computeNormal();
        EXPECT_POINT_NEAR(f->normal, copy.normal, 1e-6f);
        EXPECT_NEAR(Point3D(f->normal).length(), 1.0f, 1e-5f);
    }
    for (Vertex* v : mesh->vertices) {
        switch (c.vertexNormals) {
        case NormalsCase::Zero:
            EXPECT_TRUE(isZero(normalOf(v)));
            break;
        case NormalsCase::Smooth:
            EXPECT_NEAR(normalOf(v).length(), 1.0f, 1e-5f);
            EXPECT_POINT_NEAR(normalOf(v), expectedVertexNormal(*mesh, v), 1e-5f);
            break;
        case NormalsCase::Unchanged:
            EXPECT_TRUE(isSentinel(v));
            break;
        }
    }
    EXPECT_MESH_VALID(*mesh);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RefreshNormals,
    ::testing::Values(NormalsCase{"FlatGivesZeroVertexNormals", false, 0, 1, NormalsCase::Zero},
                      NormalsCase{"SmoothGivesUnitSums", false, 1, 0, NormalsCase::Smooth},
                      NormalsCase{"FastIsSmooth", false, 2, 0, NormalsCase::Smooth},
                      NormalsCase{"OwnGhostedModeIsSmooth", false, -1, 3, NormalsCase::Smooth},
                      NormalsCase{"OwnFlatModeGivesZero", false, -1, 0, NormalsCase::Zero},
                      NormalsCase{"WireframeGivesZero", false, 4, 0, NormalsCase::Zero},
                      NormalsCase{"FlatWithPositionsKeepsVertexNormals", true, 0, 0,
                                  NormalsCase::Unchanged},
                      NormalsCase{"SmoothWithPositions", true, 1, 0, NormalsCase::Smooth}),
    [](const ::testing::TestParamInfo<NormalsCase>& info) { return std::string(info.param.name); });

TEST(Refresh, WithoutNormalsOrPositionsChangesNothing)
{
    MeshPtr mesh(makeGrid(2, 2, bumps));
    setSentinelNormals(*mesh);
    for (Face* f : mesh->faces)
        f->normal.set(0, 0, 0);
    mesh->refresh(false, false, 1);
    for (Vertex* v : mesh->vertices)
        EXPECT_TRUE(isSentinel(v));
    for (Face* f : mesh->faces)
        EXPECT_TRUE(isZero(f->normal));
}

TEST(Refresh, SmoothNormalOfAFlatGridPointsUp)
{
    MeshPtr mesh(makeGrid(3, 3, [](int, int) { return 0.0f; }));
    mesh->refresh(true, false, 1);
    for (Vertex* v : mesh->vertices)
        EXPECT_POINT_NEAR(normalOf(v), Point3D(0, 0, 1), 1e-6f);
}

// ---- Region refresh of a few faces

namespace {

// Smooth normals everywhere, then the grid moves (all face normals go stale) and every
// vertex normal becomes a sentinel, so that what a region refresh rewrites stands out.
MeshPtr staleGrid(int n)
{
    MeshPtr mesh(makeGrid(n, n, bumps));
    mesh->setShadingMode(1);
    mesh->refresh(true, false, -1);
    for (Vertex* v : mesh->vertices)
        v->z += 0.05f * float(v->x) - 0.03f * float(v->y * v->y);
    for (Face* f : mesh->faces)
        f->normal.set(0, 0, 0);
    setSentinelNormals(*mesh);
    return mesh;
}

Face* faceAt(InnerShape& mesh, int n, int i, int j) { return mesh.faces.data[j * n + i]; }
Vertex* vertexAt(InnerShape& mesh, int n, int i, int j) { return mesh.vertices.data[j * (n + 1) + i]; }

} // namespace

TEST(RefreshFaces, OneInnerFaceGetsItsNormalAndNoVertexChanges)
{
    const int n = 5;
    MeshPtr mesh = staleGrid(n);
    Face* centre = faceAt(*mesh, n, 2, 2);
    GrowArray<Face*> list;
    list.append(centre);

    mesh->refreshFaces(list, true, false, -1);

    Face copy(*centre);
    copy.computeNormal();
    EXPECT_POINT_NEAR(centre->normal, copy.normal, 1e-6f);
    for (Face* f : mesh->faces)
        EXPECT_EQ(f == centre, !isZero(f->normal));
    for (Vertex* v : mesh->vertices)
        EXPECT_TRUE(isSentinel(v));
    EXPECT_MESH_VALID(*mesh);
}

TEST(RefreshFaces, ABlockOfNineRecomputesItsFourInnerVertices)
{
    const int n = 5;
    MeshPtr mesh = staleGrid(n);
    GrowArray<Face*> list;
    std::vector<Face*> block;
    for (int j = 1; j <= 3; j++)
        for (int i = 1; i <= 3; i++) {
            list.append(faceAt(*mesh, n, i, j));
            block.push_back(faceAt(*mesh, n, i, j));
        }

    mesh->refreshFaces(list, true, false, 1);

    std::vector<Vertex*> inner = {vertexAt(*mesh, n, 2, 2), vertexAt(*mesh, n, 3, 2), vertexAt(*mesh, n, 2, 3),
                                  vertexAt(*mesh, n, 3, 3)};
    for (Vertex* v : mesh->vertices) {
        bool isInner = std::find(inner.begin(), inner.end(), v) != inner.end();
        if (isInner) {
            EXPECT_POINT_NEAR(normalOf(v), expectedVertexNormal(*mesh, v, &block), 1e-5f);
            // Every face around an inner vertex is listed: the same as a whole-mesh refresh.
            EXPECT_POINT_NEAR(normalOf(v), expectedVertexNormal(*mesh, v), 1e-5f);
        } else {
            EXPECT_TRUE(isSentinel(v)) << "vertex at " << v->x << ", " << v->y;
        }
    }
    for (Face* f : mesh->faces) {
        bool listed = std::find(block.begin(), block.end(), f) != block.end();
        EXPECT_EQ(listed, !isZero(f->normal));
    }
    EXPECT_MESH_VALID(*mesh);
}

TEST(RefreshFaces, FlatModeRefreshesFaceNormalsOnly)
{
    const int n = 4;
    MeshPtr mesh = staleGrid(n);
    GrowArray<Face*> list;
    for (int i = 0; i < n; i++)
        list.append(faceAt(*mesh, n, i, 1));
    mesh->refreshFaces(list, true, false, 0);
    for (Face* f : list)
        EXPECT_NEAR(Point3D(f->normal).length(), 1.0f, 1e-5f);
    for (Vertex* v : mesh->vertices)
        EXPECT_TRUE(isSentinel(v));
}

TEST(RefreshFaces, AListedFaceMetAsANeighbourFirstStillCounts)
{
    // Listed in an order where each face is first seen across an edge of an earlier one.
    const int n = 4;
    MeshPtr mesh = staleGrid(n);
    GrowArray<Face*> list;
    std::vector<Face*> all;
    for (int j = n - 1; j >= 0; j--)
        for (int i = 0; i < n; i++) {
            list.append(faceAt(*mesh, n, i, j));
            all.push_back(faceAt(*mesh, n, i, j));
        }
    mesh->refreshFaces(list, true, false, 1);
    // Every face is listed, so every vertex is recomputed as a whole refresh would.
    for (Vertex* v : mesh->vertices)
        EXPECT_POINT_NEAR(normalOf(v), expectedVertexNormal(*mesh, v), 1e-5f);
}

namespace {

// The region refresh as three passes over the region (normals and neighbours, neighbours'
// corners, sums), which the one-pass refresh must match bit for bit.
void referenceRegionNormals(const GrowArray<Face*>& list)
{
    const int stampA = getUniqueLargeInt();
    const int stampB = getUniqueLargeInt();
    std::vector<Face*> neighbours;
    for (Face* face : list) {
        face->computeNormal();
        face->mark = stampA;
        for (const FaceCorner& c : face->corners) {
            const Edge* edge = c.edge;
            if (!edge || edge->faces.count != 2)
                continue;
            Face* other = edge->faces.data[0]->mark == stampA ? edge->faces.data[1] : edge->faces.data[0];
            if (other->mark != stampA && other->mark != stampB) {
                other->mark = stampB;
                neighbours.push_back(other);
            }
        }
    }
    for (Face* face : neighbours)
        if (face->mark == stampB)
            for (const FaceCorner& c : face->corners)
                c.vertex->mark = stampB;
    std::vector<Vertex*> summed;
    for (Face* face : list) {
        for (const FaceCorner& c : face->corners) {
            Vertex* v = c.vertex;
            if (v->mark == stampB)
                continue;
            if (v->mark != stampA) {
                v->normal.set(0.0f, 0.0f, 0.0f);
                v->mark = stampA;
                summed.push_back(v);
            }
            v->normal.x += face->normal.x;
            v->normal.y += face->normal.y;
            v->normal.z += face->normal.z;
        }
    }
    for (Vertex* v : summed)
        v->normal.set(Point3D::normalized(Point3D(v->normal)));
}

bool sameBits(const FloatTriple& a, const FloatTriple& b)
{
    return std::memcmp(&a, &b, sizeof(FloatTriple)) == 0;
}

// Every vertex and face normal of two meshes built alike, bit for bit.
::testing::AssertionResult sameNormalBits(const InnerShape& a, const InnerShape& b)
{
    for (int i = 0; i < a.vertices.count; i++)
        if (!sameBits(a.vertices.data[i]->normal, b.vertices.data[i]->normal))
            return ::testing::AssertionFailure() << "vertex " << i;
    for (int i = 0; i < a.faces.count; i++)
        if (!sameBits(a.faces.data[i]->normal, b.faces.data[i]->normal))
            return ::testing::AssertionFailure() << "face " << i;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(RefreshFaces, OnePassMatchesThreePassesBitForBit)
{
    // A bumpy grid with a few quads split into triangles (so faces meet vertices at other
    // valences), regions in scrambled order with repeats and a listed face met as a
    // neighbour first, and regions whose border vertices are summed before their outer
    // neighbour is seen.
    const int n = 12;
    std::mt19937 random(48);
    for (int round = 0; round < 40; round++) {
        MeshPtr mesh(makeGrid(n, n, [&](int i, int j) { return bumps(i, j) + 0.01f * float((i * j + round) % 7); }));
        MeshPtr twin(makeGrid(n, n, [&](int i, int j) { return bumps(i, j) + 0.01f * float((i * j + round) % 7); }));
        for (InnerShape* m : {mesh.get(), twin.get()}) {
            GrowArray<Face*> some;
            for (int k = round % 5; k < m->faces.count; k += 5)
                some.append(m->faces.data[k]);
            m->triangulateFaces(some);
            setSentinelNormals(*m);
        }
        std::vector<int> picked;
        const int size = 1 + int(random() % (n * n));
        for (int k = 0; k < size; k++)
            picked.push_back(int(random() % unsigned(mesh->faces.count)));
        GrowArray<Face*> list, twinList;
        for (int k : picked) {
            list.append(mesh->faces.data[k]);
            twinList.append(twin->faces.data[k]);
        }
        mesh->refreshFaces(list, true, false, 1);
        referenceRegionNormals(twinList);
        ASSERT_TRUE(sameNormalBits(*mesh, *twin)) << "round " << round;
        EXPECT_MESH_VALID(*mesh);
    }
}

TEST(RefreshFaces, RepeatedListsMatchThreePassesBitForBitAsTheMeshMovesAndChanges)
{
    // A drag refreshes one list step after step: each step must give what the three-pass
    // refresh gives, also after the topology changes under the same list, after the list's
    // faces change, and when another list comes in between.
    const int n = 16;
    auto height = [](int i, int j) { return bumps(i, j); };
    MeshPtr mesh(makeGrid(n, n, height));
    MeshPtr twin(makeGrid(n, n, height));
    for (InnerShape* m : {mesh.get(), twin.get()})
        setSentinelNormals(*m);
    // Lists of indices; the region is long enough for the kept plan to be used.
    std::vector<int> band, block, other;
    for (int k = 3 * n; k < 9 * n; k++)
        band.push_back(k);
    for (int j = 8; j < 16; j++)
        for (int i = 2; i < 12; i++)
            block.push_back(j * n + i);
    for (int k = n * n - 1; k >= n * n - 100; k -= 1)
        other.push_back(k);
    auto listOf = [](InnerShape& m, const std::vector<int>& picked) {
        GrowArray<Face*> list;
        for (int k : picked)
            list.append(m.faces.data[k]);
        return list;
    };
    std::mt19937 random(7);
    auto stepOver = [&](const GrowArray<Face*>& list, const GrowArray<Face*>& twinList, int round) {
        // The same move on both meshes, then the refresh and the reference.
        for (int i = 0; i < mesh->vertices.count; i++) {
            const float dz = 0.05f * float(int(random() % 21) - 10);
            mesh->vertices.data[i]->z += dz;
            twin->vertices.data[i]->z += dz;
        }
        mesh->refreshFaces(list, true, false, 1);
        referenceRegionNormals(twinList);
        ASSERT_TRUE(sameNormalBits(*mesh, *twin)) << "round " << round;
    };
    auto step = [&](const std::vector<int>& picked, int round) {
        stepOver(listOf(*mesh, picked), listOf(*twin, picked), round);
    };
    for (int round = 0; round < 4; round++)
        step(band, round);
    // Another list in between, then the first again.
    step(other, 4);
    step(band, 5);
    step(band, 6);
    // The topology changes under the same faces: a few quads beside the band and inside it
    // become triangles (their neighbours' corners change, and so does the list).
    for (InnerShape* m : {mesh.get(), twin.get()}) {
        GrowArray<Face*> some;
        for (int k : {2 * n + 5, 9 * n + 7, 5 * n + 3})
            some.append(m->faces.data[k]);
        m->triangulateFaces(some);
        EXPECT_MESH_VALID(*m);
    }
    for (int round = 7; round < 10; round++)
        step(band, round);
    // The faces below the band go: the same listed faces, whose lower corners now belong to
    // no face outside the list and are summed from now on.
    const GrowArray<Face*> kept = listOf(*mesh, band), twinKept = listOf(*twin, band);
    stepOver(kept, twinKept, 10);
    for (InnerShape* m : {mesh.get(), twin.get()}) {
        GrowArray<Face*> below;
        for (int i = 3; i < 9; i++)
            below.append(m->faces.data[2 * n + i]);
        m->deleteFaces(below);
        EXPECT_MESH_VALID(*m);
    }
    for (int round = 11; round < 14; round++)
        stepOver(kept, twinKept, round);
    for (int round = 14; round < 17; round++)
        step(block, round);
}

TEST(RefreshFaces, AKeptListWhoseLastFaceTurnedItsRingMatchesThreePasses)
{
    // The kept plan's check meets a changed ring only at the last face, after every other
    // face has gone into its vertices' sums: those sums are taken back and the refresh
    // gives what the three-pass refresh gives.
    const int n = 12;
    MeshPtr mesh(makeGrid(n, n, bumps));
    MeshPtr twin(makeGrid(n, n, bumps));
    for (InnerShape* m : {mesh.get(), twin.get()})
        setSentinelNormals(*m);
    auto band = [n](InnerShape& m) {
        GrowArray<Face*> list;
        for (int k = 2 * n; k < 8 * n; k++)
            list.append(m.faces.data[k]);
        return list;
    };
    const GrowArray<Face*> list = band(*mesh), twinList = band(*twin);
    for (int round = 0; round < 4; round++) {
        if (round == 3)
            for (InnerShape* m : {mesh.get(), twin.get()}) {
                // The ring turned by one corner, as no edit leaves it: the change count stands.
                GrowArray<FaceCorner>& ring = m->faces.data[8 * n - 1]->corners;
                const FaceCorner first = ring.data[0];
                for (int k = 0; k + 1 < ring.count; k++)
                    ring.data[k] = ring.data[k + 1];
                ring.data[ring.count - 1] = first;
            }
        for (int i = 0; i < mesh->vertices.count; i++) {
            const float dz = 0.03f * float((i * 13 + round * 5) % 9) - 0.1f;
            mesh->vertices.data[i]->z += dz;
            twin->vertices.data[i]->z += dz;
        }
        mesh->refreshFaces(list, true, false, 1);
        referenceRegionNormals(twinList);
        ASSERT_TRUE(sameNormalBits(*mesh, *twin)) << "round " << round;
    }
    EXPECT_MESH_VALID(*mesh);
}

TEST(RefreshFaces, TouchesOnlyTheListedFacesAndTheirVertices)
{
    // A region refresh must stay proportional to the region: nothing outside its faces and
    // their neighbours is read for marks or written.
    const int n = 8;
    MeshPtr mesh = staleGrid(n);
    for (Vertex* v : mesh->vertices)
        v->mark = -5;
    for (Face* f : mesh->faces)
        f->mark = -5;
    GrowArray<Face*> list;
    list.append(faceAt(*mesh, n, 1, 1));
    mesh->refreshFaces(list, true, false, 1);
    // Face (1, 1), its four neighbours across edges and their corners lie in [0, 3]².
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
            if (i >= 4 || j >= 4) {
                EXPECT_EQ(vertexAt(*mesh, n, i, j)->mark, -5) << i << ", " << j;
            }
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            bool nearby = (i == 1 && j >= 0 && j <= 2) || (j == 1 && i >= 0 && i <= 2);
            if (!nearby) {
                EXPECT_EQ(faceAt(*mesh, n, i, j)->mark, -5) << i << ", " << j;
            }
        }
}

// ---- Level positions from stencils

namespace {

// A coarse 2 × 2 grid and a level of 4 × 4 quads over it whose vertices interpolate the
// coarse ones bilinearly: fine vertex (i, j) sits at coarse parameter (i / 2, j / 2).
struct Level {
    MeshPtr coarse;
    MeshPtr fine;

    Level()
        : coarse(makeGrid(2, 2, [](int, int) { return 0.0f; })),
          fine(makeGrid(4, 4, [](int, int) { return 0.0f; }))
    {
        for (int j = 0; j <= 4; j++) {
            for (int i = 0; i <= 4; i++) {
                Vertex* v = fine->vertices.data[j * 5 + i];
                v->set(-100.0f, -100.0f, -100.0f); // the refresh must put it in place
                for (int cj = j / 2; cj <= (j + 1) / 2; cj++)
                    for (int ci = i / 2; ci <= (i + 1) / 2; ci++) {
                        float wi = (i % 2) ? 0.5f : 1.0f;
                        float wj = (j % 2) ? 0.5f : 1.0f;
                        v->stencilToEdit().append(StencilEntry(coarse->vertices.data[cj * 3 + ci], wi * wj, 0));
                    }
            }
        }
        fine->setMode(ModeSubdividedQuads, true);
    }

    Vertex* coarseAt(int i, int j) { return coarse->vertices.data[j * 3 + i]; }
    Vertex* fineAt(int i, int j) { return fine->vertices.data[j * 5 + i]; }

    // Bilinear position of coarse parameter (s, t) in [0, 2]².
    Point3D interpolate(float s, float t)
    {
        int i = std::min(int(s), 1), j = std::min(int(t), 1);
        float fs = s - float(i), ft = t - float(j);
        Point3D a = *coarseAt(i, j), b = *coarseAt(i + 1, j), c = *coarseAt(i, j + 1),
                d = *coarseAt(i + 1, j + 1);
        return a * ((1 - fs) * (1 - ft)) + b * (fs * (1 - ft)) + c * ((1 - fs) * ft) + d * (fs * ft);
    }
};

} // namespace

TEST(RefreshPositions, LevelVerticesFollowTheirStencils)
{
    Level level;
    level.coarseAt(1, 1)->z = 2.0f;
    level.coarseAt(2, 0)->x = 3.0f;

    level.fine->refresh(true, true, 1);

    for (int j = 0; j <= 4; j++)
        for (int i = 0; i <= 4; i++)
            EXPECT_POINT_NEAR(*level.fineAt(i, j), level.interpolate(i * 0.5f, j * 0.5f), 1e-6f);
    // Normals come from the new positions.
    for (Vertex* v : level.fine->vertices)
        EXPECT_POINT_NEAR(normalOf(v), expectedVertexNormal(*level.fine, v), 1e-5f);
    EXPECT_MESH_VALID(*level.fine);
}

TEST(RefreshPositions, NestedEntriesUseTheSourceStencilOneLevelDeep)
{
    Level level;
    level.coarseAt(0, 0)->set(0, 0, 1);
    // The centre vertex becomes 0.5 × (the stencil of fine vertex (1, 1)) + 0.5 × coarse (2, 2).
    Vertex* centre = level.fineAt(2, 2);
    centre->clearStencil();
    centre->stencilToEdit().append(StencilEntry(level.fineAt(1, 1), 0.5f, StencilEntry::Nested));
    centre->stencilToEdit().append(StencilEntry(level.coarseAt(2, 2), 0.5f, 0));
    // Poison the nested vertex's own position: a nested entry must not read it.
    level.fineAt(1, 1)->set(50, 50, 50);

    centre->set(-1, -1, -1);
    GrowArray<Face*> list;
    list.append(level.fine->faces.data[2 * 4 + 2]); // a face with the centre as a corner
    level.fine->refreshFaces(list, false, true, 0);

    Point3D expected = level.interpolate(0.5f, 0.5f) * 0.5f + Point3D(*level.coarseAt(2, 2)) * 0.5f;
    EXPECT_POINT_NEAR(*centre, expected, 1e-6f);
}

TEST(RefreshPositions, NestedEntryOfAVertexWithoutStencilUsesItsPosition)
{
    Vertex anchor(4, 0, 2);
    Vertex v;
    v.stencilToEdit().append(StencilEntry(&anchor, 0.25f, StencilEntry::Nested));
    EXPECT_POINT_NEAR(InnerShape::stencilPosition(v), Point3D(1, 0, 0.5f), 0.0f);
}

TEST(RefreshPositions, DisplacementIsAddedOnceAfterTheStencil)
{
    Level level;
    Vertex* v = level.fineAt(1, 2);
    v->ensureDisplacement().set(0.0f, 0.0f, 0.5f);
    Point3D base = level.interpolate(0.5f, 1.0f);

    level.fine->refresh(true, true, -1);
    EXPECT_POINT_NEAR(*v, base + Point3D(0, 0, 0.5f), 1e-6f);
    // Refreshing again recomputes from the stencil: the displacement does not pile up.
    level.fine->refresh(true, true, -1);
    EXPECT_POINT_NEAR(*v, base + Point3D(0, 0, 0.5f), 1e-6f);

    GrowArray<Face*> list;
    list.append(level.fine->faces.data[2 * 4 + 1]); // fine face (1, 2): v is its first corner
    level.fine->refreshFaces(list, true, true, -1);
    EXPECT_POINT_NEAR(*v, base + Point3D(0, 0, 0.5f), 1e-6f);
}

TEST(RefreshPositions, RefreshFacesMovesOnlyTheListedFacesVertices)
{
    Level level;
    level.fine->refresh(true, true, 1);
    level.coarseAt(0, 0)->z = 1.0f; // moves every fine vertex of the corner coarse face
    GrowArray<Face*> list;
    list.append(level.fine->faces.data[0]); // fine face (0, 0)
    level.fine->refreshFaces(list, true, true, 1);
    for (int j = 0; j <= 4; j++)
        for (int i = 0; i <= 4; i++) {
            float expectedZ = (i <= 1 && j <= 1) ? level.interpolate(i * 0.5f, j * 0.5f).z : 0.0f;
            EXPECT_FLOAT_EQ(level.fineAt(i, j)->z, expectedZ) << i << ", " << j;
        }
}

TEST(RefreshPositions, VerticesWithoutStencilKeepTheirPositions)
{
    // A base mesh refreshed with positions (the topology brush does this) must not move
    // its vertices to the origin, nor add their displacement.
    MeshPtr mesh(makeGrid(3, 2, bumps));
    mesh->vertices.data[5]->ensureDisplacement().set(1, 1, 1);
    std::vector<Point3D> before;
    for (Vertex* v : mesh->vertices)
        before.push_back(Point3D(*v));

    mesh->refresh(true, true, 1);
    GrowArray<Face*> list;
    list.append(mesh->faces.data[1]);
    mesh->refreshFaces(list, true, true, 1);

    for (int k = 0; k < mesh->vertices.count; k++)
        EXPECT_POINT_NEAR(*mesh->vertices.data[k], before[size_t(k)], 0.0f);
    // Smooth normals are still computed from the unmoved positions.
    for (Vertex* v : mesh->vertices)
        EXPECT_POINT_NEAR(normalOf(v), expectedVertexNormal(*mesh, v), 1e-5f);
    EXPECT_MESH_VALID(*mesh);
}
