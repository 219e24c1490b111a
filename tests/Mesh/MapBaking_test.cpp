#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/InnerShape.h"
#include "Base/StatusReporter.h"
#include "Mesh/BoxTree.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"
#include "support/RecordingStatusWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(const Image& image, int column, int row)
{
    const unsigned char* p = image.data + (int64_t(row) * image.width + column) * image.bytesPerPixel;
    return {p[0], p[1], p[2], p[3]};
}

bool isEmpty(const Image& image, int column, int row)
{
    Rgba p = pixel(image, column, row);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

int emptyPixels(const Image& image)
{
    int n = 0;
    for (int row = 0; row < image.height; row++)
        for (int column = 0; column < image.width; column++)
            n += isEmpty(image, column, row);
    return n;
}

// A face through the points, texture coordinates (u, v) given per corner, vertex normals
// (0, 0, 1).
Face* addMappedFace(InnerShape& mesh, const std::vector<std::array<float, 5>>& corners)
{
    Face* f = addFace(mesh, {});
    for (const auto& c : corners) {
        Vertex* v = addVertex(mesh, c[0], c[1], c[2]);
        v->normal.set(0, 0, 1);
        f->appendVertex(v);
        f->corners.last().u = c[3];
        f->corners.last().v = c[4];
    }
    return f;
}

// The unit square at height z, mapped onto the whole texture (u = x, v = y), normals up.
Face* addMappedSquare(InnerShape& mesh, float z)
{
    return addMappedFace(mesh, {{0, 0, z, 0, 0}, {1, 0, z, 1, 0}, {1, 1, z, 1, 1}, {0, 1, z, 0, 1}});
}

// A plane z = z0 + slope * x well beyond the unit square, as one quad.
void buildSourcePlane(InnerShape& mesh, float z0, float slope = 0.0f)
{
    Vertex* a = addVertex(mesh, -1, -1, z0 - slope);
    Vertex* b = addVertex(mesh, 2, -1, z0 + 2 * slope);
    Vertex* c = addVertex(mesh, 2, 2, z0 + 2 * slope);
    Vertex* d = addVertex(mesh, -1, 2, z0 - slope);
    addFace(mesh, {a, b, c, d});
    mesh.finishTopology();
    for (Face* f : mesh.faces)
        f->computeNormal();
}

GrowArray<InnerShape*> sourceList(InnerShape& source)
{
    GrowArray<InnerShape*> list;
    list.append(&source);
    return list;
}

// ---- Displacement

TEST(MapBaking, DisplacementGreyFollowsTheSignedDistanceAndIsClamped)
{
    struct Case {
        float sourceHeight;
        int grey;
    } cases[] = {
        {0.0f, 128},   // on the surface
        {0.25f, 191},  // L / 4 outside: 128 + 63.5
        {-0.25f, 64},  // L / 4 inside
        {0.75f, 255},  // beyond L / 2: clamped, not wrapped
        {-0.75f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceHeight));
        InnerShape target, source;
        addMappedSquare(target, 0.0f);
        buildSourcePlane(source, c.sourceHeight);
        Image image(8, 8, 1);
        target.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
        EXPECT_MESH_VALID(source);
        ASSERT_EQ(8, image.width);
        for (int row = 0; row < 8; row++)
            for (int column = 0; column < 8; column++)
                EXPECT_EQ((Rgba{c.grey, c.grey, c.grey, 255}), pixel(image, column, row))
                    << column << ", " << row;
    }
}

TEST(MapBaking, TheFirstSampleOfATexelKeepsIt)
{
    // Two target faces over the same texels, one under the source and one above it.
    for (bool lowFirst : {true, false}) {
        InnerShape target, source;
        addMappedSquare(target, lowFirst ? 0.0f : 0.5f);
        addMappedSquare(target, lowFirst ? 0.5f : 0.0f);
        buildSourcePlane(source, 0.25f);
        Image image(8, 8, 1);
        target.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
        const int grey = lowFirst ? 191 : 64;
        EXPECT_EQ((Rgba{grey, grey, grey, 255}), pixel(image, 3, 3));
        EXPECT_EQ(0, emptyPixels(image));
    }
}

// ---- Normal maps

