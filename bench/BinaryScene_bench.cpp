// Saving and loading a binary scene of one torus cage of 100k and 1M quads through the file
// dispatcher (temporary file, flush to disk and rename included). Reports megabytes a
// second of file and the heap the loaded scene holds per quad. Loads are timed after one
// untimed load, with the pools warm. Where tinyobjloader is installed, the parse of the
// same mesh as an OBJ file (positions, texture coordinates and quads) runs beside them as
// the reference a load is held against.
#include "Files/SceneFileDispatch.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/TorusFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifdef TARN_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif

namespace {

double heapInUse() { return double(mallinfo2().uordblks + mallinfo2().hblkhd); }

double fileBytes(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0.0;
}

std::string benchPath(const char* extension)
{
    return "/tmp/tarn-bench-binaryscene-" + std::to_string(getpid()) + "." + extension;
}

// around x across quads, as square as the count allows.
void torusSides(int quads, int& around, int& across)
{
    across = int(std::lround(std::sqrt(double(quads))));
    around = quads / across;
}

void addTorus(DispatchScene& scene, int quads)
{
    int around = 0, across = 0;
    torusSides(quads, around, across);
    Shape* shape = new Shape;
    buildTorus(*shape, around, across, 10.0f, 3.0f);
    shape->finishTopology();
    shape->setQuadUnitTextureCoordinates();
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);
}

void BM_SaveBinaryScene(benchmark::State& state)
{
    DispatchScene scene;
    addTorus(scene, int(state.range(0)));
    const std::string path = benchPath("tnb");
    for (auto _ : state)
        if (!saveSceneFile(path.c_str(), scene.record, false))
            state.SkipWithError("save failed");
    const double bytes = fileBytes(path);
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["MBperSecond"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}

void BM_LoadBinaryScene(benchmark::State& state)
{
    const std::string path = benchPath("tnb");
    {
        DispatchScene source;
        addTorus(source, int(state.range(0)));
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
    state.counters["MBperSecond"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["heapBytesPerQuad"] = held / double(state.range(0));
    std::remove(path.c_str());
}

#ifdef TARN_HAVE_TINYOBJ
// The torus as OBJ text: one position and one texture coordinate per vertex, quads.
void writeTorusObj(const std::string& path, int quads)
{
    Shape* shape = new Shape;
    int around = 0, across = 0;
    torusSides(quads, around, across);
    buildTorus(*shape, around, across, 10.0f, 3.0f);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char line[160];
    for (const Vertex* v : shape->vertices) {
        const int n = std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", double(v->x), double(v->y), double(v->z));
        out.write(line, n);
    }
    for (const Vertex* v : shape->vertices) {
        const int n = std::snprintf(line, sizeof line, "vt %.6f %.6f\n", double(v->x * 0.05f), double(v->y * 0.05f));
        out.write(line, n);
    }
    shape->renumberElements();
    for (const Face* f : shape->faces) {
        std::string text = "f";
        for (const FaceCorner& c : f->corners) {
            const int k = c.vertex->index + 1;
            text += " " + std::to_string(k) + "/" + std::to_string(k);
        }
        text += "\n";
        out.write(text.data(), std::streamsize(text.size()));
    }
    shape->recycle();
}

void BM_TinyObjParseReference(benchmark::State& state)
{
    const std::string path = benchPath("obj");
    writeTorusObj(path, int(state.range(0)));
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warning, error;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), nullptr, false))
            state.SkipWithError("tinyobjloader failed");
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    state.counters["fileMB"] = fileBytes(path) / 1e6;
    std::remove(path.c_str());
}
#endif

} // namespace

BENCHMARK(BM_SaveBinaryScene)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryScene)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#ifdef TARN_HAVE_TINYOBJ
BENCHMARK(BM_TinyObjParseReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif
