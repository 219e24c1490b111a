// Announcing a selection rebuilds the lists from the selected bits of every element of the
// mode's kind on every active object, so one announcement must stay linear in the mesh:
// face mode, about 1% of the faces selected, on 10k, 100k and 1M faces (target: under 16 ms at
// 1M, one frame of a drag). The second case has the tool manager in the scene, so each
// announcement also hands the selection to the manipulation frame and a tool on the stack:
// that must stay linear too.
#include "Base/Face.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/Tool.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

void announceFaceSelection(benchmark::State& state, bool withFrame)
{
    const int64_t n = state.range(0);
    int rows = int(std::sqrt(double(n)));
    int cols = int(n / rows);
    SceneFixture scene;
    // Lives for the run, as in the program.
    static SceneToolManager* tools = nullptr;
    static TestTool tool;
    if (withFrame) {
        if (!tools) {
            tools = new SceneToolManager;
            tools->toolStack.append(&tool);
        }
        scene.record.toolManager = tools;
        tools->managers = &scene.record;
    }
    Shape* shape = new Shape;
    buildGrid(*shape, cols, rows);
    scene.objects.addShape(shape);
    scene.selection.setSelectionMode(2);
    // About every hundredth face, spread over the whole mesh: a step of 103 shifts the faces
    // along from row to row, so no two share a corner at any size. A step of 100 would fall
    // into whole columns wherever the row length is a multiple of 100 (10k and 1M faces),
    // stacking the selected faces so that they share corners: those sizes would move half
    // the points the 100k case moves per face, and the growth would compare unlike
    // selections.
    for (int i = 0; i < shape->faces.count; i += 103)
        shape->faces[i]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    for (auto _ : state) {
        scene.selection.notifySelectionChanged(true);
        benchmark::DoNotOptimize(scene.selection.selectedVertices.data);
    }
    state.counters["faces"] = shape->faces.count;
    state.counters["selected"] = scene.selection.selectedFaces.count;
    state.SetComplexityN(shape->faces.count);
    if (withFrame) {
        state.counters["moving"] = tools->shapeAdjuster->movingPoints.count;
        tools->shapeAdjuster->reset();
    }
    scene.objects.clearScene();
    scene.record.toolManager = nullptr;
}

void BM_NotifySelectionChangedFaceMode(benchmark::State& state)
{
    announceFaceSelection(state, false);
}

void BM_NotifySelectionChangedFaceModeWithFrame(benchmark::State& state)
{
    announceFaceSelection(state, true);
}

} // namespace

BENCHMARK(BM_NotifySelectionChangedFaceMode)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK(BM_NotifySelectionChangedFaceModeWithFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
