#include "Base/ListRoom.h"

#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"
#include "Base/MemoryChunks.h"

#include <cstdint>
#include <new>

namespace {

// Room is cut from one of two kinds of block, each starting with this header, aligned like a
// chunk, so that the start of any room finds it.
enum class BlockKind : uint32_t { Pieces, Large };
struct BlockHeader {
    BlockKind kind;
    int64_t lists = 0;    // Pieces: pieces cut and not handed back
    bool cutting = false; // Pieces: the chunk take() cuts from
    size_t bytes = 0;     // Large: the block's whole size
};
constexpr size_t headerBytes = 64;
static_assert(sizeof(BlockHeader) <= headerBytes, "the header fits before the room");

// Large blocks handed back are kept for the next taker while an operation that takes many
// in turn runs (a rebuild of every level frees the old lists that the new levels take
// again), the smallest going first when there are too many. Once no such operation runs,
// what is kept is cut down to a few MB, the largest going first: a level's working arrays
// or a loaded file's body must not stay held between runs.
constexpr int spareLargeLimit = 64;
constexpr size_t spareBytesBetweenRuns = size_t(4) << 20;
int keepingDepth = 0;
size_t spareBytes = 0;

BlockHeader* current = nullptr;
ListRoom::Detail::Cutting& cut = ListRoom::Detail::cutting;
size_t chunksHeld = 0;
size_t largeBytesHeld = 0;
size_t mostBytesHeld = 0;

void noteHeld()
{
    const size_t held = ListRoom::bytesHeld();
    if (held > mostBytesHeld)
        mostBytesHeld = held;
}
GrowArray<BlockHeader*> spareLarge;

void putBack(BlockHeader* header)
{
    header->~BlockHeader();
    MemoryChunks::giveBack(header);
    chunksHeld--;
}

void stopCutting()
{
    if (!current)
        return;
    current->cutting = false;
    if (current->lists == 0)
        putBack(current);
    current = nullptr;
    cut = ListRoom::Detail::Cutting();
}

// A block of its own for room larger than a chunk's pieces: the smallest spare one that is
// large enough, else a new mapping. A list's block ends at the page its room ends in; a
// working block (wholeChunks) runs to the end of its last chunk.
void* takeLarge(size_t bytes, bool wholeChunks)
{
    const size_t needed = bytes + headerBytes;
    int best = -1;
    // A spare block much larger than asked for stays spare: lending it would hold its whole
    // size for a small list.
    const size_t largest = needed + needed / 4 + MemoryChunks::chunkBytes;
    for (int i = 0; i < spareLarge.count; i++) {
        const size_t size = spareLarge[i]->bytes;
        if (size >= needed && size <= largest && (best < 0 || size < spareLarge[best]->bytes))
            best = i;
    }
    BlockHeader* header;
    if (best >= 0) {
        header = spareLarge[best];
        spareLarge.removeAt(best);
        spareBytes -= header->bytes;
        TARN_UNPOISON(reinterpret_cast<char*>(header) + headerBytes, header->bytes - headerBytes);
    } else {
        // Whole chunks for a working block, which is mapped afresh for every step: the
        // kernel maps a huge page only where one fits entirely, and a tail of small pages
        // costs a fault each (on some machines, more than the work that writes them). A
        // list's block lives as long as its level and is mostly reused from the spare ones,
        // so it ends at its last page: the rest of a last huge page would be held, and
        // cleared, for nothing (a level's list of edges is a third of a chunk past its
        // whole chunks as often as not).
        const size_t size = wholeChunks
                                ? (needed + MemoryChunks::chunkBytes - 1) & ~(MemoryChunks::chunkBytes - 1)
                                : MemoryChunks::wholePages(needed);
        void* block = MemoryChunks::mapLarge(size);
        if (!block)
            return nullptr;
        header = ::new (block) BlockHeader{BlockKind::Large};
        header->bytes = size;
    }
    largeBytesHeld += header->bytes;
    noteHeld();
    return reinterpret_cast<char*>(header) + headerBytes;
}

// Returns spare blocks to the system, the largest first, until at most keep bytes are spare.
void trimSpare(size_t keep)
{
    while (spareBytes > keep && spareLarge.count > 0) {
        int largest = 0;
        for (int i = 1; i < spareLarge.count; i++)
            if (spareLarge[i]->bytes > spareLarge[largest]->bytes)
                largest = i;
        BlockHeader* dropped = spareLarge[largest];
        spareLarge.removeAt(largest);
        spareBytes -= dropped->bytes;
        TARN_UNPOISON(reinterpret_cast<char*>(dropped) + headerBytes, dropped->bytes - headerBytes);
        MemoryChunks::unmapLarge(dropped, dropped->bytes);
    }
}

void giveBackLarge(BlockHeader* header)
{
    largeBytesHeld -= header->bytes;
    if (spareLarge.count >= spareLargeLimit) {
        int smallest = 0;
        for (int i = 1; i < spareLarge.count; i++)
            if (spareLarge[i]->bytes < spareLarge[smallest]->bytes)
                smallest = i;
        BlockHeader* dropped = spareLarge[smallest];
        if (dropped->bytes > header->bytes) {
            MemoryChunks::unmapLarge(header, header->bytes);
            return;
        }
        spareLarge.removeAt(smallest);
        spareBytes -= dropped->bytes;
        TARN_UNPOISON(reinterpret_cast<char*>(dropped) + headerBytes, dropped->bytes - headerBytes);
        MemoryChunks::unmapLarge(dropped, dropped->bytes);
    }
    // Under AddressSanitizer a spare block is poisoned, as spare chunks are.
    TARN_POISON(reinterpret_cast<char*>(header) + headerBytes, header->bytes - headerBytes);
    spareLarge.append(header);
    spareBytes += header->bytes;
    if (keepingDepth == 0)
        trimSpare(spareBytesBetweenRuns);
}

} // namespace

