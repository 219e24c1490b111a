/*
 * Checks the helpers that the scene file formats build on, mostly against exact bytes. Values are
 * written to string streams and looked at as hex text, or read back in the order they were
 * written. Chunks are opened and closed in nested pairs, with the position returned by the opening
 * call handed to the closing one. Writes to a C file are observed through a custom stream whose
 * callback logs the size of each write and can be told to fail.
 */
#include "Files/StreamPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string bytesOf(const std::ostringstream& out) { return out.str(); }

// Gives two upper-case digits for each byte, with single spaces between them. The loop variable is
// unsigned because a negative char would be widened and print as FFFFFFE9 instead of E9. The
// buffer of 4 holds two digits, the space and the terminator.
std::string hex(const std::string& bytes)
{
    std::string s;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        s += buffer;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

TEST(StreamPrimitives, valuesAreWrittenLittleEndianWithNaNAsZero)
{
    struct Case {
        std::function<void(std::ostream&)> write;
        const char* expected;
    };
    // NaN is written as zero bytes of the full width of its type. Characters are widened to 16
    // bits with their sign: E9 is negative as a signed char and becomes E9 FF, while "A" becomes
    // 41 00.
    const Case cases[] = {
        {[](std::ostream& o) { writeBinary(o, int32_t(1)); }, "01 00 00 00"},
        {[](std::ostream& o) { writeBinary(o, 1.0f); }, "00 00 80 3F"},
        {[](std::ostream& o) { writeBinary(o, std::numeric_limits<float>::quiet_NaN()); }, "00 00 00 00"},
        {[](std::ostream& o) { writeBinary(o, std::numeric_limits<double>::quiet_NaN()); }, "00 00 00 00 00 00 00 00"},
        {[](std::ostream& o) { writeBinary(o, int16_t(-2)); }, "FE FF"},
        {[](std::ostream& o) { writeBinary(o, uint8_t(0xAB)); }, "AB"},
        {[](std::ostream& o) { writeString16(o, "\xE9"); }, "E9 FF"},
        {[](std::ostream& o) { writeString16(o, "A"); }, "41 00"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        c.write(out);
        EXPECT_EQ(hex(bytesOf(out)), c.expected);
    }
}

TEST(StreamPrimitives, everyTypeReadsBackWhatWasWritten)
{
    // The stream holds no type marks, so the reads below must follow the order of the writes
    // exactly. The values lie near the ends of their ranges, where a wrong sign or width would
    // change them.
    std::stringstream io;
    writeBinary(io, int8_t(-5));
    writeBinary(io, uint8_t(250));
    writeBinary(io, int16_t(-30000));
    writeBinary(io, uint16_t(60000));
    writeBinary(io, int32_t(-2000000000));
    writeBinary(io, uint32_t(4000000000u));
    writeBinary(io, 2.5f);
    writeBinary(io, -1e300);
    EXPECT_EQ(readInt8(io), -5);
    EXPECT_EQ(readUInt8(io), 250);
    EXPECT_EQ(readInt16(io), -30000);
    EXPECT_EQ(readUInt16(io), 60000);
    EXPECT_EQ(readInt32(io), -2000000000);
    EXPECT_EQ(readUInt32(io), 4000000000u);
    EXPECT_EQ(readFloat(io), 2.5f);
    EXPECT_EQ(readDouble(io), -1e300);
    // Past the end every read gives 0 and the stream stays failed.
    EXPECT_EQ(readInt32(io), 0);
    EXPECT_TRUE(io.fail());
    EXPECT_EQ(readUInt8(io), 0);
}

TEST(StreamPrimitives, floatReadsOfNaNOrOfTooFewBytesGiveZero)
{
    // The bytes are a quiet NaN, 7FC00000, in little-endian order. The length is given because the
    // string would otherwise end at its first zero byte.
    std::istringstream nan(std::string("\x00\x00\xC0\x7F", 4));
    EXPECT_EQ(readFloat(nan), 0.0f);
    std::istringstream shortInput(std::string("\x00\x00", 2));
    EXPECT_EQ(readFloat(shortInput), 0.0f);
    EXPECT_TRUE(shortInput.fail());
}

TEST(StreamPrimitives, string16KeepsTheLowByteAndStopsAtTheEndOfInput)
{
    std::istringstream in(std::string("\xE9\xFF", 2));
    const GrowString s = readString16(in, 1);
    ASSERT_EQ(s.length(), 1);
    EXPECT_EQ((unsigned char)s.cStr()[0], 0xE9);
    // A count far beyond the data reads only what is there.
    std::istringstream few(std::string("a\0b\0", 4));
    EXPECT_STREQ(readString16(few, 2000000000).cStr(), "ab");
}

TEST(StreamPrimitives, chunkLengthsCountTheBodyOnly)
{
    std::ostringstream empty;
    // The position from beginChunk has to be handed to endChunk, which fills in the length once
    // the body is written.
    endChunk(empty, beginChunk(empty, "EMPT"));
    EXPECT_EQ(hex(empty.str()), "45 4D 50 54 00 00 00 00");

    std::ostringstream one;
    const std::streampos at = beginChunk(one, "ONE_");
    writeBinary(one, int32_t(1));
    endChunk(one, at);
    EXPECT_EQ(hex(one.str().substr(4, 4)), "04 00 00 00");
    // The outer length covers the whole inner chunk with its header: 8 + 4 = 12, or 0C. With the
    // outer header of 8 the stream comes to 20 bytes. The inner chunk has to be closed first.
    std::ostringstream nested;
    const std::streampos outer = beginChunk(nested, "OUTR");
    const std::streampos inner = beginChunk(nested, "INNR");
    writeBinary(nested, int32_t(7));
    endChunk(nested, inner);
    endChunk(nested, outer);
    const std::string b = nested.str();
    ASSERT_EQ(b.size(), 20u);
    EXPECT_EQ(hex(b.substr(4, 4)), "0C 00 00 00");
    EXPECT_EQ(hex(b.substr(12, 4)), "04 00 00 00");
    EXPECT_EQ(hex(b.substr(16, 4)), "07 00 00 00");
    // The put position is back at the end: more can follow.
    writeBinary(nested, uint8_t(1));
    EXPECT_EQ(nested.str().size(), 21u);
}

TEST(StreamPrimitives, reverseBytesOfThreeAndFour)
{
    unsigned char four[] = {1, 2, 3, 4};
    reverseBytes(four, 4);
    EXPECT_EQ(std::vector<unsigned char>(four, four + 4), (std::vector<unsigned char>{4, 3, 2, 1}));
    unsigned char three[] = {1, 2, 3};
    reverseBytes(three, 3);
    EXPECT_EQ(std::vector<unsigned char>(three, three + 3), (std::vector<unsigned char>{3, 2, 1}));
    unsigned char one[] = {9};
    reverseBytes(one, 1);
    // Lengths of 1 and below leave the bytes alone, so a negative length must not run the loop.
    reverseBytes(one, -3);
    EXPECT_EQ(one[0], 9);
}

TEST(StreamPrimitives, uvPlaneMapsBothWays)
{
    struct Case {
        Point3D uv, plane;
    };
    // The pairs follow x = 10u - 5, y = 10w and z = 5 - 10v. For (0.25, 0.75, 0.1) that gives
    // -2.5, 1 and -2.5; v runs against z.
    const Case cases[] = {
        {Point3D(0, 0, 0), Point3D(-5, 0, 5)},
        {Point3D(1, 1, 0), Point3D(5, 0, -5)},
        {Point3D(0.5f, 0.5f, 0), Point3D(0, 0, 0)},
        {Point3D(0.25f, 0.75f, 0.1f), Point3D(-2.5f, 1, -2.5f)},
    };
    for (const Case& c : cases) {
        const Point3D p = uvToPlanePoint(c.uv);
        EXPECT_NEAR(p.x, c.plane.x, 1e-6);
        EXPECT_NEAR(p.y, c.plane.y, 1e-6);
        EXPECT_NEAR(p.z, c.plane.z, 1e-6);
        const Point3D back = planePointToUV(p);
        EXPECT_NEAR(back.x, c.uv.x, 1e-6);
        EXPECT_NEAR(back.y, c.uv.y, 1e-6);
        EXPECT_NEAR(back.z, c.uv.z, 1e-6);
    }
}

TEST(StreamPrimitives, restOfLineEndsAtCrLfOrTheEndOfInput)
{
    // Leading blanks are dropped and a run of blanks inside the line becomes one space, so the tab
    // and the space before "c" count as one.
    std::istringstream in("  a b\t c\r\nlast line");
    EXPECT_STREQ(readRestOfLine(in).cStr(), "a b c");
    // CR ends the line and leaves the LF, read as an empty line.
    EXPECT_STREQ(readRestOfLine(in).cStr(), "");
    EXPECT_STREQ(readRestOfLine(in).cStr(), "last line");
    EXPECT_FALSE(in.fail());
    EXPECT_STREQ(readRestOfLine(in).cStr(), "");

    std::istringstream ws(" \t\r\n x");
    skipWhitespace(ws);
    EXPECT_EQ(ws.get(), 'x');
    std::istringstream skip("abcdef");
    skipBytes(skip, 4);
    EXPECT_EQ(skip.get(), 'e');
}

// Records the size of every write that reaches the file; fails every write once failAfter
// writes have gone through.
struct WriteLog {
    std::vector<size_t> sizes;
    int failAfter = -1;
};

// The write callback of the stream. Returning 0 tells stdio that the write failed; a failed write
// is not logged. A negative failAfter turns failing off.
ssize_t logWrite(void* cookie, const char*, size_t size)
{
    WriteLog* log = static_cast<WriteLog*>(cookie);
    if (log->failAfter >= 0 && int(log->sizes.size()) >= log->failAfter)
        return 0; // nothing written: a full disk

    log->sizes.push_back(size);
    return ssize_t(size);
}

FILE* loggingFile(WriteLog& log)
{
    // The log is handed over by address and must outlive the file.
    cookie_io_functions_t functions = {nullptr, logWrite, nullptr, nullptr};
    FILE* file = fopencookie(&log, "w", functions);
    // Buffering is turned off before the first write. With a buffer, stdio could join or split the
    // pieces, and the log would show its sizes instead of those of writeBytes.
    setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

TEST(StreamPrimitives, writeBytesGoesOutInPiecesOf12288)
{
    const std::vector<char> block(30000, 'x');
    WriteLog log;
    FILE* file = loggingFile(log);
    EXPECT_TRUE(writeBytes(file, block.data(), block.size()));
    std::fclose(file);
    // 30000 bytes are two full pieces of 12288 and a rest of 5424.
    EXPECT_EQ(log.sizes, (std::vector<size_t>{12288, 12288, 5424}));

    WriteLog none;
    FILE* emptyFile = loggingFile(none);
    EXPECT_TRUE(writeBytes(emptyFile, block.data(), 0));
    std::fclose(emptyFile);
    EXPECT_TRUE(none.sizes.empty());

    WriteLog failing;
    // The first piece goes through and the second fails, so an error in the middle of the block
    // has to reach the caller.
    failing.failAfter = 1;
    FILE* failingFile = loggingFile(failing);
    EXPECT_FALSE(writeBytes(failingFile, block.data(), block.size()));
    std::fclose(failingFile);
}

} // namespace
