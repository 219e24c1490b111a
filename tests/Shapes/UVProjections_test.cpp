// New coordinates from geometry: planar from above, per face, per planar region and from
// the neighbouring faces, each leaving a complete layout written back to the source.
#include "Shapes/TextureProxy.h"

#include "UVFixtures.h"

#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starts inverted, so the first vertex sets every bound; a layout without vertices leaves each
// minimum above its maximum.
struct UVBox {
    float umin = 1e9f, umax = -1e9f, vmin = 1e9f, vmax = -1e9f, wmin = 1e9f, wmax = -1e9f;
};

UVBox boxOf(const InnerShape& proxy)
{
    UVBox b;
    for (const Vertex* v : proxy.vertices) {
        b.umin = std::fmin(b.umin, v->x);
        b.umax = std::fmax(b.umax, v->x);
        b.vmin = std::fmin(b.vmin, v->y);
        b.vmax = std::fmax(b.vmax, v->y);
        b.wmin = std::fmin(b.wmin, v->z);
        b.wmax = std::fmax(b.wmax, v->z);
    }
    return b;
}

// Checks u and v but not w. An empty layout passes because its box stays inverted, so the callers
// also check the vertex count.
void expectInsideUnitSquare(const InnerShape& proxy)
{
    const UVBox b = boxOf(proxy);
    EXPECT_GE(b.umin, 0.0f);
    EXPECT_LE(b.umax, 1.0f);
    EXPECT_GE(b.vmin, 0.0f);
    EXPECT_LE(b.vmax, 1.0f);
}

// Area of the outer ring seen in the u-v plane.
float uvArea(const Face* f)
{
    // Shoelace sum over the ring, the last corner joined to the first by the modulo. A unit square
    // sums to 2 and gives area 1; fabs drops the winding, and a ring seen edge-on gives 0.
    double sum = 0.0;
    const int n = f->corners.count;
    for (int k = 0; k < n; k++) {
        const Vertex* a = f->corners.data[k].vertex;
        const Vertex* b = f->corners.data[(k + 1) % n].vertex;
        sum += double(a->x) * b->y - double(b->x) * a->y;
    }
    return float(std::fabs(sum) * 0.5);
}

// Restores a setting when the test ends.
struct KeepTolerance {
    // Copied on construction, so the object must exist before the test changes the setting. The
    // setting is static and shared by all tests, and the destructor restores it even when an
    // ASSERT leaves the test early.
    float saved = TextureProxy::uvPlanarRegionDegTol;
    ~KeepTolerance() { TextureProxy::uvPlanarRegionDegTol = saved; }
};

