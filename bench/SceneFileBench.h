#pragma once
// The save and load loops of the scene format benchmarks: through the file dispatcher
// (temporary file, flush to disk and rename included), reporting megabytes a second of
// file, the heap a loaded scene holds per quad and the peak resident size so far. Loads
// are timed after one untimed load, with the pools warm.
#include "Base/ListRoom.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneManager.h"
#include "support/DispatchScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

inline double heapInUse() { return double(mallinfo2().uordblks + mallinfo2().hblkhd); }

inline double maxResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline double fileBytes(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0.0;
}

inline void setFileCounters(benchmark::State& state, const std::string& path)
{
    const double bytes = fileBytes(path);
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["MBperSecond"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Saves the scene to path on every iteration; the file is removed afterwards.
inline void timeSaves(benchmark::State& state, SceneManagers& managers, const std::string& path)
{
    for (auto _ : state)
        if (!saveSceneFile(path.c_str(), managers, false))
            state.SkipWithError("save failed");
    setFileCounters(state, path);
    std::remove(path.c_str());
}

inline void runSceneSave(benchmark::State& state, DispatchScene& scene, const std::string& path)
{
    timeSaves(state, scene.record, path);
}

// Loads path into an empty scene on every iteration (state.range(0) quads); the file is
// removed afterwards.
inline void runSceneLoad(benchmark::State& state, const std::string& path)
{
    DispatchScene scene;
    loadSceneFile(path.c_str(), scene.record);
    scene.objects.clearScene();
    double held = 0;
    for (auto _ : state) {
        // mallinfo2 walks the allocator's free lists, millions of entries after a large
        // scene was freed: it is kept out of the timed load.
        state.PauseTiming();
        const double before = heapInUse();
        state.ResumeTiming();
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        if (result.status != SceneReadStatus::Complete)
            state.SkipWithError("load failed");
        state.PauseTiming();
        held = heapInUse() - before;
        scene.objects.clearScene();
        state.ResumeTiming();
    }
    setFileCounters(state, path);
    state.counters["heapBytesPerQuad"] = held / double(state.range(0));
    state.counters["peakResidentMB"] = maxResidentMB();
    // Lent room kept after the last load (the body's room goes back beyond a few MB).
    state.counters["spareMBAfter"] = double(ListRoom::spareBytesHeld()) / 1048576.0;
    std::remove(path.c_str());
}
