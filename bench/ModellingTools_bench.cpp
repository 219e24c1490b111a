// The modelling tools' commits on one object of about 100k quads (a 316 x 316 grid), at
// level 0 and, apart, at level 2 where each commit also brings the levels back in step:
// a polygon and an edge chain committed onto it, an edge insert and a face split of the
// split tool, a knife line across the whole object, a merge release. The clicks that set
// a commit up and its Undo run outside the clock. Floor: 100 ms a commit plus its level
// refresh. A slide drag step of the split tool (an inserted vertex moving along its edge)
// on 25k and 100k quads: at most 10 ms, and not growing with the mesh. The counters set a
// commit's two parts apart: own_ms is its CPU time outside the level upkeep, levels_ms the
// upkeep's (Shapes/LevelUpkeepClock). The level share of a polygon commit and of a face
// split at level 2 is also timed alone.
#include "BenchHeld.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/LevelUpkeepClock.h"
#include "Shapes/Shape.h"
#include "Tools/AppendEdgesTool.h"
#include "Tools/AppendPolygonTool.h"
#include "Tools/MergeTool.h"
#include "Tools/SplitTool.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

enum Commit { PolygonCommit, EdgeCommit, EdgeInsert, FaceSplit, KnifeCut, MergeRelease };

// The dispatch scene's view looks at the origin from z = 10: the grid is scaled into the
// square from (-1, -1) to (1, 1), so that every part of it is on screen.
struct ToolBench {
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    Shape* grid = nullptr;
    int side;

    ToolBench(int side, int level) : side(side)
    {
        scene.application.buildPreferences();
        UndoManager::maxUndoLevel = 10;
        grid = new Shape;
        buildGrid(*grid, side, side);
        for (Vertex* v : grid->vertices)
            v->set(2.0f * v->x / float(side) - 1.0f, 2.0f * v->y / float(side) - 1.0f, 0.0f);
        grid->refresh(true, true, -1);
        scene.objects.addShape(grid);
        for (int i = 0; i < level; i++)
            grid->subdivide();
        scene.selectObject(grid);
    }
    ~ToolBench() { freePreferenceTree(scene.application); }

    Viewport* view() const { return scene.display->currentViewport(); }
    void pixelOf(const Point3D& p, int* x, int* y) const
    {
        const Point3D s = view()->worldToScreen(p);
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }
    void clearHighlight()
    {
        scene.selection.highlightVertex = nullptr;
        scene.selection.highlightEdge = nullptr;
        scene.selection.highlightFace = nullptr;
        scene.selection.highlightShape = nullptr;
    }
    // The two horizontal edges of the face in the middle of the grid, bottom and top.
    void middleEdges(Edge** bottom, Edge** top) const
    {
        const int middle = (side / 2) * side + side / 2;
        Face* face = grid->faces[middle];
        *bottom = *top = nullptr;
        for (const FaceCorner& c : face->corners) {
            Edge* e = c.edge;
            if (std::fabs(e->end1->y - e->end2->y) > 1e-6f)
                continue;
            if (!*bottom || e->end1->y < (*bottom)->end1->y)
                *bottom = e;
            if (!*top || e->end1->y > (*top)->end1->y)
                *top = e;
        }
    }
    void pressOnEdge(Edge* e)
    {
        clearHighlight();
        scene.selection.highlightShape = grid;
        scene.selection.highlightEdge = e;
        int x, y;
        pixelOf((*e->end1 + *e->end2) * 0.5f, &x, &y);
        tools.mousePress(x, y, 0, 0, -1, false);
        clearHighlight();
    }
    void undoAll()
    {
        tools.escapePressed();
        while (scene.commands.editHistory->undoStack.count > 0)
            scene.commands.undo();
        scene.commands.editHistory->clear();
        scene.selectObject(grid);
    }
};

