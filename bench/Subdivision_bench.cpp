// Subdividing a 100,000-quad cage (250 x 400) three times: levels 1 to 3 (8.4 million
// level faces, 6.4 million at level 3), each with its closing refresh, single-threaded.
// Reports the level faces made a second, the peak heap per level face (what the levels hold
// plus the most the steps' working arrays held on top), and the pages the kernel had to
// supply per round. The first round of a process also pays for first touching the memory;
// the warm case times rounds after one untimed round.
#include "BenchHeld.h"
#include "ElementMemory.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/ListRoom.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr int cageColumns = 250; // by 400 rows: 100,000 quads

// Pages the kernel had to supply so far: first touches of memory.
double minorFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// The process's memory mappings now (lines of /proc/self/maps): Linux refuses new ones past
// 65,530 by default, so the pools' and the lent room's chunks must stay few and large.
double mappingCount()
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return -1.0;
    double lines = 0.0;
    for (int c = std::fgetc(maps); c != EOF; c = std::fgetc(maps))
        lines += c == '\n';
    std::fclose(maps);
    return lines;
}

// warm: one untimed round first, so that the timed rounds reuse memory the pools and the
// chunk store already hold, as when a user subdivides again.
void subdivideCage(benchmark::State& state, bool warm)
{
    Shape* shape = new Shape;
    buildGrid(*shape, cageColumns, int(state.range(0)));
    if (warm) {
        for (int level = 1; level <= 3; level++)
            shape->levels.addLevel();
        shape->levels.removeLevelsAbove(0);
    }
    double levelFaces = 0.0, peakPerFace = 0.0, faults = 0.0, mappings = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapAndElementsInUse();
        const double faultsBefore = minorFaults();
        ListRoom::resetPeak();
        state.ResumeTiming();
        for (int level = 1; level <= 3; level++)
            shape->levels.addLevel();
        state.PauseTiming();
        faults += minorFaults() - faultsBefore;
        mappings = std::max(mappings, mappingCount());
        // Nothing the levels hold is freed while they are built; what each step frees at its
        // end is its working arrays, all in lent room (but for a few small ones on a small
        // parent), so the highest the heap was is now plus the most the lent room held.
        const double peak = heapAndElementsInUse() - double(ListRoom::bytesHeld()) + double(ListRoom::peakBytesHeld()) - before;
        levelFaces = 0.0;
        for (int level = 1; level <= 3; level++)
            levelFaces += double(shape->levelMesh(level)->faces.count);
        const double perFace = peak / levelFaces;
        peakPerFace = perFace > peakPerFace ? perFace : peakPerFace;
        shape->levels.removeLevelsAbove(0);
        state.ResumeTiming();
    }
    state.counters["levelFaces"] = levelFaces;
    state.counters["peakHeapPerLevelFace"] = peakPerFace;
    state.counters["pageFaultsPerRound"] = faults / double(state.iterations());
    // With all three levels held; the floor is far below 65,530 at ten times this cage.
    state.counters["mappings"] = mappings;
    state.counters["levelFacesPerSecond"] =
        benchmark::Counter(levelFaces * double(state.iterations()), benchmark::Counter::kIsRate);
    shape->recycle();
}

void BM_SubdivideCageThreeLevels(benchmark::State& state) { subdivideCage(state, false); }
void BM_SubdivideWarm(benchmark::State& state) { subdivideCage(state, true); }
// 400 rows is the case the target is set for; 40 rows gives a quicker, smaller reading. Run
// first in a process, the first round pays for first touching all its memory.
BENCHMARK(BM_SubdivideCageThreeLevels)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3))->Arg(400)->Arg(caseSize(40, 4));
BENCHMARK(BM_SubdivideWarm)->Unit(benchmark::kMillisecond)->Iterations(caseIterations(3))->Arg(400)->Arg(caseSize(40, 4));

// Element sizes that set the heap per level face, for the report.
void BM_LevelElementSizes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeof(Vertex));
    state.counters["vertex"] = double(sizeof(Vertex));
    state.counters["edge"] = double(sizeof(Edge));
    state.counters["face"] = double(sizeof(Face));
    state.counters["corner"] = double(sizeof(FaceCorner));
    state.counters["stencilEntry"] = double(sizeof(StencilEntry));
}
BENCHMARK(BM_LevelElementSizes)->Iterations(caseIterations(1));

} // namespace
