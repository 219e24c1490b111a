#pragma once
// Tarn's own TGA decoder and encoder. Both work on byte buffers, so the file reader, the
// writer and the fuzz entry share one code path. Decoded buffers are RGBA with row 0 at the
// bottom of the picture (see Image.h), whatever the file's origin.
//
// The decoder reads true-colour images (type 2) and their run-length form (type 10) at 16,
// 24 and 32 bits a pixel. It treats its input as hostile: every size it allocates is
// checked against what the input can hold and against Image::maxPixelCount first.

#include "Base/GrowString.h"

#include <cstddef>

class QByteArray;

// The most bytes a decode of this file can use, from its first 18 bytes: a reader need not
// read more. 18 (or the length given) for a header too short or one the decoder refuses.
size_t tgaBytesNeeded(const unsigned char* header, size_t length);

// Decodes a whole TGA file held in bytes. On success pixels is a new[] buffer owned by the
// caller, format 1, size width * height * 4. On failure message says why, false is
// returned, and the outputs are not touched.
bool decodeTGA(const unsigned char* bytes, size_t length, unsigned char*& pixels, int& width,
               int& height, int& format, unsigned& size, GrowString& message);

// One pixel of depth 16, 24 or 32 bits, as stored in the file, to R, G, B, A. A 24-bit pixel
// is opaque; a 16-bit pixel is opaque unless its file declares an attribute (alpha) bit, in
// which case the top bit says opaque (255) or clear (0).
void decodeTGAPixel(const unsigned char* in, int depth, bool hasAttributeBit, unsigned char out[4]);

// Encodes an RGB (format 0) or RGBA (format 1) buffer as an uncompressed 32-bit TGA (type 2,
// bottom-left origin, 8 alpha bits); RGB pixels get alpha 255. False with a message for
// another format, a size TGA cannot hold (above 65535) or a buffer shorter than its size.
bool encodeTGA(const unsigned char* pixels, int width, int height, int format, unsigned size,
               QByteArray& out, GrowString& message);
