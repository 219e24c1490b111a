// One drag step of the value and orient manipulators as the viewport sends it (plain
// motion routed as a drag): the amount from the horizontal motion, the frame's setValue or
// its translate-and-turn, and the finish step. Level-0 cages of 10,000 and 100,000 selected
// faces: Local Move over every face of a grid, Inset and Orient over every other face of
// every other row, each face its own region with its own ring. The floor is 16 ms a step,
// growing linearly with the face count.
#include "Base/Face.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Arguments: the command (205 Local Move, 215 Inset, 130 Orient) and the selected face count.
void BM_ValueDragStep(benchmark::State& state)
{
    const int command = int(state.range(0));
    const int wanted = int(state.range(1));
    // Local Move selects every face; the others one face in four.
    const bool everyFace = command == 205;
    const int cols = int(std::ceil(std::sqrt(double(wanted) * (everyFace ? 1.0 : 4.0))));
    auto scene = std::make_unique<DispatchScene>();
    Shape* shape = new Shape;
    buildGrid(*shape, cols, cols);
    shape->renumberElements();
    shape->refresh(true, true, -1);
    scene->objects.addShape(shape);
    scene->selectObject(shape);
    scene->selection.setSelectionMode(2);
    int selected = 0;
    for (int i = 0; i < shape->faces.count && selected < wanted; i++) {
        const int row = i / cols, col = i % cols;
        if (everyFace || (row % 2 == 0 && col % 2 == 0)) {
            shape->faces[i]->setSelected(true);
            selected++;
        }
    }
    scene->selection.notifySelectionChanged(true);
    SceneToolManager& tools = scene->tools;
    scene->commands.commandDispatch(command, "", 0, 0, 0);
    // The first motion records the undo and the start.
    tools.mouseMove(500, 300);
    int k = 0;
    for (auto _ : state) {
        tools.mouseMove(k % 2 ? 520 : 540, 300);
        k++;
    }
    state.counters["faces"] = double(selected);
    state.counters["movingPoints"] = double(tools.shapeAdjuster->movingPoints.count);
    tools.enterPressed();
    tools.shapeAdjuster->reset();
    scene.reset();
}
BENCHMARK(BM_ValueDragStep)
    ->Args({205, 10000})
    ->Args({205, 100000})
    ->Args({215, 10000})
    ->Args({215, 100000})
    ->Args({130, 10000})
    ->Args({130, 100000})
    ->Unit(benchmark::kMillisecond);

} // namespace
