// Saving and loading a text scene of one grid cage of 100k and 1M quads through the file
// dispatcher (temporary file, flush to disk and rename included). Reports megabytes a
// second of file text and the heap the loaded scene holds per quad; the closing note of
// each load case gives the peak resident size of the process so far. Loads are timed
// after one untimed load, with the pools warm. The cost of 1M quads should stay within 12
// times that of 100k.
#include "SceneFileBench.h"

#include "Files/SceneFileDispatch.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double heapInUse() { return double(mallinfo2().uordblks + mallinfo2().hblkhd); }

double maxResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::string benchPath()
{
    return "/tmp/tarn-bench-textscene-" + std::to_string(getpid()) + ".tna";
}

void addGrid(DispatchScene& scene, int quads)
{
    const int n = int(std::lround(std::sqrt(double(quads))));
    Shape* shape = new Shape;
    buildGrid(*shape, n, n);
    for (Vertex* v : shape->vertices)
        v->set(v->x * 0.01f, v->y * 0.01f, 0.001f * float(int(v->x) % 7));
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);
}

void BM_SaveTextScene(benchmark::State& state)
{
    DispatchScene scene;
    addGrid(scene, int(state.range(0)));
    timeSaves(state, scene.record, benchPath());
}

void BM_LoadTextScene(benchmark::State& state)
{
    const std::string path = benchPath();
    {
        DispatchScene source;
        addGrid(source, int(state.range(0)));
        if (!saveSceneFile(path.c_str(), source.record, false)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    DispatchScene scene;
    // One load first, so that every size is timed with the pools holding their objects.
    loadSceneFile(path.c_str(), scene.record);
    scene.objects.clearScene();
    double held = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        if (result.status != SceneReadStatus::Complete)
            state.SkipWithError("load failed");
        held = heapInUse() - before;
        state.PauseTiming();
        scene.objects.clearScene();
        state.ResumeTiming();
    }
    const double bytes = fileBytes(path);
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["MBperSecond"] = benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["heapBytesPerQuad"] = held / double(state.range(0));
    state.counters["peakResidentMB"] = maxResidentMB();
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_SaveTextScene)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextScene)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