// Set-up clicks in, the commit timed, and the pointer left where the commit happens.
void commitCase(benchmark::State& state)
{
    const Commit commit = Commit(state.range(0));
    const int level = int(state.range(1));
    ToolBench bench(316, level);
    SceneToolManager& tools = bench.tools;
    bool sound = true;
    double commitSeconds = 0.0, upkeepSeconds = 0.0;
    double startedAt = 0.0, upkeepBefore = 0.0;
    // The clock runs from here to the end of the commit.
    auto resume = [&]() {
        state.ResumeTiming();
        startedAt = threadSeconds();
        upkeepBefore = LevelUpkeepClock::total();
    };
    for (auto _ : state) {
        state.PauseTiming();
        switch (commit) {
        case PolygonCommit:
        case EdgeCommit: {
            if (commit == PolygonCommit)
                tools.startPolygonTool();
            else
                tools.startEdgeTool();
            // Four new points beside the grid's middle, in view.
            const int corners[4][2] = {{360, 280}, {440, 280}, {440, 330}, {360, 330}};
            for (const auto& p : corners) {
                tools.mousePress(p[0], p[1], 0, 0, -1, false);
                tools.mouseRelease(p[0], p[1]);
            }
            resume();
            tools.enterPressed();
            break;
        }
        case EdgeInsert:
        case FaceSplit: {
            tools.startSplitTool();
            Edge *bottom, *top;
            bench.middleEdges(&bottom, &top);
            if (commit == FaceSplit) {
                bench.pressOnEdge(bottom);
                tools.mouseRelease(0, 0);
                bench.middleEdges(&bottom, &top);
                resume();
                bench.pressOnEdge(top);
                tools.mouseRelease(0, 0);
            } else {
                resume();
                bench.pressOnEdge(bottom);
                tools.mouseRelease(0, 0);
            }
            break;
        }
        case KnifeCut: {
            tools.startSplitTool();
            bench.clearHighlight();
            // Across the whole object, just off its rows of vertices.
            int x0, y0, x1, y1;
            bench.pixelOf(Point3D(-1.2f, 0.0013f, 0.0f), &x0, &y0);
            bench.pixelOf(Point3D(1.2f, 0.0029f, 0.0f), &x1, &y1);
            tools.mousePress(x0, y0, 0, 0, -1, false);
            tools.mouseDrag(x1, y1);
            resume();
            tools.mouseRelease(x1, y1);
            break;
        }
        case MergeRelease: {
            tools.startMergeTool();
            const int middle = (bench.side / 2) * (bench.side + 1) + bench.side / 2;
            Vertex* from = bench.grid->vertices[middle];
            Vertex* to = bench.grid->vertices[middle + 1];
            bench.scene.selection.highlightVertex = from;
            tools.mousePress(400, 300, 0, 0, -1, false);
            bench.clearHighlight();
            tools.mouseDrag(402, 300);
            // What the drag's lookup in the colour-id buffer finds.
            tools.mergeTool->targetVertex = to;
            tools.mergeTool->targetShape = bench.grid;
            resume();
            tools.mouseRelease(402, 300);
            break;
        }
        }
        commitSeconds += threadSeconds() - startedAt;
        upkeepSeconds += LevelUpkeepClock::total() - upkeepBefore;
        state.PauseTiming();
        sound = sound && bench.scene.commands.editHistory->undoStack.count > 0;
        bench.undoAll();
        state.ResumeTiming();
    }
    if (!sound)
        state.SkipWithError("the commit recorded nothing");
    const char* names[] = {"polygon", "edges", "edge insert", "face split", "knife", "merge"};
    state.SetLabel(names[commit]);
    const double runs = double(state.iterations());
    state.counters["own_ms"] = 1000.0 * (commitSeconds - upkeepSeconds) / runs;
    state.counters["levels_ms"] = 1000.0 * upkeepSeconds / runs;
    state.counters["faces"] = bench.grid->faces.count;
    state.counters["level"] = level;
}

void commitCases(benchmark::internal::Benchmark* b)
{
    for (int c = PolygonCommit; c <= MergeRelease; c++)
        for (int level : {0, 2})
            b->Args({c, level});
}

// One drag step of a vertex just inserted into an edge, sliding along it.
void slideDragStep(benchmark::State& state)
{
    const int side = int(state.range(0));
    ToolBench bench(side, 0);
    SceneToolManager& tools = bench.tools;
    tools.startSplitTool();
    Edge *bottom, *top;
    bench.middleEdges(&bottom, &top);
    const Point3D a = *bottom->end1, b = *bottom->end2;
    bench.pressOnEdge(bottom);
    int step = 0;
    for (auto _ : state) {
        const float t = 0.2f + 0.6f * float(step++ % 7) / 6.0f;
        int x, y;
        bench.pixelOf(a + (b - a) * t, &x, &y);
        tools.mouseDrag(x, y);
    }
    tools.mouseRelease(0, 0);
    if (!checkMeshInvariants(*bench.grid).empty())
        state.SkipWithError("the slide left an unsound mesh");
    bench.undoAll();
    state.counters["faces"] = bench.grid->faces.count;
}

// The level share of a commit at level 2, apart: the cage edit is made alone outside the
// clock (a new quad beside the grid, or a face of the grid cut across its diagonal), then
// what the shape does after such an edit to bring its levels and drawing in step is timed.
void levelUpkeep(benchmark::State& state)
{
    const bool split = state.range(0) == 1;
    ToolBench bench(316, 2);
    Shape* grid = bench.grid;
    const int cageFaces = grid->faces.count;
    // The levels as an edit finds them: built and shown.
    grid->rebuildLevelsIfDirty();
    grid->refresh(true, false, -1);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        k++;
        if (split) {
            Face* face = grid->faces[(k * 7919) % cageFaces];
            GrowArray<Vertex*> chain;
            chain.append(face->corners[0].vertex);
            chain.append(face->corners[2].vertex);
            grid->InnerShape::splitFaceAtPoints(chain, face);
        } else {
            const float x = 1.1f + 0.2f * float(k);
            GrowArray<Vertex*> ring;
            ring.append(new Vertex(x, 0.0f, 0.0f));
            ring.append(new Vertex(x + 0.1f, 0.0f, 0.0f));
            ring.append(new Vertex(x + 0.1f, 0.1f, 0.0f));
            ring.append(new Vertex(x, 0.1f, 0.0f));
            grid->InnerShape::appendPolygon(ring);
        }
        state.ResumeTiming();
        grid->rebuildLevels();
        grid->refresh(true, false, -1);
    }
    if (!checkMeshInvariants(*grid).empty())
        state.SkipWithError("the edit left an unsound mesh");
    state.SetLabel(split ? "face split's level upkeep" : "polygon's level upkeep");
    state.counters["faces"] = grid->faces.count;
}

} // namespace

BENCHMARK(levelUpkeep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
BENCHMARK(commitCase)->Apply(commitCases)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
BENCHMARK(slideDragStep)->Arg(158)->Arg(316)->Unit(benchmark::kMillisecond);
