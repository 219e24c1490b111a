// Writing the Fact format: the header form, then one group per shape or instance, its
// vertices taken from the shape's UV layout so that every written vertex carries exactly
// one texture coordinate (a vertex on a seam is written once per side).
#include "Files/FactFormat.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/SafeFileWrite.h"
#include "Base/Vertex.h"
#include "Files/ExchangeOptions.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// Writes the nested forms front to back and seeks back to fill in lengths, counts and bounds once
// they are known, so the output stream must be seekable. For each object a texture layout is
// built, and writing its coordinates numbers the layout's vertices through their marks. The
// element records then refer to those marks, so the coordinates have to go first. Totals gathered
// over the groups fill the file header at the end.
constexpr int factGroup = 100003;

void writeTag(std::ostream& out, const char* tag) { out.write(tag, 4); }

// A 4-byte length placeholder; its position, for patchLength.
std::streampos beginLength(std::ostream& out)
{
    const std::streampos at = out.tellp();
    writeBigEndianUInt32(out, 0);
    return at;
}

// The placeholder at `at` takes the number of bytes written after it.
void patchLength(std::ostream& out, std::streampos at)
{
    const std::streampos end = out.tellp();
    // A position of -1 means the stream has failed, and the placeholder stays as it is.
    if (at < 0 || end < 0)
        return;
    out.seekp(at);
    // The 4 bytes of the length field do not count: a placeholder at 4 and an end at 24 give 16.
    writeBigEndianUInt32(out, uint32_t(end - at - 4));
    out.seekp(end);
}

void writeZeros(std::ostream& out, int count)
{
    // Longer runs go out in blocks: 780 zeros are written as three times 256 and then 12.
    static const char zeros[256] = {};
    while (count > 0) {
        const int n = std::min(count, int(sizeof zeros));
        out.write(zeros, n);
        count -= n;
    }
}

// A name field: a length byte, the characters, zeros up to 32 bytes.
void writeFactName(std::ostream& out, const char* text)
{
    // Text beyond 31 characters is cut. "Shape" gives the length byte 5, five characters and 26
    // zeros, 32 bytes in all.
    const int n = std::min<int>(int(std::strlen(text)), 31);
    writeBigEndianByte(out, uint8_t(n));
    out.write(text, n);
    writeZeros(out, 31 - n);
}