TEST(MapBaking, AFlatSourceGivesItsFaceNormalAndKeepsZeroVertexNormals)
{
    InnerShape target, source;
    addMappedSquare(target, 0.0f);
    buildSourcePlane(source, 0.1f, 0.2f); // tilted about y; shown flat
    for (Vertex* v : source.vertices)
        v->normal.set(1, 0, 0); // stale normals, which a flat mesh must not show
    ASSERT_FALSE(source.isSmoothShaded());
    const Point3D n = source.faces.data[0]->normal;
    Image image(8, 8, 1);
    target.bakeNormalMap(&image, sourceList(source), 1000000, 1.0f);
    const Rgba expected = {int(n.x * 127 + 128), int(n.y * 127 + 128), int(n.z * 127 + 128), 255};
    EXPECT_EQ(expected, pixel(image, 2, 5));
    EXPECT_EQ(0, emptyPixels(image));
    for (Vertex* v : source.vertices) {
        EXPECT_EQ(0.0f, v->normal.x);
        EXPECT_EQ(0.0f, v->normal.y);
        EXPECT_EQ(0.0f, v->normal.z);
    }
}

TEST(MapBaking, ASmoothSourceGivesInterpolatedUnnormalisedNormals)
{
    InnerShape target, source;
    addMappedSquare(target, 0.0f);
    buildSourcePlane(source, 0.1f);
    source.setShadingMode(ShadingSmooth);
    // Up at x = -1, along +x at x = 2: in between the blend is linear in x and shorter than 1.
    for (Vertex* v : source.vertices)
        v->normal.set(v->x < 0 ? 0.0f : 1.0f, 0.0f, v->x < 0 ? 1.0f : 0.0f);
    Image image(8, 8, 1);
    target.bakeNormalMap(&image, sourceList(source), 1000000, 1.0f);
    // Column 2 samples u = x = 0.25: weight (0.25 + 1) / 3 of the +x normal.
    const float w = 1.25f / 3.0f;
    EXPECT_EQ((Rgba{int(w * 127 + 128), 128, int((1 - w) * 127 + 128), 255}), pixel(image, 2, 4));
    EXPECT_EQ(1.0f, source.vertices.data[1]->normal.x); // smooth sources keep their normals
}

// ---- Working size

// The source is one quad that every ray hits, so every cast ray costs exactly two
// triangle tests: the count tells the working size.
TEST(MapBaking, TheSampleBudgetSetsTheWorkingSize)
{
    struct Case {
        int width, height, samples;
        int64_t workingPixels;
    } cases[] = {
        {512, 512, 1000000, 512 * 512},   // under the budget: not resized
        {2048, 2048, 1000000, 1000 * 1000}, // baked at 1000 x 1000 and scaled back
        {1 << 20, 2, 4096, 46340 * 1},    // W * samples leaves the int range
        {16, 16, 0, 1},                   // the budget is at least 1
        {1000, 1, 10, 100 * 1},           // H' is at least 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        InnerShape target, source;
        addMappedSquare(target, 0.0f);
        buildSourcePlane(source, 0.0f);
        Image image(c.width, c.height, 1);
        const int before = IntersectData::totalIntersections.load();
        target.bakeDisplacementMap(&image, sourceList(source), c.samples, 1.0f);
        EXPECT_EQ(2 * c.workingPixels, IntersectData::totalIntersections.load() - before);
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        EXPECT_EQ((Rgba{128, 128, 128, 255}), pixel(image, c.width / 2, c.height / 2));
    }
}

TEST(MapBaking, AnImageWithoutPixelsIsLeftAlone)
{
    InnerShape target, source;
    addMappedSquare(target, 0.0f);
    buildSourcePlane(source, 0.0f);
    for (Vertex* v : source.vertices)
        v->normal.set(0, 0, 1);
    Image image;
    target.bakeNormalMap(&image, sourceList(source), 1000000, 1.0f);
    target.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
    EXPECT_FALSE(image.hasData());
    EXPECT_EQ(0, image.width);
    EXPECT_EQ(1.0f, source.vertices.data[0]->normal.z);
}

TEST(MapBaking, NoSourcesOrNoFacesLeaveTheImageEmpty)
{
    InnerShape target, source, bare;
    addMappedSquare(target, 0.0f);
    buildSourcePlane(source, 0.0f);
    Image image(8, 8, 1);
    image.fill(9, 9, 9, 9);
    target.bakeNormalMap(&image, GrowArray<InnerShape*>(), 1000000, 1.0f);
    EXPECT_EQ(64, emptyPixels(image));
    image.fill(9, 9, 9, 9);
    bare.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
    EXPECT_EQ(64, emptyPixels(image));
}

