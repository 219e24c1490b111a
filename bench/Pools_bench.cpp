// The cost of the object pools and of list growth, which every mesh edit leans on.
#include "Base/GeometryPool.h"
#include "Base/GrowArray.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// A pooled class of the benchmark's own, about the size of a small element.
struct BenchThing : Geometry {
    TARN_POOLED_CLASS(BenchThing)
    static GeometryPool<BenchThing> pool;
    float position[3] = {0, 0, 0};
    void* owned = nullptr;
    void recycle() override { pool.giveBack(this); }
};
GeometryPool<BenchThing> BenchThing::pool;
TARN_POOLED_NEW_IMPL(BenchThing, BenchThing::pool)

// Takes n objects from the pool and recycles them all: the pattern of a rebuild.
void BM_PoolTakeRecycle(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<BenchThing*> taken(size_t(n), nullptr);
    for (auto _ : state) {
        for (int i = 0; i < n; i++)
            taken[size_t(i)] = new BenchThing;
        for (int i = 0; i < n; i++)
            taken[size_t(i)]->recycle();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PoolTakeRecycle)->Arg(1000)->Arg(100000);

// Plain allocation of the same objects, for comparison.
struct PlainThing {
    float position[3] = {0, 0, 0};
    void* owned = nullptr;
    int tag = 0;
};

void BM_HeapNewDelete(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<PlainThing*> taken(size_t(n), nullptr);
    for (auto _ : state) {
        for (int i = 0; i < n; i++)
            taken[size_t(i)] = new PlainThing;
        for (int i = 0; i < n; i++)
            delete taken[size_t(i)];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HeapNewDelete)->Arg(1000)->Arg(100000);

// Appending a million ints and a million pointers, growing by doubling from empty.
void BM_GrowArrayAppendInts(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        GrowArray<int> list;
        for (int i = 0; i < n; i++)
            list.append(i);
        benchmark::DoNotOptimize(list.data);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GrowArrayAppendInts)->Arg(1000000);

void BM_GrowArrayAppendPointers(benchmark::State& state)
{
    const int n = int(state.range(0));
    static PlainThing thing;
    for (auto _ : state) {
        GrowArray<PlainThing*> list;
        for (int i = 0; i < n; i++)
            list.append(&thing);
        benchmark::DoNotOptimize(list.data);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GrowArrayAppendPointers)->Arg(1000000);

} // namespace
