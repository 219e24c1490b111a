// Array over a dense pattern: one instance of a cube at each of 10k and 40k pattern
// vertices, with the selection and the bounds the command leaves. Adding the instances
// one by one (each refitting the bounds and clearing the selection) would be quadratic;
// the command must stay linear. Target: under 1 s at 10k, the 40k case at most 5x that.
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

void arrayOverPattern(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const int side = int(std::sqrt(double(n))) - 1;
    SceneFixture scene;
    int made = 0, patternVertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh scene of the two objects, both selected; clearing it is linear.
        scene.objects.clearScene();
        Shape* cube = new Box(1, 1, 1, 1.0f, 1.0f, 1.0f);
        cube->refresh(true, true, -1);
        Shape* pattern = new Shape;
        buildGrid(*pattern, side, side);
        scene.objects.addShape(cube);
        scene.objects.addShape(pattern);
        cube->setSelected(true);
        pattern->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        patternVertices = pattern->vertices.count;
        state.ResumeTiming();

        scene.objects.createArray();
        made = scene.selection.selectedObjects.count;
    }
    state.counters["pattern vertices"] = patternVertices;
    state.counters["instances"] = made;
    state.SetComplexityN(patternVertices);
    scene.objects.clearScene();
}

} // namespace

BENCHMARK(arrayOverPattern)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