struct Bounds {
    Point3D low, high;
    void grow(const Point3D& p)
    {
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    void write(std::ostream& out) const
    {
        for (float f : {low.x, low.y, low.z, high.x, high.y, high.z})
            writeBigEndianFloat(out, f);
    }
};

// Sums over the groups actually written, for the summary in the file header.
struct Totals {
    uint32_t vertices = 0, elements = 0, groups = 0;
    Bounds scene; // starts at the origin on both corners
};

// One record of 6 + 4 * width bytes, so 10 with one-byte indices. Index bytes go out high byte
// first, and an unused slot must be 0, which ends the ring for the reader.
void writeTypeZero(std::ostream& out, const uint32_t indices[4], int width)
{
    writeBigEndianByte(out, 0);
    writeBigEndianByte(out, 0);
    writeBigEndianUInt32(out, 0xFFFFFFFFu);
    for (int i = 0; i < 4; i++)
        for (int b = width - 1; b >= 0; b--)
            writeBigEndianByte(out, uint8_t(indices[i] >> (8 * b)));
}

// The triangles of layout face f as the layout's vertex numbers. The mesh face it stands
// for is triangulated, in space: the layout's own positions are texture coordinates and
// may all coincide.
void triangulate(const TextureProxy& layout, int f, GrowArray<int>& triangles)
{
    const Face* face = layout.faces[f];
    // The pair counts only if it sits at the same index and names this very face.
    Face* source = f < layout.facePairs.count && layout.facePairs[f].proxyFace == face ? layout.facePairs[f].sourceFace
                                                                                        : nullptr;
    // Numbers are handed over corner by corner, so the outer ring and each hole must have equal
    // corner counts in both faces.
    bool matching = source && source->corners.count == face->corners.count && source->holes.count == face->holes.count;
    for (int h = 0; matching && h < face->holes.count; h++)
        matching = source->holes[h].corners.count == face->holes[h].corners.count;
    if (!matching) {
        // Without a matching mesh face the layout face itself is triangulated.
        face->triangleIndices(triangles);
        return;
    }
    // Overwrites the marks of the mesh vertices with the layout's numbers. A vertex on a seam has
    // a different number on each side, so this has to be repeated for each face just before it is
    // triangulated.
    auto lend = [](const GrowArray<FaceCorner>& from, GrowArray<FaceCorner>& to) {
        for (int i = 0; i < from.count; i++)
            to[i].vertex->mark = from[i].vertex->mark;
    };
    lend(face->corners, source->corners);
    for (int h = 0; h < face->holes.count; h++)
        lend(face->holes[h].corners, source->holes[h].corners);
    source->triangleIndices(triangles);
}

// The ELEM records of the layout's faces; the layout vertices hold their 1-based numbers
// in their marks. Returns the record count.
uint32_t writeElements(std::ostream& out, const TextureProxy& layout, bool asTheyAre, int width)
{
    uint32_t records = 0;
    GrowArray<int> triangles;
    for (int f = 0; f < layout.faces.count; f++) {
        const Face* face = layout.faces[f];
        const int n = face->corners.count;
        // Up to four corners without holes fit one record; anything else is split into triangles.
        if (asTheyAre && n <= 4 && face->holes.count == 0) {
            // Corners from the last to the first; the reader reverses them back.
            uint32_t indices[4] = {0, 0, 0, 0};
            // Marks 2, 5, 7 are written as 7, 5, 2, 0. Mirroring z turns the winding round, and
            // the reversed order makes up for it.
            for (int i = 0; i < n; i++)
                indices[i] = uint32_t(face->corners[n - 1 - i].vertex->mark);
            writeTypeZero(out, indices, width);
            records++;
            continue;
        }
        // The list is reused, so it is emptied to hold only this face's triangles.
        triangles.count = 0;
        triangulate(layout, f, triangles);
        for (int t = 0; t + 2 < triangles.count; t += 3) {
            const uint32_t indices[4] = {uint32_t(triangles[t + 2]), uint32_t(triangles[t + 1]),
                                         uint32_t(triangles[t]), 0};
            writeTypeZero(out, indices, width);
            records++;
        }
    }
    return records;
}

// One GRUP form; false when the object has nothing to write.
bool writeGroup(std::ostream& out, const ExportedObject& exported, const ExchangeOptions& options, Totals& totals)
{
    const ShapeInstance* instance = exported.instance;
    Shape* shape = exported.shape;
    Shape* object = exported.object;
    InnerShape* mesh = exported.mesh;
    if (mesh->vertices.count == 0)
        return false;
    shape->refresh(true, true, 1);
    // The layout needs a Shape: a mesh of kind 0 is copied into one, and any other kind must
    // really be a Shape for the cast below. The copy is recycled after the layout on both ways
    // out.
    Shape* copy = mesh->shapeKind() == 0 ? new Shape(*mesh) : nullptr;
    Shape* laidOut = copy ? copy : static_cast<Shape*>(mesh);
    TextureProxy* layout = new TextureProxy(laidOut, ProxyFromSourceUVs, nullptr);
    const int n = layout->vertices.count;
    if (n == 0) {
        // Only edges: no vertex to start the bounds from, nothing to write.
        layout->recycle();
        if (copy)
            copy->recycle();
        return false;
    }
    const bool flat = mesh->shadingMode() == 0;
    const float s = options.exportScale;

    writeTag(out, "FORM");
    // This length spans the whole group and is patched last; the header length below ends with the
    // GINF chunk.
    const std::streampos groupLength = beginLength(out);
    writeTag(out, "GRUP");
    writeTag(out, "FORM");
    const std::streampos headerLength = beginLength(out);
    writeTag(out, "GHDR");
    writeTag(out, "MAMA");
    writeBigEndianUInt32(out, 4);
    writeBigEndianUInt32(out, 0);
    writeTag(out, "GINF");
    // The sum of what follows: 12 for three words, 24 for the bounds, 4 for the flag word, 32 for
    // the name, 4 + 2, and 780 zeros. A field added here must change this number and the reader's
    // fixed skip.
    writeBigEndianUInt32(out, 858);
    writeBigEndianUInt32(out, uint32_t(n));
    // The record count is known only after the ELEM chunk, so its place is kept, as is that of the
    // bounds.
    const std::streampos elementCountAt = out.tellp();
    writeBigEndianUInt32(out, 0);
    writeBigEndianUInt32(out, 0);
    const std::streampos boundsAt = out.tellp();
    Bounds().write(out);
    writeBigEndianUInt32(out, flat ? 1u : 0x400001u);
    writeFactName(out, "Shape");
    writeBigEndianUInt32(out, 0);
    writeBigEndianInt16(out, 1);
    writeZeros(out, 768 + 12);
    patchLength(out, headerLength);

    writeTag(out, "CORD");
    writeBigEndianUInt32(out, uint32_t(12 * n));
    Bounds group;
    for (int j = 0; j < n; j++) {
        ProxyVertex* v = static_cast<ProxyVertex*>(layout->vertices[j]);
        const Vertex* source = v->sourceVertex;
        // A layout vertex without a source is still written, at the origin, so that the count
        // stays n and the numbering has no gap.
        Point3D p = source ? Point3D(source->x, source->y, source->z) : Point3D();
        if (instance)
            p = instance->worldPoint(p);
        // The bounds are taken from these scaled and mirrored values, not from the scene's own.
        const Point3D written(s * p.x, s * p.y, -s * p.z);
        writeBigEndianFloat(out, written.x);
        writeBigEndianFloat(out, written.y);
        writeBigEndianFloat(out, written.z);
        // 1-based, because 0 means an unused slot in the element records.
        v->mark = j + 1;
        // The first vertex sets both corners; growing from the default box would pull the origin
        // into it.
        if (j == 0)
            group.low = group.high = written;
        else
            group.grow(written);
    }
    totals.scene.grow(group.low);
    totals.scene.grow(group.high);

    writeTag(out, "TVRT");
    writeBigEndianUInt32(out, uint32_t(12 * n));
    // Layout positions are the texture coordinates. They go out unscaled, in the order of the CORD
    // triples, which gives the reader its one entry per vertex.
    for (const Vertex* v : layout->vertices) {
        writeBigEndianFloat(out, v->x);
        writeBigEndianFloat(out, v->y);
        writeBigEndianFloat(out, v->z);
    }
    if (!flat) {
        writeTag(out, "NVRT");
        writeBigEndianUInt32(out, uint32_t(12 * n));
        for (const Vertex* v : layout->vertices) {
            const Vertex* source = static_cast<const ProxyVertex*>(v)->sourceVertex;
            Point3D normal = source ? Point3D(source->normal.x, source->normal.y, source->normal.z) : Point3D();
            // Normals are turned with the instance and mirrored in z like the points, but not
            // scaled by the export factor.
            if (instance)
                normal = instance->worldDirection(normal);
            writeBigEndianFloat(out, normal.x);
            writeBigEndianFloat(out, normal.y);
            writeBigEndianFloat(out, -normal.z);
        }
    }
    writeFactTextureMap(out);

    writeTag(out, "ELEM");
    const std::streampos elementLength = beginLength(out);
    // Whole faces are kept only when the object's own mesh is written; an instance or a mesh other
    // than the object goes out as triangles.
    const bool asTheyAre = !instance && mesh == object;
    const uint32_t records = writeElements(out, *layout, asTheyAre, factIndexWidth(n));
    patchLength(out, elementLength);

    const std::streampos end = out.tellp();
    out.seekp(elementCountAt);
    writeBigEndianUInt32(out, records);
    out.seekp(boundsAt);
    group.write(out);
    // Must come before patchLength, which measures up to the current write position.
    out.seekp(end);
    patchLength(out, groupLength);

    totals.vertices += uint32_t(n);
    totals.elements += records;
    totals.groups++;
    layout->recycle();
    if (copy)
        copy->recycle();
    return true;
}

} // namespace

