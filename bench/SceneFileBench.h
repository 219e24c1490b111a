#pragma once
// What the scene file benchmarks share: the size of a written file and the timed loop of
// saves through the file dispatcher with its megabytes-a-second counter.
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

inline double fileBytes(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0.0;
}

// Saves the scene to path once per iteration, reports the file's size and the rate of
// megabytes written, and removes the file.
inline void timeSaves(benchmark::State& state, SceneManagers& managers, const std::string& path)
{
    for (auto _ : state)
        if (!saveSceneFile(path.c_str(), managers, false))
            state.SkipWithError("save failed");
    const double bytes = fileBytes(path);
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["MBperSecond"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}
