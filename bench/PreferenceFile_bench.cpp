// Reading a preference file of the largest size read at all (16 MB) that names a distinct
// group in every element: the whole-tree read (the settings file) and a one-group read (a
// preset). Each group is found in a table and none is made for an id that is not read, so
// both stay well under a second.
#include "Base/PrefGroup.h"
#include "Managers/PreferenceFile.h"
#include "Managers/SceneApplicationManager.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string distinctGroups(int64_t bytes)
{
    std::string text = "<preffile>\n";
    for (int id = 1000000; int64_t(text.size()) < bytes - 100; id++)
        text += "<prefgrp name=\"G\" id=\"" + std::to_string(id) + "\">\n</prefgrp>\n";
    text += "</preffile>\n";
    return text;
}

void BM_PreferenceReadDistinctGroups(benchmark::State& state)
{
    const std::string text = distinctGroups(PreferenceSource::maxFileBytes);
    const bool oneGroup = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Made and dropped while the clock is stopped: only the read is measured.
        std::unique_ptr<DispatchScene> scene(new DispatchScene);
        scene->application.buildPreferences();
        GrowArray<PrefGroup*> allowed;
        if (oneGroup)
            allowed.append(scene->application.getPrefGroup(116));
        const int before = scene->application.preferenceGroups.count;
        state.ResumeTiming();
        scene->application.readPreferenceText(text.data(), int64_t(text.size()), allowed, GrowString("bench.tnp"));
        state.PauseTiming();
        state.counters["groupsMade"] = double(scene->application.preferenceGroups.count - before);
        freePreferenceTree(scene->application);
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["megabytes"] = double(text.size()) / double(1 << 20);
}
BENCHMARK(BM_PreferenceReadDistinctGroups)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
