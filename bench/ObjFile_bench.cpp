// OBJ export and import of one torus of 100k and 1M quads through the file dispatcher.
// Export reports megabytes a second of file text (floor: 150). Import reports its time
// to a finished shape (topology built, added to the scene) beside the parse-only time of
// tinyobjloader on the same file in the same run (floor: at most 1.5 times that), the
// peak memory of one open in a fresh process per face (floor: 450 bytes), and the open
// of the same mesh as a text scene (.tna) beside the OBJ open (floor: at most twice it).
#include "BenchHeld.h"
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
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The process's CPU time in seconds, all its threads: on a loaded machine a ratio of CPU
// times holds where wall times swing with what else runs.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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
    double tinyobjSeconds = 0, tinyobjCpu = 0;
    for (int round = 0; round < 2; round++) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(path))
            state.SkipWithError("tinyobjloader failed");
        tinyobjSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tinyobjCpu = processSeconds() - cpuStart;
    }
    ExchangeScene scene;
    // One load first, so that every size is timed with the pools holding their objects.
    loadSceneFile(path.c_str(), scene.record);
    scene.objects.clearScene();
    double tarnSeconds = 0, tarnCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        tarnSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tarnCpu += processSeconds() - cpuStart;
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
    state.counters["cpuRatioToTinyobj"] = tarnCpu / double(state.iterations()) / tinyobjCpu;
    std::remove(path.c_str());
}

// A field of /proc/self/status in bytes (VmRSS, VmHWM); -1 when it cannot be read.
double statusBytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == std::string(field) + ":") {
            double kb = -1;
            in >> kb;
            return kb * 1024.0;
        }
        in.ignore(1 << 20, '\n');
    }
    return -1;
}

// The environment variable that makes BM_PeakOpenChild open that file and write its peak
// to the descriptor named after it: the child of BM_ImportObjPeakMemory.
const char* const peakOpenVariable = "TARN_BENCH_PEAK_OPEN";

// What one open costs in memory, in bytes above the resident size just before it: the
// high-water mark, and what stays resident once the shape is in the scene (the rest of the
// peak was passing).
struct OpenMemory {
    double peak = -1;
    double kept = -1;
};

// One open of path in a freshly started copy of this program (a fork would inherit the
// pools the parent already filled, and reuse their memory); -1s on failure.
OpenMemory memoryOfOneOpen(const std::string& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return OpenMemory();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string value = path + "|" + std::to_string(pipeEnds[1]);
        setenv(peakOpenVariable, value.c_str(), 1);
        // The child's own report would interleave with the parent's.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, 1);
        char program[] = "/proc/self/exe";
        char filter[] = "--benchmark_filter=^BM_PeakOpenChild";
        char* argv[] = {program, filter, nullptr};
        execv(program, argv);
        _exit(1);
    }
    close(pipeEnds[1]);
    OpenMemory growth;
    if (child < 0 || read(pipeEnds[0], &growth, sizeof growth) != ssize_t(sizeof growth))
        growth = OpenMemory();
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return growth;
}

// Runs only as the child above: one open, its peak written back.
void BM_PeakOpenChild(benchmark::State& state)
{
    const char* value = std::getenv(peakOpenVariable);
    const std::string text = value ? value : "";
    const size_t bar = text.rfind('|');
    if (bar == std::string::npos) {
        for (auto _ : state) {
        }
        state.SkipWithError("only run by BM_ImportObjPeakMemory");
        return;
    }
    const std::string path = text.substr(0, bar);
    const int fd = std::atoi(text.c_str() + bar + 1);
    OpenMemory growth;
    for (auto _ : state) {
        ExchangeScene scene;
        // Resets the high-water mark to the resident size now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = statusBytes("VmRSS");
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        if (result.status == SceneReadStatus::Complete) {
            growth.peak = statusBytes("VmHWM") - before;
            growth.kept = statusBytes("VmRSS") - before;
        }
    }
    if (write(fd, &growth, sizeof growth) != ssize_t(sizeof growth))
        state.SkipWithError("the peak could not be written back");
}

void BM_ImportObjPeakMemory(benchmark::State& state)
{
    const std::string path = benchPath();
    const int quads = int(state.range(0));
    {
        ExchangeScene source;
        addTorus(source, quads);
        if (!saveSceneFile(path.c_str(), source.record, false)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    std::vector<double> peaks, kept;
    for (auto _ : state) {
        const OpenMemory one = memoryOfOneOpen(path);
        peaks.push_back(one.peak);
        kept.push_back(one.kept);
    }
    std::sort(peaks.begin(), peaks.end());
    std::sort(kept.begin(), kept.end());
    const double median = peaks.empty() ? -1 : peaks[peaks.size() / 2];
    if (median < 0)
        state.SkipWithError("no peak measured");
    state.counters["peakMB"] = median / 1e6;
    state.counters["peakBytesPerFace"] = median / double(quads);
    state.counters["keptBytesPerFace"] = kept.empty() ? -1 : kept[kept.size() / 2] / double(quads);
    std::remove(path.c_str());
}

// The same torus opened as OBJ and as a text scene, alternately, each timed after one
// untimed open: the text scene's time against the OBJ's.
void BM_OpenTnaAgainstObj(benchmark::State& state)
{
    const std::string obj = benchPath();
    const std::string tna = obj.substr(0, obj.size() - 3) + "tna";
    {
        ExchangeScene source;
        addTorus(source, int(state.range(0)));
        if (!saveSceneFile(obj.c_str(), source.record, false) || !saveSceneFile(tna.c_str(), source.record, false)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    ExchangeScene scene;
    // CPU time of the process: both opens on the same footing whatever else runs.
    auto timedOpen = [&](const std::string& path) {
        const double start = processSeconds();
        const SceneReadResult result = loadSceneFile(path.c_str(), scene.record);
        const double seconds = processSeconds() - start;
        if (result.status != SceneReadStatus::Complete)
            state.SkipWithError("load failed");
        scene.objects.clearScene();
        return seconds;
    };
    timedOpen(obj);
    timedOpen(tna);
    std::vector<double> objTimes, tnaTimes;
    for (auto _ : state) {
        objTimes.push_back(timedOpen(obj));
        tnaTimes.push_back(timedOpen(tna));
    }
    std::sort(objTimes.begin(), objTimes.end());
    std::sort(tnaTimes.begin(), tnaTimes.end());
    const double objMedian = objTimes[objTimes.size() / 2], tnaMedian = tnaTimes[tnaTimes.size() / 2];
    state.counters["objCpuSeconds"] = objMedian;
    state.counters["tnaCpuSeconds"] = tnaMedian;
    state.counters["tnaToObj"] = tnaMedian / objMedian;
    std::remove(obj.c_str());
    std::remove(tna.c_str());
}

} // namespace

// The child case exists only in the child the peak measurement starts: elsewhere it would
// be a case that can only report an error.
const bool peakOpenChildRegistered =
    std::getenv(peakOpenVariable) && benchmark::RegisterBenchmark("BM_PeakOpenChild", BM_PeakOpenChild)->Iterations(1);
BENCHMARK(BM_ImportObjPeakMemory)->Arg(caseSize(1000000, 20000))->Iterations(caseIterations(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTnaAgainstObj)->Arg(caseSize(1000000, 20000))->Iterations(caseIterations(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportObj)->Arg(caseSize(100000, 10000))->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportObj)->Arg(caseSize(100000, 10000))->Arg(1000000)->Unit(benchmark::kMillisecond);
