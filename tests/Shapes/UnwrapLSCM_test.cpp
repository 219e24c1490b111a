// Conformal unwrapping of UV islands: automatic pins, pinned vertices, similarity of flat
// faces at any size, islands drawn at one point, re-solving around vertices, the islands
// that hold given points, the iteration limit, agreement of the two solver branches, and
// the LSCM creation mode of the proxy.
#include "Shapes/UnwrapLSCM.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/LeastSquaresSolver.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using UVFunction = std::function<Point3D(const Vertex&)>;

// Every source corner's (u, v, w) from its vertex's position.
void setUVs(InnerShape& mesh, const UVFunction& uvOf)
{
    for (Face* f : mesh.faces)
        for (FaceCorner& c : f->corners) {
            const Point3D uv = uvOf(*c.vertex);
            c.u = uv.x;
            c.v = uv.y;
            c.w = uv.z;
        }
}

bool isPinned(const Vertex* v) { return (v->flags2 & VertexPinned) != 0; }

std::vector<Vertex*> pinnedVertices(const TextureProxy& proxy)
{
    std::vector<Vertex*> out;
    for (Vertex* v : proxy.vertices)
        if (isPinned(v))
            out.push_back(v);
    return out;
}

// The first proxy vertex that stands for the mesh vertex.
Vertex* proxyVertexOf(const TextureProxy& proxy, const Vertex* meshVertex)
{
    for (Vertex* v : proxy.vertices)
        if (static_cast<ProxyVertex*>(v)->sourceVertex == meshVertex)
            return v;
    return nullptr;
}

double angleBetween(double ax, double ay, double az, double bx, double by, double bz)
{
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz);
}

// Over the triangles of every paired source face: the largest difference between a corner's
// angle on the surface and in UV space (radians); +inf for a triangle turned over in UV.
double largestAngleError(const TextureProxy& proxy)
{
    double worst = 0.0;
    for (const FacePair& pair : proxy.facePairs) {
        GrowArray<Vertex*> a, b;
        pair.proxyFace->collectVertices(a, false);
        pair.sourceFace->collectVertices(b, false);
        if (a.count != b.count)
            continue;
        for (int k = 0; k < b.count; k++)
            b[k]->mark = k;
        GrowArray<int> tris;
        pair.sourceFace->triangleIndices(tris);
        for (int t = 0; t + 2 < tris.count; t += 3)
            for (int r = 0; r < 3; r++) {
                const Vertex* p0 = b[tris[t + r]];
                const Vertex* p1 = b[tris[t + (r + 1) % 3]];
                const Vertex* p2 = b[tris[t + (r + 2) % 3]];
                const Vertex* q0 = a[tris[t + r]];
                const Vertex* q1 = a[tris[t + (r + 1) % 3]];
                const Vertex* q2 = a[tris[t + (r + 2) % 3]];
                const double surface =
                    angleBetween(double(p1->x) - p0->x, double(p1->y) - p0->y, double(p1->z) - p0->z,
                                 double(p2->x) - p0->x, double(p2->y) - p0->y, double(p2->z) - p0->z);
                const double e1x = double(q1->x) - q0->x, e1y = double(q1->y) - q0->y;
                const double e2x = double(q2->x) - q0->x, e2y = double(q2->y) - q0->y;
                const double uv = angleBetween(e1x, e1y, 0.0, e2x, e2y, 0.0);
                if (!(std::isfinite(uv)))
                    return INFINITY;
                worst = std::max(worst, std::fabs(surface - uv));
            }
    }
    return worst;
}

void expectFlatAndWrittenBack(const TextureProxy& proxy, const Shape& source)
{
    for (const Vertex* v : proxy.vertices) {
        EXPECT_EQ(v->z, 0.0f);
        EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y));
    }
    for (const FacePair& pair : proxy.facePairs)
        for (int k = 0; k < pair.sourceFace->corners.count; k++) {
            const FaceCorner& c = pair.sourceFace->corners[k];
            const Vertex* v = pair.proxyFace->corners[k].vertex;
            EXPECT_EQ(c.u, v->x);
            EXPECT_EQ(c.v, v->y);
            EXPECT_EQ(c.w, 0.0f);
        }
    EXPECT_MESH_VALID(proxy);
    EXPECT_MESH_VALID(source);
}

