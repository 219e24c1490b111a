// Big-endian values and chunk headers of the Fact format.
#include "Files/FactFormat.h"

#include "Files/StreamPrimitives.h"

#include <cmath>
#include <cstring>

namespace {

// Converts numbers to and from big-endian bytes by copying them through a byte buffer and
// reversing it, which suits a little-endian host. The named functions wrap the two templates; the
// raw reads let a NaN through so that the scene reader can count it. Failures stay in the stream
// state.
template <class T>
void writeBigEndian(std::ostream& out, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    reverseBytes(bytes, int(sizeof(T)));
    out.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

// A short read gives 0 and leaves the stream failed, which is the only way to tell it from a
// stored 0.
template <class T>
T readBigEndian(std::istream& in)
{
    unsigned char bytes[sizeof(T)] = {};
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T)))
        return T(0);
    reverseBytes(bytes, int(sizeof(T)));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

void writeBigEndianDouble(std::ostream& out, double value) { writeBigEndian(out, std::isnan(value) ? 0.0 : value); }
void writeBigEndianFloat(std::ostream& out, float value) { writeBigEndian(out, std::isnan(value) ? 0.0f : value); }
void writeBigEndianByte(std::ostream& out, uint8_t value) { out.put(char(value)); }
void writeBigEndianInt16(std::ostream& out, int16_t value) { writeBigEndian(out, value); }
void writeBigEndianUInt32(std::ostream& out, uint32_t value) { writeBigEndian(out, value); }

uint16_t readBigEndianUInt16(std::istream& in) { return readBigEndian<uint16_t>(in); }
uint8_t readBigEndianByte(std::istream& in) { return readBigEndian<uint8_t>(in); }
uint32_t readBigEndianUInt32(std::istream& in) { return readBigEndian<uint32_t>(in); }

double rawBigEndianDouble(std::istream& in) { return readBigEndian<double>(in); }
float rawBigEndianFloat(std::istream& in) { return readBigEndian<float>(in); }

double readBigEndianDouble(std::istream& in)
{
    const double value = rawBigEndianDouble(in);
    return std::isnan(value) ? 0.0 : value;
}

float readBigEndianFloat(std::istream& in)
{
    const float value = rawBigEndianFloat(in);
    return std::isnan(value) ? 0.0f : value;
}

uint32_t readBigEndianIndex(std::istream& in, int width)
{
    if (width > 4)
        width = 4;
    uint32_t value = 0;
    for (int i = 0; i < width; i++) {
        // The high byte comes first: 1 then 2 gives 258. At the end of the stream the result is 0,
        // which is no valid index.
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            return 0;
        value = (value << 8) | uint32_t(c & 0xff);
    }
    return value;
}

bool readChunkHeader(std::istream& in, char tag[5], uint32_t& length)
{
    tag[4] = '\0';
    if (!in.read(tag, 4)) {
        tag[0] = '\0';
        return false;
    }
    // A length cut short still answers true, with length 0 and a failed stream, so callers must
    // check the stream as well.
    length = readBigEndianUInt32(in);
    return true;
}

// Indices start at 1, so 255 vertices just fit one byte and 256 need two.
int factIndexWidth(int64_t vertexCount)
{
    if (vertexCount <= 255)
        return 1;
    if (vertexCount <= 65535)
        return 2;
    if (vertexCount < (int64_t(1) << 24))
        return 3;
    return 4;
}
