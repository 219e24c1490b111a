// The distances soft selection weighs by, against the plain algorithms they replace: every
// seed against every vertex for the spherical type, passes over all triangles until nothing
// changes for the surface type. Fixtures: a flat grid, a thin U strip, a sphere and a
// jittered grid with holes.
#include "Managers/SoftSelectionDistance.h"

#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneSelectionManager.h"

#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SphereFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using SSM = SceneSelectionManager;

// Pooled meshes go back to their pool.
struct Recycle {
    void operator()(InnerShape* mesh) const { mesh->recycle(); }
};
using Mesh = std::unique_ptr<InnerShape, Recycle>;

// Two arms of width 1 and height 5, 0.2 apart, joined by a strip along their feet: the top
// inner corners, (1, 5) and (1.2, 5), are 0.2 apart in space and over 10 along the surface.
void buildUStrip(InnerShape& mesh)
{
    const float xs[4] = {0.0f, 1.0f, 1.2f, 2.2f};
    Vertex* at[4][7];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 7; j++)
            at[i][j] = addVertex(mesh, xs[i], float(j - 1), 0.0f);
    // Feet: the row from y = -1 to y = 0 across the whole width.
    for (int i = 0; i < 3; i++)
        addFace(mesh, {at[i][0], at[i + 1][0], at[i + 1][1], at[i][1]});
    // Arms: left between x = 0 and 1, right between 1.2 and 2.2.
    for (int j = 1; j < 6; j++) {
        addFace(mesh, {at[0][j], at[1][j], at[1][j + 1], at[0][j + 1]});
        addFace(mesh, {at[2][j], at[3][j], at[3][j + 1], at[2][j + 1]});
    }
    mesh.finishTopology();
}

// A grid with two faces left out, every vertex moved a little in all three directions by a
// fixed sequence, so the faces are neither flat nor square.
void buildJitteredHoledGrid(InnerShape& mesh, int cols, int rows)
{
    buildGrid(mesh, cols, rows, false, cols + 1);
    // A second hole: recycle a face in the far corner.
    unsigned state = 12345u;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return float((state >> 8) & 0xffff) / 65535.0f - 0.5f;
    };
    for (Vertex* v : mesh.vertices) {
        v->x += 0.3f * next();
        v->y += 0.3f * next();
        v->z += 0.4f * next();
    }
    Face* dropped = mesh.faces[mesh.faces.count - 2];
    mesh.faces.remove(dropped);
    dropped->recycle();
    mesh.finishTopology();
}

struct Fixture {
    std::string name;
    std::function<void(InnerShape&)> build;
    std::function<std::vector<Vertex*>(InnerShape&)> seeds;
    float radius;
};

// The vertex of mesh at (x, y), or null.
Vertex* vertexAt(InnerShape& mesh, float x, float y)
{
    for (Vertex* v : mesh.vertices)
        if (std::fabs(v->x - x) < 1e-5f && std::fabs(v->y - y) < 1e-5f)
            return v;
    return nullptr;
}

std::function<std::vector<Vertex*>(InnerShape&)> numbered(std::vector<int> numbers)
{
    return [numbers](InnerShape& m) {
        std::vector<Vertex*> seeds;
        for (int i : numbers)
            seeds.push_back(m.vertices[i]);
        return seeds;
    };
}

std::vector<Fixture> fixtures()
{
    return {
        {"flat grid", [](InnerShape& m) { buildGrid(m, 12, 12); }, numbered({6 * 13 + 6}), 4.5f},
        {"flat grid, two seeds", [](InnerShape& m) { buildGrid(m, 12, 12); }, numbered({2 * 13 + 2, 9 * 13 + 10}),
         3.0f},
        {"U strip", buildUStrip,
         [](InnerShape& m) { return std::vector<Vertex*>{vertexAt(m, 1.0f, 5.0f)}; }, 9.0f},
        {"sphere", [](InnerShape& m) {
             buildSphere(m, 16, 10, 2.0f, false);
             m.finishTopology();
         }, numbered({0, 40}), 2.5f},
        {"jittered holed grid", [](InnerShape& m) { buildJitteredHoledGrid(m, 10, 8); }, numbered({3 * 11 + 4}),
         4.0f},
    };
}

std::vector<float> seededDistances(const InnerShape& mesh, const std::vector<Vertex*>& seeds)
{
    std::vector<float> D(size_t(mesh.vertices.count), -1.0f);
    for (int j = 0; j < mesh.vertices.count; j++)
        for (Vertex* s : seeds)
            if (mesh.vertices[j] == s)
                D[size_t(j)] = 0.0f;
    return D;
}