// Writes fixed contents of 840 bytes. The length is patched rather than stated, so it follows a
// change to the fields.
void writeFactTextureMap(std::ostream& out)
{
    writeTag(out, "TMAP");
    const std::streampos length = beginLength(out);
    writeBigEndianInt16(out, 0);
    writeBigEndianInt16(out, 0);
    writeZeros(out, 32);
    writeBigEndianInt16(out, 0);
    writeZeros(out, 32 + 192 + 32);
    for (int i = 0; i < 4; i++)
        writeBigEndianInt16(out, 0);
    for (int i = 0; i < 6; i++)
        writeBigEndianDouble(out, 0.0);
    writeBigEndianUInt32(out, 0);
    writeZeros(out, 32);
    writeBigEndianDouble(out, 1.0);
    writeZeros(out, 192);
    writeBigEndianUInt32(out, 0);
    writeBigEndianFloat(out, 0.0f);
    writeBigEndianFloat(out, 1.0f);
    writeBigEndianInt16(out, 0);
    for (int i = 0; i < 30; i++)
        writeBigEndianDouble(out, 0.0);
    patchLength(out, length);
}

bool writeFactScene(std::ostream& out, SceneManagers& managers, bool selectedOnly)
{
    const ExchangeOptions options = readExchangeOptions(managers, factGroup);
    writeTag(out, "FORM");
    const std::streampos fileLength = beginLength(out);
    writeTag(out, "3DFL");
    writeTag(out, "FORM");
    const std::streampos headerLength = beginLength(out);
    writeTag(out, "FHDR");
    writeTag(out, "TVER");
    writeBigEndianUInt32(out, 8);
    writeBigEndianUInt32(out, 0xFFFFFFFFu);
    writeBigEndianUInt32(out, 0);
    writeTag(out, "FINF");
    writeBigEndianUInt32(out, 52);
    const std::streampos summaryAt = out.tellp();
    writeZeros(out, 52);
    patchLength(out, headerLength);

    Totals totals;
    // Answers true even when a group was skipped, so that the walk goes on to the next object.
    // Write errors show in the stream state at the end.
    forEachExportedObject(managers, selectedOnly, options.subdivisionMesh, [&](const ExportedObject& o) {
        writeGroup(out, o, options, totals);
        return true;
    });

    const std::streampos end = out.tellp();
    // Three counts and six bounds fill 36 of the 52 reserved bytes; the other 16 stay zero.
    out.seekp(summaryAt);
    writeBigEndianUInt32(out, totals.vertices);
    writeBigEndianUInt32(out, totals.elements);
    writeBigEndianUInt32(out, totals.groups);
    totals.scene.write(out);
    out.seekp(end);
    patchLength(out, fileLength);
    return bool(out);
}

bool saveFactFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    std::ofstream file(path.cStr(), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) {
        if (reason)
            *reason = formatString("Could not open %s for writing", path.cStr());
        return false;
    }
    // Cleared so that an old error is not reported as the reason, and saved right after writing
    // because close may change it.
    errno = 0;
    const bool written = writeFactScene(file, managers, selectedOnly);
    const int writeError = errno;
    file.close();
    // Buffered data may reach the disk only in close, so a failure there counts as well.
    if (!written || file.fail()) {
        if (reason)
            *reason = writeFailureText(path, writeError != 0 ? writeError : errno);
        return false;
    }
    return true;
}
