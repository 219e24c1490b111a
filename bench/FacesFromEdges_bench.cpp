// The topology brush's face building over a net of strokes: vertex normals from the edge
// network, agreement of the normals along the edges, edge ordering and cycle tracing. The
// edges are listed from the far corner of the net back towards the first vertex, the order
// in which spreading the normals by repeated passes over the edge list would need a pass
// per step away from that vertex. It must grow linearly with the net.
#include "Base/Edge.h"
#include "Base/InnerShape.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Strokes along the lines of a near-square grid of about n unit cells, without faces.
void buildStrokeNet(InnerShape& mesh, int64_t n)
{
    const int rows = int(std::sqrt(double(n)));
    const int cols = int(n / rows);
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            addVertex(mesh, float(i), float(j), 0.0f);
    auto at = [&](int i, int j) { return mesh.vertices[j * (cols + 1) + i]; };
    std::vector<std::pair<Vertex*, Vertex*>> strokes;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++) {
            if (i < cols)
                strokes.emplace_back(at(i, j), at(i + 1, j));
            if (j < rows)
                strokes.emplace_back(at(i, j), at(i, j + 1));
        }
    mesh.edges.reserve(int(strokes.size()));
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it)
        addEdge(mesh, it->first, it->second);
}

void BM_MakeFacesFromEdges(benchmark::State& state)
{
    // One untimed round first, so the element pools already hold what every round takes.
    InnerShape* warm = new InnerShape();
    buildStrokeNet(*warm, state.range(0));
    warm->makeFacesFromEdges(4);
    warm->recycle();
    int faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape();
        buildStrokeNet(*mesh, state.range(0));
        state.ResumeTiming();
        mesh->makeFacesFromEdges(4);
        benchmark::DoNotOptimize(mesh->faces.data);
        state.PauseTiming();
        if (faces == 0 && !checkMeshInvariants(*mesh).empty())
            state.SkipWithError("makeFacesFromEdges left an unsound mesh");
        faces = mesh->faces.count;
        mesh->recycle();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["faces"] = faces;
}
BENCHMARK(BM_MakeFacesFromEdges)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
