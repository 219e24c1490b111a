// Material textures in a real GL context: the uploaded size follows the resolution setting,
// the aspect and file name are recorded, rows go up the right way, and copies keep their
// source's texture even when it came from memory or its file has gone.
#include "Base/Image.h"
#include "Base/Material.h"
#include "Base/QtImageLoader.h"

#include <QDir>
#include <QFile>
#include <QGLWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives each test a visible widget whose GL context is current and a Qt image loader installed
// process-wide, then puts the previous loader and resolution setting back. Materials are locals of
// the test bodies, so they upload, copy and delete their textures while that context still exists;
// one kept in the fixture or a static could outlive it. The two static helpers read a texture back
// from GL for comparison.
class MaterialGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousLoader = Image::staticImageLoader;
        Image::setImageLoader(&loader);
        previousResolution = Material::textureResolution;
        widget.reset(new QGLWidget);
        widget->resize(32, 32);
        widget->show();
        widget->makeCurrent();
        // A fatal failure here makes gtest skip the test body, so no GL call there runs without a
        // valid context. TearDown still runs, which is why the old settings are saved first.
        ASSERT_TRUE(widget->context()->isValid());
    }
    void TearDown() override
    {
        Material::textureResolution = previousResolution;
        // The static pointer must stop referring to the loader member before the fixture is
        // destroyed, or it would dangle into the next test.
        Image::setImageLoader(previousLoader);
    }

    // The width and height of level 0 of a texture, read back from GL.
    static std::pair<int, int> textureSize(unsigned id)
    {
        // The texture stays bound on return. texturePixels relies on that for its glGetTexImage
        // call.
        glBindTexture(GL_TEXTURE_2D, id);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        return {w, h};
    }
    static std::vector<unsigned char> texturePixels(unsigned id)
    {
        std::pair<int, int> size = textureSize(id);
        std::vector<unsigned char> pixels(size_t(size.first) * size.second * 4);
        // Rows are read without padding, so row y starts at y * width * 4, as the buffer's size
        // assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    qtImageLoader loader;
    ImageLoader* previousLoader = nullptr;
    int previousResolution = 1;
    std::unique_ptr<QGLWidget> widget;
};

// Red bottom half (rows from 0), blue top half.
Image twoTone(int width, int height)
{
    Image image(width, height, 1);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned char* p = image.data + (y * width + x) * 4;
            // Green is not written, so the expected 0 in the texel checks comes from how the image
            // was constructed. The halves are equal only for an even height.
            p[0] = y < height / 2 ? 255 : 0;
            p[2] = y < height / 2 ? 0 : 255;
            p[3] = 255;
        }
    }
    return image;
}

} // namespace

TEST_F(MaterialGL, TextureUploadsAtTheSelectedSizeWithItsAspect)
{
    Image image = twoTone(300, 150);
    image.name = "/textures/wall.png";
    struct Case {
        int resolution;
        int size;
    } cases[] = {{1, 512}, {0, 128}, {2, 1024}, {3, 2048}, {9, 512}};
    for (const Case& c : cases) {
        Material::textureResolution = c.resolution;
        Material m;
        ASSERT_TRUE(m.setTextureImage(image));
        ASSERT_TRUE(m.hasTexture());
        EXPECT_EQ(textureSize(m.textureId), std::make_pair(c.size, c.size)) << "resolution " << c.resolution;
        // The aspect is that of the source picture, 300 / 150 = 2, although the texture itself is
        // square.
        EXPECT_FLOAT_EQ(m.aspect, 2.0f);
        EXPECT_STREQ(m.textureFileName.cStr(), "/textures/wall.png");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(MaterialGL, TextureRowsGoUpAndTheSwatchShowsThePicture)
{
    Material::textureResolution = 0;
    Material m;
    ASSERT_TRUE(m.setTextureImage(twoTone(64, 64)));
    std::vector<unsigned char> texels = texturePixels(m.textureId);
    ASSERT_EQ(texels.size(), size_t(128 * 128 * 4));
    // The first row of the texture (t = 0, the bottom) is red, the last blue.
    EXPECT_EQ((std::vector<int>{texels[0], texels[1], texels[2]}), (std::vector<int>{255, 0, 0}));
    // Row 127 is the last of 128 and starts at byte 127 * 128 * 4 = 65024.
    const unsigned char* top = texels.data() + 127 * 128 * 4;
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{0, 0, 255}));

    Image* swatch = m.swatchImage();
    ASSERT_EQ(swatch->width, 100);
    EXPECT_EQ(swatch->pixels()[0], 255);                // bottom row red
    // Row 99 starts at byte 39600, and + 2 picks the blue byte of its first pixel.
    EXPECT_EQ(swatch->pixels()[99 * 100 * 4 + 2], 255); // top row blue
    // A swatch redrawn from this green would have 0 in its red byte, so the 255 below shows the
    // picture survived.
    m.setDiffuseRGBA(0, 1, 0, 1);
    EXPECT_EQ(m.swatchImage()->pixels()[0], 255); // a textured swatch keeps its picture
}