TEST(UVProjections, XYZOnAFlatGridFillsTheSquaresWidth)
{
    ShapePtr src(new Shape);
    buildGrid(*src, 2, 1);
    for (Vertex* v : src->vertices)
        v->set(v->x, 0.0f, v->y); // into the XZ plane
    // In its own XY plane the grid would be edge-on to a view along y and collapse to a line;
    // turned into XZ it is seen in full.
    ProxyPtr p = proxyOf(*src, ProxyProjectXYZ);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(1, islandCount(*p));
    EXPECT_EQ(6, p->vertices.count);
    const UVBox b = boxOf(*p);
    // The grid is 2 x 1 and its width fills the square with a one percent margin: u is 0.5 -/+ 1 /
    // 2.02 and v is 0.5 -/+ 0.5 / 2.02, about 0.2525 to 0.7475.
    EXPECT_NEAR(0.00495f, b.umin, 1e-5f);
    EXPECT_NEAR(0.99505f, b.umax, 1e-5f);
    EXPECT_NEAR(0.2525f, b.vmin, 1e-4f);
    EXPECT_NEAR(0.7475f, b.vmax, 1e-4f);
    EXPECT_EQ(0.0f, b.wmin);
    EXPECT_EQ(0.0f, b.wmax);
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

TEST(UVProjections, PerFaceGivesEveryCubeFaceAnIslandOfItsOwn)
{
    ShapePtr src = cubeSource();
    ProxyPtr p = proxyOf(*src, ProxyProjectPerFace);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(6, islandCount(*p));
    // Six faces of four corners with nothing shared: 24 vertices and 24 edges of one face each,
    // while the cube itself has 8 vertices and 12 edges, all of which become seams.
    EXPECT_EQ(24, p->vertices.count);
    EXPECT_EQ(24, p->edges.count);
    EXPECT_EQ(24, p->countEdgesWithFaces(1));
    EXPECT_EQ(12, seamCount(*src));
    EXPECT_TRUE(src->flags2 & EdgeSeam);
    expectInsideUnitSquare(*p);
    EXPECT_TRUE(sourceMatchesProxy(*p));
    // Squares stay squares: every face keeps unit-square proportions.
    for (Face* f : p->faces) {
        // Two neighbouring sides of equal length at a right angle show that the fit scaled u and v
        // by the same factor.
        const Point3D a = *f->corners.data[1].vertex - *f->corners.data[0].vertex;
        const Point3D b = *f->corners.data[2].vertex - *f->corners.data[1].vertex;
        EXPECT_NEAR(a.length(), b.length(), 1e-4f);
        EXPECT_NEAR(0.0f, Point3D::dot(a, b), 1e-4f);
    }
}

TEST(UVProjections, PerFaceLaysATiltedFaceFlatWithItsFirstEdgeAlongU)
{
    // A unit square standing in a tilted plane, its first edge running diagonally in space.
    ShapePtr src(new Shape);
    // e1 and e2 have length 1 (0.36 + 0.2304 + 0.4096 = 1) and are perpendicular (-0.48 + 0.1728 +
    // 0.3072 = 0), so the face is an exact square up to rounding.
    const Point3D a(0.2f, 0.1f, 0.3f), e1(0.6f, 0.48f, 0.64f), e2(-0.8f, 0.36f, 0.48f);
    Vertex* v0 = addVertex(*src, a.x, a.y, a.z);
    Vertex* v1 = addVertex(*src, a.x + e1.x, a.y + e1.y, a.z + e1.z);
    Vertex* v2 = addVertex(*src, a.x + e1.x + e2.x, a.y + e1.y + e2.y, a.z + e1.z + e2.z);
    Vertex* v3 = addVertex(*src, a.x + e2.x, a.y + e2.y, a.z + e2.z);
    addFace(*src, {v0, v1, v2, v3});
    src->finishTopology();
    src->renumberElements();
    ProxyPtr p = proxyOf(*src, ProxyProjectPerFace);
    ASSERT_MESH_VALID(*p);
    // These are the source's corners, so the checks also cover the write-back. Corner 1 must lie
    // level with corner 0 and to its right, and corner 3 straight above or below corner 0.
    const GrowArray<FaceCorner>& c = src->faces.data[0]->corners;
    EXPECT_NEAR(c.data[0].v, c.data[1].v, 1e-5f);
    EXPECT_GT(c.data[1].u, c.data[0].u);
    EXPECT_NEAR(c.data[0].u, c.data[3].u, 1e-5f);
    for (const FaceCorner& k : c)
        EXPECT_NEAR(0.0f, k.w, 1e-5f);
}

TEST(UVProjections, PerFaceSkipsDegenerateFacesAndKeepsHoles)
{
    ShapePtr src(new Shape);
    buildQuadWithHole(*src);
    Vertex* a = addVertex(*src, 9, 9, 0);
    Vertex* b = addVertex(*src, 8, 9, 0);
    // A face with two corners spans no plane to project onto, so it must get no proxy face; the 8
    // vertices are the quad's four and its hole's four.
    addFace(*src, {a, b});
    src->renumberElements();
    ProxyPtr p = proxyOf(*src, ProxyProjectPerFace);
    ASSERT_MESH_VALID(*p);
    ASSERT_EQ(1, p->faces.count);
    EXPECT_EQ(1, p->faces.data[0]->holes.count);
    EXPECT_EQ(8, p->vertices.count);
    EXPECT_TRUE(sourceMatchesProxy(*p));
}

TEST(UVProjections, PlanarRegionsFollowTheFaceAngles)
{
    ShapePtr cube = cubeSource();
    ProxyPtr p = proxyOf(*cube, ProxyPlanarRegions);
    ASSERT_MESH_VALID(*p);
    // Neighbouring cube faces meet at 90 degrees, beyond the tolerance in force, so each is its
    // own region. The flat grid below has no angle between its faces and stays one region with its
    // 4 x 4 vertices shared.
    EXPECT_EQ(6, islandCount(*p));
    EXPECT_EQ(24, p->vertices.count);
    expectInsideUnitSquare(*p);
    EXPECT_TRUE(sourceMatchesProxy(*p));

    ShapePtr grid = gridSource(3, 3);
    ProxyPtr q = proxyOf(*grid, ProxyPlanarRegions);
    ASSERT_MESH_VALID(*q);
    EXPECT_EQ(1, islandCount(*q));
    EXPECT_EQ(16, q->vertices.count);
}

TEST(UVProjections, WideToleranceRotatesARegionWithoutUnfoldingIt)
{
    KeepTolerance keep;
    // Just above the 90 degrees between neighbouring cube faces. The opposite face is also 90
    // degrees from the side faces it touches, but 180 from the first, and must stay out of the
    // region.
    TextureProxy::uvPlanarRegionDegTol = 91.0f;
    ShapePtr cube = cubeSource();
    ProxyPtr p = proxyOf(*cube, ProxyPlanarRegions);
    ASSERT_MESH_VALID(*p);
    // The first face with its four neighbours, and the opposite face on its own.
    EXPECT_EQ(2, islandCount(*p));
    // The first region shares all eight cube corners; the opposite face has four vertices of its
    // own.
    EXPECT_EQ(8 + 4, p->vertices.count);
    // The side faces stand edge-on to the view: lines in UV space.
    for (int i = 2; i < 6; i++)
        EXPECT_NEAR(0.0f, uvArea(p->faces.data[i]), 1e-6f);
    EXPECT_GT(uvArea(p->faces.data[0]), 0.01f);
}

TEST(UVProjections, NeighborsContinueTheMappingAndDropTheListedSeams)
{
    ShapePtr src = gridSource(3, 1);
    // Without a list of faces this mode must give an empty layout rather than fall back to the
    // whole mesh.
    ProxyPtr empty = proxyOf(*src, ProxyFromNeighbors, nullptr);
    EXPECT_EQ(0, empty->faces.count);
    EXPECT_EQ(0, empty->vertices.count);

    Face* middle = src->faces.data[1];
    // Wrong coordinates on purpose: the right ones can now come only from the two outer faces,
    // which still carry their positions.
    for (FaceCorner& c : middle->corners)
        c.u = c.v = 7.0f;
    for (Edge* e : src->edges)
        e->setSeam(true);
    GrowArray<Face*> list;
    list.append(middle);
    ProxyPtr p = proxyOf(*src, ProxyFromNeighbors, &list);
    ASSERT_MESH_VALID(*p);
    EXPECT_EQ(1, p->faces.count);
    for (const FaceCorner& c : middle->corners) {
        EXPECT_FLOAT_EQ(c.vertex->x, c.u);
        EXPECT_FLOAT_EQ(c.vertex->y, c.v);
        // Every edge was made a seam above, so this shows that all four edges of the listed face
        // are cleared, the two on the grid's border included.
        EXPECT_FALSE(c.edge->isSeam());
    }
}

} // namespace
