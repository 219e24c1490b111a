/*
 * Reads TGA images of types 2 and 10 into RGBA pixels, bottom row first, and writes RGB or RGBA
 * pixels as uncompressed 32-bit TGA. Decoding pulls its input through one chunk: the header is
 * parsed and checked, the buffer allocated, the pixels decoded into it, and rows or columns turned
 * over last. decodeTGA runs the same path over a block of memory. tgaBytesNeeded applies the same
 * header checks to tell how much input a decode can use. A failed decode sets the message and
 * leaves the other outputs as they were.
 */
#include "Base/TgaCodec.h"

#include "Base/Image.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const size_t headerLength = 18;

struct TgaHeader {
    unsigned idLength;
    unsigned colourMapType;
    unsigned imageType;
    unsigned colourMapLength;
    unsigned colourMapEntryBits;
    unsigned width;
    unsigned height;
    unsigned depth;
    unsigned descriptor;
};

// Low byte first, put together bytewise so that neither alignment nor the machine's byte order
// matters: 0x80, 0x02 gives 128 + 512 = 640.
unsigned word(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

// Reads up to b[17], so callers make sure of headerLength bytes first.
TgaHeader parseHeader(const unsigned char* b)
{
    TgaHeader h;
    h.idLength = b[0];
    h.colourMapType = b[1];
    h.imageType = b[2];
    h.colourMapLength = word(b + 5);
    h.colourMapEntryBits = b[7];
    h.width = word(b + 12);
    h.height = word(b + 14);
    h.depth = b[16];
    h.descriptor = b[17];
    return h;
}

// The reason a header is refused, or null for one the decoder can read.
const char* refusal(const TgaHeader& h)
{
    if (h.imageType != 2 && h.imageType != 10)
        return "Can only handle image type 2 and 10";
    if (h.depth != 16 && h.depth != 24 && h.depth != 32)
        return "Can only handle pixel depths of 16, 24, and 32";
    if (h.colourMapType > 1)
        return "Can only handle colour map types of 0 and 1";
    return nullptr;
}

// Where the pixel data starts: after the header, the image ID and any colour map.
uint64_t pixelDataOffset(const TgaHeader& h)
{
    uint64_t offset = headerLength + h.idLength;
    // Entry sizes are rounded up to whole bytes: 256 entries of 15 bits take 2 bytes each, so with
    // no image ID the pixels start at 18 + 512 = 530.
    if (h.colourMapType == 1)
        offset += uint64_t(h.colourMapLength) * ((h.colourMapEntryBits + 7) / 8);
    return offset;
}

} // namespace

size_t tgaBytesNeeded(const unsigned char* header, size_t length)
{
    if (length < headerLength)
        return length;
    TgaHeader h = parseHeader(header);
    // A refused header needs no pixel data: its 18 bytes are enough for the decoder to give its
    // reason.
    if (refusal(h))
        return headerLength;
    uint64_t pixels = uint64_t(h.width) * h.height;
    if (pixels == 0 || pixels > uint64_t(Image::maxPixelCount))
        return headerLength;
    uint64_t bpp = h.depth / 8;
    // Run-length data is at its longest when every packet is a raw packet of one pixel.
    uint64_t data = h.imageType == 2 ? pixels * bpp : pixels * (bpp + 1);
    // An upper bound for run-length data: 10 pixels of 24 bits with no ID or map give 18 + 10 * 4
    // = 58 bytes.
    return size_t(pixelDataOffset(h) + data);
}

