#include "Base/MemoryChunks.h"

#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"

#include <QMutex>
#include <QMutexLocker>

#include <sys/mman.h>

#ifdef TARN_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace MemoryChunks {

namespace {

// The leak checker scans the heap, globals and stacks for pointers, not mappings of our own:
// heap data held only by pooled elements would look leaked. So a chunk is registered for
// scanning from take to giveBack (a spare chunk is not, so a stale pointer left in it hides
// no leak), and a large block for as long as it is mapped.
void scanForPointers(void* block, size_t bytes)
{
#ifdef TARN_ASAN
    __lsan_register_root_region(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}
void stopScanning(void* block, size_t bytes)
{
#ifdef TARN_ASAN
    __lsan_unregister_root_region(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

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
    scanForPointers(chunk, chunkBytes);
    return chunk;
}

void giveBack(void* chunk)
{
    if (!chunk)
        return;
    // Under AddressSanitizer a spare chunk is poisoned: whatever still points into it is
    // caught at its first use.
    TARN_POISON(chunk, chunkBytes);
    stopScanning(chunk, chunkBytes);
    QMutexLocker lock(&chunkMutex());
    spareChunks().append(chunk);
}

size_t releaseSpare()
{
    QMutexLocker lock(&chunkMutex());
    GrowArray<void*>& spare = spareChunks();
    const size_t bytes = size_t(spare.count) * chunkBytes;
    for (int i = 0; i < spare.count; i++) {
        // The shadow of an unmapped chunk must not stay poisoned: a later mapping may reuse
        // the addresses for memory the pools do not own.
        TARN_UNPOISON(spare.data[i], chunkBytes);
        munmap(spare.data[i], chunkBytes);
    }
    spare.clear();
    return bytes;
}

void* mapLarge(size_t bytes)
{
    void* block = bytes == 0 ? nullptr : mapAligned(wholePages(bytes));
    if (block)
        scanForPointers(block, wholePages(bytes));
    return block;
}

void unmapLarge(void* block, size_t bytes)
{
    if (!block)
        return;
    stopScanning(block, wholePages(bytes));
    munmap(block, wholePages(bytes));
}

} // namespace MemoryChunks
