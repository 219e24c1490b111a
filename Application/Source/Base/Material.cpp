/*
 * Keeps a surface's lighting colours and the OpenGL texture that goes with them, and hands both to
 * OpenGL when drawing. A picture from memory or from a file ends up in setTextureImage, which
 * turns it into RGBA, resamples it to a square, uploads it and keeps the pixels. copyFrom uploads
 * those kept pixels again, so that a copy has a texture name of its own to delete. The old texture
 * has to be deleted before an upload, because uploadSquare overwrites textureId.
 */
#include "Base/Material.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

int Material::assignedNameInt = 0;
// Index 1 means an edge of 512 pixels. The value is read when a texture is set, so a change leaves
// textures already uploaded as they are.
int Material::textureResolution = 1;

namespace {

void setColour(float* target, float r, float g, float b, float a)
{
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
}

void copyRGB(const float* colour, float& r, float& g, float& b)
{
    r = colour[0];
    g = colour[1];
    b = colour[2];
}

// A colour component as a swatch byte; components beyond 0..1 are clamped, not wrapped.
int toByte(float component)
{
    // The negated test also sends NaN to 0. The fraction is cut off, not rounded: 0.5 gives 127.5
    // and so 127.
    float v = component * 255.0f;
    if (!(v > 0))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}

// The image as RGBA, whatever its format (every image Tarn makes already is).
Image asRGBA(const Image& image)
{
    if (image.bytesPerPixel == 4)
        return image;
    Image rgba(image.width, image.height, 1);
    // Without memory for the pixels the result has no data, which setTextureImage checks before it
    // gives up the old texture.
    if (!rgba.data)
        return rgba;
    // One or two bytes per pixel are read as grey from the first byte, three as R, G, B; the
    // result is opaque either way.
    for (int i = 0; i < image.width * image.height; i++) {
        const unsigned char* in = image.data + size_t(i) * image.bytesPerPixel;
        unsigned char* out = rgba.data + size_t(i) * 4;
        out[0] = in[0];
        out[1] = image.bytesPerPixel >= 3 ? in[1] : in[0];
        out[2] = image.bytesPerPixel >= 3 ? in[2] : in[0];
        out[3] = 255;
    }
    rgba.name = image.name;
    return rgba;
}

} // namespace

Material::Material()
{
    takeName();
}

Material::Material(float r, float g, float b, float a)
{
    setColour(diffuse, r, g, b, a);
    setColour(ambient, r, g, b, 1);
    takeName();
}

Material::Material(const float* rgba)
{
    setColour(diffuse, rgba[0], rgba[1], rgba[2], rgba[3]);
    setColour(ambient, rgba[0], rgba[1], rgba[2], 1);
    takeName();
}

// The members have their defaults by now, so textureId is 0 and copyFrom finds no old texture to
// delete.
Material::Material(const Material& other)
{
    copyFrom(other);
}

Material& Material::operator=(const Material& other)
{
    copyFrom(other);
    return *this;
}

Material::~Material()
{
    // The drawing passes apply the last material they used first: a freed one must not be
    // it (the scene's, a reference image's).
    if (InnerShape::currentMaterial == this)
        InnerShape::currentMaterial = Face::defaultMaterial;
    if (textureId != 0)
        deleteTexture();
}

void Material::takeName()
{
    // The fetch-and-add returns the value before the addition, so the first material is
    // "Material0" and two threads cannot draw the same number.
    int number = __atomic_fetch_add(&assignedNameInt, 1, __ATOMIC_SEQ_CST);
    name = GrowString("Material") + number;
}

void Material::setDiffuse(const float* c) { setColour(diffuse, c[0], c[1], c[2], c[3]); }
void Material::setAmbient(const float* c) { setColour(ambient, c[0], c[1], c[2], c[3]); }
void Material::setSpecular(const float* c) { setColour(specular, c[0], c[1], c[2], c[3]); }
void Material::setEmission(const float* c) { setColour(emission, c[0], c[1], c[2], c[3]); }
void Material::setDiffuseRGBA(float r, float g, float b, float a) { setColour(diffuse, r, g, b, a); }
void Material::setAmbientRGBA(float r, float g, float b, float a) { setColour(ambient, r, g, b, a); }
void Material::setSpecularRGBA(float r, float g, float b, float a) { setColour(specular, r, g, b, a); }
void Material::setEmissionRGBA(float r, float g, float b, float a) { setColour(emission, r, g, b, a); }
void Material::getDiffuse(float& r, float& g, float& b) const { copyRGB(diffuse, r, g, b); }
void Material::getAmbient(float& r, float& g, float& b) const { copyRGB(ambient, r, g, b); }
void Material::getSpecular(float& r, float& g, float& b) const { copyRGB(specular, r, g, b); }
void Material::getEmission(float& r, float& g, float& b) const { copyRGB(emission, r, g, b); }
void Material::getDiffuse(float* rgb) const { copyRGB(diffuse, rgb[0], rgb[1], rgb[2]); }
void Material::getAmbient(float* rgb) const { copyRGB(ambient, rgb[0], rgb[1], rgb[2]); }
void Material::getSpecular(float* rgb) const { copyRGB(specular, rgb[0], rgb[1], rgb[2]); }
void Material::getEmission(float* rgb) const { copyRGB(emission, rgb[0], rgb[1], rgb[2]); }

