// OBJ export and import of one torus of 100k and 1M quads through the file dispatcher.
// Export reports megabytes a second of file text (floor: 150). Import reports its time
// to a finished shape (topology built, added to the scene) beside the parse-only time of
// tinyobjloader on the same file in the same run (floor: at most twice that).
#include "SceneFileBench.h"

#include "Files/ObjFile.h"
#include "Files/SceneFileDispatch.h"
#include "Shapes/Shape.h"
#include "support/ExchangeFixture.h"
#include "support/TorusFixture.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string benchPath() { return "/tmp/tarn-bench-obj-" + std::to_string(getpid()) + ".obj"; }

void addTorus(DispatchScene& scene, int quads)
{
    const int around = int(std::lround(std::sqrt(double(quads))));
    Shape* shape = new Shape;
    buildTorus(*shape, around, quads / around, 10.0f, 3.0f);
    shape->finishTopology();
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);
}

void BM_ExportObj(benchmark::State& state)
{
    ExchangeScene scene;
    addTorus(scene, int(state.range(0)));
    timeSaves(state, scene.record, benchPath());
}

void BM_ImportObj(benchmark::State& state)
{
    const std::string path = benchPath();
    {
        ExchangeScene source;
        addTorus(source, int(state.range(0)));
        if (!saveSceneFile(path.c_str(), source.record, false)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    // The parse-only reference, on the same file, once and again so its cache is warm.
    double tinyobjSeconds = 0;
    for (int round = 0; round < 2; round++) {
        const auto start = std::chrono::steady_clock::now();
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(path))
            state.SkipWithError("tinyobjloader failed");
        tinyobjSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ExchangeScene scene;
    // One load first, so that every size is timed with the pools holding their objects.
    loadSceneFile(path.c_str(), scene.record);
    scene.objects.clearScene();
    double tarnSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        tarnSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.status != SceneReadStatus::Complete)
            state.SkipWithError("load failed");
        state.PauseTiming();
        scene.objects.clearScene();
        state.ResumeTiming();
    }
    const double bytes = fileBytes(path);
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["MBperSecond"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tinyobjSeconds"] = tinyobjSeconds;
    state.counters["ratioToTinyobj"] = tarnSeconds / double(state.iterations()) / tinyobjSeconds;
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_ExportObj)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportObj)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
