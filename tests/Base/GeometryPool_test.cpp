#include "Base/GeometryPool.h"
#include "Base/SpareMemory.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {
// Pooled classes of the tests' own, each with a fresh pool, so counts start from empty
// whichever tests ran before in the same process.
struct PooledThing : Geometry {
    TARN_POOLED_CLASS(PooledThing)
    static GeometryPool<PooledThing> pool;
    int payload = 7;
    void recycle() override { pool.giveBack(this); }
};
GeometryPool<PooledThing> PooledThing::pool;
TARN_POOLED_NEW_IMPL(PooledThing, PooledThing::pool)

struct PoisonedThing : Geometry {
    TARN_POOLED_CLASS(PoisonedThing)
    static GeometryPool<PoisonedThing> pool;
    int payload = 7;
    void recycle() override { pool.giveBack(this); }
};
GeometryPool<PoisonedThing> PoisonedThing::pool;
TARN_POOLED_NEW_IMPL(PoisonedThing, PoisonedThing::pool)

// A pooled class whose constructor takes another of its kind, so that one take can happen
// while the arguments of another are being evaluated.
struct LinkedThing : Geometry {
    TARN_POOLED_CLASS(LinkedThing)
    static GeometryPool<LinkedThing> pool;
    LinkedThing* next;
    explicit LinkedThing(LinkedThing* n = nullptr) : next(n) {}
    void recycle() override { pool.giveBack(this); }
};
GeometryPool<LinkedThing> LinkedThing::pool;
TARN_POOLED_NEW_IMPL(LinkedThing, LinkedThing::pool)

struct ReleasedThing : Geometry {
    TARN_POOLED_CLASS(ReleasedThing)
    static GeometryPool<ReleasedThing> pool;
    int payload = 7;
    void recycle() override { pool.giveBack(this); }
};
GeometryPool<ReleasedThing> ReleasedThing::pool;
TARN_POOLED_NEW_IMPL(ReleasedThing, ReleasedThing::pool)

LinkedThing* failingArgument()
{
    throw std::runtime_error("argument failed");
}

struct LocalThing : Geometry {
    void recycle() override { PooledThing::pool.giveBack(reinterpret_cast<PooledThing*>(this)); }
};
} // namespace

TEST(GeometryPool, ObjectsAreCutInAddressOrderFromAlignedChunksAndRecycled)
{
    ASSERT_EQ(PooledThing::pool.blocksAllocated(), 0);
    const size_t perChunk = MemoryChunks::chunkBytes / sizeof(PooledThing);
    std::vector<PooledThing*> taken;
    for (size_t i = 0; i < perChunk + 1; i++)
        taken.push_back(new PooledThing);
    EXPECT_EQ(PooledThing::pool.blocksAllocated(), 2);
    EXPECT_EQ(PooledThing::pool.bytesInUse(), taken.size() * sizeof(PooledThing));
    for (size_t i = 0; i < taken.size(); i++) {
        ASSERT_TRUE(taken[i]->isPooled());
        ASSERT_EQ(taken[i]->flags, GeomPooled) << "only the pooled bit survives construction";
        ASSERT_EQ(taken[i]->index, 0);
        if (i > 0 && i < perChunk) {
            ASSERT_EQ(reinterpret_cast<char*>(taken[i]), reinterpret_cast<char*>(taken[i - 1]) + sizeof(PooledThing));
        }
    }
    EXPECT_EQ(MemoryChunks::chunkOf(taken[0]), static_cast<void*>(taken[0])) << "a chunk starts aligned";
    EXPECT_EQ(MemoryChunks::chunkOf(taken.back()), static_cast<void*>(taken.back()));
    for (PooledThing* t : taken)
        t->recycle();
    EXPECT_EQ(size_t(PooledThing::pool.freeCount()), taken.size());
    EXPECT_EQ(PooledThing::pool.bytesInUse(), 0u);

    // The most recently recycled object comes back first.
    PooledThing* again = new PooledThing;
    EXPECT_EQ(again, taken.back());
    EXPECT_TRUE(again->isPooled());
    again->recycle();
}

TEST(GeometryPool, RecyclingAnUnpooledObjectLeavesTheFreeListAlone)
{
    LocalThing local;
    EXPECT_FALSE(local.isPooled());
    int before = PooledThing::pool.freeCount();
    local.recycle();
    EXPECT_EQ(PooledThing::pool.freeCount(), before);
}

// A new-expression takes its memory before it evaluates the constructor arguments, so in
// new LinkedThing(new LinkedThing) the outer object is taken first and constructed last.
TEST(GeometryPool, ObjectsTakenWhileArgumentsAreEvaluatedAreAllPooled)
{
    LinkedThing* two = new LinkedThing(new LinkedThing);
    LinkedThing* three = new LinkedThing(new LinkedThing(new LinkedThing));
    LinkedThing* all[] = {two, two->next, three, three->next, three->next->next};
    for (LinkedThing* t : all) {
        EXPECT_TRUE(t->isPooled());
        EXPECT_EQ(t->flags, GeomPooled);
    }
    int free = LinkedThing::pool.freeCount();
    for (LinkedThing* t : all)
        t->recycle();
    EXPECT_EQ(LinkedThing::pool.freeCount(), free + 5) << "every one goes back to the pool";

    // An object made on the stack while a take is pending does not claim the pooled bit.
    LinkedThing* outer = new LinkedThing([] {
        LinkedThing local;
        EXPECT_FALSE(local.isPooled());
        return static_cast<LinkedThing*>(nullptr);
    }());
    EXPECT_TRUE(outer->isPooled());
    outer->recycle();
}

