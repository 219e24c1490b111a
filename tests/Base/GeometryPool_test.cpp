#include "Base/GeometryPool.h"

#include <gtest/gtest.h>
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

struct LocalThing : Geometry {
    void recycle() override { PooledThing::pool.giveBack(reinterpret_cast<PooledThing*>(this)); }
};
} // namespace

TEST(GeometryPool, BlocksOf2000AndRecycling)
{
    ASSERT_EQ(PooledThing::pool.blocksAllocated(), 0);
    std::vector<PooledThing*> taken;
    for (int i = 0; i < 2001; i++)
        taken.push_back(new PooledThing);
    EXPECT_EQ(PooledThing::pool.blocksAllocated(), 2);
    for (PooledThing* t : taken) {
        EXPECT_TRUE(t->isPooled());
        EXPECT_EQ(t->flags, GeomPooled) << "only the pooled bit survives construction";
        EXPECT_EQ(t->index, 0);
    }
    // First block is handed out from its highest address down.
    EXPECT_GT(taken[0], taken[1]);
    for (PooledThing* t : taken)
        t->recycle();
    EXPECT_EQ(PooledThing::pool.freeCount(), 4000);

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

#ifdef TARN_ASAN
TEST(GeometryPoolDeathTest, UseAfterRecycleIsCaught)
{
    PoisonedThing* t = new PoisonedThing;
    t->recycle();
    EXPECT_DEATH({ volatile int v = t->payload; (void)v; }, "use-after-poison");
}
#endif