// Every seed against every vertex, keeping the smallest distance.
std::vector<float> sphericalByPairs(const InnerShape& mesh, const std::vector<Vertex*>& seeds)
{
    std::vector<float> D = seededDistances(mesh, seeds);
    for (Vertex* p : seeds)
        for (int j = 0; j < mesh.vertices.count; j++) {
            const float d = SSM::pointDistance(*mesh.vertices[j], *p);
            if (D[size_t(j)] < 0.0f || D[size_t(j)] > d)
                D[size_t(j)] = d;
        }
    return D;
}

// Passes over every triangle next to a vertex changed in the pass before, with no bound
// on their number, until one changes nothing.
std::vector<float> surfaceByPasses(InnerShape& mesh, std::vector<float> D)
{
    GrowArray<int> T;
    mesh.triangleIndices(T);
    mesh.fillVertexMarks(0);
    int prev = 0;
    auto v = [&](int i) { return mesh.vertices[i]; };
    for (;;) {
        const int stamp = getUniqueLargeInt();
        bool changed = false;
        for (int t = 0; t + 2 < T.count; t += 3) {
            const int c[3] = {T[t], T[t + 1], T[t + 2]};
            if (v(c[0])->mark != prev && v(c[1])->mark != prev && v(c[2])->mark != prev)
                continue;
            if (D[size_t(c[0])] == 0.0f || D[size_t(c[1])] == 0.0f || D[size_t(c[2])] == 0.0f) {
                for (int k = 0; k < 3; k++) {
                    if (D[size_t(c[k])] != 0.0f)
                        continue;
                    for (int m = 1; m < 3; m++) {
                        const int h = c[(k + m) % 3];
                        const float o = SSM::pointDistance(*v(c[k]), *v(h));
                        if (D[size_t(h)] == -1.0f || D[size_t(h)] > o) {
                            D[size_t(h)] = o;
                            v(h)->mark = stamp;
                            changed = true;
                        }
                    }
                }
                continue;
            }
            int known = 0;
            for (int k = 0; k < 3; k++)
                known += D[size_t(c[k])] > 0.0f;
            if (known < 2)
                continue;
            for (int k = 0; k < 3; k++) {
                const int s = c[k], g = c[(k + 1) % 3], w = c[(k + 2) % 3];
                if (!(D[size_t(s)] >= 0.0f && D[size_t(g)] >= 0.0f))
                    continue;
                const float F = SSM::unfoldedDistance(SSM::pointDistance(*v(s), *v(g)), SSM::pointDistance(*v(s), *v(w)),
                                                      D[size_t(s)], SSM::pointDistance(*v(g), *v(w)), D[size_t(g)]);
                if (D[size_t(w)] < 0.0f || D[size_t(w)] > F) {
                    D[size_t(w)] = F;
                    v(w)->mark = stamp;
                    changed = true;
                }
            }
        }
        if (!changed)
            break;
        prev = stamp;
    }
    return D;
}

struct Built {
    Mesh mesh{new InnerShape};
    std::vector<Vertex*> seeds;
};

Built build(const Fixture& f)
{
    Built b;
    f.build(*b.mesh);
    EXPECT_EQ(checkMeshInvariants(*b.mesh), "");
    b.seeds = f.seeds(*b.mesh);
    return b;
}

GrowArray<Vertex*> asList(const std::vector<Vertex*>& seeds)
{
    GrowArray<Vertex*> list;
    for (Vertex* s : seeds)
        list.append(s);
    return list;
}

} // namespace

TEST(SoftSelectionDistance, SphericalEqualsEverySeedAgainstEveryVertexBitForBit)
{
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        Built b = build(f);
        // The other seeds stand in for seeds of other shapes: a cloud of them too.
        std::vector<Vertex*> seeds = b.seeds;
        for (int i = 0; i < b.mesh->vertices.count; i += 7)
            seeds.push_back(b.mesh->vertices[i]);
        for (const std::vector<Vertex*>& set : {b.seeds, seeds}) {
            const std::vector<float> expected = sphericalByPairs(*b.mesh, set);
            std::vector<float> D = seededDistances(*b.mesh, set);
            SeedPointTree tree(asList(set));
            sphericalSoftDistances(*b.mesh, tree, f.radius, D);
            int below = 0;
            for (size_t j = 0; j < D.size(); j++) {
                if (expected[j] < f.radius) {
                    below++;
                    EXPECT_EQ(D[j], expected[j]) << j;
                } else {
                    EXPECT_TRUE(D[j] < 0.0f || D[j] >= f.radius) << j;
                }
            }
            EXPECT_GT(below, int(set.size()));
        }
    }
}

