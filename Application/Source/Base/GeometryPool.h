#pragma once
// Per-class object pools. A class's operator new takes memory from its pool and marks
// the object pooled; Geometry::recycle gives it back. A pool reuses given-back objects
// first, then cuts new ones in address order from 2 MiB chunks (MemoryChunks). A chunk goes
// back only when asked (releaseFreeChunks, through releaseSpareMemory) and every object cut
// from it is free: between edits the pool keeps what the last large mesh needed. Under
// AddressSanitizer a free object is poisoned until taken again, so a use after recycle is
// caught.

#include "Base/Geometry.h"
#include "Base/GrowArray.h"
#include "Base/MemoryChunks.h"

#include <QMutex>
#include <QMutexLocker>
#include <new>
#include <unordered_map>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define TARN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_ASAN 1
#endif
#endif
#ifdef TARN_ASAN
#include <sanitizer/asan_interface.h>
#define TARN_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TARN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TARN_POISON(p, n) ((void)(p), (void)(n))
#define TARN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace PoolDetail {
// The memory operator new handed out from a pool; the Geometry constructor running on it
// sets the pooled bit. (A value written into raw memory before construction does not
// survive the constructor under C++ object lifetime rules, so the bit is passed here.)
void notePooled(void* p);
// Frees memory that operator new allocated outside a pool (pooled objects are never deleted).
// Pool memory whose constructor never ran (a constructor argument threw) is kept instead.
void releaseUnpooled(void* p);

// Every pool that lives, so that releaseSpareMemory can reach them all.
class ChunkedPool {
public:
    ChunkedPool();
    ~ChunkedPool();
    ChunkedPool(const ChunkedPool&) = delete;
    ChunkedPool& operator=(const ChunkedPool&) = delete;
    // Gives back every chunk all of whose objects are free; the bytes given back.
    virtual size_t releaseFreeChunks() = 0;
};
// Calls releaseFreeChunks of every pool; the bytes given back in all.
size_t releaseFreeChunksOfEveryPool();
} // namespace PoolDetail

template <class T>
class GeometryPool : public PoolDetail::ChunkedPool {
public:
    GeometryPool() = default;
    GeometryPool(const GeometryPool&) = delete;
    GeometryPool& operator=(const GeometryPool&) = delete;

    // Memory for one T: the last free object, else the next uncut one (a new chunk when the
    // chunk is used up); one unpooled object when no chunk can be had; null when that fails too.
    void* take()
    {
        QMutexLocker lock(&mutex);
        void* p = takeLocked();
        if (!p)
            return ::operator new(sizeof(T), std::nothrow);
        PoolDetail::notePooled(p);
        return p;
    }

    // Gives an object back; its owned data must already be released.
    void giveBack(T* object)
    {
        if (!object->isPooled())
            return;
        object->flags &= uint8_t(~GeomPooled);
        QMutexLocker lock(&mutex);
        freeList.append(object);
        TARN_POISON(static_cast<void*>(object), sizeof(T));
    }

    int freeCount() const { return freeList.count; }
    int blocksAllocated() const { return blocks; }
    // Objects handed out and not given back, and their bytes.
    size_t inUseCount() const { return cut - size_t(freeList.count); }
    size_t bytesInUse() const { return inUseCount() * sizeof(T); }

    // Taking many at once (subdivision levels): one lock for a whole batch.
    // Memory for up to n objects into out, refilling as needed; fewer only when a block
    // cannot be allocated. Each must be made with constructTaken (which marks it pooled).
    int takeMany(void** out, int n)
    {
        QMutexLocker lock(&mutex);
        int taken = 0;
        while (taken < n) {
            void* p = takeLocked();
            if (!p)
                break;
            out[taken++] = p;
        }
        return taken;
    }
    // A chunk is free when every object cut from it is in the free list; those objects leave
    // the list and the chunk goes back to MemoryChunks. The list is rebuilt to its new size.
    size_t releaseFreeChunks() override
    {
        QMutexLocker lock(&mutex);
        if (freeList.count == 0)
            return 0;
        std::unordered_map<void*, size_t> freeIn;
        for (int i = 0; i < freeList.count; i++)
            freeIn[MemoryChunks::chunkOf(freeList.data[i])]++;
        size_t released = 0;
        size_t objectsReleased = 0;
        for (auto it = freeIn.begin(); it != freeIn.end();) {
            const size_t cutHere = it->first == cuttingChunk ? perChunk - uncut : perChunk;
            if (it->second != cutHere) {
                it = freeIn.erase(it);
                continue;
            }
            if (it->first == cuttingChunk) {
                cuttingChunk = nextUncut = nullptr;
                uncut = 0;
            }
            MemoryChunks::giveBack(it->first);
            blocks--;
            released += MemoryChunks::chunkBytes;
            objectsReleased += it->second;
            ++it;
        }
        if (objectsReleased == 0)
            return 0;
        GrowArray<T*> kept;
        kept.reserveExactly(freeList.count - int(objectsReleased));
        for (int i = 0; i < freeList.count; i++)
            if (!freeIn.count(MemoryChunks::chunkOf(freeList.data[i])))
                kept.append(freeList.data[i]);
        freeList = std::move(kept);
        cut -= objectsReleased;
        return released;
    }

    template <class... Args>
    static T* constructTaken(void* p, Args&&... args)
    {
        // The arguments are already made, so no other take can come between: the object is
        // marked pooled after its construction instead of through the pending notes.
        T* object = ::new (p) T(std::forward<Args>(args)...);
        object->flags |= GeomPooled;
        return object;
    }

private:
    static constexpr size_t perChunk = MemoryChunks::chunkBytes / sizeof(T);

    void* takeLocked()
    {
        void* p;
        if (freeList.count > 0) {
            p = freeList.data[--freeList.count];
        } else {
            if (uncut == 0 && !newChunk())
                return nullptr;
            p = nextUncut;
            nextUncut += sizeof(T);
            uncut--;
            cut++;
        }
        TARN_UNPOISON(p, sizeof(T));
        return p;
    }

    bool newChunk()
    {
        char* chunk = static_cast<char*>(MemoryChunks::take());
        if (!chunk)
            return false;
        blocks++;
        cuttingChunk = nextUncut = chunk;
        uncut = perChunk;
        TARN_POISON(chunk, perChunk * sizeof(T));
        return true;
    }

    GrowArray<T*> freeList;
    QMutex mutex;
    int blocks = 0;
    char* cuttingChunk = nullptr; // the chunk nextUncut lies in
    char* nextUncut = nullptr;
    size_t uncut = 0; // objects left to cut in the current chunk
    size_t cut = 0;   // objects ever cut
};

// Declares the pooled operator new / delete of a class; define with TARN_POOLED_NEW_IMPL.
#define TARN_POOLED_CLASS(Class)                                                     \
    static void* operator new(size_t size);                                         \
    static void operator delete(void* p) { PoolDetail::releaseUnpooled(p); }

// Pooled objects are never deleted (they go back through recycle); an object of a
// derived class without a pool of its own is allocated normally.
#define TARN_POOLED_NEW_IMPL(Class, pool)                                            \
    void* Class::operator new(size_t size)                                          \
    {                                                                               \
        if (size != sizeof(Class))                                                  \
            return ::operator new(size);                                            \
        void* p = pool.take();                                                      \
        if (!p)                                                                     \
            throw std::bad_alloc();                                                 \
        return p;                                                                   \
    }
