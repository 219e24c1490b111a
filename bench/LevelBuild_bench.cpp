// Building subdivision levels into a fresh shape over a torus cage (10k quads to level 2,
// 100k to level 2, 10k to level 3), single-threaded, on a warm heap (one untimed round
// first). Beside each case, when OpenSubdiv is installed (libosd-dev), the same cage
// refined uniformly with full topology at the last level and its points interpolated level
// by level, in the same process: ratio is Tarn's time over that (thread CPU time, both).
// Memory: the most the heap held during the build beyond the cage, per face of the last
// level (the levels below included, as they are kept), what the levels hold once built, and
// what the build still holds beyond its level meshes once it has ended.
// First touches of memory are counted on both sides: where the kernel supplies a page
// slowly (a virtual machine), they can outweigh the work. The reference frees its arrays to
// the heap, which gives large ones back to the system, so each of its builds touches them
// afresh; it is also timed on a heap that keeps them (osdKept_ms, ratioKept), in a process
// of its own, where its time is its work alone.
#include "BenchHeld.h"
#include "OsdPoint.h"
#include "ElementMemory.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/ListRoom.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"
#include "support/TorusFixture.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TARN_HAVE_OSD
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>
#endif

namespace {

// This thread's CPU time since start: both sides are timed alike on a busy machine.
double secondsSince(double start) { return threadSeconds() - start; }

// Pages the kernel had to supply to this thread so far: first touches of memory, which on
// some machines cost more than the work that touches them.
double minorFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt);
}

Shape* torusCage(int quads)
{
    const int around = int(std::lround(std::sqrt(double(quads))));
    Shape* shape = new Shape;
    buildTorus(*shape, around, quads / around, 10.0f, 3.0f);
    shape->finishTopology();
    shape->refresh(true, true, -1);
    return shape;
}

#ifdef TARN_HAVE_OSD

struct OsdCage {
    int vertices = 0;
    std::vector<int> perFace, indices;
    std::vector<OsdPoint> points;
};

OsdCage osdCage(const Shape& cage)
{
    OsdCage out;
    out.vertices = cage.vertices.count;
    for (const Face* f : cage.faces) {
        out.perFace.push_back(f->corners.count);
        for (const FaceCorner& c : f->corners)
            out.indices.push_back(c.vertex->index);
    }
    for (const Vertex* v : cage.vertices)
        out.points.push_back(OsdPoint{v->x, v->y, v->z});
    return out;
}

// The reference: topology refined to the level with full topology at the last one, then
// the points interpolated level by level. Returns the seconds taken; heldBytes gets what
// the heap holds at the end for the refiner and the points.
double osdBuild(const OsdCage& cage, int level, double& heldBytes, double& lastFaces, double& faults)
{
    using namespace OpenSubdiv;
    const double before = heapAndElementsInUse();
    const double faultsBefore = minorFaults();
    const double start = threadSeconds();
    Far::TopologyDescriptor desc;
    desc.numVertices = cage.vertices;
    desc.numFaces = int(cage.perFace.size());
    desc.numVertsPerFace = cage.perFace.data();
    desc.vertIndicesPerFace = cage.indices.data();
    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    std::unique_ptr<Far::TopologyRefiner> refiner(Far::TopologyRefinerFactory<Far::TopologyDescriptor>::Create(
        desc, Far::TopologyRefinerFactory<Far::TopologyDescriptor>::Options(Sdc::SCHEME_CATMARK, options)));
    Far::TopologyRefiner::UniformOptions uniform(level);
    uniform.fullTopologyInLastLevel = true;
    refiner->RefineUniform(uniform);
    std::vector<OsdPoint> points(size_t(refiner->GetNumVerticesTotal()));
    std::copy(cage.points.begin(), cage.points.end(), points.begin());
    Far::PrimvarRefiner primvar(*refiner);
    OsdPoint* from = points.data();
    for (int l = 1; l <= level; l++) {
        OsdPoint* to = from + refiner->GetLevel(l - 1).GetNumVertices();
        primvar.Interpolate(l, from, to);
        from = to;
    }
    benchmark::DoNotOptimize(points.data());
    const double seconds = secondsSince(start);
    faults += minorFaults() - faultsBefore;
    heldBytes = heapAndElementsInUse() - before;
    lastFaces = double(refiner->GetLevel(level).GetNumFaces());
    return seconds;
}

