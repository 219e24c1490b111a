#include "Base/MemoryChunks.h"

#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"

#include <QMutex>
#include <QMutexLocker>

#include <sys/mman.h>

namespace MemoryChunks {

namespace {

QMutex& chunkMutex()
{
    static QMutex mutex;
    return mutex;
}
GrowArray<void*>& spareChunks()
{
    static GrowArray<void*> spare;
    return spare;
}

// Maps a chunk more than the size and trims both ends to get the alignment.
void* mapAligned(size_t size = chunkBytes)
{
    const size_t span = size + chunkBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = uintptr_t(raw);
    const uintptr_t aligned = (start + chunkBytes - 1) & ~uintptr_t(chunkBytes - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + span;
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* chunk = reinterpret_cast<void*>(aligned);
    madvise(chunk, size, MADV_HUGEPAGE); // a hint: without huge pages it is plain memory
    return chunk;
}

} // namespace

void* take()
{
    QMutexLocker lock(&chunkMutex());
    GrowArray<void*>& spare = spareChunks();
    void* chunk = spare.count > 0 ? spare.data[--spare.count] : mapAligned();
    if (!chunk)
        return nullptr;
    TARN_UNPOISON(chunk, chunkBytes);
    return chunk;
}

void giveBack(void* chunk)
{
    if (!chunk)
        return;
    // Under AddressSanitizer a spare chunk is poisoned: whatever still points into it is
    // caught at its first use.
    TARN_POISON(chunk, chunkBytes);
    QMutexLocker lock(&chunkMutex());
    spareChunks().append(chunk);
}

void* mapLarge(size_t bytes) { return bytes == 0 ? nullptr : mapAligned(wholePages(bytes)); }

void unmapLarge(void* block, size_t bytes)
{
    if (block)
        munmap(block, wholePages(bytes));
}

} // namespace MemoryChunks
