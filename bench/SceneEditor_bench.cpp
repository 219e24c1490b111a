// The scene editor over a large scene: 10k small objects plus one object of 1M faces.
// Floors: first opening under 100 ms, a refresh with nothing changed under 10 ms, a row
// click carried to the scene's selection and back into the tree under 16 ms. Row widgets
// are made only for the rows in view (counter "widgets"); nothing of the editor's own
// work may walk the big mesh. The click redraws the view without rendering the picking
// buffer of the whole scene, the big mesh included, again: in object mode that buffer does
// not depend on the selection, in the component modes it is rendered at the next pick.
#include "BenchHeld.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/qtObjectWindow.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/SceneFixtures.h"
#include "BenchGLWindow.h"
#include "BenchWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const int smallObjects = 10000;

// The scene, shared by a case's iterations: building 1M faces takes seconds.
DispatchScene& largeScene()
{
    static DispatchScene* scene = nullptr;
    return heldForCase(scene, [] {
        DispatchScene* s = new DispatchScene;
        for (int i = 0; i < smallObjects; i++) {
            Shape* cube = makeCubeShape(Point3D(float(i % 100) * 2.0f, float(i / 100) * 2.0f, 0.0f));
            s->objects.addShape(cube);
        }
        s->objects.addShape(makeGridShape(1000, 1000));
        return s;
    });
}

void openWindow(qtObjectWindow& window)
{
    window.resize(320, 800);
    window.show();
    window.showWindow();
    window.sceneRoot->setExpanded(true);
    QApplication::processEvents();
}

// One click on a row each iteration: the tree's selection becomes that row alone.
void clickRows(benchmark::State& state, qtObjectWindow& window)
{
    QItemSelectionModel* selection = window.tree->selectionModel();
    int row = 0;
    for (auto _ : state) {
        const QModelIndex index = window.tree->indexOfItem(window.sceneRoot->child(row));
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        row = (row + 7) % smallObjects;
    }
}

void SceneEditorFirstOpening(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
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
BENCHMARK(SceneEditorFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));

void SceneEditorRefreshUnchanged(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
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
    if (!haveWidgetApplication(state))
        return;
    DispatchScene& scene = largeScene();
    scene.selection.setSelectionMode(4);
    qtObjectWindow window(nullptr, GrowString("Scene Editor"), &scene.record);
    openWindow(window);
    clickRows(state, window);
    if (scene.selection.selectedObjects.count != 1)
        state.SkipWithError("the click did not select one object");
    state.counters["widgets"] = window.rowWidgetsMade;
}
BENCHMARK(SceneEditorRowClick)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(20));

// The same click in face mode, with a GL context current as in the program. There the
// picking buffer holds the selected objects' faces, so it depends on the selection: the
// click only marks it stale, and the next pick renders it (not timed here).
void SceneEditorRowClickFaceMode(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    BenchGLWindow gl(800, 600, true);
    if (!gl.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    DispatchScene& scene = largeScene();
    scene.selection.setSelectionMode(4);
    scene.selection.deselectAll();
    scene.selection.setSelectionMode(2);
    qtObjectWindow window(nullptr, GrowString("Scene Editor"), &scene.record);
    openWindow(window);
    gl.context->makeCurrent(gl.window.get());
    clickRows(state, window);
    if (scene.selection.selectedObjects.count != 1 || scene.selection.selectionMode != 2)
        state.SkipWithError("the click did not select one object in face mode");
    state.counters["widgets"] = window.rowWidgetsMade;
    scene.selection.setSelectionMode(4);
}
BENCHMARK(SceneEditorRowClickFaceMode)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(10));

} // namespace