void decodeTGAPixel(const unsigned char* in, int depth, bool hasAttributeBit, unsigned char out[4])
{
    if (depth == 16) {
        // The two bytes hold one attribute bit and then five bits each of red, green and blue, low
        // byte first. Each colour moves to the top of its output byte with the low three bits
        // zero, so full intensity comes out as 248.
        unsigned lo = in[0], hi = in[1];
        out[0] = (unsigned char)((hi & 0x7C) << 1);
        // Green straddles the bytes: its low three bits come from lo, its high two from hi. The
        // cast cuts off the red bits that the shift pushes out.
        out[1] = (unsigned char)(((lo >> 5) << 3) | (hi << 6));
        out[2] = (unsigned char)(lo << 3);
        // Reads as (no attribute bit, or the bit is set) ? 255 : 0. Without declared attribute
        // bits the top bit means nothing and the pixel is opaque.
        out[3] = !hasAttributeBit || (hi & 0x80) ? 255 : 0;
    } else if (depth == 24) {
        // The file stores blue, green, red.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
    } else {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        // The fourth byte is taken as it is; hasAttributeBit matters at depth 16 alone.
        out[3] = in[3];
    }
}

namespace {

// The input seen through one chunk of at most tgaReadChunk bytes, refilled as it is used.
class ChunkReader {
public:
    explicit ChunkReader(TgaByteSource& from) : source(from) {}
    ~ChunkReader() { delete[] chunk; }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // Must succeed before the other methods are used, as they work on the chunk it allocates.
    bool start()
    {
        chunk = new (std::nothrow) unsigned char[tgaReadChunk];
        return chunk != nullptr;
    }
    // At least n bytes (n at most tgaReadChunk) ready at data(); false when the input ends
    // first.
    bool ready(size_t n)
    {
        if (end - at >= n)
            return true;
        // Moves the unread rest to the front to make room, with memmove because the ranges may
        // overlap. Pointers taken from data() before this call no longer point at the same bytes.
        std::memmove(chunk, chunk + at, end - at);
        end -= at;
        at = 0;
        // A source may deliver less than was asked for, so reading goes on until the chunk is
        // full. A read of 0 bytes means the end, and the source is not asked again.
        while (!ended && end < tgaReadChunk) {
            const size_t got = source.read(chunk + end, tgaReadChunk - end);
            if (got == 0)
                ended = true;
            end += got;
        }
        return end >= n;
    }
    size_t available() const { return end - at; }
    const unsigned char* data() const { return chunk + at; }
    // Does not check n: the caller must have seen that many bytes through ready() or available().
    void advance(size_t n) { at += n; }
    bool skip(uint64_t n)
    {
        while (n > 0) {
            if (!ready(1))
                return false;
            // The step never exceeds what is left to skip, so n cannot wrap below 0, and a stretch
            // longer than the chunk is passed in several rounds.
            const size_t step = size_t(std::min<uint64_t>(n, available()));
            advance(step);
            n -= step;
        }
        return true;
    }

private:
    TgaByteSource& source;
    unsigned char* chunk = nullptr;
    size_t at = 0, end = 0;
    bool ended = false;
};

// Borrows the caller's bytes, which must outlive it, and hands them out front to back.
class MemorySource : public TgaByteSource {
public:
    MemorySource(const unsigned char* b, size_t n) : bytes(b), left(n) {}
    size_t read(unsigned char* out, size_t count) override
    {
        const size_t n = std::min(count, left);
        // bytes may be null when nothing is left, and memcpy must not be given a null pointer even
        // for 0 bytes.
        if (n > 0)
            std::memcpy(out, bytes, n);
        bytes += n;
        left -= n;
        return n;
    }

private:
    const unsigned char* bytes;
    size_t left;
};

} // namespace

bool decodeTGA(const unsigned char* bytes, size_t length, unsigned char*& pixelsOut, int& widthOut,
               int& heightOut, int& formatOut, unsigned& sizeOut, GrowString& message)
{
    // Null bytes count as empty input, which ends in the "too short" message.
    MemorySource source(bytes, bytes ? length : 0);
    return decodeTGAFrom(source, bytes ? length : 0, pixelsOut, widthOut, heightOut, formatOut, sizeOut,
                         message);
}

