// Closing every hole of a net of bare edges (every cell of a near-square grid a hole of four
// corners), the last step of the topology brush's build, at 2,500 to 40,000 holes. Each hole
// is searched for from its edges and added without a pass over the whole mesh, so the cost
// must grow linearly with the holes. In the collapsed net every point lies at the origin: no
// face gives a texture frame, the case where each new face once walked every face before it.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/FillHoles.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void buildEdgeNet(InnerShape& mesh, int64_t cells, bool collapsed)
{
    const int rows = int(std::sqrt(double(cells)));
    const int cols = int(cells / rows);
    const float scale = collapsed ? 0.0f : 1.0f;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            addVertex(mesh, scale * float(i), scale * float(j), 0.0f);
    auto at = [&](int i, int j) { return mesh.vertices[j * (cols + 1) + i]; };
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++) {
            if (i < cols)
                addEdge(mesh, at(i, j), at(i + 1, j));
            if (j < rows)
                addEdge(mesh, at(i, j), at(i, j + 1));
        }
}

void BM_FillHoles(benchmark::State& state)
{
    const bool collapsed = state.range(1) != 0;
    int faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InnerShape* mesh = new InnerShape();
        buildEdgeNet(*mesh, state.range(0), collapsed);
        state.ResumeTiming();
        fillHoles(*mesh, 4);
        benchmark::DoNotOptimize(mesh->faces.data);
        state.PauseTiming();
        if (faces == 0 && !checkMeshInvariants(*mesh).empty())
            state.SkipWithError("the filling left an unsound mesh");
        faces = mesh->faces.count;
        mesh->recycle();
        state.ResumeTiming();
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_FillHoles)
    ->Args({2500, 0})
    ->Args({10000, 0})
    ->Args({40000, 0})
    ->Args({2500, 1})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