// ---- Rows

TEST(MapBaking, VOfOneLandsOnTheLastRowAndVOfZeroNowhere)
{
    // Thin strips along v = 0 and along v = 1 of a 16 x 16 map.
    InnerShape bottom, top, source;
    addMappedFace(bottom, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0.01f, 0, 1, 0.01f}, {0, 0.01f, 0, 0, 0.01f}});
    addMappedFace(top, {{0, 0.99f, 0, 0, 0.99f}, {1, 0.99f, 0, 1, 0.99f}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}});
    buildSourcePlane(source, 0.0f);

    Image image(16, 16, 1);
    bottom.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
    EXPECT_EQ(256, emptyPixels(image));

    top.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
    EXPECT_FALSE(isEmpty(image, 15, 15));
    for (int row = 0; row < 15; row++)
        for (int column = 0; column < 16; column++)
            EXPECT_TRUE(isEmpty(image, column, row)) << column << ", " << row;

    // The painted own normals put the same triangle on the same row.
    Image painted(16, 16, 1);
    top.renderNormalsToImage(&painted);
    EXPECT_FALSE(isEmpty(painted, 15, 15));
    EXPECT_TRUE(isEmpty(painted, 8, 0));
}

TEST(MapBaking, TextureCoordinatesFarOutsideBakeWithoutFault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    InnerShape target, source;
    addMappedFace(target, {{0, 0, 0, 1e6f, -1e6f}, {1, 0, 0, -1e6f, 1e6f}, {1, 1, 0, 1e6f, 1e6f}});
    addMappedFace(target, {{0, 0, 0, 1e30f, -1e30f}, {1, 0, 0, -3e38f, 3e38f}, {1, 1, 0, 0.5f, 0.5f}});
    addMappedFace(target, {{0, 0, 0, nan, 0}, {1, 0, 0, 1, inf}, {1, 1, 0, 0.5f, 0.5f}});
    addMappedFace(target, {{0, 0, 0, -7, -7}, {1, 0, 0, -6, -7}, {1, 1, 0, -6, -6}});
    addMappedSquare(target, 0.0f);
    buildSourcePlane(source, 0.0f);
    Image image(4096, 4096, 1);
    target.bakeDisplacementMap(&image, sourceList(source), 10000, 1.0f);
    EXPECT_EQ(4096, image.width);
    EXPECT_EQ(4096, image.height);
    EXPECT_EQ((Rgba{128, 128, 128, 255}), pixel(image, 2048, 2048));

    Image small(64, 64, 1);
    target.bakeNormalMap(&small, sourceList(source), 1000000, 1.0f);
    target.renderNormalsToImage(&small);
    target.renderTangentsToImage(&small);
}

// ---- Progress

class MapBakingProgress : public RecordingStatusTest {};

TEST_F(MapBakingProgress, EveryFaceCountsAndTheBakeEndsAt100)
{
    InnerShape target, source;
    addMappedSquare(target, 0.0f);
    addMappedFace(target, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}}); // skipped, still counted
    addMappedSquare(target, 0.0f);
    addMappedSquare(target, 0.0f);
    buildSourcePlane(source, 0.0f);
    Image image(8, 8, 1);
    target.bakeNormalMap(&image, sourceList(source), 1000000, 1.0f);
    const std::vector<std::string> expected = {
        "Raycasting Normal Map 0% Completed", "Raycasting Normal Map 24% Completed",
        "Raycasting Normal Map 49% Completed", "Raycasting Normal Map 73% Completed",
        "", // 100: the task is finished and leaves the list
    };
    EXPECT_EQ(expected, window.messages);
}

TEST_F(MapBakingProgress, AnUnchangedPercentIsNotReportedAgain)
{
    InnerShape target, source;
    for (int i = 0; i < 300; i++)
        addMappedFace(target, {{0, 0, 0, 0, 0}, {1, 0, 0, 0.01f, 0}, {1, 1, 0, 0.01f, 0.01f}});
    buildSourcePlane(source, 0.0f);
    Image image(8, 8, 1);
    target.bakeDisplacementMap(&image, sourceList(source), 1000000, 1.0f);
    ASSERT_EQ(99u, window.messages.size()); // 0 .. 97, then the finish
    EXPECT_EQ("Raycasting Displacement Map 0% Completed", window.messages.front());
    EXPECT_EQ("Raycasting Displacement Map 97% Completed", window.messages[97]);
    EXPECT_EQ("", window.messages.back());
}