TEST(SoftSelectionDistance, SurfaceMatchesPassesRunToTheEnd)
{
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        Built b = build(f);
        const std::vector<float> start = seededDistances(*b.mesh, b.seeds);
        const std::vector<float> expected = surfaceByPasses(*b.mesh, start);
        std::vector<float> D = start;
        surfaceSoftDistances(*b.mesh, f.radius, D);
        int below = 0;
        for (size_t j = 0; j < D.size(); j++) {
            if (expected[j] >= 0.0f && expected[j] < f.radius) {
                below++;
                EXPECT_NEAR(D[j], expected[j], 1e-4f * std::max(expected[j], 1.0f)) << j;
            } else if (D[j] >= 0.0f) {
                EXPECT_GE(D[j], f.radius * (1.0f - 1e-4f)) << j;
            }
        }
        EXPECT_GT(below, 4);
        EXPECT_EQ(checkMeshInvariants(*b.mesh), "");
    }
}

TEST(SoftSelectionDistance, TheUStripsOtherArmIsNearInSpaceOnly)
{
    Mesh mesh(new InnerShape);
    buildUStrip(*mesh);
    Vertex* seed = vertexAt(*mesh, 1.0f, 5.0f);
    Vertex* across = vertexAt(*mesh, 1.2f, 5.0f);
    ASSERT_TRUE(seed && across);
    const int a = mesh->vertices.indexOf(across);

    std::vector<float> spherical = seededDistances(*mesh, {seed});
    SeedPointTree tree(asList({seed}));
    sphericalSoftDistances(*mesh, tree, 2.0f, spherical);
    EXPECT_NEAR(spherical[size_t(a)], 0.2f, 1e-5f);

    std::vector<float> surface = seededDistances(*mesh, {seed});
    surfaceSoftDistances(*mesh, 2.0f, surface);
    EXPECT_TRUE(surface[size_t(a)] < 0.0f || surface[size_t(a)] >= 2.0f) << surface[size_t(a)];
    // Run without a cut-off, the way round is the length of the U.
    std::vector<float> far = seededDistances(*mesh, {seed});
    surfaceSoftDistances(*mesh, 100.0f, far);
    EXPECT_GT(far[size_t(a)], 10.0f);
}

TEST(SoftSelectionDistance, TheFrontIsNotStoppedAfterAHundredRings)
{
    Mesh mesh(new InnerShape);
    buildGrid(*mesh, 400, 400);
    // From a corner, so a quarter of the disc is all the work.
    Vertex* seed = mesh->vertices[0];
    std::vector<float> D = seededDistances(*mesh, {seed});
    surfaceSoftDistances(*mesh, 300.0f, D);
    // 150 and 299 rings out along the first row, 141 rings out along the diagonal.
    for (int ring : {150, 299}) {
        const float d = D[size_t(ring)];
        EXPECT_NEAR(d, float(ring), 0.01f * ring) << ring;
    }
    const float diagonal = D[size_t(141 * 401 + 141)];
    EXPECT_NEAR(diagonal, 141.0f * std::sqrt(2.0f), 2.0f);
    const float atRadius = D[size_t(300 * 401)];
    EXPECT_FALSE(atRadius >= 0.0f && atRadius < 300.0f) << "300 rings out is at the radius: " << atRadius;
}

