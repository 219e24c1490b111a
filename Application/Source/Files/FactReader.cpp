// Reading the Fact format: one new shape per group, its vertices from CORD (or DCOR), its
// faces from the ELEM records. Counts are taken from the chunk lengths and clamped to the
// bytes the file still holds, so a made-up length allocates nothing it cannot fill.
#include "Files/FactFormat.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Vertex.h"
#include "Files/ExchangeOptions.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"
#include "Files/UsableRing.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Walks the chunks of a Fact stream in file order and turns them into shapes. A FORM is entered
// rather than skipped, so the nested groups come out as one flat run of chunks, and each GRUP
// opens the shape that the following chunks fill. Within a group the coordinates, and the texture
// coordinates if there are any, must come before the ELEM records, whose index width and lookups
// depend on them. Edges and axes are built after the last chunk. Damage ends or shortens the
// reading but keeps what was read, and the result is then marked partial.
constexpr int factGroup = 100003;

// Bytes from the read position to the end (0 for a failed stream).
int64_t bytesLeft(std::istream& in, int64_t size)
{
    if (!in)
        return 0;
    const std::streamoff at = in.tellg();
    return at < 0 ? 0 : std::max<int64_t>(0, size - int64_t(at));
}

void skipTo(std::istream& in, std::streamoff position)
{
    // A failed stream is left alone, so the check at the end of the chunk loop still sees the
    // failure.
    if (in)
        in.seekg(position);
}

// Carries what one chunk leaves for the next: the shape being filled and its texture coordinates.
// Call read first, then finishShapes.
struct FactReader {
    std::istream& in;
    int64_t size;
    float scale;
    SceneAdditions& out;
    // Null until the first GRUP or coordinate chunk; the shape is also listed in out.objects.
    Shape* current = nullptr;
    GrowArray<Point3D> uvs;
    bool damaged = false;
    int nonFinite = 0; // numbers read as 0: NaN, infinite, or beyond the float range once scaled

    FactReader(std::istream& stream, int64_t bytes, float importScale, SceneAdditions& additions)
        : in(stream), size(bytes), scale(importScale), out(additions)
    {
    }

    // The value as a float, or 0 (counted) when it is none.
    float finite(double value)
    {
        // A double such as 1e39 is beyond the float range, turns infinite here and is counted as
        // 0.
        const float f = float(value);
        if (std::isfinite(f))
            return f;
        nonFinite++;
        return 0.0f;
    }

    // Clearing uvs keeps the previous group's texture coordinates from being matched with the new
    // group's vertices.
    void startShape()
    {
        current = new Shape();
        out.objects.append(current);
        uvs.clear();
    }

    // n triples of floats (or doubles) as new vertices.
    void readCoordinates(uint32_t length, bool doubles)
    {
        const int64_t stride = doubles ? 24 : 12;
        // A float chunk of 40 bytes gives 3 vertices from 36 bytes; the last 4 are skipped below.
        int64_t n = length / stride;
        const int64_t fits = bytesLeft(in, size) / stride;
        // A length of 1200 with 60 bytes left asks for 100 float triples but gets 5, and the file
        // counts as damaged.
        if (n > fits) {
            n = fits;
            damaged = true;
        }
        // Coordinates ahead of any GRUP open a shape of their own.
        if (!current)
            startShape();
        current->vertices.reserve(int32_t(current->vertices.count + n));
        for (int64_t i = 0; i < n && in; i++) {
            float p[3];
            // Scaling is done in double before narrowing, so 1e39 at a scale of 0.001 still
            // survives as 1e36.
            for (float& c : p)
                c = finite(scale * (doubles ? rawBigEndianDouble(in) : double(rawBigEndianFloat(in))));
            // Turning z round undoes the sign change the writer makes.
            current->vertices.append(new Vertex(p[0], p[1], -p[2]));
        }
        // The rest of a chunk whose length is no multiple of the stride.
        skipTo(in, in.tellg() + std::streamoff(length - n * stride));
    }

