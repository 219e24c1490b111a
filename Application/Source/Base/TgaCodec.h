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
#include <cstdint>

class QByteArray;

// The most bytes a decode of this file can use, from its first 18 bytes: a reader need not
// read more. 18 (or the length given) for a header too short or one the decoder refuses.
size_t tgaBytesNeeded(const unsigned char* header, size_t length);

// Where the streaming decoder takes its bytes from: read puts up to count bytes at out and
// answers how many it gave, 0 once the input has ended.
class TgaByteSource {
public:
    virtual ~TgaByteSource() = default;
    virtual size_t read(unsigned char* out, size_t count) = 0;
};

// The most input bytes the streaming decoder holds at once, beside the decoded buffer.
const size_t tgaReadChunk = size_t(64) << 10;

// Decodes a TGA file as its bytes arrive from source, a chunk at a time, so the file's bytes
// never lie whole beside the decoded buffer. length is the file's whole length where it is
// known (a file too short for what its header claims is then refused before anything is
// allocated), or UINT64_MAX. Outputs and failures as decodeTGA's.
bool decodeTGAFrom(TgaByteSource& source, uint64_t length, unsigned char*& pixels, int& width,
                   int& height, int& format, unsigned& size, GrowString& message);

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
