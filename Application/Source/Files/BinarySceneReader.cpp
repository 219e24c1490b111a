// Reading the binary scene format into staged additions. Top-level chunks come in any
// order; each known one is taken into a buffer once (its length clamped to what the file
// holds) and parsed from there, unknown ones are skipped by their length. A file cut short
// or damaged keeps what could be read and says where the damage lies; a file without a
// single chunk of the format fails and adds nothing.
#include "Files/BinaryScene.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Group.h"
#include "Base/ListRoom.h"
#include "Base/MemoryChunks.h"
#include "Base/Material.h"
#include "Base/PathHelpers.h"
#include "Files/BinaryObjectChunks.h"
#include "Files/SceneFileStreams.h"
#include "Files/SceneReferences.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

#include <memory>
#include <unordered_set>

namespace {

class Reader {
public:
    Reader(std::istream& in, int64_t size, const GrowString& folder, SceneManagers& managers, SceneAdditions& out)
        : in(in), size(size), folder(folder), managers(managers), out(out)
    {
    }

    SceneReadResult read();

private:
    using ChunkHandler = void (Reader::*)(ChunkReader&);
    struct HandlerRow {
        const char* tag;
        ChunkHandler handler;
    };
    static const HandlerRow handlers[];

    std::istream& in;
    int64_t size;
    GrowString folder;
    SceneManagers& managers;
    SceneAdditions& out;
    SceneReadResult result;
    BinaryReadDamage damage;
    // Every object chunk in file order, null for one that made nothing: the object numbers.
    GrowArray<Shape*> numbered;
    // The SHAP shapes in file order: masters and layout sources are found here.
    GrowArray<Shape*> shapesRead;
    bool sawChunk = false;
    bool warned = false;
    // The body being parsed. A large one (a big mesh) is lent room, which is kept for reuse
    // when handed back: the next load of about that size need not fault it in afresh.
    class BodyBuffer {
    public:
        BodyBuffer() = default;
        BodyBuffer(const BodyBuffer&) = delete;
        BodyBuffer& operator=(const BodyBuffer&) = delete;
        ~BodyBuffer() { release(); }
        unsigned char* room(size_t length)
        {
            if (length <= bytes)
                return data;
            release();
            if (length > MemoryChunks::chunkBytes)
                if (void* lent = ListRoom::take(length)) {
                    data = static_cast<unsigned char*>(lent);
                    isLent = true;
                }
            if (!data)
                data = new unsigned char[length];
            bytes = length;
            return data;
        }

    private:
        void release()
        {
            if (isLent)
                releaseLentListRoom(data);
            else
                delete[] data;
            data = nullptr;
            bytes = 0;
            isLent = false;
        }
        unsigned char* data = nullptr;
        size_t bytes = 0;
        bool isLent = false;
    };
    BodyBuffer buffer;

    const unsigned char* takeBody(int64_t position, size_t& length);

