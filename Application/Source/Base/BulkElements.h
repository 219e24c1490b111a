#pragma once
// Making many elements at once (a level, a layout, a mesh read from a file): their memory
// taken from the class's pool a batch at a time, one lock per batch rather than per
// element, and their small lists (corner rings, edge face lists) given lent room of the
// size they will hold instead of a heap block each.
#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"
#include "Base/ListRoom.h"

#include <cstdint>
#include <utility>

// Takes objects from a pool a batch at a time. Made objects are pooled as if taken one by
// one. With a total, no more than that is taken from the pool in all; memory taken and not
// needed goes back through a made object's recycle. Batches start small and double up to
// their full size, so what is taken and not needed stays about as large as what was made:
// a full first batch left a short shape of a file making and recycling hundreds of faces,
// each with its corner room, which was most of reading it.
template <class T>
class PoolBatch {
public:
    explicit PoolBatch(GeometryPool<T>& from, int64_t total = INT64_MAX) : pool(from), remaining(total) {}
    PoolBatch(const PoolBatch&) = delete;
    PoolBatch& operator=(const PoolBatch&) = delete;
    ~PoolBatch()
    {
        while (next < count)
            GeometryPool<T>::constructTaken(slots[next++])->recycle();
    }

    template <class... Args>
    T* make(Args&&... args)
    {
        if (next == count)
            refill();
        if (next == count)
            return new T(std::forward<Args>(args)...); // the pool's own fallback, one object
        return GeometryPool<T>::constructTaken(slots[next++], std::forward<Args>(args)...);
    }

private:
    static constexpr int batchSize = 512;
    static constexpr int firstBatch = 16;

    void refill()
    {
        next = count = 0;
        int want = remaining < batchSize ? int(remaining) : batchSize;
        if (want > nextBatch)
            want = nextBatch;
        if (nextBatch < batchSize)
            nextBatch *= 2;
        if (want <= 0)
            return;
        count = pool.takeMany(slots, want);
        remaining -= count;
    }

    GeometryPool<T>& pool;
    int64_t remaining;
    int next = 0;
    int count = 0;
    int nextBatch = firstBatch;
    void* slots[batchSize];
};

// Lent room for exactly n entries of a list about to be filled (see ListRoom.h); heap room
// when none can be lent. The list is emptied first.
template <class T>
void lendExactly(GrowArray<T>& list, int n)
{
    if (n > 0) {
        if (void* room = ListRoom::take(size_t(n) * sizeof(T))) {
            list.adoptLentRoom(static_cast<T*>(room), n);
            return;
        }
    }
    list.reserveExactly(n);
}

// append, with the usual case (room left) written in place: filling a dense mesh appends a
// few times for every corner, and room taken beforehand makes the growing rare.
template <class T>
inline void appendInRoom(GrowArray<T>& list, const T& x)
{
    if (list.count < list.room())
        list.data[list.count++] = x;
    else
        list.append(x);
}

// Room for at least n entries, the list's entries kept: taken once and lent, where growing
// by doubling would clear and copy every smaller size first, and a large block is the one
// a list of about that size let go last, its pages already in.
template <class List>
void lendRoomKeeping(List& list, int n)
{
    if (list.room() >= n)
        return;
    List grown;
    lendExactly(grown, n);
    for (const auto& x : list)
        grown.append(x);
    list = std::move(grown);
}
