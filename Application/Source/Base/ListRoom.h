#pragma once
// Room for the many small lists of a subdivision level (stencils, corner rings, edge face
// lists), cut one after another from shared chunks instead of one heap block each: no block
// header and no allocator call per list. A GrowArray holding such room marks it as lent
// (GrowArray::adoptLentRoom) and hands it back through releaseLentListRoom. A chunk is reused
// once every list cut from it has let go and nothing is cut from it any more; elements may
// move into another mesh and outlive their level, so the count in the chunk decides, not
// the level.
//
// Lists are made and let go on one thread, the scene's.

#include <cstddef>
#include <cstdint>

namespace ListRoom {

namespace Detail {
// The chunk pieces are being cut from: the next piece, the chunk's end, and the chunk's
// count of pieces not handed back. All null while no chunk is being cut.
struct Cutting {
    char* next = nullptr;
    char* end = nullptr;
    int64_t* lists = nullptr;
};
extern Cutting cutting;
// The most takeShared cuts: far below the room of a chunk.
constexpr size_t largestShared = size_t(64) << 10;
// Everything but the next piece of the chunk being cut (bytes already rounded).
void* takeSlow(size_t bytes);
} // namespace Detail

// Uninitialised room of at least bytes, 16-byte aligned; null for no bytes or when the
// system refuses the memory: the caller then uses the heap. Room larger than a chunk's
// pieces (a level's element lists) gets a block of its own, kept for reuse when handed back,
// so that the next level of about the same size need not fault its memory in again.
// A level makes millions of these, so the common case (the next piece of the chunk being
// cut) is inline.
inline void* take(size_t bytes)
{
    bytes = (bytes + 15) & ~size_t(15);
    Detail::Cutting& cut = Detail::cutting;
    if (bytes != 0 && size_t(cut.end - cut.next) >= bytes) {
        void* piece = cut.next;
        cut.next += bytes;
        ++*cut.lists;
        return piece;
    }
    return Detail::takeSlow(bytes);
}
// Room for up to n lists of bytes each, one after another, cut at once: fewer when the chunk
// being cut has room for fewer (at least one, from a new chunk when need be). The chunk counts
// each list, so each is handed back on its own, as if it had been taken alone; got is how
// many the room holds. Null (got 0) when take would give null or room of its own.
void* takeRun(size_t bytes, int n, int& got);
// Room of bytes that holders lists share (a record and the entries after it): the chunk counts
// it holders times, and each holder hands back its own share. Null as takeRun. Small room
// only (a stencil and its record): it always comes from the chunk being cut.
inline void* takeShared(size_t bytes, int holders)
{
    if (bytes == 0 || bytes > Detail::largestShared || holders <= 0)
        return nullptr;
    void* room = take(bytes);
    if (room)
        *Detail::cutting.lists += holders - 1;
    return room;
}
// Room in a block of its own whatever its size, handed back like any lent room: working
// arrays that must not share a chunk with lists that outlive them. Null as take.
void* takeBlock(size_t bytes);
// Hands back room from takeBlock: kept for the next taker while a KeepSpare lives (the
// levels of a rebuild take about the same again), otherwise returned to the system at
// once, so that an operation's working arrays are not held after it.
void releaseBlock(void* room);
// Bytes in the chunks lent room is cut from (the one being cut included) and in the large
// blocks lent out.
size_t bytesHeld();
// The most bytesHeld has been since the last resetPeak: with a step's working arrays.
size_t peakBytesHeld();
void resetPeak();
// Bytes of large blocks handed back and kept for reuse (not in bytesHeld).
size_t spareBytesHeld();

// Stops cutting the current chunk (it goes back once its lists let go) and returns every
// spare large block to the system. Not while a KeepSpare lives.
void releaseSpare();

// While one of these lives, large blocks handed back are all kept for the next taker (the
// levels of a rebuild take again what the old levels let go); otherwise, and when the last
// one ends, at most a few MB of them stay spare and the rest goes back to the system.
class KeepSpare {
public:
    KeepSpare();
    ~KeepSpare();
    KeepSpare(const KeepSpare&) = delete;
    KeepSpare& operator=(const KeepSpare&) = delete;
};

} // namespace ListRoom
