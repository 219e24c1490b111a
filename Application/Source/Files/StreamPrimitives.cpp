/*
 * Numbers, tags, strings and lines pass here between memory and streams. The typed read and write
 * functions all go through two templates, readValue and writeValue, so the byte-order hook and the
 * rule for failed reads each stand in one place, while NaN is filtered outside them. A chunk is
 * opened with beginChunk, then its content is written, then endChunk gets the position that
 * beginChunk returned; an outer chunk is closed after the inner ones, because its length runs to
 * the current put position.
 */
#include "Files/StreamPrimitives.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

void swapBytes(void*, std::size_t) {}

void reverseBytes(void* bytes, int count)
{
    // Swaps from both ends towards the middle: 4 bytes swap 0 with 3 and 1 with 2, and with an odd
    // count the middle byte stays where it is.
    unsigned char* b = static_cast<unsigned char*>(bytes);
    for (int i = 0, j = count - 1; i < j; i++, j--) {
        const unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

namespace {

template <typename T>
void writeValue(std::ostream& out, T value)
{
    T local = value;
    swapBytes(&local, sizeof local);
    out.write(reinterpret_cast<const char*>(&local), sizeof local);
    swapBytes(&local, sizeof local);
}

template <typename T>
T readValue(std::istream& in)
{
    T local{};
    in.read(reinterpret_cast<char*>(&local), sizeof local);
    // A short read sets the fail bit even when some bytes arrived. With 2 bytes left for a 4-byte
    // value, local is half filled, so 0 is returned in its place.
    if (in.fail())
        return T(0);
    swapBytes(&local, sizeof local);
    return local;
}

} // namespace

void writeBinary(std::ostream& out, int8_t value) { writeValue(out, value); }
void writeBinary(std::ostream& out, uint8_t value) { writeValue(out, value); }
void writeBinary(std::ostream& out, int16_t value) { writeValue(out, value); }
void writeBinary(std::ostream& out, uint16_t value) { writeValue(out, value); }
void writeBinary(std::ostream& out, int32_t value) { writeValue(out, value); }
void writeBinary(std::ostream& out, uint32_t value) { writeValue(out, value); }
void writeBinary(std::ostream& out, float value) { writeValue(out, std::isnan(value) ? 0.0f : value); }
void writeBinary(std::ostream& out, double value) { writeValue(out, std::isnan(value) ? 0.0 : value); }

int8_t readInt8(std::istream& in) { return readValue<int8_t>(in); }
uint8_t readUInt8(std::istream& in) { return readValue<uint8_t>(in); }
int16_t readInt16(std::istream& in) { return readValue<int16_t>(in); }
uint16_t readUInt16(std::istream& in) { return readValue<uint16_t>(in); }
int32_t readInt32(std::istream& in) { return readValue<int32_t>(in); }
uint32_t readUInt32(std::istream& in) { return readValue<uint32_t>(in); }

float readFloat(std::istream& in)
{
    const float value = readValue<float>(in);
    return std::isnan(value) ? 0.0f : value;
}

double readDouble(std::istream& in)
{
    const double value = readValue<double>(in);
    return std::isnan(value) ? 0.0 : value;
}

void writeTag(std::ostream& out, const char* text)
{
    // strnlen looks at no more than 4 characters: "ABCDE" writes ABCD, and "AB" writes two bytes
    // without padding.
    out.write(text, std::streamsize(strnlen(text, 4)));
}

std::streampos beginLength(std::ostream& out)
{
    const std::streampos at = out.tellp();
    writeBinary(out, uint32_t(0));
    return at;
}

std::streampos beginChunk(std::ostream& out, const char* tag)
{
    writeTag(out, tag);
    return beginLength(out);
}

void endChunk(std::ostream& out, std::streampos placeholder)
{
    const std::streampos end = out.tellp();
    out.seekp(placeholder);
    // The placeholder's own 4 bytes are not part of the length: a placeholder at 100 followed by
    // 10 bytes of content puts end at 114, and 114 - 100 - 4 = 10.
    writeBinary(out, uint32_t(end - placeholder - 4));
    out.seekp(end);
}

void writeString16(std::ostream& out, const char* text)
{
    // The byte 0xE9 goes out as the unit 0xFFE9; readString16 keeps the low byte and so gets 0xE9
    // back.
    for (const char* c = text; *c; c++)
        writeBinary(out, int16_t(static_cast<signed char>(*c)));
}

GrowString readString16(std::istream& in, std::streamsize count)
{
    std::string text;
    for (std::streamsize i = 0; i < count; i++) {
        // A failed read also gives 0, so the stream itself has to be tested before the unit is
        // used.
        const uint16_t unit = readUInt16(in);
        if (in.fail())
            break;
        // A zero unit cannot be kept in a NUL-terminated text; it is left out.
        const char c = char(unit & 0xFF);
        if (c != 0)
            text += c;
    }
    return GrowString(text.c_str());
}

void skipBytes(std::istream& in, std::streamsize count) { in.ignore(count); }

void skipWhitespace(std::istream& in)
{
    for (;;) {
        // At the end of input peek gives a value that is none of the four characters, so the loop
        // ends there too.
        const int c = in.peek();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        in.get();
    }
}

GrowString readRestOfLine(std::istream& in)
{
    std::string line;
    bool stored = false;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\r' || c == '\n')
            break;
        // Zero bytes are dropped as well, because the c_str() below would cut the line at the
        // first one.
        if (c == '\t' || (c == ' ' && !stored) || c == 0)
            continue;
        line += char(c);
        stored = true;
    }
    // Reaching the end of input ends the last line; it is not a failed read.
    if (in.eof() && !in.bad())
        in.clear(std::ios::eofbit);
    return GrowString(line.c_str());
}

bool writeBytes(FILE* file, const void* bytes, std::size_t count)
{
    // A small block gets a buffer of its own size, and an empty one a single byte. 25000 bytes go
    // out as 12288, 12288 and 424.
    const std::size_t room = count < blockWriteSize ? count : blockWriteSize;
    std::unique_ptr<char[]> buffer(new char[room > 0 ? room : 1]);
    const char* from = static_cast<const char*>(bytes);
    while (count > 0) {
        const std::size_t piece = count < blockWriteSize ? count : blockWriteSize;
        std::memcpy(buffer.get(), from, piece);
        if (std::fwrite(buffer.get(), piece, 1, file) == 0)
            return false;
        from += piece;
        count -= piece;
    }
    return true;
}

Point3D uvToPlanePoint(const Point3D& uvw)
{
    // The UV centre (0.5, 0.5, 0) lands on the origin, and (1, 0, 0) on (5, 0, 5), which
    // planePointToUV turns back into (1, 0, 0).
    return Point3D((uvw.x - 0.5f) * 10.0f, uvw.z * 10.0f, (uvw.y - 0.5f) * -10.0f);
}

Point3D planePointToUV(const Point3D& p)
{
    return Point3D(p.x / 10.0f + 0.5f, -p.z / 10.0f + 0.5f, p.y / 10.0f);
}
