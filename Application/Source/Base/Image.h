#pragma once
// Tarn's in-memory picture: width, height, pixel format and a byte buffer, with the pixel
// operations the rest of the program needs (textures, swatches, baked maps, UV layouts,
// screenshots, button images, reference images, brush stamps).
//
// ROW ORDER, one convention end to end: row 0 of the buffer is the BOTTOM row of the
// picture, the order OpenGL uses (glTexImage2D, glReadPixels, glDrawPixels need no flip).
// Image files keep their top row first; the image loader turns the rows over both when it
// reads and when it writes, so an image loaded and saved unchanged comes out as it went in.
// Code that makes an image from texture coordinates puts v = 0 on row 0 and v = 1 on the
// last row; a screenshot keeps glReadPixels' rows as they come.
//
// Pixel (x, y) starts at byte (x + y * width) * bytesPerPixel. Every pixel operation reads
// Image::blankPixel for a position outside the image and never writes outside it.
// Images never touch files: loading and saving go through the one installed ImageLoader.

#include "Base/GrowString.h"

#include <cstdint>

class ImageLoader;

class Image {
public:
    unsigned char* data = nullptr; // owned, new[] / delete[]; null without pixels
    unsigned size = 0;             // bytes in data: width * height * bytesPerPixel
    GrowString name;               // the file the pixels came from; "" when made in memory
    int format = 1;                // 0 RGB (3 bytes), 1 RGBA (4 bytes), other: 1 byte a pixel
    int bytesPerPixel = 4;         // always formatBytesPerPixel(format)
    int width = 0;
    int height = 0;

    static ImageLoader* staticImageLoader; // reads and writes every image file; null until set
    static unsigned char blankPixel[4];    // four zeros, read in place of pixels outside
    static int maxPixelValue;              // 255
    // The most pixels one image may hold (16384 x 16384): no file field and no request can
    // make a larger buffer.
    static const int64_t maxPixelCount = int64_t(16384) * 16384;

    Image();
    // A zero-filled image; a negative width or height becomes 10. A size beyond
    // maxPixelCount, or one that cannot be allocated, gives an image without pixels.
    Image(int width, int height, int format);
    // Loads the file through the installed loader (empty when that fails or none is set).
    explicit Image(const GrowString& path);
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image();

    static int formatBytesPerPixel(int format);
    static void setImageLoader(ImageLoader* loader);
    // Why the last load or save failed, for the user; "" when it succeeded.
    static GrowString lastFileError();

    bool hasData() const { return data != nullptr; }
    const unsigned char* pixels() const { return data; }

    // Frees the pixels: width, height and size 0, name "". The format stays.
    void clear();
    // Reads the file; on success the image holds its pixels (format 1, row 0 at the bottom)
    // and its name becomes path. On failure the image is left exactly as it was.
    bool load(const GrowString& path);
    // Writes the image through the loader; the file type follows the extension.
    bool save(const GrowString& path) const;
    void copyFrom(const Image& other);
    // Takes the buffer (the caller gives up ownership); the name is not touched.
    void adoptPixels(unsigned char* buffer, int width, int height, int format);

    void fill(int r, int g, int b, int a);
    // 255 - value in byte `channel`; with allPixels false, black pixels stay black.
    void invertChannel(int channel, bool allPixels);
    void swapChannels(int a, int b);
    // Bilinear sample of the first three channels at (x, y), truncated toward zero. With
    // skipBlack, black neighbours are kept out of the blend.
    void sample(int& r, int& g, int& b, bool skipBlack, float x, float y) const;
    // Resamples to newWidth x newHeight (bilinear, alpha 255); the name becomes "". The last
    // row and column blend with themselves rather than with the black beyond the edge, so an
    // enlarged texture gets no dark seam along its top and right edges.
    void resize(int newWidth, int newHeight, bool skipBlack);
    // Draws source into this image scaled to fit, aspect kept and centred, on opaque black.
    void fitFrom(const Image& source);
    // Grows coloured pixels into neighbouring black pixels, one pixel a pass.
    void padEdges(int passes);
    // A one-pixel line, clipped to the image; A 255 for RGBA.
    void drawLine(int x0, int y0, int x1, int y1, int r, int g, int b);
    // Fills the triangle with colours interpolated from its corners. points: x0 y0 x1 y1
    // x2 y2; colours: R G B of corner 0, then 1, then 2. Rows and spans are clipped to the
    // image, so far-away corners cost no more than the image's own size.
    void fillTriangle(const int points[6], const unsigned char colours[9]);
    // The same from float pixel positions (truncated toward zero); refuses, returning
    // false and drawing nothing, a corner that is not finite or lies beyond +-2^24 pixels
    // (texture coordinates gone wild).
    bool fillTriangle(const float points[6], const unsigned char colours[9]);
    void fillTriangleFromCorners(const int points[6]);

private:
    // sample, optionally reading the nearest edge pixel in place of one beyond the image.
    void sampleAt(int& r, int& g, int& b, bool skipBlack, float x, float y, bool clampEdges) const;
    // The pixel at (x, y), or blankPixel outside; channels a 1-byte pixel lacks read 0.
    void readPixel(int x, int y, unsigned char out[4]) const;
    // Writes R, G, B (A 255 for RGBA) when (x, y) lies inside the image.
    void writeRGB(int x, int y, int r, int g, int b);
    // Moves other's pixels, size and format here (the name stays); other is left empty.
    void takePixelsFrom(Image& other);
};

// The uniform cubic B-spline kernel.
float cubicBSplineWeight(float x);
