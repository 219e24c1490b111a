#include "Base/ListRoom.h"

#include "Base/GrowArray.h"
#include "Base/MemoryChunks.h"

#include <cstdint>
#include <new>

namespace {

// At the start of every chunk of lent room.
struct ChunkHeader {
    int64_t lists = 0;    // pieces cut and not handed back
    bool cutting = false; // the chunk take() cuts from
};
constexpr size_t headerBytes = 64;
static_assert(sizeof(ChunkHeader) <= headerBytes, "the header fits before the first piece");

ChunkHeader* current = nullptr;
char* next = nullptr;
char* end = nullptr;
size_t chunksHeld = 0;

void putBack(ChunkHeader* header)
{
    header->~ChunkHeader();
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
    next = end = nullptr;
}

} // namespace

namespace ListRoom {

void* take(size_t bytes)
{
    bytes = (bytes + 15) & ~size_t(15);
    if (bytes == 0 || bytes > MemoryChunks::chunkBytes - headerBytes)
        return nullptr;
    if (!current || size_t(end - next) < bytes) {
        stopCutting();
        void* chunk = MemoryChunks::take();
        if (!chunk)
            return nullptr;
        chunksHeld++;
        current = ::new (chunk) ChunkHeader();
        current->cutting = true;
        next = static_cast<char*>(chunk) + headerBytes;
        end = static_cast<char*>(chunk) + MemoryChunks::chunkBytes;
    }
    void* piece = next;
    next += bytes;
    current->lists++;
    return piece;
}

size_t bytesHeld() { return chunksHeld * MemoryChunks::chunkBytes; }

} // namespace ListRoom

void releaseLentListRoom(void* p)
{
    if (!p)
        return;
    ChunkHeader* header = static_cast<ChunkHeader*>(MemoryChunks::chunkOf(p));
    if (--header->lists == 0 && !header->cutting)
        putBack(header);
}
