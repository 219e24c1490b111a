// Rebuilding the levels of a 100,000-quad cage shown at level 3 (6.4 million level faces)
// after a one-face edit (the face's winding reversed, then back): the incremental update
// alone and with the shape's follow-ups, against the full rebuild of the same shape.
#include "BenchHeld.h"
#include "SubdividedGrid.h"
#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int cageColumns = levelThreeColumns, cageRows = levelThreeRows;

Shape* levelThreeShape() { return levelThreeGrid(); }

Face* editedFace(Shape* s) { return s->faces.data[(cageRows / 2) * cageColumns + cageColumns / 2]; }

double fullRebuildSeconds(Shape* s)
{
    const auto start = std::chrono::steady_clock::now();
    s->levels.rebuildAll();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FullRebuildAtLevelThree(benchmark::State& state)
{
    Shape* s = levelThreeShape();
    for (auto _ : state) {
        editedFace(s)->reverseWinding();
        s->levels.rebuildAll();
    }
}
BENCHMARK(BM_FullRebuildAtLevelThree)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(2));

// Arg 0: updateAfterEdit alone; 1: Shape::rebuildLevels with its follow-ups.
void BM_UpdateAfterOneFaceEditAtLevelThree(benchmark::State& state)
{
    Shape* s = levelThreeShape();
    const double full = fullRebuildSeconds(s);
    double total = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        editedFace(s)->reverseWinding();
        const auto start = std::chrono::steady_clock::now();
        if (state.range(0) == 0)
            s->levels.updateAfterEdit();
        else
            s->rebuildLevels();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
    }
    state.counters["percent_of_full_rebuild"] = runs > 0 ? 100.0 * (total / double(runs)) / full : 0.0;
    state.counters["full_rebuild_ms"] = 1000.0 * full;
}
BENCHMARK(BM_UpdateAfterOneFaceEditAtLevelThree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(4));

} // namespace