bool decodeTGAFrom(TgaByteSource& source, uint64_t length, unsigned char*& pixelsOut, int& widthOut,
                   int& heightOut, int& formatOut, unsigned& sizeOut, GrowString& message)
{
    ChunkReader in(source);
    if (!in.start()) {
        message = "Not enough memory to read the TGA image";
        return false;
    }
    if (!in.ready(headerLength)) {
        message = "The file is too short to be a TGA image";
        return false;
    }
    // A copy of the fields, so it stays valid when later refills overwrite the chunk.
    const TgaHeader h = parseHeader(in.data());
    if (const char* reason = refusal(h)) {
        message = reason;
        return false;
    }
    if (h.width == 0 || h.height == 0) {
        message = "The TGA image has no pixels (its width or height is 0)";
        return false;
    }
    const uint64_t pixelCount = uint64_t(h.width) * h.height;
    if (pixelCount > uint64_t(Image::maxPixelCount)) {
        char text[160];
        std::snprintf(text, sizeof text, "The TGA image is too large (%u x %u pixels; at most %lld pixels are allowed)",
                      h.width, h.height, (long long)Image::maxPixelCount);
        message = text;
        return false;
    }
    const unsigned bpp = h.depth / 8;
    const uint64_t at = pixelDataOffset(h);
    // Refuse a file too short for what its header claims before allocating anything.
    const uint64_t shortest = h.imageType == 2 ? pixelCount * bpp
                                               : (pixelCount + 127) / 128 * (1 + bpp);
    // UINT64_MAX stands for an unknown length and skips this test; a short input then shows up
    // while reading. at > length is asked first because length - at would wrap around.
    if (length != UINT64_MAX && (at > length || length - at < shortest)) {
        message = "The TGA file ends before its pixel data is complete";
        return false;
    }
    if (!in.skip(at)) {
        message = "The TGA file ends before its pixel data is complete";
        return false;
    }
    const uint64_t bufferSize = pixelCount * 4;
    unsigned char* buffer = new (std::nothrow) unsigned char[size_t(bufferSize)];
    if (!buffer) {
        message = "Not enough memory to read the TGA image";
        return false;
    }
    // The low four bits of the descriptor count the attribute bits per pixel.
    const bool attributeBit = (h.descriptor & 0x0F) != 0;
    uint64_t filled = 0;
    if (h.imageType == 2) {
        // Every whole pixel the chunk holds, then the next chunk.
        while (filled < pixelCount && in.ready(bpp)) {
            // The division leaves out a pixel cut by the chunk's end, and the next refill
            // completes it. ready(bpp) guarantees at least one whole pixel, so the loop always
            // moves on.
            const uint64_t n = std::min<uint64_t>(pixelCount - filled, in.available() / bpp);
            const unsigned char* p = in.data();
            for (uint64_t i = 0; i < n; i++, p += bpp)
                decodeTGAPixel(p, int(h.depth), attributeBit, buffer + (filled + i) * 4);
            in.advance(size_t(n * bpp));
            filled += n;
        }
    } else {
        while (filled < pixelCount) {
            if (!in.ready(1))
                break;
            const unsigned packet = in.data()[0];
            in.advance(1);
            // The low seven bits hold the count less one, the top bit marks a run: 0x83 repeats
            // one pixel 4 times, 0x02 is followed by 3 separate pixels.
            const uint64_t n = (packet & 0x7F) + 1;
            const uint64_t kept = std::min(n, pixelCount - filled); // the rest is dropped
            if (packet & 0x80) {
                if (!in.ready(bpp))
                    break;
                unsigned char value[4];
                decodeTGAPixel(in.data(), int(h.depth), attributeBit, value);
                in.advance(bpp);
                for (uint64_t i = 0; i < kept; i++)
                    std::memcpy(buffer + (filled + i) * 4, value, 4);
            } else {
                // Only the pixels kept must be there: a last packet may claim more than the
                // image holds, and the file may end right after the image's last pixel.
                if (!in.ready(size_t(kept * bpp)))
                    break;
                for (uint64_t i = 0; i < kept; i++)
                    decodeTGAPixel(in.data() + i * bpp, int(h.depth), attributeBit, buffer + (filled + i) * 4);
                in.advance(size_t(kept * bpp)); // when pixels were dropped, nothing further is read
            }
            filled += kept;
        }
    }
    // Each early end of the loops above arrives here, where the half-filled buffer is freed before
    // it can reach the caller.
    if (filled < pixelCount) {
        delete[] buffer;
        message = "The TGA file ends before its pixel data is complete";
        return false;
    }

    // Row 0 is the bottom row: turn over a file stored from the top, mirror one stored
    // from the right.
    const size_t rowBytes = size_t(h.width) * 4;
    if (h.descriptor & 0x20) {
        unsigned char* lowRow = buffer;
        unsigned char* highRow = buffer + (size_t(h.height) - 1) * rowBytes;
        // The two pointers meet in the middle; with an odd height the middle row stays where it
        // is.
        for (; lowRow < highRow; lowRow += rowBytes, highRow -= rowBytes)
            std::swap_ranges(lowRow, lowRow + rowBytes, highRow);
    }
    if (h.descriptor & 0x10) {
        for (unsigned y = 0; y < h.height; y++) {
            // Whole pixels are reversed as 32-bit units, which keeps r, g, b, a in order within
            // each.
            uint32_t* row = reinterpret_cast<uint32_t*>(buffer + y * rowBytes);
            std::reverse(row, row + h.width);
        }
    }

    // The caller now owns the buffer, which came from new[]. Format 1 is RGBA, the same value that
    // encodeTGA takes.
    pixelsOut = buffer;
    widthOut = int(h.width);
    heightOut = int(h.height);
    formatOut = 1;
    sizeOut = unsigned(bufferSize);
    return true;
}

