// Rebuilding a UV layout from its source's coordinates: grids of 25,000 to 100,000 quads
// with continuous coordinates, without seams and with a seam every tenth row and column
// (the layout split at every seam vertex, then joined across every other edge).
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// A grid of 250 columns and `rows` rows with coordinates from positions.
Shape* source(int rows)
{
    Shape* s = new Shape;
    buildGrid(*s, 250, rows);
    for (Face* f : s->faces)
        for (FaceCorner& c : f->corners) {
            c.u = c.vertex->x;
            c.v = c.vertex->y;
        }
    s->renumberElements();
    return s;
}

void restoreSeamGrid(Shape* s)
{
    for (Edge* e : s->edges) {
        const bool vertical = e->end1->x == e->end2->x;
        e->setSeam(int(vertical ? e->end1->x : e->end1->y) % 10 == 0);
    }
}

// Arg: quads / 1000.
void rebuildProxy(benchmark::State& state, bool seams)
{
    const int rows = int(state.range(0)) * 1000 / 250;
    Shape* s = source(rows);
    if (seams)
        restoreSeamGrid(s);
    TextureProxy* proxy = new TextureProxy(s, ProxyFromSourceUVs, nullptr);
    for (auto _ : state) {
        // Seams come back from the layout's borders: the grid is put back each time.
        if (seams) {
            state.PauseTiming();
            restoreSeamGrid(s);
            state.ResumeTiming();
        }
        proxy->rebuildFromSource(nullptr, true, false);
    }
    state.SetComplexityN(int64_t(s->faces.count));
    state.counters["proxyVertices"] = proxy->vertices.count;
    proxy->recycle();
    s->recycle();
}

void BM_RebuildProxyNoSeams(benchmark::State& state) { rebuildProxy(state, false); }
void BM_RebuildProxySeamGrid(benchmark::State& state) { rebuildProxy(state, true); }
BENCHMARK(BM_RebuildProxyNoSeams)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RebuildProxySeamGrid)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
