/*
 * Gathers chunk bytes for writing, passing them to the stream only between chunks, and parses them
 * back through nested readers that share one damage record. The parent steps past a sub-chunk's
 * body as it hands it out, so a caller may leave that body partly read.
 */
#include "Files/BinaryChunks.h"

#include <algorithm>

void ChunkWriter::grow(size_t n)
{
    const size_t wanted = std::max(used + n, room * 2);
    std::unique_ptr<char[]> larger(new char[wanted]);
    if (used > 0)
        std::memcpy(larger.get(), buffer.get(), used);
    buffer = std::move(larger);
    room = wanted;
}

bool ChunkWriter::drain()
{
    // end still has to patch an open chunk's length into the buffer, so its bytes must stay here.
    if (!sink || open > 0)
        return sinkSound;
    if (used > 0 && sinkSound) {
        sink->write(buffer.get(), std::streamsize(used));
        sinkSound = bool(*sink);
    }
    // Emptied even when the write failed, so later output does not pile up; sinkSound then stays
    // false.
    used = 0;
    return sinkSound;
}

void ChunkWriter::string16(const GrowString& text)
{
    const int n = text.length();
    const char* c = text.cStr();
    for (int i = 0; i < n; i++) {
        const int16_t unit = int16_t(static_cast<signed char>(c[i]));
        append(&unit, 2);
    }
}

void ChunkWriter::countedString(const GrowString& text)
{
    u32(uint32_t(text.length()) * 2);
    string16(text);
}

GrowString ChunkReader::string16(size_t units)
{
    if (units > left() / 2)
        units = left() / 2;
    std::string text(units, '\0');
    for (size_t i = 0; i < units; i++)
        text[i] = char(data[at + i * 2]);
    at += units * 2;
    // A NUL unit would end the name early anyway; keep what comes before it.
    return GrowString(text.c_str());
}

bool ChunkReader::countedString(GrowString& out)
{
    if (!has(4)) {
        markDamage();
        return false;
    }
    const uint32_t bytes = u32();
    if (bytes > left()) {
        markDamage();
        return false;
    }
    out = string16(bytes / 2);
    // An odd count of 5 gives two units, and the fifth byte is stepped over here.
    skip(bytes % 2);
    return true;
}

bool ChunkReader::nextChunk(char tag[4], ChunkReader& body)
{
    if (atEnd())
        return false;
    if (!has(8)) {
        markDamage();
        return false;
    }
    std::memcpy(tag, data + at, 4);
    uint32_t length;
    std::memcpy(&length, data + at + 4, 4);
    const size_t start = at + 8;
    size_t bodyLength = length;
    // With size 20, at 0 and a length of 50, start is 8 and the body is cut to 12 bytes.
    if (bodyLength > size - start) {
        // The body is read as far as its parent reaches.
        if (damage)
            damage->mark(offset(), false);
        bodyLength = size - start;
    }
    body = ChunkReader(data + start, bodyLength, base + int64_t(start), damage);
    at = start + bodyLength;
    return true;
}
