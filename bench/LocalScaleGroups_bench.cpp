// Grouping the selection of a local scale: every connected group of selected vertices is
// found over one vertex edge table, so the preparation grows linearly with the mesh even
// when the selection falls into very many groups (here every other column of faces of a
// grid, one group per column).
#include "Base/Face.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "Base/EditFrame.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Counts what it is handed, so that only the grouping is timed.
class CountingFrame : public EditFrame {
public:
    int points = 0;
    int addEditedShape(InnerShape*) override { return 0; }
    void addMovingPoint(Vertex*, const Point3D&) override { points++; }
    void addSlidingPoint(Vertex*, const Point3D&, const Point3D&) override { points++; }
    void setFacesToRebuild(const GrowArray<Face*>&) override {}
    void setValue(float) override {}
};

void BM_NormalScaleManyGroups(benchmark::State& state)
{
    const int cols = int(std::sqrt(double(state.range(0))));
    Shape* shape = new Shape();
    buildGrid(*shape, cols, cols, true);
    GrowArray<Face*> selected;
    for (int j = 0; j < cols; j++)
        for (int i = 0; i < cols; i += 2)
            selected.append(shape->faces[j * cols + i]);
    int points = 0;
    for (auto _ : state) {
        CountingFrame frame;
        shape->normalScale(selected, GrowArray<Edge*>(), GrowArray<Vertex*>(), &frame);
        points = frame.points;
        benchmark::DoNotOptimize(points);
    }
    if (points == 0)
        state.SkipWithError("nothing registered");
    state.SetComplexityN(shape->faces.count);
    state.SetItemsProcessed(state.iterations() * shape->faces.count);
    shape->recycle();
}
BENCHMARK(BM_NormalScaleManyGroups)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

namespace {

// The baseline: one vertex edge table of the same grid, the single whole-mesh structure
// the grouping builds. The grouping should stay within a small factor of it at every size.
void BM_VertexEdgeTablesBaseline(benchmark::State& state)
{
    const int cols = int(std::sqrt(double(state.range(0))));
    Shape* shape = new Shape();
    buildGrid(*shape, cols, cols, true);
    for (auto _ : state) {
        VertexEdgeTables tables;
        shape->buildVertexEdgeTables(tables);
        benchmark::DoNotOptimize(tables.count);
    }
    state.SetComplexityN(shape->faces.count);
    shape->recycle();
}
BENCHMARK(BM_VertexEdgeTablesBaseline)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
