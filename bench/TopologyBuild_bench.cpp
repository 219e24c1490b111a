// The topology brush's build over a 25 x 25 weave of strokes of 500 points each (50
// strokes, 625 crossings, 576 quads with a face limit of 4), and one quad of the surface
// tool committed onto an object of about 100k quads (a 316 x 316 grid) at level 0 and at
// level 2, where the commit also brings the levels back in step; its Undo runs outside the
// clock. Floors: 100 ms a build; 100 ms a quad commit plus its level refresh: own_ms is the
// commit's CPU time outside the level upkeep, levels_ms the upkeep's (Shapes/LevelUpkeepClock).
#include "BenchHeld.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Shapes/LevelUpkeepClock.h"
#include "Shapes/Shape.h"
#include "Tools/SurfaceTool.h"
#include "Tools/TopologyBrush.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

namespace {

void weave(TopologyBrush& brush, int lines, int points)
{
    const float extent = float(lines + 1);
    for (int k = 1; k <= lines; k++) {
        for (int across = 0; across < 2; across++) {
            GrowArray<Vertex*> stroke;
            for (int i = 0; i < points; i++) {
                const float t = extent * float(i) / float(points - 1);
                stroke.append(across ? new Vertex(t, float(k), 0.0f) : new Vertex(float(k), t, 0.0f));
            }
            brush.strokes.append(stroke);
        }
    }
}

void BM_TopologyBuildWeave(benchmark::State& state)
{
    const int savedLimit = TopologyBrush::faceLimit;
    const float savedTolerance = TopologyBrush::mergeTolerance;
    const bool savedAuto = TopologyBrush::autoTolerance;
    TopologyBrush brush;
    TopologyBrush::faceLimit = 4;
    TopologyBrush::mergeTolerance = 0.01f;
    weave(brush, int(state.range(0)), int(state.range(1)));
    int faces = 0, vertices = 0;
    for (auto _ : state) {
        Shape* shape = brush.buildShape();
        state.PauseTiming();
        if (faces == 0 && !checkMeshInvariants(*shape).empty())
            state.SkipWithError("the build left an unsound mesh");
        faces = shape->faces.count;
        vertices = shape->vertices.count;
        shape->recycle();
        state.ResumeTiming();
    }
    state.counters["strokes"] = brush.strokes.count;
    state.counters["vertices"] = vertices;
    state.counters["faces"] = faces;
    brush.clearStrokes();
    TopologyBrush::faceLimit = savedLimit;
    TopologyBrush::mergeTolerance = savedTolerance;
    TopologyBrush::autoTolerance = savedAuto;
}
BENCHMARK(BM_TopologyBuildWeave)->Args({25, 500})->Args({12, 250})->Unit(benchmark::kMillisecond);

void BM_SurfaceQuadCommit(benchmark::State& state)
{
    const int level = int(state.range(0));
    const int side = 316;
    const bool savedSnapping = SurfaceTool::startupSurfaceSnapping;
    const bool savedGhost = SurfaceTool::startupUnselectedToGhost;
    SurfaceTool::startupSurfaceSnapping = false;
    SurfaceTool::startupUnselectedToGhost = false;
    DispatchScene scene;
    scene.application.buildPreferences();
    UndoManager::maxUndoLevel = 10;
    Shape* grid = new Shape;
    buildGrid(*grid, side, side);
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    for (int i = 0; i < level; i++)
        grid->subdivide();
    scene.selectObject(grid);
    scene.tools.startSurfaceTool();
    SurfaceTool* tool = scene.tools.surfaceTool;
    // A border edge in the middle of the top row: vertices (i, side) and (i + 1, side).
    const int i = side / 2;
    Vertex* b0 = grid->vertices[side * (side + 1) + i];
    Vertex* b1 = grid->vertices[side * (side + 1) + i + 1];
    Edge* top = nullptr;
    for (Edge* e : grid->edges)
        if (e->joins(b0, b1))
            top = e;
    int committed = 0;
    double commitSeconds = 0.0, upkeepSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        tool->reset();
        tool->drawMode = 1;
        tool->selectEdge(top);
        tool->points[2]->set(*b1 + Point3D(0.0f, 1.0f, 0.0f));
        tool->points[3]->set(*b0 + Point3D(0.0f, 1.0f, 0.0f));
        const int before = grid->faces.count;
        const double startedAt = threadSeconds();
        const double upkeepBefore = LevelUpkeepClock::total();
        state.ResumeTiming();
        tool->commitDrawing();
        state.PauseTiming();
        commitSeconds += threadSeconds() - startedAt;
        upkeepSeconds += LevelUpkeepClock::total() - upkeepBefore;
        committed += grid->faces.count - before;
        tool->reset();
        while (scene.commands.editHistory->undoStack.count > 0)
            scene.commands.undo();
        scene.commands.editHistory->clear();
        scene.window.log.clear();
        state.ResumeTiming();
    }
    if (committed != int(state.iterations()))
        state.SkipWithError("a commit added no quad");
    state.counters["faces"] = grid->faces.count;
    state.counters["level"] = level;
    const double runs = double(state.iterations());
    state.counters["own_ms"] = 1000.0 * (commitSeconds - upkeepSeconds) / runs;
    state.counters["levels_ms"] = 1000.0 * upkeepSeconds / runs;
    scene.tools.endActiveTools();
    freePreferenceTree(scene.application);
    SurfaceTool::startupSurfaceSnapping = savedSnapping;
    SurfaceTool::startupUnselectedToGhost = savedGhost;
}
BENCHMARK(BM_SurfaceQuadCommit)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(5));

} // namespace
