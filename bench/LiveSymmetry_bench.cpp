// Re-applying live symmetry, which every topology edit ends with: on a symmetric mesh the
// whole link update must stay linear and take well under a tenth of a second at 200,000
// faces.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "ColdCaches.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A grid of about n quads, twice as wide as tall, centred on x = 0: a vertex column lies on
// the mirror plane (even columns) or a face column straddles it (odd columns).
void buildSymmetricGrid(InnerShape& mesh, int64_t n, bool columnOnPlane)
{
    int rows = int(std::sqrt(double(n) / 2.0));
    int cols = int(n / rows);
    if ((cols % 2 == 0) != columnOnPlane)
        cols++;
    buildGrid(mesh, cols, rows);
    for (Vertex* v : mesh.vertices)
        v->x -= 0.5f * float(cols);
    for (Face* f : mesh.faces)
        f->computeNormal();
    mesh.setSymmetryOn(true);
}

bool everythingPaired(const InnerShape& mesh)
{
    for (const Vertex* v : mesh.vertices)
        if (!v->partner)
            return false;
    for (const Face* f : mesh.faces)
        if (!f->partner)
            return false;
    return true;
}

// Cold: each round starts with the caches emptied, as the largest size always does; the
// warm rounds find a small mesh where the round before left it.
void runReapply(benchmark::State& state, bool columnOnPlane, bool cold)
{
    InnerShape mesh;
    buildSymmetricGrid(mesh, state.range(0), columnOnPlane);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evictCaches();
            state.ResumeTiming();
        }
        mesh.reapplySymmetry();
        benchmark::DoNotOptimize(mesh.vertices.data[0]->partner);
    }
    if (!everythingPaired(mesh))
        state.SkipWithError("reapplySymmetry left elements unpaired");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}

// A yardstick for the reapply cases: one plain pass over the same mesh (every face's normal
// from its corners, every vertex normal summed), whose work is linear beyond doubt. How much
// faster than the face count its time grows shows what the caches alone add as the mesh
// outgrows them.
void symmetricGridNormalPass(benchmark::State& state, bool cold)
{
    InnerShape mesh;
    buildSymmetricGrid(mesh, state.range(0), true);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evictCaches();
            state.ResumeTiming();
        }
        mesh.refresh(true, false, 1);
        benchmark::DoNotOptimize(mesh.vertices.data[0]->normal);
    }
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}

void BM_SymmetricGridNormalPass(benchmark::State& state) { symmetricGridNormalPass(state, false); }
void BM_SymmetricGridNormalPassCold(benchmark::State& state) { symmetricGridNormalPass(state, true); }
void BM_ReapplySymmetrySeam(benchmark::State& state) { runReapply(state, true, false); }
void BM_ReapplySymmetryStraddling(benchmark::State& state) { runReapply(state, false, false); }
void BM_ReapplySymmetrySeamCold(benchmark::State& state) { runReapply(state, true, true); }
void BM_ReapplySymmetryStraddlingCold(benchmark::State& state) { runReapply(state, false, true); }

// 10k, 50k and 200k faces: the largest well beyond the last-level cache.
void symmetrySizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_ReapplySymmetrySeam)->Apply(symmetrySizes);
BENCHMARK(BM_ReapplySymmetryStraddling)->Apply(symmetrySizes);
BENCHMARK(BM_SymmetricGridNormalPass)->Apply(symmetrySizes);
BENCHMARK(BM_ReapplySymmetrySeamCold)->Apply(symmetrySizes);
BENCHMARK(BM_ReapplySymmetryStraddlingCold)->Apply(symmetrySizes);
BENCHMARK(BM_SymmetricGridNormalPassCold)->Apply(symmetrySizes);

} // namespace
