// Subdividing a 100,000-quad cage three times: levels 1 to 3 (8.4 million level faces,
// 6.4 million at level 3), each with its closing refresh, single-threaded. Reports the
// level faces made a second and the heap the levels hold per level face.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int cageColumns = 250, cageRows = 400; // 100,000 quads

// Bytes the heap has handed out (chunk sizes, headers included), less the pooled objects
// that sit free on the element pools: what the program really uses.
double heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    double bytes = double(info.uordblks) + double(info.hblkhd);
    bytes -= double(Vertex::vertexPool.freeCount()) * sizeof(Vertex);
    bytes -= double(Edge::edgePool.freeCount()) * sizeof(Edge);
    bytes -= double(Face::facePool.freeCount()) * sizeof(Face);
    bytes -= double(InnerShape::innerShapePool.freeCount()) * sizeof(InnerShape);
    return bytes;
}

void BM_SubdivideCageThreeLevels(benchmark::State& state)
{
    Shape* shape = new Shape;
    buildGrid(*shape, cageColumns, cageRows);
    double levelFaces = 0.0, peakPerFace = 0.0;
    for (auto _ : state) {
        const double before = heapInUse();
        double peak = 0.0;
        for (int level = 1; level <= 3; level++) {
            shape->levels.addLevel();
            const double held = heapInUse() - before;
            peak = held > peak ? held : peak;
        }
        state.PauseTiming();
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
    state.counters["levelFacesPerSecond"] =
        benchmark::Counter(levelFaces * double(state.iterations()), benchmark::Counter::kIsRate);
    shape->recycle();
}
BENCHMARK(BM_SubdivideCageThreeLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_LevelElementSizes)->Iterations(1);

} // namespace
