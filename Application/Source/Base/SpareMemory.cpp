#include "Base/SpareMemory.h"

#include "Base/GeometryPool.h"
#include "Base/ListRoom.h"
#include "Base/MemoryChunks.h"

#include <QMutex>
#include <QMutexLocker>

namespace PoolDetail {

namespace {
// The pools are statics, a few dozen at most; a fixed table needs no construction, so a
// pool made at static initialisation finds it ready whatever the order.
constexpr int maxPools = 64;
ChunkedPool* pools[maxPools];
int poolCount = 0;
QMutex& poolsMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

ChunkedPool::ChunkedPool()
{
    QMutexLocker lock(&poolsMutex());
    // Beyond the table a pool still works; its free chunks are only kept.
    if (poolCount < maxPools)
        pools[poolCount++] = this;
}

ChunkedPool::~ChunkedPool()
{
    QMutexLocker lock(&poolsMutex());
    for (int i = 0; i < poolCount; i++)
        if (pools[i] == this) {
            pools[i] = pools[--poolCount];
            break;
        }
}

size_t releaseFreeChunksOfEveryPool()
{
    QMutexLocker lock(&poolsMutex());
    size_t released = 0;
    for (int i = 0; i < poolCount; i++)
        released += pools[i]->releaseFreeChunks();
    return released;
}

} // namespace PoolDetail

namespace {
// A fixed table, like the pools': registration needs no construction.
constexpr int maxKeepers = 64;
size_t (*keepers[maxKeepers])();
int keeperCount = 0;
QMutex& keepersMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

void releaseWithSpareMemory(size_t (*release)())
{
    QMutexLocker lock(&keepersMutex());
    for (int i = 0; i < keeperCount; i++)
        if (keepers[i] == release)
            return;
    if (keeperCount < maxKeepers)
        keepers[keeperCount++] = release;
}

size_t releaseSpareMemory()
{
    size_t released = 0;
    {
        QMutexLocker lock(&keepersMutex());
        for (int i = 0; i < keeperCount; i++)
            released += keepers[i]();
    }
    PoolDetail::releaseFreeChunksOfEveryPool();
    ListRoom::releaseSpare();
    return released + MemoryChunks::releaseSpare();
}
