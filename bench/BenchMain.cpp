// The benchmark program's own main. One widget application serves every case that needs a
// window, whatever ran before it; what a case built and kept for the cases after it is
// given back when it has been reported, so the run's peak is its largest case's peak. Each
// row carries the peak resident memory of its case ("peak_MB").
#include "BenchHeld.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/ListRoom.h"
#include "Base/SpareMemory.h"
#include "Base/Vertex.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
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

// What stays resident after a case, split by holder: the heap's live blocks and its free
// room not given back, the element pools' chunks and the objects in them still in use, and
// lent list room. RSS well above their sum is memory held outside them (libraries, mappings).
// TARN_BENCH_SMAPS also lists the mappings holding more than 4 MB, TARN_BENCH_POOLS each pool.
void printHeld(const std::string& caseName)
{
    const struct mallinfo2 heap = mallinfo2();
    const double mb = 1024.0 * 1024.0;
    const size_t chunks = size_t(Vertex::vertexPool.blocksAllocated() + ProxyVertex::proxyVertexPool.blocksAllocated() +
                                 Point3D::point3DPool.blocksAllocated() + Edge::edgePool.blocksAllocated() +
                                 Face::facePool.blocksAllocated() + InnerShape::innerShapePool.blocksAllocated() +
                                 Shape::shapePool.blocksAllocated() + ShapeInstance::shapeInstancePool.blocksAllocated() +
                                 Light::lightPool.blocksAllocated());
    const size_t elements = Vertex::vertexPool.bytesInUse() + ProxyVertex::proxyVertexPool.bytesInUse() +
                            Point3D::point3DPool.bytesInUse() + Edge::edgePool.bytesInUse() + Face::facePool.bytesInUse() +
                            InnerShape::innerShapePool.bytesInUse() + Shape::shapePool.bytesInUse() +
                            ShapeInstance::shapeInstancePool.bytesInUse() + Light::lightPool.bytesInUse();
    if (std::getenv("TARN_BENCH_SMAPS")) {
        if (FILE* maps = std::fopen("/proc/self/smaps", "r")) {
            char line[512], head[512] = "";
            while (std::fgets(line, sizeof line, maps)) {
                if (std::strchr(line, '-') && std::strchr(line, '-') < std::strchr(line, ' ') && line[0] != 'R')
                    std::snprintf(head, sizeof head, "%s", line);
                long kb = 0;
                if (std::sscanf(line, "Rss: %ld kB", &kb) == 1 && kb > 4096)
                    std::fprintf(stderr, "  %ld MB %s", kb / 1024, head);
            }
            std::fclose(maps);
        }
    }
    if (std::getenv("TARN_BENCH_POOLS")) {
        auto one = [](const char* name, auto& pool) {
            std::fprintf(stderr, "  %s: chunks %d free %d in use %zu\n", name, pool.blocksAllocated(), pool.freeCount(), pool.inUseCount());
        };
        one("vertex", Vertex::vertexPool);
        one("proxy", ProxyVertex::proxyVertexPool);
        one("point", Point3D::point3DPool);
        one("edge", Edge::edgePool);
        one("face", Face::facePool);
        one("inner", InnerShape::innerShapePool);
        one("shape", Shape::shapePool);
        one("instance", ShapeInstance::shapeInstancePool);
        one("light", Light::lightPool);
    }
    std::fprintf(stderr,
                 "held after %s: %.0f MB (heap live %.0f, heap free %.0f, pool chunks %.0f with %.0f in use, "
                 "list room %.0f)\n",
                 caseName.c_str(), double(residentKb("VmRSS:")) / 1024.0, double(heap.uordblks + heap.hblkhd) / mb,
                 double(heap.fordblks) / mb, double(chunks * MemoryChunks::chunkBytes) / mb,
                 double(elements) / mb, double(ListRoom::bytesHeld() + ListRoom::spareBytesHeld()) / mb);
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
            printHeld(runs.front().benchmark_name());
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
