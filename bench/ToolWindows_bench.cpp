// The brush, materials and numerical windows over large lists: opening and refreshing the
// materials window with 1,000 materials and the brush window with 200 brushes (target:
// under 50 ms each), and the numerical window's refresh over a selection of about a
// million moving points (target: under 30 ms; its three sizes come from one walk).
#include "Base/Material.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/qnBrushWindow.h"
#include "QtWindows/qnMaterialsWindow.h"
#include "QtWindows/qnNumericalWindow.h"
#include "Shapes/Shape.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include "BenchWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void materialsWindowWithThousandMaterials(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    DispatchScene scene;
    for (int i = 0; i < 1000; i++)
        scene.objects.addMaterial(new Material(float(i % 10) / 10.0f, 0.5f, 0.2f, 1.0f), true);
    const bool opening = state.range(0) == 0;
    // The window as a user opens it: shown at its usual size, laid out and its events run.
    auto open = [](qnMaterialsWindow& window) {
        window.resize(window.sizeHint());
        window.show();
        window.showWindow();
        QApplication::processEvents();
    };
    {
        std::unique_ptr<qnMaterialsWindow> window;
        if (!opening) {
            window.reset(new qnMaterialsWindow(nullptr, GrowString("Material Editor"), &scene.record));
            open(*window);
        }
        for (auto _ : state) {
            if (opening) {
                state.PauseTiming();
                window.reset(new qnMaterialsWindow(nullptr, GrowString("Material Editor"), &scene.record));
                state.ResumeTiming();
                open(*window);
            } else {
                window->refresh();
            }
            benchmark::DoNotOptimize(window->visibleTiles());
        }
        state.counters["tiles"] = window->visibleTiles();
        // Tile widgets made: the first places and those in view, not one per material.
        state.counters["made"] = window->madeTiles();
        // Scrolled to the end, the tiles there are made.
        QScrollArea* scroll = window->findChild<QScrollArea*>();
        if (scroll) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QApplication::processEvents();
            state.counters["madeAtEnd"] = window->madeTiles();
            if (!window->tiles()[window->visibleTiles() - 1])
                state.SkipWithError("the last tile was not made in view");
        }
    }
}
BENCHMARK(materialsWindowWithThousandMaterials)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void brushWindowWithTwoHundredBrushes(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    DispatchScene scene;
    DisplacementTool* tool = scene.tools.displacementTool;
    tool->deleteAllBrushes();
    for (int i = 0; i < 200; i++)
        tool->addBrush(new DisplacementBrush);
    const bool opening = state.range(0) == 0;
    {
        QWidget owner;
        std::unique_ptr<qnBrushWindow> window;
        if (!opening) {
            window.reset(new qnBrushWindow(&owner, GrowString("Brush Editor"), &scene.record));
            window->showWindow();
        }
        for (auto _ : state) {
            if (opening) {
                state.PauseTiming();
                window.reset(new qnBrushWindow(&owner, GrowString("Brush Editor"), &scene.record));
                state.ResumeTiming();
                window->showWindow();
            } else {
                window->rebuildBrushButtons();
                window->fillFromBrush();
            }
            benchmark::DoNotOptimize(window->tiles().count);
        }
        state.counters["tiles"] = window->tiles().count;
    }
    tool->deleteAllBrushes();
}
BENCHMARK(brushWindowWithTwoHundredBrushes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void numericalRefreshAtAMillionPoints(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    DispatchScene scene;
    Shape* grid = new Shape;
    buildGrid(*grid, 1000, 1000);
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    scene.selectObject(grid);
    if (scene.tools.selectionSize(Point3D(1.0f, 0.0f, 0.0f)) <= 0.0f) {
        state.SkipWithError("the selection has no moving points");
        return;
    }
    {
        QWidget owner;
        qnNumericalWindow window(&owner, GrowString("Numerical Editor"), &scene.record);
        window.showWindow();
        for (auto _ : state)
            window.refresh();
        state.counters["points"] = grid->vertices.count;
    }
}
BENCHMARK(numericalRefreshAtAMillionPoints)->Unit(benchmark::kMillisecond);

} // namespace
