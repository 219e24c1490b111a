// The tool windows that count or list much: Scene Info over 10k small objects and one
// object of 1M faces (targets: the first showing under 100 ms; a refresh after an
// object-mode selection change with nothing edited under 1 ms; after one small object's
// edit only that object is counted again), and Keyboard Settings' first showing, which
// makes a row for every command (target: under 100 ms).
#include "BenchHeld.h"
#include "Base/CommandNames.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/SceneController.h"
#include "QtWindows/qnSceneInfoWindow.h"
#include "QtWindows/qnShortcutWindow.h"
#include "Shapes/Shape.h"
#include "support/SceneFixtures.h"

#include "BenchWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const int smallObjects = caseSize(10000, 500);

// 10k cubes and a 1000 x 1000 grid, all in the scene, in object mode (smaller in a smoke run).
struct BigScene {
    SceneFixture scene;
    Shape* grid = nullptr;

    BigScene()
    {
        GrowArray<Shape*> shapes;
        for (int i = 0; i < smallObjects; i++)
            shapes.append(makeCubeShape(Point3D(float(i % 100), float(i / 100), 0.0f)));
        grid = makeGridShape(caseSize(1000, 100), caseSize(1000, 100));
        shapes.append(grid);
        // All at once: one by one, each addition walks the scene again.
        scene.objects.addShapes(shapes);
        scene.selection.setSelectionMode(4);
    }
    ~BigScene() { scene.objects.clearScene(); }
    // The object-mode selection of one object, as a click makes it.
    void selectOnly(Shape* shape)
    {
        scene.selection.editableShapes.clear();
        scene.selection.editableShapes.append(shape);
    }
};

void sceneInfoFirstShowing(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    BigScene big;
    big.selectOnly(big.grid);
    for (auto _ : state) {
        qnSceneInfoWindow window(nullptr, GrowString(commandName(118)), &big.scene.record);
        window.showWindow();
        // A new window's cache starts empty and walks every object, as a first showing does.
        benchmark::DoNotOptimize(window.countCache().walks);
    }
    state.counters["objects"] = big.scene.objects.objects.count;
}
BENCHMARK(sceneInfoFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));

void sceneInfoRefreshAfterSelectionChange(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    BigScene big;
    qnSceneInfoWindow window(nullptr, GrowString(commandName(118)), &big.scene.record);
    window.showWindow();
    const int walksBefore = window.countCache().walks;
    int pick = 0;
    for (auto _ : state) {
        // Alternately the big object and one of the small ones.
        big.selectOnly(pick % 2 ? big.grid : big.scene.objects.objects[pick % smallObjects]);
        pick++;
        window.refresh();
    }
    state.counters["walks"] = window.countCache().walks - walksBefore;
}
BENCHMARK(sceneInfoRefreshAfterSelectionChange)->Unit(benchmark::kMicrosecond);

void sceneInfoRefreshAfterASmallEdit(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    BigScene big;
    big.selectOnly(big.grid);
    qnSceneInfoWindow window(nullptr, GrowString(commandName(118)), &big.scene.record);
    window.showWindow();
    const int walksBefore = window.countCache().walks;
    int64_t refreshes = 0;
    int pick = 0;
    for (auto _ : state) {
        big.scene.objects.objects[pick++ % smallObjects]->bumpChangeCount();
        window.refresh();
        refreshes++;
    }
    state.counters["walks per refresh"] = double(window.countCache().walks - walksBefore) / double(refreshes);
}
BENCHMARK(sceneInfoRefreshAfterASmallEdit)->Unit(benchmark::kMicrosecond);

void keyboardSettingsFirstShowing(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    TarnApplicationWindow platform;
    GrowString start("");
    SceneController controller(&platform, &start);
    for (auto _ : state) {
        qnShortcutWindow window(nullptr, GrowString(commandName(116)), controller.getManagers());
        window.showWindow();
        benchmark::DoNotOptimize(window.commandList());
    }
}
BENCHMARK(keyboardSettingsFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(10));

} // namespace
