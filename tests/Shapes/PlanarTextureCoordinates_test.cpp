/*
 * Checks the mapping that setUVsFromXYZ writes into face corners, looking along the y axis: u
 * follows x, v follows -z and w keeps the height. All three are divided by the larger of the x and
 * z extents times 1.01, and u and v are then centred on 0.5 while w is centred on zero. Each test
 * builds a small mesh, maps its faces and compares the corners with that formula.
 */
#include "Shapes/PlanarTextureCoordinates.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/TextureLayoutSettings.h"

#include "support/MeshFixtures.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

namespace {
// The limits start inverted so that the first corner replaces both. A mesh without corners leaves
// min above max, which fails the range checks.
struct UVRange {
    float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f, wMin = 1e9f, wMax = -1e9f;
};

UVRange rangeOf(const InnerShape& mesh)
{
    UVRange r;
    // Reads outer rings only; corners of holes do not enter the range.
    for (const Face* f : mesh.faces)
        for (const FaceCorner& c : f->corners) {
            r.uMin = std::min(r.uMin, c.u), r.uMax = std::max(r.uMax, c.u);
            r.vMin = std::min(r.vMin, c.v), r.vMax = std::max(r.vMax, c.v);
            r.wMin = std::min(r.wMin, c.w), r.wMax = std::max(r.wMax, c.w);
        }
    return r;
}
} // namespace

TEST(PlanarTextureCoordinates, TheSettingsStartAtTheirDefaults)
{
    // The other tests have this spacing built into their numbers as the factor 1.01, so a changed
    // default breaks them too.
    EXPECT_FLOAT_EQ(0.01f, TextureLayoutSettings::uvLayoutSpacing);
    EXPECT_FLOAT_EQ(87.0f / 255.0f, TextureLayoutSettings::color_texSeam[0]);
    EXPECT_FLOAT_EQ(158.0f / 255.0f, TextureLayoutSettings::color_texSeam[1]);
    EXPECT_FLOAT_EQ(230.0f / 255.0f, TextureLayoutSettings::color_texSeam[2]);
    EXPECT_FLOAT_EQ(1.0f, TextureLayoutSettings::color_texSeam[3]);
}

TEST(PlanarTextureCoordinates, UnitCubeFillsTheSquareLessTheMarginWithHeightInW)
{
    InnerShape cube;
    buildCube(cube, Point3D(0.0f, 0.0f, 0.0f), 0.5f);
    setUVsFromXYZ(cube.faces);
    UVRange r = rangeOf(cube);
    // About 0.00495 and 0.99505: the unit extent shrinks by 1.01 around the centre 0.5.
    const float lo = 0.5f - 0.5f / 1.01f, hi = 0.5f + 0.5f / 1.01f;
    EXPECT_NEAR(lo, r.uMin, 1e-6f);
    EXPECT_NEAR(hi, r.uMax, 1e-6f);
    EXPECT_NEAR(lo, r.vMin, 1e-6f);
    EXPECT_NEAR(hi, r.vMax, 1e-6f);
    EXPECT_NEAR(-0.5f / 1.01f, r.wMin, 1e-6f);
    EXPECT_NEAR(0.5f / 1.01f, r.wMax, 1e-6f);
    // v grows toward -z: the corner at z = +0.5 has the smaller v.
    for (const Face* f : cube.faces)
        for (const FaceCorner& c : f->corners) {
            // The cube's corners sit at +-0.5, so the sign alone tells the two sides apart.
            EXPECT_NEAR(c.vertex->z > 0 ? lo : hi, c.v, 1e-6f);
            EXPECT_NEAR(c.vertex->x > 0 ? hi : lo, c.u, 1e-6f);
        }
}

TEST(PlanarTextureCoordinates, WideGridSpansUFullyAndVByItsAspect)
{
    InnerShape grid;
    Vertex* a = addVertex(grid, -2, 0, -1);
    Vertex* b = addVertex(grid, 2, 0, -1);
    Vertex* c = addVertex(grid, 2, 0, 1);
    Vertex* d = addVertex(grid, -2, 0, 1);
    addFace(grid, {a, b, c, d});
    setUVsFromXYZ(grid.faces);
    UVRange r = rangeOf(grid);
    EXPECT_NEAR(0.5f - 0.5f / 1.01f, r.uMin, 1e-6f);
    EXPECT_NEAR(0.5f + 0.5f / 1.01f, r.uMax, 1e-6f);
    // The z extent of 2 is divided by the x extent of 4, so v reaches only 0.25 / 1.01 to each
    // side of the centre.
    EXPECT_NEAR(0.5f - 0.25f / 1.01f, r.vMin, 1e-6f);
    EXPECT_NEAR(0.5f + 0.25f / 1.01f, r.vMax, 1e-6f);
    EXPECT_EQ(0.0f, r.wMin);
    EXPECT_EQ(0.0f, r.wMax);
}

TEST(PlanarTextureCoordinates, HoleRingsAreMappedToo)
{
    InnerShape mesh;
    buildQuadWithHole(mesh);
    setUVsFromXYZ(mesh.faces);
    const Face* f = mesh.faces.data[0];
    ASSERT_EQ(1, f->holes.count);
    // The fixture lies in the XY plane: no z extent, x extent 3.
    for (const FaceCorner& c : f->holes.data[0].corners) {
        // With x = 1 this gives -0.5 / 3.03 + 0.5, about 0.335.
        EXPECT_NEAR((c.vertex->x - 1.5f) / (3.0f * 1.01f) + 0.5f, c.u, 1e-6f);
        EXPECT_NEAR((c.vertex->y - 1.5f) / (3.0f * 1.01f), c.w, 1e-6f);
    }
}

TEST(PlanarTextureCoordinates, NoXOrZExtentMapsEveryCornerToTheCentre)
{
    // In the last case the x extent is 6e38, above the largest float of about 3.4e38, and it must
    // end at the centre like a zero extent.
    struct Case {
        const char* what;
        P3 a, b, c;
    } cases[] = {
        {"one point", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"a vertical line", {1, 0, 3}, {1, 2, 3}, {1, 5, 3}},
        {"beyond the float range", {-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 0, 3e38f}},
    };
    for (const Case& k : cases) {
        InnerShape mesh;
        Face* f = addFace(mesh, {addVertex(mesh, k.a.x, k.a.y, k.a.z), addVertex(mesh, k.b.x, k.b.y, k.b.z),
                                 addVertex(mesh, k.c.x, k.c.y, k.c.z)});
        // The value 7 is one the mapping never gives here, so a corner left unwritten fails the
        // checks.
        for (FaceCorner& c : f->corners)
            c.u = c.v = c.w = 7.0f;
        setUVsFromXYZ(mesh.faces);
        for (const FaceCorner& c : f->corners) {
            EXPECT_EQ(0.5f, c.u) << k.what;
            EXPECT_EQ(0.5f, c.v) << k.what;
            EXPECT_EQ(0.0f, c.w) << k.what;
        }
    }
}
