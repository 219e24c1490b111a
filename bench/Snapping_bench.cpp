// Snapping: rendering the snapping buffer for component snapping (vertices, edges and faces
// of every other object) with a grid of about 1,000,000 quads filling the view, and one
// component snap step (pick near the cursor, mark the target's 1,000,000 vertices, move
// the frame and finish the edit) onto that grid.
//
// Needs a display (the render reads the window's back buffer), e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tarnbench --benchmark_filter=Snapping
// Without one the cases are skipped.
#include "BenchHeld.h"
#include "BenchGLWindow.h"
#include "Base/ColorPrimitiveBatch.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SelectionBuffer.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The dispatch scene's single view is 800 x 600.
struct GLWindow : BenchGLWindow {
    GLWindow() : BenchGLWindow(800, 600, false) {}
};

GLWindow& glWindow()
{
    static GLWindow instance;
    return instance;
}

// A selected cube in front of an n x n grid of quads squeezed into the view.
struct SnapScene {
    DispatchScene scene;
    Shape* grid = nullptr;

    explicit SnapScene(int n)
    {
        Face::createTessellator();
        grid = new Shape;
        buildGrid(*grid, n, n);
        const float s = 3.0f / float(n);
        for (Vertex* v : grid->vertices)
            v->set(Point3D((v->x - 0.5f * float(n)) * s, (v->y - 0.5f * float(n)) * s, -1.0f));
        grid->refresh(true, true, -1);
        scene.objects.addShape(grid);
        grid->setSelected(false);
        Shape* cube = scene.addCube();
        scene.selectObject(cube);
        SceneToolManager::snappingStyle = 2;
    }
};

SnapScene& snapScene()
{
    static SnapScene* made = nullptr;
    return heldForCase(made, [] { return new SnapScene(caseSize(1000, 150)); });
}

bool ready(benchmark::State& state)
{
    if (!glWindow().ok) {
        state.SkipWithError("no display for a GL context");
        return false;
    }
    return true;
}

void BM_SnappingBufferRender(benchmark::State& state)
{
    if (!ready(state))
        return;
    SnapScene& s = snapScene();
    // The first draw in a new state compiles the rasteriser's code for it: not timed.
    s.scene.tools.handleSceneChange();
    const unsigned drawsBefore = InnerShape::drawBatchCount;
    const unsigned long long pointsBefore = ColorPrimitiveBatch::sentPoints;
    for (auto _ : state) {
        s.scene.tools.handleSceneChange();
        glFinish();
    }
    state.counters["quads"] = double(s.grid->faces.count);
    // GL draws and primitive corners a render: how much of the picture's work reached the GL.
    state.counters["draws"] = double(InnerShape::drawBatchCount - drawsBefore) / double(state.iterations());
    state.counters["sentPoints"] = double(ColorPrimitiveBatch::sentPoints - pointsBefore) / double(state.iterations());
}
BENCHMARK(BM_SnappingBufferRender)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));

void BM_SnappingComponentStep(benchmark::State& state)
{
    if (!ready(state))
        return;
    SnapScene& s = snapScene();
    s.scene.tools.handleSceneChange();
    glFinish();
    SceneToolManager& tools = s.scene.tools;
    int step = 0;
    for (auto _ : state) {
        // Near the middle of the view, a few pixels further each time.
        tools.snapToComponent(400 + step % 7, 300 + step % 5, Point3D(0, 0, 0));
        tools.shapeAdjuster->finishEdit();
        step++;
    }
    if (!tools.snapHighlightElement)
        state.SkipWithError("nothing was snapped to");
    state.counters["vertices"] = double(s.grid->vertices.count);
}
BENCHMARK(BM_SnappingComponentStep)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(20));

} // namespace