TEST(GeometryPool, ArgumentThatThrowsLeavesThePoolSound)
{
    LinkedThing* before = new LinkedThing;
    // The memory taken for the object is not handed to the allocator (it lies inside a
    // pool block); the sanitizer would report a bad free.
    EXPECT_THROW(new LinkedThing(failingArgument()), std::runtime_error);
    LinkedThing* after = new LinkedThing(before);
    EXPECT_TRUE(after->isPooled());
    EXPECT_TRUE(before->isPooled());
    after->recycle();
    before->recycle();
}

#ifdef TARN_ASAN
TEST(GeometryPoolDeathTest, UseAfterRecycleIsCaught)
{
    PoisonedThing* t = new PoisonedThing;
    t->recycle();
    EXPECT_DEATH({ volatile int v = t->payload; (void)v; }, "use-after-poison");
}
#endif

TEST(GeometryPool, BatchTakenObjectsArePooledAndGoBackOneByOne)
{
    const int freeBefore = LinkedThing::pool.freeCount();
    const size_t inUseBefore = LinkedThing::pool.bytesInUse();
    // More than the free list holds, so the batch cuts new objects on the way.
    const int n = freeBefore + 10;
    std::vector<void*> slots(size_t(n), nullptr);
    ASSERT_EQ(n, LinkedThing::pool.takeMany(slots.data(), n));
    EXPECT_EQ(0, LinkedThing::pool.freeCount());
    EXPECT_EQ(inUseBefore + size_t(n) * sizeof(LinkedThing), LinkedThing::pool.bytesInUse());
    std::vector<LinkedThing*> made;
    for (void* p : slots)
        made.push_back(GeometryPool<LinkedThing>::constructTaken(p, made.empty() ? nullptr : made.back()));
    for (size_t i = 0; i < made.size(); i++) {
        EXPECT_TRUE(made[i]->isPooled());
        EXPECT_EQ(i == 0 ? nullptr : made[i - 1], made[i]->next);
    }
    const int freeAfterTake = LinkedThing::pool.freeCount();
    for (LinkedThing* t : made)
        t->recycle();
    EXPECT_EQ(freeAfterTake + n, LinkedThing::pool.freeCount());
}

// Three chunks: the first wholly free, the second with one object still in use, the third
// the one being cut, its cut objects all free. Only the first and the third go back; the
// object in use and the free ones beside it are untouched, and taking again is sound.
TEST(GeometryPool, OnlyChunksWhoseObjectsAreAllFreeGoBack)
{
    ASSERT_EQ(ReleasedThing::pool.blocksAllocated(), 0);
    const size_t perChunk = MemoryChunks::chunkBytes / sizeof(ReleasedThing);
    std::vector<ReleasedThing*> taken;
    for (size_t i = 0; i < 2 * perChunk + 10; i++)
        taken.push_back(new ReleasedThing);
    ASSERT_EQ(ReleasedThing::pool.blocksAllocated(), 3);
    ReleasedThing* inUse = taken[perChunk + 5];
    inUse->payload = 42;
    for (ReleasedThing* t : taken)
        if (t != inUse)
            t->recycle();
    EXPECT_EQ(ReleasedThing::pool.releaseFreeChunks(), 2 * MemoryChunks::chunkBytes);
    EXPECT_EQ(ReleasedThing::pool.blocksAllocated(), 1);
    EXPECT_EQ(size_t(ReleasedThing::pool.freeCount()), perChunk - 1);
    EXPECT_EQ(ReleasedThing::pool.inUseCount(), 1u);
    EXPECT_EQ(inUse->payload, 42);
    EXPECT_EQ(ReleasedThing::pool.releaseFreeChunks(), 0u) << "nothing more is wholly free";

    // The free objects left are all in the kept chunk; after them a new chunk is cut.
    std::vector<ReleasedThing*> again;
    for (size_t i = 0; i < perChunk + 10; i++)
        again.push_back(new ReleasedThing);
    for (size_t i = 0; i < perChunk - 1; i++)
        EXPECT_EQ(MemoryChunks::chunkOf(again[i]), MemoryChunks::chunkOf(inUse));
    EXPECT_EQ(ReleasedThing::pool.blocksAllocated(), 2);
    EXPECT_EQ(std::count(again.begin(), again.end(), inUse), 0);
    EXPECT_EQ(inUse->payload, 42);
    for (ReleasedThing* t : again)
        t->recycle();
    inUse->recycle();

    // Everything free: the whole pool goes back, and the spare chunks to the system.
    EXPECT_EQ(ReleasedThing::pool.releaseFreeChunks(), 2 * MemoryChunks::chunkBytes);
    EXPECT_EQ(ReleasedThing::pool.blocksAllocated(), 0);
    EXPECT_EQ(ReleasedThing::pool.freeCount(), 0);
    EXPECT_GE(releaseSpareMemory(), 2 * MemoryChunks::chunkBytes);
    ReleasedThing* fresh = new ReleasedThing;
    EXPECT_TRUE(fresh->isPooled());
    EXPECT_EQ(fresh->payload, 7);
    EXPECT_EQ(ReleasedThing::pool.blocksAllocated(), 1);
    fresh->recycle();
}
