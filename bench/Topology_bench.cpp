// The cost of deriving edges from faces: the finishing pass of a mesh assembled from faces
// (primitives, file readers) and the rebuild after an edit touched one face. Both must grow
// linearly with the mesh; the reported complexity shows it.
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A near-square grid of about n quads.
void buildQuads(InnerShape& mesh, int64_t n, bool finish)
{
    int rows = int(std::sqrt(double(n)));
    int cols = int(n / rows);
    buildGrid(mesh, cols, rows, finish);
}

void BM_FinishTopology(benchmark::State& state)
{
    InnerShape mesh;
    // Built finished, so the edge pool already holds what every round takes again.
    buildQuads(mesh, state.range(0), true);
    for (auto _ : state) {
        state.PauseTiming();
        stripEdges(mesh); // a mesh of faces alone, as a reader hands it over
        state.ResumeTiming();
        mesh.finishTopology();
        benchmark::DoNotOptimize(mesh.edges.data);
    }
    if (!checkMeshInvariants(mesh).empty())
        state.SkipWithError("finishTopology left an unsound mesh");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}
BENCHMARK(BM_FinishTopology)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One face given a new ring (its corners lose their edges, as an edit leaves them), then
// the rebuild: new edges for that face's corners, merged into the existing ones.
void BM_RebuildEdgesAfterOneFace(benchmark::State& state)
{
    InnerShape mesh;
    buildQuads(mesh, state.range(0), true);
    Face* edited = mesh.faces[mesh.faces.count / 2];
    for (auto _ : state) {
        for (FaceCorner& c : edited->corners)
            c.edge = nullptr;
        mesh.rebuildEdges(false);
        benchmark::DoNotOptimize(mesh.edges.data);
    }
    if (!checkMeshInvariants(mesh).empty())
        state.SkipWithError("rebuildEdges left an unsound mesh");
    state.SetComplexityN(mesh.faces.count);
    state.SetItemsProcessed(state.iterations() * mesh.faces.count);
}
BENCHMARK(BM_RebuildEdgesAfterOneFace)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