TEST_F(MaterialGL, ApplyBindsTheTextureAndSetsTheColours)
{
    Material::textureResolution = 0;
    Material m(0.25f, 0.5f, 0.75f, 1);
    m.setShininess(64);
    ASSERT_TRUE(m.setTextureImage(twoTone(4, 4)));
    // Unbinding first makes sure the binding found below was made by applyGL and is not left over
    // from the upload.
    glBindTexture(GL_TEXTURE_2D, 0);
    m.applyGL();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), m.textureId);
    GLfloat diffuse[4] = {0, 0, 0, 0}, shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(diffuse[2], 0.75f);
    EXPECT_FLOAT_EQ(shininess, 64);
    GLfloat mode = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(int(mode), GL_MODULATE);
}

TEST_F(MaterialGL, LoadingReplacingAndRemovingTextures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    GrowString file = GrowString::fromQString(folder.filePath("stone.png"));
    ASSERT_TRUE(twoTone(20, 10).save(file));

    Material::textureResolution = 0;
    Material m;
    ASSERT_TRUE(m.loadTexture(file));
    unsigned first = m.textureId;
    EXPECT_EQ(m.textureFileName, file);
    EXPECT_FLOAT_EQ(m.aspect, 2.0f);

    // A file that does not load keeps the texture there is.
    EXPECT_FALSE(m.loadTexture(GrowString::fromQString(folder.filePath("missing.png"))));
    EXPECT_EQ(m.textureId, first);
    EXPECT_EQ(m.textureFileName, file);

    ASSERT_TRUE(m.loadTexture(file)); // replaces: the old texture is deleted
    // GL may hand a deleted name out again, so the old name being alive is wrong only if the new
    // texture has a different one.
    EXPECT_FALSE(glIsTexture(first) && first != m.textureId);

    // The id is noted before the removal, as the material no longer has a texture to ask
    // afterwards.
    unsigned second = m.textureId;
    EXPECT_TRUE(m.loadTexture(""));
    EXPECT_FALSE(m.hasTexture());
    EXPECT_STREQ(m.textureFileName.cStr(), "");
    EXPECT_FALSE(glIsTexture(second));
}

TEST_F(MaterialGL, CopiesKeepTheTextureWhenItsFileHasGoneOrNeverExisted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    GrowString file = GrowString::fromQString(folder.filePath("brick.tga"));
    ASSERT_TRUE(twoTone(16, 32).save(file));

    Material::textureResolution = 0;
    Material fromFile;
    ASSERT_TRUE(fromFile.loadTexture(file));
    // With the file gone before the copy is made, the copy's pixels can only come from what the
    // source still holds.
    ASSERT_TRUE(QFile::remove(file.toQString()));
    Material fromMemory;
    ASSERT_TRUE(fromMemory.setTextureImage(twoTone(8, 8))); // no file at all

    for (Material* source : {&fromFile, &fromMemory}) {
        // Setting 3 would upload at 2048, so a copy that stays at 128 shows it took the source's
        // size.
        Material::textureResolution = 3; // a later setting does not resample the copy
        Material copy(*source);
        ASSERT_TRUE(copy.hasTexture());
        // Each material deletes its own texture when destroyed, so a shared id would leave the
        // source without its texture once the copy goes.
        EXPECT_NE(copy.textureId, source->textureId);
        EXPECT_EQ(textureSize(copy.textureId), std::make_pair(128, 128));
        EXPECT_EQ(texturePixels(copy.textureId), texturePixels(source->textureId));
        EXPECT_EQ(copy.textureFileName, source->textureFileName);
        EXPECT_EQ(copy.aspect, source->aspect);
        EXPECT_EQ(copy.name, source->name);
        ASSERT_TRUE(copy.swatch.hasData());
        EXPECT_EQ(std::vector<unsigned char>(copy.swatch.pixels(), copy.swatch.pixels() + copy.swatch.size),
                  std::vector<unsigned char>(source->swatch.pixels(), source->swatch.pixels() + source->swatch.size));
        // Back to 0 so that the next pass and the uploads after the loop start from the small
        // size.
        Material::textureResolution = 0;
    }

    // Copying an untextured material over a textured one removes the texture.
    Material plain;
    Material target;
    ASSERT_TRUE(target.setTextureImage(twoTone(4, 4)));
    unsigned old = target.textureId;
    target = plain;
    EXPECT_FALSE(target.hasTexture());
    EXPECT_FALSE(glIsTexture(old));
}

TEST_F(MaterialGL, DestroyingAMaterialDeletesItsTexture)
{
    Material::textureResolution = 0;
    unsigned id = 0;
    {
        Material m;
        ASSERT_TRUE(m.setTextureImage(twoTone(4, 4)));
        id = m.textureId;
        // Checked while the material lives, so that the false result after the block is due to its
        // destructor.
        EXPECT_TRUE(glIsTexture(id));
    }
    EXPECT_FALSE(glIsTexture(id));
}
