#include "Base/Geometry.h"
#include "Base/GeometryPool.h"

#include <atomic>

namespace PoolDetail {
// Pool memory handed out whose Geometry constructor has not run yet. Usually one entry,
// but a new-expression allocates before it evaluates its constructor arguments, so
// new Edge(a, new Vertex(...)) takes the edge, then the vertex, then constructs the vertex
// and only then the edge: every pending take must be remembered, not just the last one.
static const int maxPending = 64;
static thread_local const void* pendingPooled[maxPending];
__thread int pendingCount = 0;

void notePooled(void* p)
{
    // Full only when takes were never constructed, which the exception path below
    // prevents; the oldest entry is the one to give up.
    if (pendingCount == maxPending) {
        for (int i = 1; i < maxPending; i++)
            pendingPooled[i - 1] = pendingPooled[i];
        pendingCount--;
    }
    pendingPooled[pendingCount++] = p;
}

bool takePooledNote(const void* p)
{
    for (int i = pendingCount - 1; i >= 0; i--) {
        if (pendingPooled[i] == p) {
            for (int j = i + 1; j < pendingCount; j++)
                pendingPooled[j - 1] = pendingPooled[j];
            pendingCount--;
            return true;
        }
    }
    return false;
}

void releaseUnpooled(void* p)
{
    // A constructor argument threw after the object's memory was taken from its pool: the
    // memory lies inside a pool block and must not go to the allocator. It stays out of
    // the free list (it was never constructed), which costs one object, not the heap.
    if (takePooledNote(p))
        return;
    ::operator delete(p);
}
} // namespace PoolDetail

void Geometry::copyFrom(const Geometry*) {}

int Geometry::geometryType() const { return GeometryBase; }

int getUniqueLargeInt()
{
    static std::atomic<int> largeIDBase{100000000};
    return largeIDBase.fetch_add(1);
}