// Runs a test once with the direct solver branch and once with the iterative one.
class UnwrapBranches : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        saved = nlDirectSolverEnabled();
        nlSetDirectSolverEnabled(GetParam());
    }
    void TearDown() override { nlSetDirectSolverEnabled(saved); }
    bool saved = true;
};

std::string branchName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Direct" : "Iterative"; }

} // namespace

// A 3 x 3 grid drawn stretched (u = 2x, v = 1.5y): the longer extent is u, and of the four
// vertices at each end the walk keeps two on one row. They stay pinned, and the grid comes
// out as itself scaled by 2; a second unwrap adds no pins.
TEST_P(UnwrapBranches, UnpinnedIslandGetsTwoPinsOnItsLongerExtent)
{
    Shape source;
    buildGrid(source, 3, 3);
    setUVs(source, [](const Vertex& p) { return Point3D(2 * p.x, 1.5f * p.y, 0.5f); });
    TextureProxy proxy(&source, 0, nullptr);
    ASSERT_EQ(proxy.vertices.count, 16);

    proxy.unwrapAll(-1);
    std::vector<Vertex*> pins = pinnedVertices(proxy);
    ASSERT_EQ(pins.size(), 2u);
    Vertex* low = pins[0]->x < pins[1]->x ? pins[0] : pins[1];
    Vertex* high = low == pins[0] ? pins[1] : pins[0];
    EXPECT_EQ(low->x, 0.0f);
    EXPECT_EQ(high->x, 6.0f);
    EXPECT_EQ(low->y, high->y);
    const Vertex* lowSource = static_cast<ProxyVertex*>(low)->sourceVertex;
    for (const Vertex* v : proxy.vertices) {
        const Vertex* m = static_cast<const ProxyVertex*>(v)->sourceVertex;
        EXPECT_NEAR(v->x, 2 * (m->x - lowSource->x), 1e-4);
        EXPECT_NEAR(v->y, low->y + 2 * (m->y - lowSource->y), 1e-4);
    }
    expectFlatAndWrittenBack(proxy, source);

    proxy.unwrapAll(-1);
    EXPECT_EQ(pinnedVertices(proxy).size(), 2u);
}

// Three pinned vertices of a wavy layout keep their positions to the bit, and no pin is
// added.
TEST_P(UnwrapBranches, PinnedVerticesStayExactlyPut)
{
    Shape source;
    buildGrid(source, 4, 3);
    setUVs(source, [](const Vertex& p) { return Point3D(p.x + 0.2f * std::sin(3 * p.y), p.y * 0.8f, 0); });
    TextureProxy proxy(&source, 0, nullptr);
    std::vector<Vertex*> pins = {proxy.vertices[0], proxy.vertices[7], proxy.vertices[13]};
    std::vector<Point3D> before;
    for (Vertex* v : pins) {
        v->setFlag2(VertexPinned, true);
        before.push_back(Point3D(v->x, v->y, 0));
    }
    proxy.unwrapAll(-1);
    EXPECT_EQ(pinnedVertices(proxy).size(), 3u);
    for (size_t k = 0; k < pins.size(); k++) {
        EXPECT_EQ(pins[k]->x, before[k].x);
        EXPECT_EQ(pins[k]->y, before[k].y);
    }
    expectFlatAndWrittenBack(proxy, source);
}

// A flat face in a tilted plane, drawn distorted in UV, unwraps to a shape similar to
// itself: every triangle keeps its angles, at a millimetre's size as at a kilometre's.
TEST_P(UnwrapBranches, FlatFaceUnwrapsSimilarToItselfAtAnySize)
{
    struct Outline {
        const char* name;
        std::vector<std::pair<float, float>> points;
    };
    const Outline outlines[] = {
        {"quad", {{0, 0}, {2, 0}, {1.5f, 1}, {0.3f, 1.2f}}},
        {"concave pentagon", {{0, 0}, {3, 0}, {3, 2}, {1.5f, 0.8f}, {0, 2}}},
    };
    for (const Outline& outline : outlines)
        for (float size : {1e-3f, 1.0f, 1e3f}) {
            SCOPED_TRACE(std::string(outline.name) + " size " + std::to_string(size));
            Shape source;
            GrowArray<Vertex*> ring;
            for (auto [x, y] : outline.points)
                ring.append(addVertex(source, size * (0.6f * x), size * y, size * (0.8f * x + 0.5f)));
            Face* face = new Face(ring);
            source.faces.append(face);
            source.finishTopology();
            setUVs(source, [size](const Vertex& p) {
                const float x = p.x / (0.6f * size), y = p.y / size;
                return Point3D(size * (x + 0.4f * y * y), size * 0.7f * y, 0.3f);
            });
            TextureProxy proxy(&source, 0, nullptr);
            proxy.unwrapAll(-1);
            EXPECT_LT(largestAngleError(proxy), 1e-4);
            EXPECT_EQ(pinnedVertices(proxy).size(), 2u);
            expectFlatAndWrittenBack(proxy, source);
        }
}

