#pragma once
// The reader and writer of image files behind every Image::load and Image::save. The main
// window installs one (Image::setImageLoader) at start; tests install their own.
// Buffers cross this interface with row 0 at the bottom of the picture (see Image.h).

#include "Base/GrowString.h"

class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    // On success pixels is a new[] buffer that the caller owns, format is 1 (RGBA) and
    // size is width * height * 4. On failure the outputs are not touched.
    virtual bool load(const GrowString& path, unsigned char*& pixels, int& width, int& height,
                      int& format, unsigned& size) = 0;
    // Writes the buffer; the file type follows the extension of path.
    virtual bool save(const GrowString& path, const unsigned char* pixels, int width, int height,
                      int format, unsigned size) = 0;

    // Why the last load or save failed, fit to show the user; "" after a success.
    const GrowString& lastError() const { return errorMessage; }

protected:
    GrowString errorMessage;
};
