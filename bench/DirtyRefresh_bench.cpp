// Dragging one vertex of a 100,000-quad cage shown at level 3 (6.4 million level faces):
// the refresh of the dirty faces and their children at every level, against a full refresh
// of the same shape, in shading modes 1 (smooth) and 2 (smooth through vertex arrays).
// Reports the drag step's share of a full refresh in percent.
#include "BenchHeld.h"
#include "SubdividedGrid.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int cageColumns = levelThreeColumns, cageRows = levelThreeRows;

Shape* levelThreeShape() { return levelThreeGrid(); }

Vertex* draggedVertex(Shape* s) { return s->vertices.data[(cageRows / 2) * (cageColumns + 1) + cageColumns / 2]; }

double fullRefreshSeconds(Shape* s)
{
    const auto start = std::chrono::steady_clock::now();
    s->refresh(true, true, -1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FullRefreshAtLevelThree(benchmark::State& state)
{
    Shape* s = levelThreeShape();
    s->setShadingMode(int(state.range(0)));
    for (auto _ : state)
        s->refresh(true, true, -1);
}
BENCHMARK(BM_FullRefreshAtLevelThree)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

void BM_DirtyRefreshOneVertexAtLevelThree(benchmark::State& state)
{
    Shape* s = levelThreeShape();
    s->setShadingMode(int(state.range(0)));
    double full = 0.0;
    for (int k = 0; k < 3; k++)
        full += fullRefreshSeconds(s) / 3.0;

    Vertex* v = draggedVertex(s);
    s->clearVertexChangedFlags();
    v->setChanged(true);
    s->collectChangedFaces();
    float step = 0.01f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        v->z += step;
        step = -step;
        s->refreshDirtyFaces(true, true, -1);
    }
    const double perStep =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    state.counters["dirtyFaces"] = double(s->dirtyFaces.count);
    state.counters["fullRefreshMs"] = full * 1000.0;
    state.counters["percentOfFull"] = 100.0 * perStep / full;
    s->clearDirtyFaces();
}
BENCHMARK(BM_DirtyRefreshOneVertexAtLevelThree)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