TEST(SoftSelectionDistance, UnfoldedDistanceOnPlainAndDegenerateTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The source straight below the middle of s-g, w straight above it: 1 + 1.
    const float side = std::sqrt(1.25f);
    EXPECT_NEAR(SSM::unfoldedDistance(1.0f, side, side, side, side), 2.0f, 1e-5f);
    // No triangle e, ds, dg: around by s or by g.
    EXPECT_FLOAT_EQ(SSM::unfoldedDistance(1.0f, 2.0f, 5.0f, 1.5f, 1.0f), std::min(2.0f + 5.0f, 1.5f + 1.0f));

    struct Case {
        const char* what;
        float e, a, ds, o, dg;
        float expected; // NaN: only finite is asked
    };
    const Case cases[] = {
        {"w on s", 1.0f, 0.0f, 0.8f, 1.0f, 0.7f, std::min(0.0f + 0.8f, 1.0f + 0.7f)},
        {"w on g", 1.0f, 1.0f, 0.8f, 0.0f, 0.7f, std::min(1.0f + 0.8f, 0.0f + 0.7f)},
        {"s on g", 0.0f, 1.0f, 0.8f, 1.0f, 0.8f, 1.8f},
        {"w on the line s-g", 2.0f, 1.0f, 1.5f, 1.0f, 1.5f, nan},
        {"w beyond g on the line", 1.0f, 3.0f, 0.9f, 2.0f, 0.9f, nan},
        {"sides that cannot close", 1.0f, 0.1f, 0.6f, 3.0f, 0.6f, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float F = SSM::unfoldedDistance(c.e, c.a, c.ds, c.o, c.dg);
        EXPECT_TRUE(std::isfinite(F)) << F;
        if (!std::isnan(c.expected)) {
            EXPECT_FLOAT_EQ(F, c.expected);
        }
    }
}

TEST(SoftSelectionDistance, DegenerateFacesGiveFiniteDistances)
{
    // A grid whose middle row is squashed onto the row below, and one vertex moved onto its
    // neighbour: zero-length sides and flat triangles throughout.
    Mesh mesh(new InnerShape);
    buildGrid(*mesh, 6, 6);
    for (int i = 0; i <= 6; i++)
        mesh->vertices[3 * 7 + i]->y = 2.0f;
    mesh->vertices[4 * 7 + 3]->x = mesh->vertices[4 * 7 + 2]->x;
    std::vector<float> D = seededDistances(*mesh, {mesh->vertices[1]});
    surfaceSoftDistances(*mesh, 50.0f, D);
    int reached = 0;
    for (float d : D) {
        EXPECT_FALSE(std::isnan(d));
        EXPECT_TRUE(std::isfinite(d));
        reached += d >= 0.0f;
    }
    EXPECT_EQ(reached, mesh->vertices.count);
}

// Runs the kept tables from seeds out to radius and compares every distance, bit for bit, with
// a run on tables made for it alone; onlyBelowRadius compares only what either run places
// below the radius.
static void expectKeptRunEqualsFreshRun(SurfaceDistances& kept, InnerShape& mesh, const std::vector<int>& seedIndices,
                                        float radius, bool onlyBelowRadius)
{
    std::vector<Vertex*> seeds;
    for (int i : seedIndices)
        seeds.push_back(mesh.vertices[i]);
    std::vector<float> expected = seededDistances(mesh, seeds);
    surfaceSoftDistances(mesh, radius, expected);

    kept.beginRun();
    for (int i : seedIndices)
        kept.seed(i);
    kept.spread(radius);
    for (int i = 0; i < mesh.vertices.count; i++) {
        const float d = kept.distance(i);
        const float e = expected[size_t(i)];
        if (onlyBelowRadius && !((d >= 0.0f && d < radius) || (e >= 0.0f && e < radius)))
            continue;
        ASSERT_EQ(std::memcmp(&d, &e, sizeof d), 0) << i << ": " << d << " " << e;
    }
}

TEST(SoftSelectionDistance, KeptTablesGiveWhatFreshTablesGive)
{
    // One set of tables through runs of different seeds and radii: each run equals, bit for
    // bit, a run on tables made for it alone. Whatever a run leaves (heap places, the
    // triangles' remembered reads, stamps) must not reach the next.
    Mesh mesh(new InnerShape);
    buildJitteredHoledGrid(*mesh, 14, 11);
    SurfaceDistances kept;
    const int n = mesh->vertices.count;
    struct Run {
        std::vector<int> seeds;
        float radius;
    };
    const Run runs[] = {
        {{40}, 5.0f},  {{40}, 5.0f},      {{3, 100}, 2.5f}, {{70}, 30.0f},
        {{0, 1, 2, 15}, 4.0f}, {{70}, 0.5f}, {{n - 1}, 8.0f}, {{40}, 5.0f},
    };
    for (size_t r = 0; r < sizeof runs / sizeof runs[0]; r++) {
        SCOPED_TRACE(r);
        kept.prepare(*mesh);
        expectKeptRunEqualsFreshRun(kept, *mesh, runs[r].seeds, runs[r].radius, false);
    }
    EXPECT_EQ(checkMeshInvariants(*mesh), "");
}

TEST(SoftSelectionDistance, KeptTrianglesFollowMovedVertices)
{
    // Moving vertices changes no count, so the tables stay; each run must still equal, bit for
    // bit below the radius, a run on tables made for it alone: a face with a moved corner is made again, in a
    // later run too when the move came while no front reached it. Pulling a vertex across its
    // quads' diagonals makes them concave, which changes their triangles.
    Mesh mesh(new InnerShape);
    buildJitteredHoledGrid(*mesh, 14, 11);
    SurfaceDistances kept;
    const int n = mesh->vertices.count;
    struct Step {
        int moved;        // vertex moved before the run; -1 none, -2 every vertex scaled
        Point3D by;       // added to it (scale factor in x for -2)
        std::vector<int> seeds;
        float radius;
    };
    const Step steps[] = {
        {-1, Point3D(), {40}, 5.0f},
        {40, Point3D(0.9f, 0.9f, 0.0f), {40}, 5.0f},
        {-1, Point3D(), {n - 1}, 3.0f},
        {41, Point3D(0.0f, 0.0f, 2.0f), {n - 1}, 3.0f},
        {-1, Point3D(), {40}, 5.0f},
        {40, Point3D(-0.9f, -0.9f, 0.0f), {3, 100}, 30.0f},
        {-2, Point3D(2.0f, 0.0f, 0.0f), {70}, 8.0f},
        {70, Point3D(0.0f, 0.0f, 0.0f), {70}, 8.0f},
        {-1, Point3D(), {0, 1, 2, 15}, 40.0f},
    };
    for (size_t r = 0; r < sizeof steps / sizeof steps[0]; r++) {
        SCOPED_TRACE(r);
        const Step& step = steps[r];
        if (step.moved >= 0) {
            Vertex* v = mesh->vertices[step.moved];
            v->set(Point3D(v->x + step.by.x, v->y + step.by.y, v->z + step.by.z));
        } else if (step.moved == -2) {
            for (Vertex* v : mesh->vertices)
                v->set(Point3D(v->x * step.by.x, v->y * step.by.x, v->z * step.by.x));
        }
        EXPECT_EQ(kept.prepare(*mesh), r > 0);
        // Below the radius only: beyond it the cut-off follows the longest side the tables
        // were made with, which a move since may have lengthened or shortened.
        expectKeptRunEqualsFreshRun(kept, *mesh, step.seeds, step.radius, true);
    }
    EXPECT_EQ(checkMeshInvariants(*mesh), "");
}

TEST(SoftSelectionDistance, ACornerNoTriangleHoldsIsStillSeenToMove)
{
    // A pentagon folded back along its right side (b up to p, back down to q), whose
    // triangles leave p out, beside a quad on its left; p is a corner of the pentagon alone.
    // Once the kept triangles are taken without looking at the faces, p must still be seen:
    // moved out of the fold, it becomes a corner of the pentagon's triangles and gets a
    // distance.
    //
    //   k-----e-----p
    //   |     |     q        the pentagon a b p q e, the quad h a e k
    //   h-----a-----b
    Mesh mesh(new InnerShape);
    Vertex* h = addVertex(*mesh, -2.0f, 0.0f, 0.0f);
    Vertex* a = addVertex(*mesh, 0.0f, 0.0f, 0.0f);
    Vertex* b = addVertex(*mesh, 2.0f, 0.0f, 0.0f);
    Vertex* p = addVertex(*mesh, 2.0f, 2.0f, 0.0f);
    Vertex* q = addVertex(*mesh, 2.0f, 1.0f, 0.0f);
    Vertex* e = addVertex(*mesh, 0.0f, 2.0f, 0.0f);
    Vertex* k = addVertex(*mesh, -2.0f, 2.0f, 0.0f);
    Face* pentagon = addFace(*mesh, {a, b, p, q, e});
    addFace(*mesh, {h, a, e, k});
    mesh->finishTopology();
    EXPECT_EQ(checkMeshInvariants(*mesh), "");
    const int pAt = 3;
    for (int i = 0; i < mesh->vertices.count; i++)
        mesh->vertices[i]->mark = i;
    GrowArray<int> held;
    pentagon->triangleIndices(held);
    ASSERT_GT(held.count, 0);
    ASSERT_EQ(std::find(held.begin(), held.end(), pAt), held.end()) << "the fold no longer leaves p out";

    SurfaceDistances kept;
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE(run);
        if (run == 2)
            p->set(Point3D(3.0f, 1.5f, 0.0f));
        kept.prepare(*mesh);
        expectKeptRunEqualsFreshRun(kept, *mesh, {0}, 20.0f, true);
    }
    EXPECT_GT(kept.distance(pAt), 0.0f);
    EXPECT_EQ(checkMeshInvariants(*mesh), "");
}