// Every UV point at one position: the two vertices farthest apart on the surface are pinned
// at (0, 0) and (d, 0), d their distance, and the island unwraps to its true shape.
TEST_P(UnwrapBranches, IslandAtOnePointPinsTheFarthestSurfacePair)
{
    Shape source;
    buildGrid(source, 3, 1);
    source.vertices[7]->set(3.5f, 1.5f, 0.0f);
    setUVs(source, [](const Vertex&) { return Point3D(0, 0, 0); });
    TextureProxy proxy(&source, 0, nullptr);
    proxy.unwrapAll(-1);

    std::vector<Vertex*> pins = pinnedVertices(proxy);
    ASSERT_EQ(pins.size(), 2u);
    const float d = std::sqrt(3.5f * 3.5f + 1.5f * 1.5f);
    EXPECT_EQ(pins[0], proxyVertexOf(proxy, source.vertices[0]));
    EXPECT_EQ(pins[1], proxyVertexOf(proxy, source.vertices[7]));
    EXPECT_EQ(pins[0]->x, 0.0f);
    EXPECT_EQ(pins[0]->y, 0.0f);
    EXPECT_NEAR(pins[1]->x, d, 1e-6);
    EXPECT_EQ(pins[1]->y, 0.0f);
    EXPECT_LT(largestAngleError(proxy), 1e-4);
    expectFlatAndWrittenBack(proxy, source);
}

// Only the given interior vertex moves, back to where the grid around it wants it; no pin
// is left behind. Given every vertex, the island is solved with two pins of its own.
TEST_P(UnwrapBranches, AroundVerticesMovesOnlyTheGivenOnes)
{
    Shape source;
    buildGrid(source, 3, 3);
    setUVs(source, [](const Vertex& p) { return Point3D(p.x, p.y, 0); });
    TextureProxy proxy(&source, 0, nullptr);
    Vertex* inner = proxyVertexOf(proxy, source.vertices[5]);
    inner->set(1.3f, 1.2f, 0.0f);
    std::vector<Point3D> before;
    for (const Vertex* v : proxy.vertices)
        before.push_back(Point3D(v->x, v->y, v->z));

    GrowArray<Vertex*> given;
    given.append(inner);
    proxy.unwrapAroundVertices(given, -1);
    EXPECT_NEAR(inner->x, 1.0f, 1e-5);
    EXPECT_NEAR(inner->y, 1.0f, 1e-5);
    for (int i = 0; i < proxy.vertices.count; i++)
        if (proxy.vertices[i] != inner) {
            EXPECT_EQ(proxy.vertices[i]->x, before[size_t(i)].x) << i;
            EXPECT_EQ(proxy.vertices[i]->y, before[size_t(i)].y) << i;
        }
    EXPECT_TRUE(pinnedVertices(proxy).empty());

    for (Vertex* v : proxy.vertices)
        v->y *= 1.5f;
    given.assign(proxy.vertices);
    proxy.unwrapAroundVertices(given, -1);
    EXPECT_EQ(pinnedVertices(proxy).size(), 2u);
    EXPECT_LT(largestAngleError(proxy), 1e-4);
    expectFlatAndWrittenBack(proxy, source);
}

