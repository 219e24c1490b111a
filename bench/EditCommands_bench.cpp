// The edit, topology and clipboard commands through the dispatcher on one object of about
// 100k quads (a 316 x 316 grid), at level 0 and, apart, at level 2 where each command also
// brings the levels back in step. Each command runs on a selection-sized target (two
// faces, one ring, two vertices, two edges or 1k faces) and on the whole object; its Undo
// runs outside the clock. Floor: 100 ms a command plus its level refresh; copy and paste
// of all faces linear (the 25k case gives the growth). The counters set the two apart:
// own_ms is the command's CPU time outside the level upkeep, levels_ms the upkeep's;
// faults counts the pages the kernel supplied during the command. Crease Edges is also
// timed right after an edit (creaseAfterEdit), where the levels are an update's.
#include "BenchHeld.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Base/Face.h"
#include "Managers/UndoManager.h"
#include "Shapes/LevelUpkeepClock.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

#include <sys/resource.h>

namespace {

// Pages the kernel had to supply: fresh memory, which costs more the larger the copy.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// What a case selects before its command.
enum Target { TwoFaces, OneRing, TwoVertices, TwoEdges, ThousandFaces, WholeObject, AllFaces };

struct EditCase {
    int command;
    Target target;
};

const EditCase editCases[] = {
    {0, WholeObject},     // Copy, then Paste in the timed pair below
    {0, AllFaces},
    {10, TwoFaces},       {10, ThousandFaces}, {46, TwoFaces},    {46, WholeObject}, {45, OneRing},
    {243, ThousandFaces}, {243, WholeObject},  {187, ThousandFaces}, {187, WholeObject}, {76, TwoFaces},
    {76, WholeObject},    {75, WholeObject},   {63, TwoEdges},    {73, TwoVertices}, {223, TwoEdges},
    {223, ThousandFaces}, {143, TwoEdges},     {62, ThousandFaces}, {62, WholeObject},
};

void selectTarget(DispatchScene& scene, Shape* grid, int side, Target target)
{
    SceneSelectionManager& s = scene.selection;
    s.setSelectionMode(4);
    s.deselectAll();
    grid->setSelected(true);
    s.notifySelectionChanged(true);
    if (target == WholeObject)
        return;
    const int mode = target == TwoVertices ? 0 : (target == TwoEdges || target == OneRing) ? 1 : 2;
    s.setSelectionMode(mode);
    const int middle = (side / 2) * side + side / 2;
    switch (target) {
    case TwoFaces:
        grid->faces[middle]->setSelected(true);
        grid->faces[middle + 1]->setSelected(true);
        break;
    case ThousandFaces:
        for (int i = 0; i < 1000; i++)
            grid->faces[(side / 4) * side + i]->setSelected(true);
        break;
    case AllFaces:
        for (Face* face : grid->faces)
            face->setSelected(true);
        break;
    case TwoVertices:
        grid->vertices[middle]->setSelected(true);
        grid->vertices[middle + 1]->setSelected(true);
        break;
    case OneRing:
    case TwoEdges: {
        // Edges of different faces along the middle row (one edge stands for its ring).
        const int wanted = target == OneRing ? 1 : 2;
        int found = 0;
        for (Edge* e : grid->edges) {
            if (found == wanted)
                break;
            const float y = float(side / 2) + 0.5f;
            if (e->faces.count == 2 && std::fabs((e->end1->y + e->end2->y) * 0.5f - y) < 0.01f &&
                e->end1->x == e->end2->x && int(e->end1->x) % 3 == 1) {
                e->setSelected(true);
                found++;
            }
        }
        break;
    }
    default:
        break;
    }
    s.notifySelectionChanged(true);
}

// A side x side grid of quads shown at level, as the scene's one object.
Shape* addGrid(DispatchScene& scene, int side, int level)
{
    scene.application.buildPreferences();
    UndoManager::maxUndoLevel = 10;
    Shape* grid = new Shape;
    buildGrid(*grid, side, side);
    grid->refresh(true, true, -1);
    scene.objects.addShape(grid);
    for (int i = 0; i < level; i++)
        grid->subdivide();
    return grid;
}

void editCommand(benchmark::State& state)
{
    const EditCase c = editCases[state.range(0)];
    const int level = int(state.range(1));
    const int side = int(state.range(2));
    DispatchScene scene;
    Shape* grid = addGrid(scene, side, level);
    double commandSeconds = 0.0;
    double upkeepSeconds = 0.0;
    double faults = 0.0;
    auto runCommand = [&] {
        scene.commands.commandDispatch(c.command, "", 0, 0, 0);
        if (c.command == 0)
            scene.commands.commandDispatch(1, "", 0, 0, 0);
    };
    auto takeBack = [&] {
        while (scene.commands.editHistory->undoStack.count > 0)
            scene.commands.undo();
        scene.commands.editHistory->clear();
        scene.commands.selectionHistory->clear();
        scene.window.log.clear();
    };
    // Copy and Paste once outside the clock: the grid gets the layout a scene read from a
    // file has, and each size starts from memory already in the pools. Otherwise the
    // growth would set the first size's fresh pages beside memory a larger run left.
    if (c.command == 0) {
        selectTarget(scene, grid, side, c.target);
        runCommand();
        takeBack();
    }
    for (auto _ : state) {
        state.PauseTiming();
        selectTarget(scene, grid, side, c.target);
        state.ResumeTiming();
        const long faultsBefore = minorFaults();
        const double startedAt = threadSeconds();
        const double upkeepBefore = LevelUpkeepClock::total();
        runCommand();
        commandSeconds += threadSeconds() - startedAt;
        upkeepSeconds += LevelUpkeepClock::total() - upkeepBefore;
        faults += double(minorFaults() - faultsBefore);
        state.PauseTiming();
        takeBack();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["own_ms"] = 1000.0 * (commandSeconds - upkeepSeconds) / runs;
    state.counters["levels_ms"] = 1000.0 * upkeepSeconds / runs;
    state.counters["faults"] = faults / runs;
    state.counters["faces"] = grid->faces.count;
    state.counters["level"] = level;
    state.counters["command"] = c.command;
    state.counters["target"] = int(c.target);
    freePreferenceTree(scene.application);
}

void cases(benchmark::internal::Benchmark* b)
{
    const int count = int(sizeof(editCases) / sizeof(editCases[0]));
    for (int i = 0; i < count; i++) {
        b->Args({i, 0, 316});
        // At level 2 (1.6M faces shown) the selection-sized cases, where the level upkeep
        // is what the floor adds.
        if (editCases[i].target != WholeObject && editCases[i].target != AllFaces)
            b->Args({i, 2, 316});
    }
    // Growth of the whole-object and all-faces copy and paste: a quarter of the faces.
    b->Args({0, 0, 158});
    b->Args({1, 0, 158});
}

// Crease Edges on two edges right after Reverse Normals of two faces elsewhere, at level 2:
// the levels the edit's update left are kept, so the upkeep is the creased edges' reach.
// Both commands are taken back outside the clock.
void creaseAfterEdit(benchmark::State& state)
{
    constexpr int side = 316;
    DispatchScene scene;
    Shape* grid = addGrid(scene, side, 2);
    double commandSeconds = 0.0;
    double upkeepSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        selectTarget(scene, grid, side, TwoFaces);
        scene.commands.commandDispatch(76, "", 0, 0, 0);
        selectTarget(scene, grid, side, TwoEdges);
        state.ResumeTiming();
        const double startedAt = threadSeconds();
        const double upkeepBefore = LevelUpkeepClock::total();
        scene.commands.commandDispatch(63, "", 0, 0, 0);
        commandSeconds += threadSeconds() - startedAt;
        upkeepSeconds += LevelUpkeepClock::total() - upkeepBefore;
        state.PauseTiming();
        while (scene.commands.editHistory->undoStack.count > 0)
            scene.commands.undo();
        scene.commands.editHistory->clear();
        scene.commands.selectionHistory->clear();
        scene.window.log.clear();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["own_ms"] = 1000.0 * (commandSeconds - upkeepSeconds) / runs;
    state.counters["levels_ms"] = 1000.0 * upkeepSeconds / runs;
    state.counters["faces"] = grid->faces.count;
    freePreferenceTree(scene.application);
}

} // namespace

BENCHMARK(creaseAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
BENCHMARK(editCommand)->Apply(cases)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3));
