// The benchmark program's own main. One widget application serves every case that needs a
// window, whatever ran before it; what a case built and kept for the cases after it is
// given back when it has been reported, so the run's peak is its largest case's peak. Each
// row carries the peak resident memory of its case ("peak_MB").
#include "BenchHeld.h"

#include "Base/SpareMemory.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

std::vector<std::function<void()>>& heldReleases()
{
    static std::vector<std::function<void()>> releases;
    return releases;
}

// A line of /proc/self/status in kB (VmHWM: the high-water mark of resident memory); 0
// where it cannot be read.
long residentKb(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, std::strlen(key)) == 0) {
            kb = std::strtol(line + std::strlen(key), nullptr, 10);
            break;
        }
    std::fclose(status);
    return kb;
}

// Starts a new high-water mark from what is resident now.
void resetPeakResident()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// Frees what the finished case held, then measures the next case from what is left.
void endCase()
{
    releaseHeldObjects();
    releaseSpareMemory();
    malloc_trim(0);
    resetPeakResident();
}

class PeakReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        const double peakMb = double(residentKb("VmHWM:")) / 1024.0;
        std::vector<Run> withPeak(runs);
        for (Run& run : withPeak)
            run.counters["peak_MB"] = benchmark::Counter(peakMb);
        benchmark::ConsoleReporter::ReportRuns(withPeak);
        endCase();
        // TARN_BENCH_HELD set: what stays resident after each case, to find a case that keeps
        // what it built.
        if (std::getenv("TARN_BENCH_HELD"))
            std::fprintf(stderr, "held after %s: %.0f MB\n", runs.front().benchmark_name().c_str(), double(residentKb("VmRSS:")) / 1024.0);
    }
};

} // namespace

void releaseWhenCaseEnds(std::function<void()> release) { heldReleases().push_back(std::move(release)); }

void releaseHeldObjects()
{
    // Released newest first: a later object may refer to an earlier one.
    std::vector<std::function<void()>> releases;
    releases.swap(heldReleases());
    for (auto it = releases.rbegin(); it != releases.rend(); ++it)
        (*it)();
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Widgets need a display; without one the window cases skip themselves. The application
    // lives as long as the process: windows that cases keep in statics close after main.
    static int appArgc = 1;
    static char appName[] = "tarnbench";
    static char* appArgv[] = {appName, nullptr};
    if (std::getenv("DISPLAY"))
        new QApplication(appArgc, appArgv);
    resetPeakResident();
    PeakReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    releaseHeldObjects();
    benchmark::Shutdown();
    return 0;
}

bool benchSmokeRun()
{
    // Read when the cases are registered, before main.
    static const bool smoke = std::getenv("TARN_BENCH_SMOKE") != nullptr;
    return smoke;
}

int caseIterations(int iterations) { return benchSmokeRun() ? 1 : iterations; }

double caseMinTime(double seconds) { return benchSmokeRun() ? 1e-9 : seconds; }