// An island of 40 vertices: the default limit is 200 iterations; a given limit is passed on.
TEST_P(UnwrapBranches, DefaultIterationLimitIsFiveTimesTheVertexCount)
{
    Shape source;
    buildGrid(source, 7, 4);
    setUVs(source, [](const Vertex& p) { return Point3D(p.x, p.y, 0); });
    TextureProxy proxy(&source, 0, nullptr);
    ASSERT_EQ(proxy.vertices.count, 40);
    proxy.unwrapAll(-1);
    EXPECT_EQ(nlLastSolveReport().maxIterations, 200);
    EXPECT_EQ(nlLastSolveReport().solver, GetParam() ? NL_PERM_SUPERLU_EXT : NL_CG);
    // The rows are those of a complex-linear map: the direct branch solves half the size.
    EXPECT_EQ(nlLastSolveReport().usedComplexForm, GetParam());
    EXPECT_FALSE(nlLastSolveReport().usedQR);
    proxy.unwrapAll(100);
    EXPECT_EQ(nlLastSolveReport().maxIterations, 100);
}

// Two islands, the second drawn stretched: given a point of the second, only the second is
// unwrapped. Two triangles that share only a vertex are two islands; given that vertex,
// both are unwrapped, though solving the first renumbers the vertex.
TEST_P(UnwrapBranches, IslandsWithPointsUnwrapsTheIslandsHoldingThem)
{
    {
        Shape source;
        buildGrid(source, 2, 2, false);
        buildGrid(source, 2, 2, false);
        for (int i = 9; i < 18; i++)
            source.vertices[i]->x += 5.0f;
        source.finishTopology();
        setUVs(source, [](const Vertex& p) { return Point3D(p.x, 1.5f * p.y, 0); });
        TextureProxy proxy(&source, 0, nullptr);
        ASSERT_EQ(proxy.vertices.count, 18);
        std::vector<Point3D> before;
        for (const Vertex* v : proxy.vertices)
            before.push_back(Point3D(v->x, v->y, v->z));

        GrowArray<Vertex*> points;
        points.append(proxyVertexOf(proxy, source.vertices[10]));
        proxy.unwrapIslandsWithPoints(points, 100);
        for (int i = 0; i < 9; i++) {
            const Vertex* v = proxyVertexOf(proxy, source.vertices[i]);
            EXPECT_EQ(v->x, before[size_t(v->index)].x);
            EXPECT_EQ(v->y, before[size_t(v->index)].y);
            EXPECT_FALSE(isPinned(v));
        }
        int pinnedInSecond = 0;
        for (int i = 9; i < 18; i++)
            pinnedInSecond += isPinned(proxyVertexOf(proxy, source.vertices[i])) ? 1 : 0;
        EXPECT_EQ(pinnedInSecond, 2);
        EXPECT_MESH_VALID(proxy);
    }
    {
        Shape source;
        Vertex* v0 = addVertex(source, 0, 0, 0);
        Vertex* v1 = addVertex(source, 1, 0, 0);
        Vertex* shared = addVertex(source, 0.5f, 1, 0);
        Vertex* v3 = addVertex(source, 1, 2, 0);
        Vertex* v4 = addVertex(source, 0, 2, 0);
        addFace(source, {v0, v1, shared});
        addFace(source, {shared, v3, v4});
        source.finishTopology();
        setUVs(source, [](const Vertex& p) { return Point3D(p.x * 3, p.y, 0); });
        TextureProxy proxy(&source, 0, nullptr);
        ASSERT_EQ(proxy.vertices.count, 5);
        GrowArray<Vertex*> points;
        points.append(proxyVertexOf(proxy, shared));
        proxy.unwrapIslandsWithPoints(points, -1);
        // Each island got its own two pins (the shared vertex is the apex of both, so the
        // island solved last decides where it ends).
        EXPECT_EQ(pinnedVertices(proxy).size(), 4u);
        EXPECT_FALSE(isPinned(points[0]));
        expectFlatAndWrittenBack(proxy, source);
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, UnwrapBranches, ::testing::Values(true, false), branchName);

// On a curved island that both converge on, the direct and the iterative branch agree.
TEST(UnwrapLSCM, BranchesAgreeOnAConvergedCurvedGrid)
{
    const bool saved = nlDirectSolverEnabled();
    std::vector<Point3D> results[2];
    for (int direct = 0; direct < 2; direct++) {
        nlSetDirectSolverEnabled(direct == 1);
        Shape source;
        buildGrid(source, 10, 10);
        for (Vertex* v : source.vertices)
            v->z = 0.3f * std::sin(0.6f * v->x) * std::cos(0.4f * v->y);
        setUVs(source, [](const Vertex& p) { return Point3D(0.1f * p.x, 0.1f * p.y, 0); });
        TextureProxy proxy(&source, 0, nullptr);
        proxy.unwrapAll(-1);
        EXPECT_TRUE(nlLastSolveReport().succeeded) << direct;
        EXPECT_EQ(nlLastSolveReport().solver, direct ? NL_PERM_SUPERLU_EXT : NL_CG);
        for (const Vertex* v : proxy.vertices)
            results[direct].push_back(Point3D(v->x, v->y, v->z));
    }
    nlSetDirectSolverEnabled(saved);
    ASSERT_EQ(results[0].size(), results[1].size());
    double worst = 0.0;
    for (size_t i = 0; i < results[0].size(); i++)
        worst = std::max({worst, double(std::fabs(results[0][i].x - results[1][i].x)),
                          double(std::fabs(results[0][i].y - results[1][i].y))});
    EXPECT_LT(worst, 1e-5);
}

// An island of one vertex (a face whose corners all hold it) gets no pins and stays finite.
TEST(UnwrapLSCM, SingleVertexIslandGetsNoPins)
{
    Shape source;
    buildQuad(source);
    setUVs(source, [](const Vertex& p) { return Point3D(p.x, p.y, 0); });
    TextureProxy proxy(&source, 0, nullptr);
    Face* face = proxy.faces[0];
    Vertex* only = face->corners[0].vertex;
    only->set(0.25f, 0.5f, 0.0f);
    std::vector<Vertex*> saved;
    for (FaceCorner& c : face->corners) {
        saved.push_back(c.vertex);
        c.vertex = only;
    }
    proxy.unwrapAll(-1);
    EXPECT_TRUE(pinnedVertices(proxy).empty());
    EXPECT_EQ(only->x, 0.25f);
    EXPECT_EQ(only->y, 0.5f);
    for (int k = 0; k < face->corners.count; k++)
        face->corners[k].vertex = saved[size_t(k)];
}

// "Recreate UVs Using LSCM Unwrapping" on a cube whose coordinates are all 0: cut along a
// path through all eight corners it is one island of 14 vertices, laid out flat with every
// face square; with every edge a seam it is six squares. Either way the layout lies in the
// unit square and is written back.
TEST(UnwrapLSCM, CreationModeFiveUnfoldsACubeIntoTheUnitSquare)
{
    struct Case {
        const char* name;
        bool everyEdge;
        int vertices;
    };
    for (Case k : {Case{"path cut", false, 14}, Case{"every edge", true, 24}}) {
        SCOPED_TRACE(k.name);
        Shape source;
        buildCube(source);
        setUVs(source, [](const Vertex&) { return Point3D(0, 0, 0); });
        const int path[8] = {0, 1, 3, 2, 6, 7, 5, 4};
        for (Edge* e : source.edges) {
            bool onPath = false;
            for (int i = 0; i + 1 < 8; i++) {
                Vertex* a = source.vertices[path[i]];
                Vertex* b = source.vertices[path[i + 1]];
                onPath = onPath || (e->end1 == a && e->end2 == b) || (e->end1 == b && e->end2 == a);
            }
            e->setSeam(k.everyEdge || onPath);
        }
        TextureProxy proxy(&source, 5, nullptr);
        ASSERT_EQ(proxy.faces.count, 6);
        EXPECT_EQ(proxy.vertices.count, k.vertices);
        for (const Vertex* v : proxy.vertices) {
            EXPECT_GE(v->x, 0.0f);
            EXPECT_LE(v->x, 1.0f);
            EXPECT_GE(v->y, 0.0f);
            EXPECT_LE(v->y, 1.0f);
        }
        EXPECT_LT(largestAngleError(proxy), 1e-4);
        // A conformal map never mirrors: every face keeps its winding.
        for (const Face* f : proxy.faces) {
            double area = 0.0;
            for (int i = 0; i < f->corners.count; i++) {
                const Vertex* p = f->corners[i].vertex;
                const Vertex* q = f->corners[(i + 1) % f->corners.count].vertex;
                area += double(p->x) * q->y - double(q->x) * p->y;
            }
            EXPECT_GT(area, 0.0);
        }
        EXPECT_EQ(pinnedVertices(proxy).size(), k.everyEdge ? 12u : 2u);
        expectFlatAndWrittenBack(proxy, source);
    }
}
