// The shape edits a user runs on large selections: extruding a square region of a grid
// together (the region a quarter of the grid: 100 x 100 of 200 x 200 at 10,000), and
// bevelling every edge of a closed quad cage. Both must grow linearly with the faces
// edited; the reported complexity shows it. Each round edits a fresh copy of the cage.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

// A closed torus of cols x rows quads.
void buildTorus(Shape& s, int cols, int rows)
{
    const double turn = 2.0 * std::acos(-1.0);
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++) {
            const double a = turn * i / cols, b = turn * j / rows;
            const double r = 3.0 + std::cos(b);
            addVertex(s, float(r * std::cos(a)), float(std::sin(b)), float(r * std::sin(a)));
        }
    auto at = [&](int i, int j) { return s.vertices.data[(j % rows) * cols + (i % cols)]; };
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
            addFace(s, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    s.finishTopology();
}

Shape* freshShape(Shape* old)
{
    if (old)
        old->recycle();
    return new Shape;
}

// Arg: faces in the extruded region (a square), in a grid twice as wide and as high.
void BM_ExtrudeRegionTogether(benchmark::State& state)
{
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    Shape* s = nullptr;
    GrowArray<Face*> region;
    for (auto _ : state) {
        state.PauseTiming();
        s = freshShape(s);
        buildGrid(*s, 2 * side, 2 * side);
        s->renumberElements();
        s->refresh(true, true, -1);
        region.count = 0;
        for (int j = side / 2; j < side / 2 + side; j++)
            for (int i = side / 2; i < side / 2 + side; i++)
                region.append(s->faces.data[j * 2 * side + i]);
        state.ResumeTiming();
        s->extrudeFacesTogether(region);
        benchmark::DoNotOptimize(s->faces.data);
    }
    if (s->faces.count != 4 * side * side + 4 * side || !checkMeshInvariants(*s).empty())
        state.SkipWithError("the extrusion left the wrong mesh");
    state.SetComplexityN(region.count);
    state.SetItemsProcessed(state.iterations() * region.count);
    s->recycle();
}
BENCHMARK(BM_ExtrudeRegionTogether)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Arg: quads of the closed cage; every edge is bevelled.
void BM_BevelEveryEdge(benchmark::State& state)
{
    const int rows = int(std::lround(std::sqrt(double(state.range(0)) / 2.0)));
    const int cols = int(state.range(0) / rows);
    Shape* s = nullptr;
    int faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s = freshShape(s);
        buildTorus(*s, cols, rows);
        s->renumberElements();
        s->refresh(true, true, -1);
        faces = s->faces.count;
        GrowArray<Edge*> all(s->edges);
        state.ResumeTiming();
        if (!s->bevelEdges(all, nullptr))
            state.SkipWithError("the bevel was refused");
        benchmark::DoNotOptimize(s->faces.data);
    }
    // Every quad stays, every edge adds a strip, every vertex a corner polygon.
    if (s->faces.count != faces * 4 || !checkMeshInvariants(*s).empty())
        state.SkipWithError("the bevel left the wrong mesh");
    state.SetComplexityN(faces);
    state.SetItemsProcessed(state.iterations() * faces);
    s->recycle();
}
BENCHMARK(BM_BevelEveryEdge)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
