// Announcing a selection rebuilds the lists from the selected bits of every element of the
// mode's kind on every active object, so one announcement must stay linear in the mesh:
// face mode, 1% of the faces selected, on 10k, 100k and 1M faces (target: under 16 ms at
// 1M, one frame of a drag).
#include "Base/Face.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

void BM_NotifySelectionChangedFaceMode(benchmark::State& state)
{
    const int64_t n = state.range(0);
    int rows = int(std::sqrt(double(n)));
    int cols = int(n / rows);
    SceneFixture scene;
    Shape* shape = new Shape;
    buildGrid(*shape, cols, rows);
    scene.objects.addShape(shape);
    scene.selection.setSelectionMode(2);
    // Every hundredth face, spread over the whole mesh.
    for (int i = 0; i < shape->faces.count; i += 100)
        shape->faces[i]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    for (auto _ : state) {
        scene.selection.notifySelectionChanged(true);
        benchmark::DoNotOptimize(scene.selection.selectedVertices.data);
    }
    state.counters["faces"] = shape->faces.count;
    state.counters["selected"] = scene.selection.selectedFaces.count;
    state.SetComplexityN(shape->faces.count);
    scene.objects.clearScene();
}

} // namespace

BENCHMARK(BM_NotifySelectionChangedFaceMode)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
