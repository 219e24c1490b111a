/*
 * Builds and takes apart scene bytes made of chunks: a four-character tag, a 32-bit body length,
 * then the body. A body can itself hold chunks, so the body of a SHAP from triangleChunk can go
 * through splitChunks again. Whole scenes pass through the real writer and reader by way of string
 * streams, without touching a scene file on disk.
 */
#include "support/BinarySceneBytes.h"

#include "Files/BinaryScene.h"
#include "Files/SceneFileDispatch.h"
#include "support/DispatchScene.h"

#include <cstring>
#include <sstream>

std::vector<RawChunk> splitChunks(const std::string& bytes)
{
    std::vector<RawChunk> chunks;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = u32At(bytes, at + 4);
        // The loop condition keeps this subtraction from wrapping, whereas at + 8 + length could
        // overflow a 32-bit size. With 20 bytes, a first length of 5 passes (5 <= 12) and moves at
        // to 13, where 21 > 20 ends the loop.
        if (length > bytes.size() - at - 8)
            break;
        chunks.push_back({bytes.substr(at, 4), bytes.substr(at + 8, length), at});
        at += 8 + length;
    }
    return chunks;
}

const RawChunk* findChunk(const std::vector<RawChunk>& chunks, const char* tag, int nth)
{
    for (const RawChunk& c : chunks)
        if (c.tag == tag && nth-- == 0)
            return &c;
    return nullptr;
}

uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // A read past the end gives 0, which f32At turns into 0.0f.
    if (at + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

float f32At(const std::string& bytes, size_t at)
{
    const uint32_t bits = u32At(bytes, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string binarySceneBytes(DispatchScene& scene, bool selectedOnly, const std::string& folder)
{
    std::ostringstream out;
    writeBinaryScene(out, GrowString(folder.c_str()), scene.record, selectedOnly);
    return out.str();
}

SceneReadResult loadBinary(DispatchScene& scene, const std::string& bytes, const std::string& folder)
{
    std::istringstream in(bytes);
    SceneAdditions additions;
    SceneReadResult result =
        readBinaryScene(in, int64_t(bytes.size()), GrowString(folder.c_str()), scene.record, additions);
    // After a failed read the additions are dropped uncommitted.
    if (!result.failed())
        commitSceneAdditions(additions, scene.record);
    return result;
}

std::string chunk(const char* tag, const std::string& body)
{
    // The tag needs at least four characters; the length counts the body alone.
    return std::string(tag, 4) + u32s({uint32_t(body.size())}) + body;
}

std::string u32s(std::initializer_list<uint32_t> values)
{
    std::string s;
    for (uint32_t v : values)
        s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

std::string f32s(std::initializer_list<float> values)
{
    std::string s;
    for (float v : values)
        s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

std::string countedString(const std::string& text)
{
    // The count is in bytes, not characters: "Tri" gives 6.
    std::string s = u32s({uint32_t(text.size() * 2)});
    for (char c : text) {
        const int16_t unit = int16_t(static_cast<signed char>(c));
        s.append(reinterpret_cast<const char*>(&unit), 2);
    }
    return s;
}

std::string headChunk(uint32_t version) { return chunk("HEAD", u32s({version})); }

std::string triangleChunk(const std::string& extra, const char* name)
{
    std::string units;
    // Each character gets a zero high byte, and no count precedes the text, unlike countedString.
    for (const char* c = name; *c; c++)
        units += std::string(1, *c) + std::string(1, '\0');
    return chunk("SHAP", chunk("SNAM", units) + chunk("VRTS", f32s({0, 0, 0, 1, 0, 0, 0, 1, 0})) +
                             chunk("FACS", u32s({3, 0, 1, 2})) + extra);
}
