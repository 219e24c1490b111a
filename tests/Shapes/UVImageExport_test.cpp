// Drawing a layout's edges into an image: edges of the square stay on the image.
#include "Shapes/UVImageExport.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

bool lit(const Image& image, int x, int y) { return image.data[(x + y * image.width) * image.bytesPerPixel] == 200; }

TEST(UVImageExport, EdgesOfTheSquareLandOnTheImagesEdges)
{
    InnerShape quad;
    buildQuad(quad);
    Face* f = quad.faces.data[0];
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
        f->corners.data[k].u = uv[k][0];
        f->corners.data[k].v = uv[k][1];
    }
    Image image(512, 512, 1);
    const unsigned char colour[3] = {200, 100, 50};
    GrowArray<Face*> list(quad.faces);
    drawUVEdges(list, &image, colour);
    // u = 1 on the last column (not wrapped to the first), v = 0 on row 0, v = 1 on the last row.
    EXPECT_TRUE(lit(image, 511, 256));
    EXPECT_TRUE(lit(image, 0, 256));
    EXPECT_TRUE(lit(image, 256, 0));
    EXPECT_TRUE(lit(image, 256, 511));
    EXPECT_FALSE(lit(image, 256, 256));
    EXPECT_EQ(255, image.data[(511 + 256 * 512) * 4 + 3]);
}

TEST(UVImageExport, WildCoordinatesAreClampedOrRefused)
{
    InnerShape tri;
    Vertex* a = addVertex(tri, 0, 0, 0);
    Vertex* b = addVertex(tri, 1, 0, 0);
    Vertex* c = addVertex(tri, 1, 1, 0);
    addFace(tri, {a, b, c});
    Face* f = tri.faces.data[0];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float uv[3][2] = {{-5, 0.5f}, {7, 0.5f}, {nan, 1e30f}};
    for (int k = 0; k < 3; k++) {
        f->corners.data[k].u = uv[k][0];
        f->corners.data[k].v = uv[k][1];
    }
    Image image(16, 16, 0);
    const unsigned char colour[3] = {200, 200, 200};
    GrowArray<Face*> list(tri.faces);
    drawUVEdges(list, &image, colour);
    // Only the edge between the two finite corners is drawn, clamped across the row.
    int litCount = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            litCount += lit(image, x, y);
    EXPECT_EQ(16, litCount);
    EXPECT_TRUE(lit(image, 0, 8));
    EXPECT_TRUE(lit(image, 15, 8));
}

} // namespace
