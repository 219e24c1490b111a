#include "Base/Geometry.h"
#include "Base/GeometryPool.h"

#include <atomic>

namespace PoolDetail {
static thread_local const void* pendingPooled = nullptr;

void notePooled(void* p) { pendingPooled = p; }

void releaseUnpooled(void* p) { ::operator delete(p); }

bool takePooledNote(const void* p)
{
    if (pendingPooled != p)
        return false;
    pendingPooled = nullptr;
    return true;
}
} // namespace PoolDetail

Geometry::Geometry()
    : tag(0), index(0), flags(PoolDetail::takePooledNote(this) ? GeomPooled : 0), flags2(0)
{
}

Geometry::Geometry(const Geometry& other)
    : tag(other.tag), index(0), flags(PoolDetail::takePooledNote(this) ? GeomPooled : 0),
      flags2(0)
{
}

void Geometry::copyFrom(const Geometry*) {}

int Geometry::geometryType() const { return GeometryBase; }

int getUniqueLargeInt()
{
    static std::atomic<int> largeIDBase{100000000};
    return largeIDBase.fetch_add(1);
}
