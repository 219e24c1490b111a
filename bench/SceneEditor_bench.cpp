// The scene editor over a large scene: 10k small objects plus one object of 1M faces.
// Floors: first opening under 100 ms, a refresh with nothing changed under 10 ms, a row
// click carried to the scene's selection and back into the tree under 16 ms. Row widgets
// are made only for the rows in view (counter "widgets"); nothing of the editor's own
// work may walk the big mesh. The click runs in object mode, where the picking buffer does
// not depend on the selection: the click redraws the view without rendering that buffer
// of the whole scene, the big mesh included, again.
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/qtObjectWindow.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/SceneFixtures.h"
#include "BenchWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const int smallObjects = 10000;

// The scene, made once for every case: building 1M faces takes seconds.
DispatchScene& largeScene()
{
    static DispatchScene* scene = [] {
        DispatchScene* s = new DispatchScene;
        for (int i = 0; i < smallObjects; i++) {
            Shape* cube = makeCubeShape(Point3D(float(i % 100) * 2.0f, float(i / 100) * 2.0f, 0.0f));
            s->objects.addShape(cube);
        }
        s->objects.addShape(makeGridShape(1000, 1000));
        return s;
    }();
    return *scene;
}

void openWindow(qtObjectWindow& window)
{
    window.resize(320, 800);
    window.show();
    window.showWindow();
    window.sceneRoot->setExpanded(true);
    QApplication::processEvents();
}

void SceneEditorFirstOpening(benchmark::State& state)
{
    std::unique_ptr<QApplication> app;
    if (!haveWidgetApplication(state, app))
        return;
    DispatchScene& scene = largeScene();
    {
        // In the program the main window has long been shown (fonts, styles, the window
        // system's first round trips): one window is opened untimed for the same state.
        qtObjectWindow warm(nullptr, GrowString("Scene Editor"), &scene.record);
        openWindow(warm);
    }
    int widgets = 0;
    for (auto _ : state) {
        qtObjectWindow window(nullptr, GrowString("Scene Editor"), &scene.record);
        window.resize(320, 800);
        window.show();
        window.showWindow();
        window.sceneRoot->setExpanded(true);
        QApplication::processEvents();
        widgets = window.rowWidgetsMade;
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.counters["rows"] = smallObjects + 1;
    state.counters["widgets"] = widgets;
}
BENCHMARK(SceneEditorFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

void SceneEditorRefreshUnchanged(benchmark::State& state)
{
    std::unique_ptr<QApplication> app;
    if (!haveWidgetApplication(state, app))
        return;
    DispatchScene& scene = largeScene();
    qtObjectWindow window(nullptr, GrowString("Scene Editor"), &scene.record);
    openWindow(window);
    for (auto _ : state)
        window.refresh();
    state.counters["widgets"] = window.rowWidgetsMade;
}
BENCHMARK(SceneEditorRefreshUnchanged)->Unit(benchmark::kMillisecond);

void SceneEditorRowClick(benchmark::State& state)
{
    std::unique_ptr<QApplication> app;
    if (!haveWidgetApplication(state, app))
        return;
    DispatchScene& scene = largeScene();
    scene.selection.setSelectionMode(4);
    qtObjectWindow window(nullptr, GrowString("Scene Editor"), &scene.record);
    openWindow(window);
    QItemSelectionModel* selection = window.tree->selectionModel();
    int row = 0;
    for (auto _ : state) {
        // A click on one row: the tree's selection becomes that row alone.
        const QModelIndex index = window.tree->indexOfItem(window.sceneRoot->child(row));
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        row = (row + 7) % smallObjects;
    }
    if (scene.selection.selectedObjects.count != 1)
        state.SkipWithError("the click did not select one object");
    state.counters["widgets"] = window.rowWidgetsMade;
}
BENCHMARK(SceneEditorRowClick)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