namespace ListRoom {

namespace Detail {

Cutting cutting;

void* takeSlow(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes > MemoryChunks::chunkBytes - headerBytes)
        return takeLarge(bytes, false);
    if (!current || size_t(cut.end - cut.next) < bytes) {
        stopCutting();
        void* chunk = MemoryChunks::take();
        if (!chunk)
            return nullptr;
        chunksHeld++;
        noteHeld();
        current = ::new (chunk) BlockHeader{BlockKind::Pieces};
        current->cutting = true;
        cut.next = static_cast<char*>(chunk) + headerBytes;
        cut.end = static_cast<char*>(chunk) + MemoryChunks::chunkBytes;
        cut.lists = &current->lists;
    }
    void* piece = cut.next;
    cut.next += bytes;
    current->lists++;
    return piece;
}

} // namespace Detail

static_assert(Detail::largestShared <= MemoryChunks::chunkBytes - headerBytes, "shared room is cut from a chunk");

void* takeRun(size_t bytes, int n, int& got)
{
    got = 0;
    bytes = (bytes + 15) & ~size_t(15);
    if (bytes == 0 || n <= 0 || bytes > MemoryChunks::chunkBytes - headerBytes)
        return nullptr;
    char* run = static_cast<char*>(take(bytes));
    if (!run)
        return nullptr;
    // The first list is cut; the rest come from what is left of the same chunk.
    const size_t fit = size_t(cut.end - cut.next) / bytes;
    const int more = fit < size_t(n - 1) ? int(fit) : n - 1;
    cut.next += size_t(more) * bytes;
    *cut.lists += more;
    got = 1 + more;
    return run;
}

void* takeBlock(size_t bytes)
{
    bytes = (bytes + 15) & ~size_t(15);
    return bytes == 0 ? nullptr : takeLarge(bytes, true);
}

void releaseBlock(void* room)
{
    if (!room)
        return;
    if (keepingDepth > 0) {
        releaseLentListRoom(room);
        return;
    }
    BlockHeader* header = static_cast<BlockHeader*>(MemoryChunks::chunkOf(room));
    largeBytesHeld -= header->bytes;
    MemoryChunks::unmapLarge(header, header->bytes);
}

size_t bytesHeld() { return chunksHeld * MemoryChunks::chunkBytes + largeBytesHeld; }

size_t peakBytesHeld() { return mostBytesHeld; }

size_t spareBytesHeld() { return spareBytes; }

KeepSpare::KeepSpare() { keepingDepth++; }

KeepSpare::~KeepSpare()
{
    if (--keepingDepth == 0)
        trimSpare(spareBytesBetweenRuns);
}

void resetPeak() { mostBytesHeld = bytesHeld(); }

void releaseSpare()
{
    if (keepingDepth > 0)
        return;
    stopCutting();
    trimSpare(0);
}

} // namespace ListRoom

void releaseLentListRoom(void* p)
{
    if (!p)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(MemoryChunks::chunkOf(p));
    if (header->kind == BlockKind::Large) {
        giveBackLarge(header);
        return;
    }
    if (--header->lists == 0 && !header->cutting)
        putBack(header);
}
