// The frame and the picking re-render of a subdivided cage in face mode: ms a frame for
// about 10k, 100k and 1M display faces in the one- and four-view layouts, imperfect drawing
// off and on (targets: 100k faces in one view under 100 ms a frame); the pick re-render
// (a scene change, then the pick that renders the stale picture) at 100k and 1M (target:
// under 100 ms at 100k); and a 200 x 200 pixel
// through box over about 100k edges.
//
// Needs a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tarnbench --benchmark_filter=SceneDrawing
// Without one the cases are skipped.
#include "BenchHeld.h"
#include "BenchGLWindow.h"
#include "SubdividedGrid.h"
#include "Base/Face.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

const int windowW = 640, windowH = 480;

// One GL window and context for these cases; the application object is shared with any
// other benchmark that made one first.
struct DrawingWindow : BenchGLWindow {
    DrawingWindow() : BenchGLWindow(windowW, windowH, false) {}
};

DrawingWindow& drawingWindow()
{
    static DrawingWindow instance;
    return instance;
}

// A grid cage of about faces / 4 quads, scaled to a 2 x 2 square round the origin and
// subdivided once, as the only, selected object of a face-mode scene.
struct DrawnScene {
    SceneFixture scene;
    SceneDisplayManager display;
    Shape* shape = nullptr;

    explicit DrawnScene(int faces)
    {
        scene.record.displayManager = &display;
        display.managers = &scene.record;
        shape = makeSubdividedGrid(faces);
        scene.objects.addShape(shape);
        scene.selection.selectionMode = 2;
        shape->setSelected(true);
        scene.selection.selectedObjects.append(shape);
        display.resize(windowW, windowH);
    }
    // The fixture's managers leave the scene as it is: its shapes go back to their pools here.
    ~DrawnScene() { scene.objects.clearScene(); }
};

DrawnScene& drawnScene(int faces)
{
    static std::map<int, std::unique_ptr<DrawnScene>> scenes;
    if (scenes.empty())
        releaseWhenCaseEnds([] { scenes.clear(); });
    auto& s = scenes[faces];
    if (!s)
        s.reset(new DrawnScene(faces));
    return *s;
}

bool ready(benchmark::State& state)
{
    if (!drawingWindow().ok) {
        state.SkipWithError("no display for a GL context");
        return false;
    }
    return true;
}

// Arguments: display faces, layout id (0 one view, 1 four views), imperfect drawing.
void BM_SceneDrawingFrame(benchmark::State& state)
{
    if (!ready(state))
        return;
    DrawnScene& s = drawnScene(int(state.range(0)));
    s.display.setViewLayout(int(state.range(1)), true);
    s.display.resize(windowW, windowH);
    s.shape->setDrawImperfect(state.range(2) != 0);
    GrowArray<SceneManager*> none;
    s.display.drawViewports(none);
    glFinish();
    for (auto _ : state) {
        s.display.drawViewports(none);
        glFinish();
    }
    s.shape->setDrawImperfect(false);
    state.counters["faces"] = double(s.shape->displayLevelMesh()->faces.count);
}

void BM_SceneDrawingPickRerender(benchmark::State& state)
{
    if (!ready(state))
        return;
    DrawnScene& s = drawnScene(int(state.range(0)));
    s.display.setViewLayout(0, true);
    s.display.resize(windowW, windowH);
    // A scene change only marks the picture stale; the pick after it renders the picture.
    // Each round times both, so the render a pick pays after an edit is what is measured.
    Geometry* element = nullptr;
    InnerShape* picked = nullptr;
    s.display.handleSceneChange();
    s.display.pickAt(windowW / 2, windowH / 2, &element, &picked);
    glFinish();
    int stale = 0;
    for (auto _ : state) {
        s.display.handleSceneChange();
        s.display.pickAt(windowW / 2, windowH / 2, &element, &picked);
        glFinish();
        stale += s.display.pickBuffer->stale ? 1 : 0;
    }
    if (stale > 0)
        state.SkipWithError("the pick did not render the stale picture");
    state.counters["found"] = element ? 1.0 : 0.0;
    state.counters["faces"] = double(s.shape->displayLevelMesh()->faces.count);
}

// A cage of about 100k edges (no subdivision), edge mode, a 200 x 200 box in the middle.
void BM_SceneDrawingThroughBox(benchmark::State& state)
{
    if (!ready(state))
        return;
    static std::unique_ptr<DrawnScene> s;
    if (!s) {
        releaseWhenCaseEnds([] { s.reset(); });
        s.reset(new DrawnScene(4));
        s->scene.objects.clearScene();
        s->scene.selection.selectedObjects.clear();
        Shape* grid = new Shape;
        buildGrid(*grid, 223, 223); // 100,352 edges
        for (Vertex* v : grid->vertices)
            v->set(2.0f * v->x / 223.0f - 1.0f, 2.0f * v->y / 223.0f - 1.0f, 0.0f);
        grid->refresh(true, true, -1);
        s->scene.objects.addShape(grid);
        s->scene.selection.selectionMode = 1;
        grid->setSelected(true);
        s->scene.selection.selectedObjects.append(grid);
        s->shape = grid;
    }
    s->display.setViewLayout(0, true);
    s->display.resize(windowW, windowH);
    const int cx = windowW / 2, cy = windowH / 2;
    GrowArray<Geometry*> out;
    for (auto _ : state) {
        out.clear();
        s->display.pickElements(cx - 100, cy - 100, cx + 100, cy + 100, out, true, false);
    }
    state.counters["edges"] = double(s->shape->edges.count);
    state.counters["hits"] = double(out.count);
}

} // namespace

BENCHMARK(BM_SceneDrawingFrame)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneDrawingPickRerender)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneDrawingThroughBox)->Unit(benchmark::kMillisecond);
