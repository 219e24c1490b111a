#pragma once
// In-memory framing of the binary scene format. ChunkWriter builds a chunk's bytes in a
// buffer (tags, little-endian values, lengths filled in when a chunk closes); the bytes are
// those the stream primitives write. A writer given a stream hands it the buffer in blocks
// whenever no chunk is open, so a large object is never held whole: its lengths are
// worked out ahead instead.
// ChunkReader parses a body held in memory: every read is checked against the bytes the
// body holds, a length or count beyond them is clamped or refused, and the first damage
// of the file (its byte offset, and whether the file simply ends there) is recorded once
// for the whole read.
#include "Base/GrowString.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the format stores values in the machine's order");

// Writes values at a place in a ChunkWriter's buffer that was set aside for them.
class ChunkCursor {
public:
    explicit ChunkCursor(char* at) : at(at) {}
    void u32(uint32_t v) { put(&v); }
    void i32(int32_t v) { put(&v); }
    // A NaN is written as 0.
    void f32(float v)
    {
        if (v != v)
            v = 0.0f;
        put(&v);
    }

private:
    void put(const void* value)
    {
        std::memcpy(at, value, 4);
        at += 4;
    }
    char* at;
};

class ChunkWriter {
public:
    ChunkWriter() = default;
    // Bytes go on to sink in blocks (see settle); without a sink they gather here.
    explicit ChunkWriter(std::ostream& sink) : sink(&sink) {}
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    const char* data() const { return buffer.get(); }
    size_t size() const { return used; }
    std::string str() const { return std::string(buffer.get(), used); }
    // Empties the buffer and keeps its room.
    void clear() { used = 0; }
    // Room for n more bytes, so that the buffer does not move while they are written.
    void reserve(size_t n)
    {
        if (n > room - used)
            grow(n);
    }

    void append(const void* bytes, size_t n)
    {
        if (n == 0)
            return;
        reserve(n);
        std::memcpy(buffer.get() + used, bytes, n);
        used += n;
    }
    void append(const ChunkWriter& other) { append(other.data(), other.size()); }
    void tag(const char* text) { append(text, 4); }
    void u32(uint32_t v) { append(&v, 4); }
    void i32(int32_t v) { append(&v, 4); }
    // A NaN is written as 0.
    void f32(float v)
    {
        if (v != v)
            v = 0.0f;
        append(&v, 4);
    }
    void flag(bool on) { i32(on ? 1 : 0); }
    // Sets n bytes aside and gives a cursor at their start; the caller fills all of them
    // before the buffer grows again.
    ChunkCursor setAside(size_t n)
    {
        reserve(n == 0 ? 1 : n);
        char* at = buffer.get() + used;
        used += n;
        return ChunkCursor(at);
    }
    // Tag and length placeholder; the position goes to end(). Nothing goes to the sink
    // until every chunk begun has ended.
    size_t begin(const char* chunkTag)
    {
        tag(chunkTag);
        const size_t at = used;
        u32(0);
        open++;
        return at;
    }
    void end(size_t placeholder)
    {
        const uint32_t length = uint32_t(used - placeholder - 4);
        std::memcpy(buffer.get() + placeholder, &length, 4);
        open--;
    }
    // Tag and a length known ahead: the chunk needs no end().
    void header(const char* chunkTag, size_t length)
    {
        tag(chunkTag);
        u32(uint32_t(length));
    }
    // With a sink and no chunk open, hands a full block on; false once the sink failed.
    bool settle() { return sink && used >= blockBytes ? drain() : sinkSound; }
    // With a sink and no chunk open, hands everything gathered on; false once the sink
    // failed. Without a sink, true.
    bool drain();
    // One 16-bit unit per character: the byte sign-extended.
    void string16(const GrowString& text);
    // The byte count (two per character), then the units.
    void countedString(const GrowString& text);

private:
    // Small enough to stay in the caches and be reused, large enough that the writes
    // cost little.
    static constexpr size_t blockBytes = size_t(1) << 20;
    void grow(size_t n);
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    size_t room = 0;
    std::ostream* sink = nullptr;
    int open = 0;
    bool sinkSound = true;
};

// The first damage met anywhere in one file.
struct BinaryReadDamage {
    bool found = false;
    bool endsEarly = false; // the file stops there, rather than holding something malformed
    int64_t offset = 0;
    // Numbers that were NaN or infinite, read as 0: not damage that stops the read, but the
    // user is told.
    int nonFinite = 0;

    void mark(int64_t at, bool cutShort)
    {
        if (found)
            return;
        found = true;
        endsEarly = cutShort;
        offset = at;
    }
};

class ChunkReader {
public:
    ChunkReader() = default;
    ChunkReader(const unsigned char* data, size_t size, int64_t fileOffset, BinaryReadDamage* damage)
        : data(data), size(size), base(fileOffset), damage(damage)
    {
    }

    bool atEnd() const { return at >= size; }
    size_t left() const { return size - at; }
    bool has(size_t n) const { return n <= size - at; }
    int64_t offset() const { return base + int64_t(at); }
    size_t length() const { return size; }

    uint32_t u32()
    {
        if (!has(4))
            return overrun();
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        at += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    // A NaN or an infinity reads as 0 and is counted: one such coordinate would spread
    // through every subdivision level and every bound of the scene.
    float f32()
    {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        if (std::isfinite(v))
            return v;
        countNonFinite();
        return 0.0f;
    }
    void countNonFinite()
    {
        if (damage)
            damage->nonFinite++;
    }
    void floats(float* out, int n)
    {
        for (int i = 0; i < n; i++)
            out[i] = f32();
    }
    void skip(size_t n) { at = n < left() ? at + n : size; }
    void skipRest() { at = size; }
    // The low bytes of the units that the rest of the body holds, at most units of them.
    GrowString string16(size_t units);
    // A byte count and its units; a count beyond the body marks damage, ends the body and
    // gives false.
    bool countedString(GrowString& out);
    // The next sub-chunk: its tag and body. False at the end of this body; a header cut
    // short marks damage, and a length beyond this body is clamped to it and marks damage.
    bool nextChunk(char tag[4], ChunkReader& body);
    // Records damage here and ends this body: what follows is not read.
    void markDamage()
    {
        if (damage)
            damage->mark(offset(), false);
        at = size;
    }
    // A fixed layout: false, and damage, when the rest of the body is shorter; whatever
    // follows the layout is the caller's to skip.
    bool holdsLayout(size_t bytes)
    {
        if (has(bytes))
            return true;
        markDamage();
        return false;
    }
    // A count of records of the given size that the rest of the body cannot hold: damage.
    bool holds(uint64_t records, size_t recordBytes)
    {
        if (records <= left() / recordBytes)
            return true;
        markDamage();
        return false;
    }

private:
    uint32_t overrun()
    {
        markDamage();
        return 0;
    }
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    int64_t base = 0;
    BinaryReadDamage* damage = nullptr;
};

inline bool isTag(const char* tag, const char* name) { return std::memcmp(tag, name, 4) == 0; }
