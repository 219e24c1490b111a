// The normal- and displacement-map drivers on small shapes: what lands in covered and
// uncovered pixels, the level they bake at, and when they refuse.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/Vertex.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int size = 32;

// Texture coordinates u = x * uScale, v = y on every corner (the quad spans the unit square).
void mapByPosition(InnerShape& mesh, float uScale)
{
    // Only x and y are used, so on a cube the two faces across z share the same pixels and the
    // four sides shrink to lines.
    for (Face* f : mesh.faces)
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x * uScale;
            c.v = c.vertex->y;
        }
}

const unsigned char* pixel(const Image& image, int x, int y)
{
    return image.data + (size_t(y) * image.width + x) * image.bytesPerPixel;
}

// Alpha is left out, so a pixel counts as black whatever its fourth byte holds.
bool isBlack(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The quad's normal encoded: (0, 0, 1) or (0, 0, -1) whichever way it faces.
void expectEncodedNormal(const unsigned char* p, const Vertex* v)
{
    EXPECT_EQ(128, p[0]);
    EXPECT_EQ(128, p[1]);
    // The encoding is n * 127 + 128, cut to an integer: 0 gives 128, 1 gives 255 and -1 gives 1.
    EXPECT_EQ(int(v->normal.z * 127.0f + 128.0f), int(p[2]));
}

} // namespace

TEST(ShapeMapGeneration, NormalColourDecodesWithinOneStep)
{
    const float values[] = {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f};
    for (float x : values)
        for (float y : values) {
            // Cutting to an integer loses less than one step, hence the tolerance of 1/127. For
            // example 0.3 becomes 166.1, stored as 166, which stands for 38 / 127 = 0.299.
            const unsigned char rgb[3] = {(unsigned char)int(127 * x + 128), (unsigned char)int(127 * y + 128),
                                          (unsigned char)int(127 * -x + 128)};
            Point3D p;
            p.setFromNormalColor(rgb);
            EXPECT_NEAR(x, p.x, 1.0f / 127.0f);
            EXPECT_NEAR(y, p.y, 1.0f / 127.0f);
            EXPECT_NEAR(-x, p.z, 1.0f / 127.0f);
        }
}

TEST(ShapeMapGeneration, FlatQuadWithoutSourcesInBothSpaces)
{
    for (bool tangent : {false, true}) {
        Shape quad;
        buildQuad(quad);
        mapByPosition(quad, 1.0f);
        Image image(size, size, 1);
        // With an empty source list the shape's own surface is what gets baked.
        GrowArray<InnerShape*> none;
        ASSERT_TRUE(quad.generateNormalMap(&image, none, tangent, size * size, 1.0f));
        const Vertex* v = quad.vertices.data[0];
        for (int y = 1; y < size; y += 5)
            for (int x = 1; x < size; x += 5) {
                const unsigned char* p = pixel(image, x, y);
                if (tangent) {
                    // In tangent space a flat surface's normal is the z axis itself, (0, 0, 1), so
                    // the colour is (128, 128, 255) whichever way the quad faces. In the other
                    // space the sign of z shows.
                    EXPECT_NEAR(128, p[0], 1);
                    EXPECT_NEAR(128, p[1], 1);
                    EXPECT_NEAR(255, p[2], 1);
                } else {
                    expectEncodedNormal(p, v);
                }
                EXPECT_EQ(255, p[3]);
            }
    }
}

TEST(ShapeMapGeneration, PixelsOutsideTheCageLayoutEndBlack)
{
    // The cage covers the left half of the texture; the bake, made at an eighth of the size
    // and scaled back, spills past it.
    for (bool tangent : {false, true}) {
        Shape cage;
        buildQuad(cage);
        mapByPosition(cage, 0.5f);
        Shape detail;
        buildQuad(detail);
        GrowArray<InnerShape*> sources;
        sources.append(&detail);

        Image raw(64, 64, 1);
        // This first bake goes straight to bakeNormalMap, without the clean-up of the driver, to
        // prove that paint really lands outside the layout. Without that proof the black pixels
        // below would show nothing.
        cage.refresh(true, true, 1);
        cage.bakeNormalMap(&raw, sources, 64, 1.0f);
        bool spills = false;
        for (int y = 0; y < 64; y++)
            for (int x = 36; x < 64; x++)
                spills = spills || !isBlack(raw.data + (size_t(y) * 64 + x) * 4);
        ASSERT_TRUE(spills) << "the fixture no longer spills past the layout";

        Image image(64, 64, 1);
        ASSERT_TRUE(cage.generateNormalMap(&image, sources, tangent, 64, 1.0f));
        for (int y = 0; y < 64; y++)
            for (int x = 36; x < 64; x++)
                ASSERT_TRUE(isBlack(image.data + (size_t(y) * 64 + x) * 4)) << x << "," << y << " " << tangent;
        // Column 10 lies inside the layout and must keep its paint, so an image that was blackened
        // throughout fails.
        EXPECT_FALSE(isBlack(image.data + (size_t(32) * 64 + 10) * 4));
    }
}

