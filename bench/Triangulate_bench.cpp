// Triangulating every face of a quad grid (the Triangulate command, the exporters): the
// whole operation, edge rebuild included, must grow linearly with the face count.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A side x side grid, triangulated; the faces taken out go back to the pool afterwards (the
// undo record's part), and so does the mesh.
void triangulateGrid(int side, benchmark::State* timed)
{
    if (timed)
        timed->PauseTiming();
    InnerShape* mesh = new InnerShape;
    buildGrid(*mesh, side, side);
    PointerArray<Face> quadFaces;
    quadFaces.assign(mesh->faces);
    if (timed)
        timed->ResumeTiming();

    mesh->triangulateAll();

    if (timed)
        timed->PauseTiming();
    benchmark::DoNotOptimize(mesh->faces.count);
    for (Face* f : quadFaces)
        f->recycle();
    mesh->recycle();
    if (timed)
        timed->ResumeTiming();
}

void BM_TriangulateAll(benchmark::State& state)
{
    const int quads = int(state.range(0));
    const int side = int(std::lround(std::sqrt(double(quads))));
    // One untimed run fills the element pools, as a session that has been modelling for a
    // while has them; the timed runs then measure the operation, not the first touch of
    // fresh memory.
    triangulateGrid(side, nullptr);
    for (auto _ : state)
        triangulateGrid(side, &state);
    state.SetComplexityN(int64_t(side) * side);
    state.counters["faces"] = double(side) * side;
}

} // namespace

BENCHMARK(BM_TriangulateAll)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
