#pragma once
// Shared pieces of the scene file formats: little-endian values and 16-bit-unit strings on
// byte streams, four-character-tag chunks whose lengths are filled in afterwards, two line
// readers for text formats, a block writer for stdio files, and the mapping between UV
// space and the plane on which the native formats keep texture-proxy vertices.
//
// Reads on a failed stream, or past the end, give 0 and leave the stream failed; writes
// leave a failed stream for the caller to test.
#include "Base/GrowString.h"
#include "Base/Point3D.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

// The byte-order hook: values are stored in the machine's own (little-endian) order, so
// it does nothing. It runs before and after every multi-byte write and after every read.
void swapBytes(void* bytes, std::size_t count);
// Reverses count bytes in place (big-endian formats do their own reversal); below 2 nothing.
void reverseBytes(void* bytes, int count);

void writeBinary(std::ostream& out, int8_t value);
void writeBinary(std::ostream& out, uint8_t value);
void writeBinary(std::ostream& out, int16_t value);
void writeBinary(std::ostream& out, uint16_t value);
void writeBinary(std::ostream& out, int32_t value);
void writeBinary(std::ostream& out, uint32_t value);
// A NaN is written as 0.
void writeBinary(std::ostream& out, float value);
void writeBinary(std::ostream& out, double value);

int8_t readInt8(std::istream& in);
uint8_t readUInt8(std::istream& in);
int16_t readInt16(std::istream& in);
uint16_t readUInt16(std::istream& in);
int32_t readInt32(std::istream& in);
uint32_t readUInt32(std::istream& in);
// A NaN reads as 0.
float readFloat(std::istream& in);
double readDouble(std::istream& in);

// The first four characters of text (fewer when it is shorter).
void writeTag(std::ostream& out, const char* text);
// Writes a uint32 placeholder and returns its position, for endChunk.
std::streampos beginLength(std::ostream& out);
// writeTag, then beginLength.
std::streampos beginChunk(std::ostream& out, const char* tag);
// Fills the placeholder at position with the number of bytes written after it; the put
// position goes back to the end. Needs a seekable stream.
void endChunk(std::ostream& out, std::streampos placeholder);

// One 16-bit unit per character: the byte sign-extended. Nothing for an empty text.
void writeString16(std::ostream& out, const char* text);
// The low bytes of count units; stops early when the stream fails, so a count from a file
// allocates no more than the file holds.
GrowString readString16(std::istream& in, std::streamsize count);
void skipBytes(std::istream& in, std::streamsize count);
// Consumes blanks, tabs, line feeds and carriage returns.
void skipWhitespace(std::istream& in);
// The rest of the line, ended by CR, LF or the end of input (the ending character is
// consumed). Tabs are dropped, and blanks until the first other character.
GrowString readRestOfLine(std::istream& in);

// The block in pieces of at most blockWriteSize bytes, one fwrite each; false when a
// piece was not written.
constexpr std::size_t blockWriteSize = 12288;
bool writeBytes(FILE* file, const void* bytes, std::size_t count);

// UV (u, v, w) to the 10-unit square in the XZ plane: ((u - 0.5) * 10, w * 10, (v - 0.5) * -10).
Point3D uvToPlanePoint(const Point3D& uvw);
// The inverse: (x / 10 + 0.5, -z / 10 + 0.5, y / 10).
Point3D planePointToUV(const Point3D& p);