void Material::setShininess(float value)
{
    shininess = value;
}

// Index 1 and any index out of range give 512. Every size is a power of two, which older OpenGL
// versions demand of a texture.
int Material::textureSizeFor(int index)
{
    switch (index) {
    case 0: return 128;
    case 2: return 1024;
    case 3: return 2048;
    default: return 512;
    }
}

void Material::applyGL()
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &shininess);
    // A textureId of 0 unbinds the texture of the material drawn before, which would otherwise
    // show on this one.
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, float(textureEnvMode));
}

Image* Material::swatchImage()
{
    if (swatch.width == 0 || swatch.height == 0)
        swatch = Image(100, 100, 1);
    // Refilled on each call, so a changed diffuse colour shows. With a texture the swatch keeps
    // the picture that setTextureImage or copyFrom put there.
    if (!hasTexture())
        swatch.fill(toByte(diffuse[0]), toByte(diffuse[1]), toByte(diffuse[2]), 255);
    return &swatch;
}

// Leaves the new texture bound. The pixels are handed over as RGBA but stored as GL_RGB12, so
// their alpha has no effect on the drawing.
bool Material::uploadSquare(const Image& square)
{
    // Starts at 0 because glGenTextures leaves it untouched when it fails; that is how the failure
    // is noticed.
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0)
        return false; // no current GL context
    textureId = id;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter needs mipmaps. None are uploaded here, and with that filter the
    // texture would count as incomplete and not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Image rows start at the bottom, as glTexImage2D wants them: no flip.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB12, square.width, square.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, square.data);
    return true;
}

bool Material::setTextureImage(const Image& image)
{
    if (!image.hasData() || image.width <= 0 || image.height <= 0)
        return false;
    // Converted before deleteTexture, so that running out of memory here still leaves the current
    // texture in place.
    Image square = asRGBA(image);
    if (!square.hasData())
        return false;
    deleteTexture();
    const int edge = textureSizeFor(textureResolution);
    square.resize(edge, edge, false);
    if (!uploadSquare(square))
        return false; // no texture, so no file name and no aspect of one either
    // Taken from the picture as given, since the square has lost its proportions: 1024 x 512
    // becomes 512 x 512 at index 1, and aspect is 2.
    aspect = float(image.width) / float(image.height);
    textureFileName = image.name;
    if (swatch.width == 0 || swatch.height == 0)
        swatch = Image(100, 100, 1);
    swatch.fitFrom(square);
    textureImage = square;
    return true;
}

bool Material::loadTexture(const GrowString& path)
{
    if (path.length() == 0) {
        deleteTexture();
        return true;
    }
    // The file is read before anything changes, and path is not used afterwards, so it may be this
    // material's own textureFileName, which deleteTexture empties.
    Image image(path);
    if (!image.hasData())
        return false;
    return setTextureImage(image);
}

// swatch and aspect stay as they were; swatchImage paints over the old picture when it is next
// asked for.
void Material::deleteTexture()
{
    if (textureId != 0) {
        GLuint id = textureId;
        glDeleteTextures(1, &id);
        textureId = 0;
    }
    textureFileName = "";
    textureImage.clear();
}

void Material::copyFrom(const Material& other)
{
    // Copying onto itself would delete the very texture and pixels that are to be copied.
    if (this == &other)
        return;
    name = other.name;
    std::memcpy(diffuse, other.diffuse, sizeof diffuse);
    std::memcpy(ambient, other.ambient, sizeof ambient);
    std::memcpy(specular, other.specular, sizeof specular);
    std::memcpy(emission, other.emission, sizeof emission);
    shininess = other.shininess;
    textureEnvMode = other.textureEnvMode;
    index = 0;
    deleteTexture();
    if (other.hasTexture()) {
        if (other.textureImage.hasData()) {
            // The source's own pixels: they need neither its file nor a resampling.
            if (uploadSquare(other.textureImage)) {
                // Recorded only after the upload succeeded, so a copy without a texture has no
                // file name or pixels of one either.
                textureImage = other.textureImage;
                textureFileName = other.textureFileName;
            }
        } else {
            loadTexture(other.textureFileName); // a texture name set from outside
        }
    }
    // Comes after the texture, because loadTexture sets a swatch and an aspect of its own; the
    // source's values have the last word.
    swatch.copyFrom(other.swatch);
    aspect = other.aspect;
}
