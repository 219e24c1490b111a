// Materials without a GL context: constructor defaults, counted names, copies, the swatch
// and the texture size table. Texture uploads are in Material_guitest.cpp.
#include "Base/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies four floats into a vector, because EXPECT_EQ on two float pointers would compare
// addresses and not the components. The pointer must reach at least four floats.
std::vector<float> colour(const float* c)
{
    return {c[0], c[1], c[2], c[3]};
}

// Gives the number at the end of a counted name by cutting off the eight letters of the prefix, so
// "Material12" gives 12. The prefix check is not fatal, so the parse still runs after it fails,
// and std::stoi throws if no digits follow.
int nameNumber(const Material& m)
{
    std::string name = m.name.cStr();
    EXPECT_EQ(name.rfind("Material", 0), 0u) << name;
    return std::stoi(name.substr(8));
}

} // namespace

TEST(Material, ConstructorDefaults)
{
    const float orange[4] = {1, 0.5f, 0, 0.25f};
    Material plain;
    Material fromFloats(0.5f, 0.25f, 1, 0.3f);
    Material fromColour(orange);

    EXPECT_EQ(colour(plain.diffuse), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(colour(plain.ambient), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(colour(fromFloats.diffuse), (std::vector<float>{0.5f, 0.25f, 1, 0.3f}));
    // Ambient takes red, green and blue from the constructor colour but keeps its own alpha of 1,
    // so the 0.3 reaches only diffuse. The colour array constructor does the same with its 0.25.
    EXPECT_EQ(colour(fromFloats.ambient), (std::vector<float>{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(colour(fromColour.diffuse), (std::vector<float>{1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(colour(fromColour.ambient), (std::vector<float>{1, 0.5f, 0, 1}));
    for (const Material* m : {&plain, &fromFloats, &fromColour}) {
        EXPECT_EQ(colour(m->specular), (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(colour(m->emission), (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(m->shininess, 127);
        EXPECT_EQ(m->textureEnvMode, 8448);
        EXPECT_EQ(m->textureId, 0u);
        EXPECT_FALSE(m->hasTexture());
        EXPECT_STREQ(m->textureFileName.cStr(), "");
        EXPECT_EQ(m->index, 0);
        EXPECT_EQ(m->aspect, 1.0f);
        EXPECT_FALSE(m->swatch.hasData());
    }
}

TEST(Material, NamesCountUpAndCopiesKeepTheirSourcesName)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    Material first;
    Material second(1, 0, 0, 1);
    Material third(grey);
    // The counter is static and other tests in the same process also use up numbers, so only
    // distances from the first name are checked, not fixed values.
    int n = nameNumber(first);
    EXPECT_EQ(nameNumber(second), n + 1);
    EXPECT_EQ(nameNumber(third), n + 2);
    // The counter holds the next number to hand out: the three materials took n to n + 2, which
    // leaves n + 3.
    EXPECT_EQ(Material::assignedNameInt, n + 3);

    third.index = 7;
    third.setShininess(20);
    third.setSpecularRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    third.textureEnvMode = 7681; // GL_REPLACE
    Material copy(third);
    EXPECT_EQ(copy.name, third.name);
    // A copy takes over its source's name and uses up no number, so two materials can share a
    // name.
    EXPECT_EQ(Material::assignedNameInt, n + 3);
    // The index is the one changed field here that does not travel with the copy: 7 in the source,
    // 0 in the copy.
    EXPECT_EQ(copy.index, 0);
    EXPECT_EQ(copy.shininess, 20);
    EXPECT_EQ(copy.textureEnvMode, 7681);
    EXPECT_EQ(colour(copy.specular), colour(third.specular));
    EXPECT_EQ(colour(copy.diffuse), colour(third.diffuse));
    EXPECT_FALSE(copy.hasTexture());
}

TEST(Material, SettersAndGetters)
{
    Material m;
    const float c[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    m.setAmbient(c);
    m.setEmission(c);
    m.setDiffuseRGBA(0.9f, 0.8f, 0.7f, 0.6f);
    float r = -1, g = -1, b = -1;
    m.getAmbient(r, g, b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // Filling with -1 shows which elements the getter writes.
    float rgba[4] = {-1, -1, -1, -1};
    m.getDiffuse(rgba);
    EXPECT_EQ(colour(rgba), (std::vector<float>{0.9f, 0.8f, 0.7f, -1})); // alpha not copied
    EXPECT_EQ(colour(m.emission), colour(c));
}

TEST(Material, TextureSizeTable)
{
    // Indices 0 to 3 have sizes of their own. An index outside them, whether just past the end,
    // negative or far too large, falls back to 512, the size of index 1.
    const int index[] = {0, 1, 2, 3, 4, -1, 1000};
    const int size[] = {128, 512, 1024, 2048, 512, 512, 512};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(Material::textureSizeFor(index[i]), size[i]) << index[i];
    EXPECT_EQ(Material::textureResolution, 1);
}

TEST(Material, SwatchFollowsTheDiffuseColour)
{
    Material m(1, 0.5f, 0, 1);
    Image* swatch = m.swatchImage();
    ASSERT_EQ(swatch->width, 100);
    ASSERT_EQ(swatch->height, 100);
    ASSERT_EQ(swatch->format, 1);
    // Each pixel has four bytes. A component is scaled by 255 and cut, not rounded, so 0.5 gives
    // 127.5 and is stored as 127.
    for (int i = 0; i < 100 * 100; i++) {
        const unsigned char* p = swatch->pixels() + i * 4;
        ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 127, 0, 255})) << i;
    }
    m.setDiffuseRGBA(0, 0, 1, 1);
    // Pixel 5050 is row 50, column 50 of the 100 by 100 swatch. The image is asked for again after
    // the colour change, since swatchImage() is the call that has to show the new colour.
    const unsigned char* p = m.swatchImage()->pixels() + 5050 * 4;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 255, 255}));

    // Components beyond 0..1 are clamped, not wrapped around.
    m.setDiffuseRGBA(1.5f, -0.5f, 0.5f, 1);
    // Without the clamp, 1.5 would scale to 382 and wrap to 126 in a byte.
    p = m.swatchImage()->pixels();
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 0, 127}));
}

TEST(Material, TexturesThatCannotBeSetChangeNothing)
{
    Material m;
    EXPECT_FALSE(m.setTextureImage(Image()));
    EXPECT_FALSE(m.setTextureImage(Image(4, 4, 1))); // no GL context here: no texture name
    EXPECT_FALSE(m.hasTexture());
    Image wide(6, 3, 1);
    wide.name = "wide.png";
    // The image has a name and is twice as wide as it is high, so the checks below would show a
    // file name or aspect stored before the upload was known to work.
    EXPECT_FALSE(m.setTextureImage(wide));
    EXPECT_FALSE(m.hasTexture());
    EXPECT_STREQ(m.textureFileName.cStr(), "");
    EXPECT_EQ(m.aspect, 1.0f);
    EXPECT_TRUE(m.loadTexture("")); // no texture to remove: still true
    // The loader is static and shared with other tests, so it is put back after the failing load.
    // The check in between must stay an EXPECT, because an ASSERT would return before the loader
    // is restored.
    ImageLoader* installed = Image::staticImageLoader;
    Image::setImageLoader(nullptr);
    EXPECT_FALSE(m.loadTexture("/no/such/texture.png"));
    Image::setImageLoader(installed);
    EXPECT_FALSE(m.hasTexture());
    EXPECT_EQ(m.aspect, 1.0f);
}
