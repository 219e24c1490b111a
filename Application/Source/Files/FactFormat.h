#pragma once
// The Fact exchange format: an IFF-style file of big-endian chunks, a header form and one
// group form per object, each group with its vertex coordinates, per-vertex texture
// coordinates, optional normals, a texture-map record and the polygon list. The z axis of
// the file points the other way.
#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Base/Point3D.h"
#include "Files/SceneAdditions.h"

#include <cstdint>
#include <istream>
#include <ostream>

class Shape;
struct SceneManagers;

// Big-endian values on binary streams. A NaN is written as 0.0. A read on a failed
// stream, or past the end, gives 0 (0.0) and a NaN reads as 0.0.
void writeBigEndianDouble(std::ostream& out, double value);
void writeBigEndianFloat(std::ostream& out, float value);
void writeBigEndianByte(std::ostream& out, uint8_t value);
void writeBigEndianInt16(std::ostream& out, int16_t value);
void writeBigEndianUInt32(std::ostream& out, uint32_t value);
uint16_t readBigEndianUInt16(std::istream& in);
double readBigEndianDouble(std::istream& in);
float readBigEndianFloat(std::istream& in);
// The value as the file holds it, NaN and infinities included (0 on a failed read).
double rawBigEndianDouble(std::istream& in);
float rawBigEndianFloat(std::istream& in);
// An unsigned value of width bytes (a width above 4 reads 4, below 1 reads nothing).
uint32_t readBigEndianIndex(std::istream& in, int width);
uint8_t readBigEndianByte(std::istream& in);
uint32_t readBigEndianUInt32(std::istream& in);
// The tag (four characters and a NUL) and the length; false when the tag cannot be read.
bool readChunkHeader(std::istream& in, char tag[5], uint32_t& length);

// Bytes of a vertex index for a group of n vertices: 1 up to 255, 2 up to 65535, 3 below
// 2^24, 4 above.
int factIndexWidth(int64_t vertexCount);

// The TMAP chunk, the same for every group.
void writeFactTextureMap(std::ostream& out);

// Reads one ELEM body of length bytes into faces of shape; corners take their texture
// coordinates from uvs when it holds one entry per vertex. Leaves the stream at the end
// of the body (or failed); false when the stream failed inside it.
bool readFactElements(std::istream& in, uint32_t length, Shape* shape, const GrowArray<Point3D>& uvs);

// The dispatcher's rows ("fac", "fact").
bool saveFactFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);
SceneReadResult loadFactFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);

// The stream forms of the two, for tests and the fuzz entry point.
bool writeFactScene(std::ostream& out, SceneManagers& managers, bool selectedOnly);
SceneReadResult readFactScene(std::istream& in, int64_t size, SceneManagers& managers, SceneAdditions& additions);