    // The triples are neither scaled nor mirrored. Whether they match the vertices one to one is
    // decided only when an ELEM chunk is read.
    void readTextureCoordinates(uint32_t length)
    {
        int64_t n = length / 12;
        const int64_t fits = bytesLeft(in, size) / 12;
        if (n > fits) {
            n = fits;
            damaged = true;
        }
        if (!current)
            startShape();
        uvs.reserve(int32_t(uvs.count + n));
        for (int64_t i = 0; i < n && in; i++) {
            const float u = finite(rawBigEndianFloat(in));
            const float v = finite(rawBigEndianFloat(in));
            const float w = finite(rawBigEndianFloat(in));
            uvs.append(Point3D(u, v, w));
        }
        // After a clamped count this target lies past the end of the file, so the chunk loop ends
        // here or at its next header.
        skipTo(in, in.tellg() + std::streamoff(length - n * 12));
    }

    // Edges, normals and axes once every group is read; a group without vertices is dropped.
    void finishShapes()
    {
        out.objects.compact([](Shape* shape) {
            // Nothing is lost with such a shape: without vertices no index is in range, so it has
            // no faces either.
            if (shape->vertices.count == 0) {
                shape->recycle();
                return false;
            }
            shape->rebuildEdges(true);
            shape->refresh(true, false, -1);
            shape->resetAxes();
            return true;
        });
    }

    // Ends quietly when no further tag can be read, which is the normal end of a file. The length
    // of a FORM is never used.
    void read()
    {
        char tag[5];
        uint32_t length = 0;
        while (readChunkHeader(in, tag, length)) {
            // The tag was there but its length was cut off.
            if (!in) {
                damaged = true;
                break;
            }
            const int64_t left = bytesLeft(in, size);
            if (std::strcmp(tag, "FORM") == 0) {
                char type[5] = {};
                if (!in.read(type, 4)) {
                    damaged = true;
                    break;
                }
                // Other form types open no shape, yet their chunks still pass through this loop.
                if (std::strcmp(type, "GRUP") == 0)
                    startShape();
                continue;
            }
            // Coordinates are clamped to what the file holds; every other chunk must lie
            // inside the file.
            const bool coordinates = std::strcmp(tag, "CORD") == 0 || std::strcmp(tag, "DCOR") == 0 ||
                                     std::strcmp(tag, "TVRT") == 0;
            if (!coordinates && int64_t(length) > left) {
                damaged = true;
                break;
            }
            const std::streamoff end = in.tellg() + std::streamoff(length);
            if (std::strcmp(tag, "CORD") == 0) {
                readCoordinates(length, false);
            } else if (std::strcmp(tag, "DCOR") == 0) {
                readCoordinates(length, true);
            } else if (std::strcmp(tag, "TVRT") == 0) {
                readTextureCoordinates(length);
            } else if (std::strcmp(tag, "ELEM") == 0) {
                if (current) {
                    if (!readFactElements(in, length, current, uvs))
                        damaged = true;
                } else {
                    skipTo(in, end); // no group to fill yet
                }
            } else if (std::strcmp(tag, "TVER") == 0) {
                // Skips a fixed 8 bytes, or fewer at the end of the file, whatever length the
                // chunk states.
                skipTo(in, in.tellg() + std::streamoff(std::min<int64_t>(8, left)));
            } else if (std::strcmp(tag, "GINF") == 0) {
                // Also a fixed size, 858 bytes, the same as the writer puts out.
                skipTo(in, in.tellg() + std::streamoff(std::min<int64_t>(858, left)));
            } else {
                // Unknown chunks are padded to an even length.
                const int64_t padded = int64_t(length) + (length & 1);
                skipTo(in, in.tellg() + std::streamoff(std::min(padded, left)));
            }
            if (!in) {
                damaged = true;
                break;
            }
        }
    }
};

} // namespace