TEST(ShapeMapGeneration, OwnSurfaceIsBakedAtTheHighestLevelAndTheShownLevelComesBack)
{
    Shape cube;
    buildCube(cube);
    mapByPosition(cube, 1.0f);
    cube.setDisplayLevel(2);
    // Going to 2 and back to 0 leaves both levels built while the cage is shown, so the level
    // baked and the level displayed differ.
    cube.setDisplayLevel(0);
    ASSERT_EQ(2, cube.highestLevel());

    Image image(size, size, 1);
    GrowArray<InnerShape*> none;
    ASSERT_TRUE(cube.generateNormalMap(&image, none, false, size * size, 1.0f));
    EXPECT_EQ(0, cube.displayLevel());

    // What the highest level paints, masked and padded the same way, and not what the cage
    // paints.
    Shape reference;
    buildCube(reference);
    mapByPosition(reference, 1.0f);
    reference.setDisplayLevel(2);
    // The levels are painted by their own corners' coordinates, so the cage's must be passed down
    // before rendering.
    reference.propagateUVsToLevels();
    reference.refresh(true, true, 1);
    Image expected(size, size, 1);
    reference.displayLevelMesh()->renderNormalsToImage(&expected);
    Image cageOnly(size, size, 1);
    reference.renderNormalsToImage(&cageOnly);
    // The mask is the cage's own painted area grown by one pixel. Whatever the level paints beyond
    // it is cleared, and only then is the result padded by two; padding first would have its outer
    // pixels cut off again.
    Image mask(size, size, 1);
    reference.renderNormalsToImage(&mask);
    mask.padEdges(1);
    for (int i = 0; i < size * size; i++)
        if (isBlack(mask.data + 4 * i))
            std::memset(expected.data + 4 * i, 0, 3);
    expected.padEdges(2);
    int differences = 0, fromCage = 0;
    for (int i = 0; i < size * size; i++) {
        // memcmp looks at three bytes, so alpha is not compared, and each differing pixel counts
        // once however many channels differ.
        differences += std::memcmp(expected.data + 4 * i, image.data + 4 * i, 3) != 0;
        fromCage += std::memcmp(cageOnly.data + 4 * i, image.data + 4 * i, 3) != 0;
    }
    EXPECT_EQ(0, differences);
    EXPECT_GT(fromCage, 0);
}

TEST(ShapeMapGeneration, DisplacementWithoutSourcesNeedsALevelAboveTheCage)
{
    Shape grid;
    buildGrid(grid, 3, 3);
    for (Face* f : grid.faces)
        for (FaceCorner& c : f->corners) {
            // The grid is 3 units wide and high, so dividing by 3 fills the texture exactly.
            c.u = c.vertex->x / 3.0f;
            c.v = c.vertex->y / 3.0f;
        }
    GrowArray<InnerShape*> none;
    Image image(size, size, 1);
    // A sentinel in every byte: a refusal must come before anything is written to the image.
    image.fill(7, 7, 7, 7);
    EXPECT_FALSE(grid.generateDisplacementMap(&image, none, false, size * size, 1.0f));
    for (int i = 0; i < size * size * 4; i++)
        ASSERT_EQ(7, image.data[i]) << "untouched";
    EXPECT_EQ(0, grid.displayLevel());

    // With levels, the flat grid's own subdivided surface lies on it: no displacement.
    grid.setDisplayLevel(2);
    grid.setDisplayLevel(0);
    EXPECT_TRUE(grid.generateDisplacementMap(&image, none, false, size * size, 1.0f));
    EXPECT_EQ(0, grid.displayLevel());
    const unsigned char* middle = pixel(image, size / 2, size / 2);
    // 128 is the middle of the byte range and stands for zero displacement.
    EXPECT_NEAR(128, middle[0], 1);

    // The grid has levels by now, so these refusals can only come from the image, which has no
    // pixels.
    Image empty;
    EXPECT_FALSE(grid.generateDisplacementMap(&empty, none, false, size * size, 1.0f));
    EXPECT_FALSE(grid.generateNormalMap(&empty, none, false, size * size, 1.0f));
}
