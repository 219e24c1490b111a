#pragma once
// The image loader the program installs: TGA through Tarn's own codec, TIFF written through
// libtiff, everything else through Qt's image plug-ins. The file name's extension decides.
//
// Files keep their top row first; buffers keep the bottom row first (see Image.h). Every
// reader and writer here turns the rows over, so load and save are inverse to each other.
// Every save writes a temporary file in the target's folder and renames it over the target
// only when the whole file was written: a failed save leaves the target as it was.

#include "Base/ImageLoader.h"

#include <cstdint>

class QIODevice;

class qtImageLoader : public ImageLoader {
public:
    // The most bytes a loaded image may take once decoded (width x height x 4): a file whose
    // header claims more is refused before anything is decoded, and no image file larger
    // than this (and a megabyte) is read. 256 MB, an 8192 x 8192 picture.
    static int64_t imageBudget;

    bool load(const GrowString& path, unsigned char*& pixels, int& width, int& height,
              int& format, unsigned& size) override;
    bool save(const GrowString& path, const unsigned char* pixels, int width, int height,
              int format, unsigned size) override;

    // The single readers and writers, each giving its reason for a failure in message.
    static bool readTGA(const GrowString& path, unsigned char*& pixels, int& width, int& height,
                        int& format, unsigned& size, GrowString& message);
    static bool readWithQt(const GrowString& path, unsigned char*& pixels, int& width,
                           int& height, int& format, unsigned& size, GrowString& message);
    // The same from an open device, the format told by the content alone.
    static bool readWithQt(QIODevice& device, unsigned char*& pixels, int& width, int& height,
                           int& format, unsigned& size, GrowString& message);
    static bool writeTGA(const GrowString& path, const unsigned char* pixels, int width,
                         int height, int format, unsigned size, GrowString& message);
    // One strip, Deflate; format 1 RGBA, 0 RGB, 2 one 32-bit grey sample a pixel (each byte
    // v of the buffer stored as v * 0x01010101).
    static bool writeTIFF(const GrowString& path, const unsigned char* pixels, int width,
                          int height, int format, unsigned size, GrowString& message);
    static bool writeWithQt(const GrowString& path, const unsigned char* pixels, int width,
                            int height, int format, unsigned size, GrowString& message);
};
