// The bounded walk a 3DS file passes before lib3ds sees it. lib3ds follows every length
// and count it reads: a child of length 0 loops forever, a material group's face number
// writes past its face list, a key count allocates without end. The walk checks every
// chunk that lib3ds descends into and every count against its chunk's bytes; the parts
// the reader never uses (keyframer, cameras, lights, views, atmosphere) are renamed to a
// tag lib3ds does not know, so it skips them without reading their insides.
#include "Files/ThreeDsFormat.h"

#include "Base/FormatString.h"

#include <algorithm>
#include <cstring>
#include <lib3ds/chunk.h>

namespace {

// A tag lib3ds skips as unknown (0 would end the parent's loop instead).
constexpr uint16_t skippedTag = 0xFFFF;

uint16_t word(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t dword(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

enum class Kind {
    Skip,      // renamed: lib3ds passes over it
    Leaf,      // read as data within its length
    Container, // its body is a list of chunks
};

struct Walk {
    unsigned char* bytes;
    std::size_t size;
    GrowString* reason;

    bool fail(const char* why, std::size_t at)
    {
        if (reason)
            *reason = formatString("The 3DS file is damaged: %s at byte %llu", why, (unsigned long long)at);
        return false;
    }

    // A zero-terminated name of at most 63 characters inside [at, end); its length with the NUL.
    bool name(std::size_t at, std::size_t end, std::size_t& used)
    {
        for (std::size_t i = at; i < end && i < at + 64; i++)
            if (bytes[i] == 0) {
                used = i - at + 1;
                return true;
            }
        return fail("a name is not terminated", at);
    }

    // The children of one chunk between begin and end; kindOf picks what each child is,
    // and check, when given, looks at a leaf's body.
    template <class KindOf, class Check>
    bool children(std::size_t begin, std::size_t end, KindOf kindOf, Check check)
    {
        std::size_t at = begin;
        while (at < end) {
            if (end - at < 6)
                return fail("a chunk header is cut short", at);
            const uint16_t id = word(bytes + at);
            const uint32_t length = dword(bytes + at + 2);
            if (length < 6 || length > end - at)
                return fail("a chunk length runs outside its parent", at);
            if (id == 0) // lib3ds stops reading the parent here
                return true;
            const std::size_t body = at + 6, bodyEnd = at + length;
            switch (kindOf(id)) {
            case Kind::Skip:
                bytes[at] = skippedTag & 0xff;
                bytes[at + 1] = skippedTag >> 8;
                break;
            case Kind::Leaf:
                if (!check(id, body, bodyEnd))
                    return false;
                break;
            case Kind::Container:
                if (!descend(id, body, bodyEnd))
                    return false;
                break;
            }
            at += length;
        }
        return true;
    }

    bool noCheck(uint16_t, std::size_t, std::size_t) { return true; }

    // A count of items of itemSize after a 2-byte count at body.
    bool counted(std::size_t body, std::size_t end, std::size_t itemSize, uint16_t& count, std::size_t& after)
    {
        if (end - body < 2)
            return fail("a count is cut short", body);
        count = word(bytes + body);
        after = body + 2 + std::size_t(count) * itemSize;
        if (after > end)
            return fail("a count is larger than its chunk", body);
        return true;
    }

    // The largest point index of the mesh's faces, for triangleObject.
    int largestPointIndex = -1;

    bool faceArray(std::size_t body, std::size_t end)
    {
        uint16_t faces = 0;
        std::size_t after = 0;
        if (!counted(body, end, 8, faces, after))
            return false;
        for (std::size_t f = 0; f < faces; f++)
            for (std::size_t c = 0; c < 3; c++)
                largestPointIndex = std::max<int>(largestPointIndex, word(bytes + body + 2 + 8 * f + 2 * c));
        return children(
            after, end,
            [](uint16_t id) {
                return id == LIB3DS_MSH_MAT_GROUP || id == LIB3DS_SMOOTH_GROUP ? Kind::Leaf : Kind::Skip;
            },
            [&](uint16_t id, std::size_t b, std::size_t e) {
                if (id == LIB3DS_SMOOTH_GROUP)
                    return e - b >= std::size_t(faces) * 4 ? true : fail("the smoothing groups are cut short", b);
                std::size_t used = 0;
                if (!name(b, e, used))
                    return false;
                uint16_t count = 0;
                std::size_t listEnd = 0;
                if (!counted(b + used, e, 2, count, listEnd))
                    return false;
                for (std::size_t i = 0; i < count; i++)
                    if (word(bytes + b + used + 2 + 2 * i) >= faces)
                        return fail("a material group names a face the mesh does not have", b);
                return true;
            });
    }

    // lib3ds works out every face's normal from its points as it reads the mesh: a face
    // with a point the mesh does not have is refused here.
    bool triangleObject(std::size_t body, std::size_t end)
    {
        largestPointIndex = -1;
        int fewestPoints = 0;
        bool anyPoints = false;
        const bool walked = children(
            body, end,
            [](uint16_t id) {
                switch (id) {
                case LIB3DS_POINT_ARRAY:
                case LIB3DS_POINT_FLAG_ARRAY:
                case LIB3DS_TEX_VERTS:
                case LIB3DS_MESH_MATRIX:
                    return Kind::Leaf;
                case LIB3DS_FACE_ARRAY:
                    return Kind::Container;
                default:
                    return Kind::Skip;
                }
            },
            [&](uint16_t id, std::size_t b, std::size_t e) {
                uint16_t count = 0;
                std::size_t after = 0;
                switch (id) {
                case LIB3DS_POINT_ARRAY:
                    if (!counted(b, e, 12, count, after))
                        return false;
                    fewestPoints = anyPoints ? std::min<int>(fewestPoints, count) : count;
                    anyPoints = true;
                    return true;
                case LIB3DS_POINT_FLAG_ARRAY:
                    return counted(b, e, 2, count, after);
                case LIB3DS_TEX_VERTS:
                    return counted(b, e, 8, count, after);
                default:
                    return e - b >= 48 ? true : fail("a mesh matrix is cut short", b);
                }
            });
        if (walked && largestPointIndex >= fewestPoints)
            return fail("a face names a point the mesh does not have", body);
        return walked;
    }

    bool material(std::size_t body, std::size_t end)
    {
        return children(
            body, end,
            [](uint16_t id) {
                switch (id) {
                case LIB3DS_MAT_NAME:
                    return Kind::Leaf;
                case LIB3DS_MAT_AMBIENT:
                case LIB3DS_MAT_DIFFUSE:
                case LIB3DS_MAT_SPECULAR:
                case LIB3DS_MAT_SHININESS:
                case LIB3DS_MAT_TEXMAP:
                    return Kind::Container;
                default:
                    return Kind::Skip;
                }
            },
            [&](uint16_t, std::size_t b, std::size_t e) {
                std::size_t used = 0;
                return name(b, e, used);
            });
    }

    bool descend(uint16_t id, std::size_t body, std::size_t end)
    {
        auto leaves = [](uint16_t) { return Kind::Leaf; };
        auto none = [this](uint16_t i, std::size_t b, std::size_t e) { return noCheck(i, b, e); };
        switch (id) {
        case LIB3DS_M3DMAGIC:
        case LIB3DS_MLIBMAGIC:
        case LIB3DS_CMAGIC:
            return children(
                body, end,
                [](uint16_t i) {
                    return i == LIB3DS_MDATA ? Kind::Container : i == LIB3DS_M3D_VERSION ? Kind::Leaf : Kind::Skip;
                },
                none);
        case LIB3DS_MDATA:
            return children(
                body, end,
                [](uint16_t i) {
                    switch (i) {
                    case LIB3DS_MAT_ENTRY:
                    case LIB3DS_NAMED_OBJECT:
                        return Kind::Container;
                    case LIB3DS_MESH_VERSION:
                    case LIB3DS_MASTER_SCALE:
                        return Kind::Leaf;
                    default:
                        return Kind::Skip;
                    }
                },
                none);
        case LIB3DS_MAT_ENTRY:
            return material(body, end);
        case LIB3DS_MAT_TEXMAP:
            // The map's name and its settings, all plain data.
            return children(body, end, leaves, [&](uint16_t i, std::size_t b, std::size_t e) {
                std::size_t used = 0;
                return i == LIB3DS_MAT_MAPNAME ? name(b, e, used) : true;
            });
        case LIB3DS_MAT_AMBIENT:
        case LIB3DS_MAT_DIFFUSE:
        case LIB3DS_MAT_SPECULAR:
        case LIB3DS_MAT_SHININESS:
            return children(body, end, leaves, none);
        case LIB3DS_NAMED_OBJECT: {
            std::size_t used = 0;
            if (!name(body, end, used))
                return false;
            return children(
                body + used, end, [](uint16_t i) { return i == LIB3DS_N_TRI_OBJECT ? Kind::Container : Kind::Skip; },
                none);
        }
        case LIB3DS_N_TRI_OBJECT:
            return triangleObject(body, end);
        case LIB3DS_FACE_ARRAY:
            return faceArray(body, end);
        default:
            return true;
        }
    }
};

} // namespace

bool check3dsHeader(const unsigned char* bytes, uint64_t size, uint32_t* length, GrowString* reason)
{
    Walk walk{nullptr, 0, reason};
    if (size < 6)
        return walk.fail("the file is too short for a chunk", 0);
    const uint16_t id = word(bytes);
    if (id != LIB3DS_M3DMAGIC && id != LIB3DS_MLIBMAGIC && id != LIB3DS_CMAGIC && id != LIB3DS_MDATA) {
        if (reason)
            *reason = "This is not a 3DS file";
        return false;
    }
    *length = dword(bytes + 2);
    if (*length < 6 || *length > size)
        return walk.fail("the file chunk runs past the end of the file", 0);
    return true;
}

bool check3dsChunks(unsigned char* bytes, std::size_t size, GrowString* reason)
{
    uint32_t length = 0;
    if (!check3dsHeader(bytes, size, &length, reason))
        return false;
    Walk walk{bytes, size, reason};
    return walk.descend(word(bytes), 6, length);
}