// The reference again on a heap that keeps what it frees (no large block mapped apart, no
// trimming), after one untimed build, in a child process: once set, the heap's thresholds
// cannot be put back (glibc stops adapting them), and every later case in this process
// would run on a heap that hands its large blocks back and faults them in afresh.
bool osdKeptBuilds(const OsdCage& cage, int level, int runs, double& seconds, double& faults)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, -1);
        double held = 0.0, faces = 0.0, warmFaults = 0.0;
        osdBuild(cage, level, held, faces, warmFaults);
        double result[2] = {0.0, 0.0}; // seconds, faults
        for (int i = 0; i < runs; i++)
            result[0] += osdBuild(cage, level, held, faces, result[1]);
        const bool sent = write(ends[1], result, sizeof result) == ssize_t(sizeof result);
        _exit(sent ? 0 : 1);
    }
    close(ends[1]);
    double result[2] = {0.0, 0.0};
    size_t got = 0;
    while (got < sizeof result) {
        const ssize_t n = read(ends[0], reinterpret_cast<char*>(result) + got, sizeof result - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof result || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    seconds = result[0];
    faults = result[1];
    return true;
}
#endif

// Args: cage quads, level.
void BM_LevelBuild(benchmark::State& state)
{
    const int quads = int(state.range(0));
    const int level = int(state.range(1));
    Shape* warm = torusCage(quads);
    for (int l = 1; l <= level; l++)
        warm->levels.addLevel();
    warm->recycle();
#ifdef TARN_HAVE_OSD
    Shape* cage = torusCage(quads);
    const OsdCage reference = osdCage(*cage);
    cage->recycle();
    double osdHeld = 0.0, osdFaces = 0.0, osdFaults = 0.0;
    osdBuild(reference, level, osdHeld, osdFaces, osdFaults);
    double osdSeconds = 0.0;
    osdFaults = 0.0;
#endif
    double tarnSeconds = 0.0, peakPerFace = 0.0, heldAfter = 0.0, lastFaces = 0.0, tarnFaults = 0.0;
    double keptPerFace = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Shape* shape = torusCage(quads);
        const double before = heapAndElementsInUse();
        ListRoom::resetPeak();
        const double faultsBefore = minorFaults();
        const double start = threadSeconds();
        state.ResumeTiming();
        for (int l = 1; l <= level; l++)
            shape->levels.addLevel();
        state.PauseTiming();
        tarnSeconds += secondsSince(start);
        tarnFaults += minorFaults() - faultsBefore;
        lastFaces = double(shape->levelMesh(level)->faces.count);
        const double after = heapAndElementsInUse();
        const double peak = after - double(ListRoom::bytesHeld()) + double(ListRoom::peakBytesHeld()) - before;
        peakPerFace = std::max(peakPerFace, peak / lastFaces);
        keptPerFace = (after - before) / lastFaces;
        heldAfter = double(ListRoom::spareBytesHeld());
        shape->recycle();
#ifdef TARN_HAVE_OSD
        osdSeconds += osdBuild(reference, level, osdHeld, osdFaces, osdFaults);
#endif
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["lastLevelFaces"] = lastFaces;
    state.counters["tarn_ms"] = 1000.0 * tarnSeconds / runs;
    state.counters["peakBytesPerFace"] = peakPerFace;
    state.counters["keptBytesPerFace"] = keptPerFace;
    state.counters["spareMBAfter"] = heldAfter / 1048576.0;
    state.counters["tarnFaults"] = tarnFaults / runs;
#ifdef TARN_HAVE_OSD
    state.counters["osd_ms"] = 1000.0 * osdSeconds / runs;
    state.counters["ratio"] = osdSeconds > 0.0 ? tarnSeconds / osdSeconds : 0.0;
    state.counters["osdBytesPerFace"] = osdFaces > 0.0 ? osdHeld / osdFaces : 0.0;
    state.counters["osdFaults"] = osdFaults / runs;

    double keptSeconds = 0.0, keptFaults = 0.0;
    if (!osdKeptBuilds(reference, level, int(runs), keptSeconds, keptFaults))
        state.SkipWithError("the reference on a kept heap did not run");
    state.counters["osdKept_ms"] = 1000.0 * keptSeconds / runs;
    state.counters["osdKeptFaults"] = keptFaults / runs;
    state.counters["ratioKept"] = keptSeconds > 0.0 ? tarnSeconds / keptSeconds : 0.0;
#endif
}
BENCHMARK(BM_LevelBuild)
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Args({10000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(caseIterations(5));

} // namespace
