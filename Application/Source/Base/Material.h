#pragma once
// A surface material: OpenGL lighting colours, shininess, an optional texture with its
// environment mode, and a swatch image for the interface. Faces point to materials; the
// mesh drawing calls applyGL whenever the material changes.
//
// A texture is resampled to a square of textureSizeFor(textureResolution) pixels and kept
// as an OpenGL texture object; the picture's own proportions go into aspect. The material
// also keeps the square pixels it uploaded, so that a copy gets the same texture even when
// it came from memory or its file has moved since. Texture operations need the viewport's
// OpenGL context to be current.

#include "Base/GrowString.h"
#include "Base/Image.h"

class Material {
public:
    int index = 0;                // the scene writers' position of the material in their list
    GrowString textureFileName;   // the file the texture came from; "" without texture
    GrowString name;              // "Material" + the counter at construction
    unsigned textureId = 0;       // OpenGL texture name; 0 without texture
    int textureEnvMode = 8448;    // GL_MODULATE
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 0};
    float emission[4] = {0, 0, 0, 0};
    float shininess = 127;
    Image swatch;                 // 100 x 100 RGBA once made
    float aspect = 1.0f;          // width / height of the image last set as texture
    Image textureImage;           // the square RGBA pixels of the texture (row 0 at the bottom)

    // Next number for a material's name; taken with an atomic fetch-and-add.
    static int assignedNameInt;
    // Index of the texture size (0: 128, 1: 512, 2: 1024, 3: 2048); a preference setting.
    static int textureResolution;

    Material();
    Material(float r, float g, float b, float a);
    // From an RGBA colour of four floats: diffuse is the colour, ambient its R, G, B with A 1.
    explicit Material(const float* rgba);
    // Copies through copyFrom: same name, colours and texture pixels.
    Material(const Material& other);
    Material& operator=(const Material& other);
    ~Material();

    void setDiffuse(const float* rgba);
    void setAmbient(const float* rgba);
    void setSpecular(const float* rgba);
    void setEmission(const float* rgba);
    void setDiffuseRGBA(float r, float g, float b, float a);
    void setAmbientRGBA(float r, float g, float b, float a);
    void setSpecularRGBA(float r, float g, float b, float a);
    void setEmissionRGBA(float r, float g, float b, float a);
    // Copy R, G and B (not A) to the caller.
    void getDiffuse(float& r, float& g, float& b) const;
    void getAmbient(float& r, float& g, float& b) const;
    void getSpecular(float& r, float& g, float& b) const;
    void getEmission(float& r, float& g, float& b) const;
    void getDiffuse(float* rgb) const;
    void getAmbient(float* rgb) const;
    void getSpecular(float* rgb) const;
    void getEmission(float* rgb) const;
    void setShininess(float value);

    bool hasTexture() const { return textureId != 0; }
    void setTextureId(unsigned id) { textureId = id; }
    // Makes the material current for OpenGL drawing: colours, shininess, texture, env mode.
    void applyGL();
    // The swatch, made 100 x 100 first; without texture it shows the diffuse colour.
    Image* swatchImage();
    // Makes image the texture: resampled square, uploaded, aspect and file name recorded.
    // False, and nothing changes, for an image without pixels; false without a current GL
    // context.
    bool setTextureImage(const Image& image);
    // "" removes the texture (true); otherwise loads the file and sets it as texture; a file
    // that does not load gives false and keeps the current texture.
    bool loadTexture(const GrowString& path);
    // Deletes the OpenGL texture, if any; the texture file name becomes "".
    void deleteTexture();
    // Takes other's name (no new number), colours, shininess, environment mode, texture,
    // swatch and aspect; index becomes 0.
    void copyFrom(const Material& other);

    static int textureSizeFor(int index);

private:
    void takeName();
    // Uploads square RGBA pixels as a new texture (the current one must be gone); false
    // when no texture name can be had.
    bool uploadSquare(const Image& square);
};