bool encodeTGA(const unsigned char* pixels, int width, int height, int format, unsigned size,
               QByteArray& out, GrowString& message)
{
    if (format != 0 && format != 1) {
        message = "Only RGB and RGBA images can be saved as TGA";
        return false;
    }
    // The header has two bytes for each dimension, hence the limit of 65535.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        message = "A TGA image must be between 1 and 65535 pixels wide and high";
        return false;
    }
    const int bpp = format == 0 ? 3 : 4;
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    // size may exceed what the pixels need but not fall short of it, since the loop below reads
    // pixelCount * bpp bytes.
    if (!pixels || pixelCount > uint64_t(Image::maxPixelCount) || uint64_t(size) < pixelCount * bpp) {
        message = "The image holds no pixels to save";
        return false;
    }
    static const char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    const int footerLength = 26; // two zero offsets, the signature, its NUL
    // Four bytes per pixel whatever the input format, because RGB is widened to RGBA on the way
    // out.
    out.resize(int(headerLength + pixelCount * 4));
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    std::memset(o, 0, headerLength);
    o[2] = 2; // uncompressed true colour
    // Low byte, then high byte, as word() reads them: 640 becomes 128 and 2.
    o[12] = (unsigned char)(width & 0xFF);
    o[13] = (unsigned char)(width >> 8);
    o[14] = (unsigned char)(height & 0xFF);
    o[15] = (unsigned char)(height >> 8);
    o[16] = 32;
    o[17] = 0x08; // 8 alpha bits, origin at the bottom left: buffer rows go out in order
    o += headerLength;
    for (uint64_t i = 0; i < pixelCount; i++, o += 4) {
        // Red and blue change places for the file's blue, green, red order, and RGB input gets an
        // opaque alpha. o moves by 4 and p by bpp, so the two drift apart for RGB.
        const unsigned char* p = pixels + i * bpp;
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
        o[3] = bpp == 4 ? p[3] : 255;
    }
    // Appended rather than copied through the pixel pointer: the compiler cannot see that
    // the buffer was sized for it and warns of an overflow.
    out.append(footer, footerLength);
    return true;
}