// ---- Painted normals and tangents

TEST(SurfaceVectorImages, OwnNormalsArePaintedOverTheTextureArea)
{
    InnerShape mesh;
    Face* f = addMappedFace(mesh, {{0, 0, 0, 0, 0}, {1, 0, 0, 0.5f, 0}, {1, 1, 0, 0.5f, 1}, {0, 1, 0, 0, 1}});
    for (const FaceCorner& c : f->corners)
        c.vertex->normal.set(1, 0, 0);
    Image image(16, 16, 1);
    mesh.renderNormalsToImage(&image);
    EXPECT_EQ((Rgba{255, 128, 128, 255}), pixel(image, 3, 8));
    EXPECT_TRUE(isEmpty(image, 12, 8)); // outside the face's texture area
    EXPECT_FLOAT_EQ(1.0f, f->normal.z); // recomputed
}

struct TangentCase {
    const char* name;
    // u, v of corners (0,0), (1,0), (1,1), (0,1) of a unit square.
    float uv[4][2];
    Rgba colour;
};

TEST(SurfaceVectorImages, TangentsPointWhereUGrows)
{
    const TangentCase cases[] = {
        {"u along +x", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {255, 128, 128, 255}},
        {"u along -x", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {1, 128, 128, 255}},
        {"u along +y", {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {128, 255, 128, 255}},
    };
    for (const TangentCase& c : cases) {
        SCOPED_TRACE(c.name);
        InnerShape mesh;
        const float x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1};
        std::vector<std::array<float, 5>> corners;
        for (int k = 0; k < 4; k++)
            corners.push_back({x[k], y[k], 0, c.uv[k][0], c.uv[k][1]});
        addMappedFace(mesh, corners);
        mesh.finishTopology();
        Image image(16, 16, 1);
        mesh.renderTangentsToImage(&image);
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(c.colour, pixel(image, 5, 9));
        EXPECT_EQ(c.colour, pixel(image, 12, 3));
    }
}

TEST(SurfaceVectorImages, CornersOnASeamTakeTangentsFromTheirOwnSide)
{
    // Two squares sharing the edge x = 1; the right one's texture is mirrored, so its u runs
    // towards -x and the shared vertices have other texture coordinates on each side.
    InnerShape mesh;
    Vertex* v[6];
    for (int k = 0; k < 6; k++) {
        v[k] = addVertex(mesh, float(k % 3), float(k / 3), 0);
        v[k]->normal.set(0, 0, 1);
    }
    Face* left = addFace(mesh, {v[0], v[1], v[4], v[3]});
    Face* right = addFace(mesh, {v[1], v[2], v[5], v[4]});
    const float leftUv[4][2] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    const float rightUv[4][2] = {{1, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}};
    for (int k = 0; k < 4; k++) {
        left->corners.data[k].u = leftUv[k][0];
        left->corners.data[k].v = leftUv[k][1];
        right->corners.data[k].u = rightUv[k][0];
        right->corners.data[k].v = rightUv[k][1];
    }
    mesh.finishTopology();
    Image image(32, 32, 1);
    mesh.renderTangentsToImage(&image);
    EXPECT_MESH_VALID(mesh);
    // Right next to the seam on both sides, the full tangent of that side.
    for (int row : {2, 16, 29}) {
        EXPECT_EQ((Rgba{255, 128, 128, 255}), pixel(image, 15, row)) << row;
        EXPECT_EQ((Rgba{1, 128, 128, 255}), pixel(image, 17, row)) << row;
    }
}

TEST(SurfaceVectorImages, ADegenerateTextureFrameGivesNoTangent)
{
    // Every corner at one texture point: det 0 everywhere, so the tangent is zero (grey),
    // never a colour made from a division by zero.
    InnerShape mesh;
    addMappedFace(mesh, {{0, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 0.5f, 0.5f}, {1, 1, 0, 0.5f, 0.5f}});
    mesh.finishTopology();
    Image image(8, 8, 1);
    mesh.renderTangentsToImage(&image);
    EXPECT_EQ((Rgba{128, 128, 128, 255}), pixel(image, 4, 4));
    EXPECT_EQ(63, emptyPixels(image));
}

} // namespace