// The vertices of the group must be complete before this call. A malformed record only ends the
// walk: the faces kept so far stay and the answer is still true, since only a failed stream gives
// false.
bool readFactElements(std::istream& in, uint32_t length, Shape* shape, const GrowArray<Point3D>& uvs)
{
    const std::streamoff start = in.tellg();
    if (start < 0)
        return false;
    const std::streamoff end = start + std::streamoff(length);
    const int vertexCount = shape->vertices.count;
    // Must agree with the width the writer chose from the same vertex count; 300 vertices mean 2
    // bytes per index.
    const int width = factIndexWidth(vertexCount);
    const bool perVertexUVs = uvs.count == vertexCount;
    auto remaining = [&]() -> int64_t {
        const std::streamoff at = in.tellg();
        return at < 0 ? 0 : int64_t(end - at);
    };
    // The index is 1-based and must already be checked against vertexCount. With withUV but no
    // matching list, the vertex position serves as texture coordinate.
    auto cornerFor = [&](uint32_t index, bool withUV) {
        FaceCorner corner;
        corner.vertex = shape->vertices[int(index) - 1];
        const Point3D uv = !withUV ? Point3D() : perVertexUVs ? uvs[int(index) - 1] : Point3D(*corner.vertex);
        corner.u = uv.x;
        corner.v = uv.y;
        corner.w = uv.z;
        return corner;
    };
    // Takes over the face: it ends up either in the shape or recycled.
    auto keep = [&](Face* face) {
        if (keepUsableRing(face->corners))
            shape->faces.append(face);
        else
            face->recycle();
    };

    // The smallest start of a record is two single bytes and a 4-byte word.
    while (in && remaining() >= 6) {
        readBigEndianByte(in); // flags
        const uint8_t type = readBigEndianByte(in);
        if (type == 0) {
            if (remaining() < 4 + 4 * width)
                break;
            Face* face = new Face();
            readBigEndianUInt32(in);
            int read = 0;
            for (; read < 4; read++) {
                const uint32_t index = readBigEndianIndex(in, width);
                // A zero marks an unused slot. The bad index is counted as read, so the seek below
                // skips just the slots after it.
                if (index == 0 || index > uint32_t(vertexCount)) {
                    read++;
                    break;
                }
                // Inserting at the front reverses the file's order: 7, 5, 2, 0 becomes the corners
                // 2, 5, 7.
                face->corners.insertAt(0, cornerFor(index, true));
            }
            in.seekg(std::streamoff(4 - read) * width, std::ios::cur);
            keep(face);
            continue;
        }
        const uint32_t recordLength = readBigEndianUInt32(in);
        if ((recordLength & 0x80000000u) || int64_t(recordLength) > remaining())
            break;
        if (type > 1) {
            in.seekg(std::streamoff(recordLength), std::ios::cur);
            continue;
        }
        // Type 1: a word and the extra count X, then (L - 8) / width indices, then X bytes.
        if (recordLength < 8)
            break;
        const std::streamoff recordEnd = in.tellg() + std::streamoff(recordLength);
        readBigEndianUInt32(in);
        const uint32_t extra = readBigEndianUInt32(in);
        // A record length of 20 with 2-byte indices gives (20 - 8) / 2 = 6 slots.
        const int64_t slots = int64_t(recordLength - 8) / width;
        Face* face = new Face();
        for (int64_t i = 0; i < slots && in; i++) {
            const uint32_t index = readBigEndianIndex(in, width);
            if (index == 0 || index > uint32_t(vertexCount))
                break;
            face->corners.insertAt(0, cornerFor(index, false));
        }
        keep(face);
        // X past the body is clamped to it.
        in.seekg(std::min<std::streamoff>(recordEnd + std::streamoff(extra), end));
    }
    // The state is saved before clear, which is needed for the seek to work on a failed stream.
    // The caller can then go on with the next chunk.
    const bool good = bool(in);
    in.clear();
    in.seekg(end);
    return good && bool(in);
}

// Positions are measured from the start of the stream, so it must begin at 0 and hold size bytes.
// The type of the outer form is read but not compared.
SceneReadResult readFactScene(std::istream& in, int64_t size, SceneManagers& managers, SceneAdditions& additions)
{
    char tag[5];
    uint32_t length = 0;
    char type[5] = {};
    if (!readChunkHeader(in, tag, length) || std::strcmp(tag, "FORM") != 0 || !in.read(type, 4))
        return SceneReadResult::failure("This is not a Fact file");
    FactReader reader(in, size, readExchangeOptions(managers, factGroup).importScale, additions);
    reader.read();
    // Runs for a damaged file too, so the shapes of a partial result are finished like any others.
    reader.finishShapes();
    SceneReadResult result;
    result.status = reader.damaged ? SceneReadStatus::Partial : SceneReadStatus::Complete;
    if (reader.damaged)
        result.message = "The Fact file is damaged or cut short; what came before the damage was read";
    result.noteNonFinite(reader.nonFinite);
    return result;
}

SceneReadResult loadFactFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason))
        return SceneReadResult::failure(reason);
    return readFactScene(file.stream(), file.size(), managers, additions);
}