    void readHead(ChunkReader& body);
    void readMaterial(ChunkReader& body);
    void readShape(ChunkReader& body);
    void readLayout(ChunkReader& body);
    void readInstance(ChunkReader& body);
    void readLight(ChunkReader& body);
    void readGroups(ChunkReader& body);
    bool readGroupRecord(const char* tag, ChunkReader& members, ChunkReader& body);
    void readReferenceImage(ChunkReader& body);
};

const Reader::HandlerRow Reader::handlers[] = {
    {"HEAD", &Reader::readHead},   {"MATR", &Reader::readMaterial},        {"SHAP", &Reader::readShape},
    {"TEXP", &Reader::readLayout}, {"INST", &Reader::readInstance},        {"LGHT", &Reader::readLight},
    {"GRPS", &Reader::readGroups}, {"CIMG", &Reader::readReferenceImage},
};

SceneReadResult Reader::read()
{
    int64_t position = 0;
    while (position < size) {
        unsigned char header[8];
        in.read(reinterpret_cast<char*>(header), 8);
        if (in.gcount() != 8) {
            damage.mark(position, true);
            break;
        }
        const char* tag = reinterpret_cast<const char*>(header);
        uint32_t declared;
        std::memcpy(&declared, header + 4, 4);
        position += 8;
        size_t length = declared;
        if (int64_t(length) > size - position) {
            damage.mark(position - 8, true);
            length = size_t(size - position);
        }
        ChunkHandler handler = nullptr;
        for (const HandlerRow& row : handlers)
            if (isTag(tag, row.tag))
                handler = row.handler;
        if (!handler) {
            in.ignore(std::streamsize(length));
            position += in.gcount();
            if (size_t(in.gcount()) != length) {
                damage.mark(position, true);
                break;
            }
            continue;
        }
        const size_t wanted = length;
        const unsigned char* data = takeBody(position, length);
        sawChunk = true;
        ChunkReader body(data, length, position, &damage);
        position += int64_t(length);
        (this->*handler)(body);
        if (length != wanted)
            break;
    }
    if (!sawChunk) {
        out.discard();
        return SceneReadResult::failure(GrowString("The file holds no Tarn scene"));
    }
    result.noteNonFinite(damage.nonFinite);
    if (damage.found) {
        result.markPartial(damage.endsEarly
                               ? formatString("The file is damaged: it ends early at byte %lld; what came before was read",
                                              (long long)damage.offset)
                               : formatString("The file is damaged at byte %lld; what could be read was kept",
                                              (long long)damage.offset));
    } else {
        result.status = SceneReadStatus::Complete;
    }
    return result;
}

// Reads a body of length bytes into the buffer; a shorter read marks the file's end and
// shortens length.
const unsigned char* Reader::takeBody(int64_t position, size_t& length)
{
    unsigned char* room = buffer.room(length);
    in.read(reinterpret_cast<char*>(room), std::streamsize(length));
    const size_t got = size_t(in.gcount());
    if (got < length) {
        damage.mark(position + int64_t(got), true);
        length = got;
    }
    return room;
}

void Reader::readHead(ChunkReader& body)
{
    if (!body.holdsLayout(4))
        return;
    if (body.u32() > binarySceneVersion && !warned && managers.applicationManager) {
        warned = true;
        managers.applicationManager->showMessage(
            GrowString("This file was created in a newer version of Tarn and may not load properly."), 3);
    }
}

void Reader::readMaterial(ChunkReader& body)
{
    // Made whatever the body holds, so that the numbers of later materials stay right.
    Material* m = new Material();
    out.materials.append(m);
    if (!body.holdsLayout(68))
        return;
    float c[16];
    body.floats(c, 16);
    m->setDiffuseRGBA(c[0], c[1], c[2], c[3]);
    m->setAmbientRGBA(c[4], c[5], c[6], c[7]);
    m->setSpecularRGBA(c[8], c[9], c[10], c[11]);
    m->setEmissionRGBA(c[12], c[13], c[14], c[15]);
    m->setShininess(float(body.i32()));
    GrowString name, stored;
    if (!body.countedString(name))
        return;
    m->name = name;
    if (!body.countedString(stored) || stored.length() == 0)
        return;
    result.addNote(loadStoredTexture(m, stored, folder));
}

void Reader::readShape(ChunkReader& body)
{
    Shape* shape = new Shape();
    readShapeBody(body, shape, shapesRead, out.materials, result);
    out.objects.append(shape);
    shapesRead.append(shape);
    numbered.append(shape);
}

void Reader::readLayout(ChunkReader& body)
{
    TextureProxy* layout = new TextureProxy();
    readShapeBody(body, layout, shapesRead, out.materials, result);
    if (!layout->source) {
        // A layout is only ever shown for its source; its number stays taken.
        result.addNote(formatString("The UV layout \"%s\" has no source and was left out", layout->name.cStr()));
        layout->recycle();
        numbered.append(nullptr);
        return;
    }
    layout->applyUVsToSource();
    out.objects.append(layout);
    numbered.append(layout);
}

void Reader::readInstance(ChunkReader& body)
{
    ShapeInstance* instance = readInstanceChunk(body, shapesRead);
    numbered.append(instance);
    if (instance)
        out.objects.append(instance);
    else
        result.addNote(GrowString("An instance whose master is not in the file was left out"));
}

void Reader::readLight(ChunkReader& body)
{
    float info[23];
    int32_t type = 0;
    bool haveInfo = false;
    GrowString name;
    bool haveName = false, nameAfterInfo = false;
    char tag[4];
    ChunkReader sub;
    while (body.nextChunk(tag, sub)) {
        if (isTag(tag, "SNAM")) {
            name = sub.string16(sub.length() / 2);
            haveName = true;
            nameAfterInfo = haveInfo;
        } else if (isTag(tag, "LNFO") && !haveInfo) {
            if (!sub.holdsLayout(96))
                continue;
            type = sub.i32();
            sub.floats(info, 23);
            haveInfo = true;
        }
    }
    if (!haveInfo) {
        numbered.append(nullptr);
        return;
    }
    // A type the format does not know gives the default one.
    if (type < LightPoint || type > LightDirectional)
        type = Light::defaultType >= LightPoint && Light::defaultType <= LightDirectional ? Light::defaultType
                                                                                          : int(LightPoint);
    const Point3D position(info[0], info[1], info[2]);
    Light* light = new Light(LightType(type), position, nullptr);
    light->setDiffuse(info + 6);
    light->setAmbient(info + 10);
    light->setSpecular(info + 14);
    light->spotExponent = info[18];
    light->spotCutoff = info[19];
    light->constantAttenuation = info[20];
    light->linearAttenuation = info[21];
    light->quadraticAttenuation = info[22];
    light->setPosition(position);
    light->target.set(info[3], info[4], info[5]);
    // A name read before the light info names it only when it is not empty.
    if (haveName && (nameAfterInfo || name.length() > 0))
        light->name = name;
    out.objects.append(light);
    numbered.append(light);
}

void Reader::readGroups(ChunkReader& body)
{
    char tag[4];
    ChunkReader members;
    int records = 0;
    while (body.nextChunk(tag, members)) {
        if (++records > binarySceneMaxGroupRecords) {
            result.addNote(formatString("Only the first %i group records were read", binarySceneMaxGroupRecords));
            return;
        }
        if (!readGroupRecord(tag, members, body))
            return;
    }
}

// One record: the members' sub-chunk, then the group's name in the GRPS body. False when
// the body ended in damage.
bool Reader::readGroupRecord(const char* tag, ChunkReader& members, ChunkReader& body)
{
    static const char* const tags[] = {"VGRP", "EGRP", "FGRP", "SGRP"};
    int type = -1;
    for (int t = 0; t < 4; t++)
        if (isTag(tag, tags[t]))
            type = t;
    // Another record has no name after it.
    if (type < 0)
        return true;
    GrowArray<Geometry*> found;
    GrowArray<InnerShape*> owners;
    std::unordered_set<const Shape*> listed;
    auto own = [&](Shape* object) {
        if (listed.insert(object).second)
            owners.append(object);
    };
    auto objectNumbered = [this](int32_t o) { return o >= 0 && o < numbered.count ? numbered[o] : nullptr; };
    const size_t recordBytes = type == GroupObjects ? 4 : 8;
    while (!members.atEnd()) {
        if (!members.holdsLayout(recordBytes))
            break;
        Shape* object = objectNumbered(members.i32());
        if (type == GroupObjects) {
            if (object) {
                found.append(object);
                own(object);
            }
            continue;
        }
        if (Geometry* member = groupElementAt(object, type, members.i32())) {
            found.append(member);
            own(object);
        }
    }
    GrowString name;
    if (!body.countedString(name))
        return false;
    // A group whose every member failed to resolve is not made.
    if (found.count == 0)
        return true;
    Group* group = new Group(type, found, owners);
    group->name = name;
    out.groups.append(group);
    return true;
}

void Reader::readReferenceImage(ChunkReader& body)
{
    if (!body.holdsLayout(4))
        return;
    const uint32_t kind = body.u32();
    GrowString stored;
    if (!body.countedString(stored) || !body.holdsLayout(80))
        return;
    ReferenceImageAddition image;
    body.floats(image.corners, 12);
    body.floats(image.texCoords, 8);
    // Only the six orthographic views carry images in this format.
    if (kind > 5)
        return;
    image.viewKind = int(kind);
    image.path = findExistingFile(stored, folder);
    if (image.path.length() == 0) {
        result.addNote(formatString("The reference image %s was not found", stored.cStr()));
        return;
    }
    out.referenceImages.append(image);
}

} // namespace

SceneReadResult readBinaryScene(std::istream& in, int64_t size, const GrowString& folder, SceneManagers& managers,
                                SceneAdditions& additions)
{
    Reader reader(in, size, folder, managers, additions);
    return reader.read();
}

SceneReadResult loadBinaryScene(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    return readSceneStream(path, [&](std::istream& in, int64_t size, const GrowString& folder) {
        return readBinaryScene(in, size, folder, managers, additions);
    });
}
