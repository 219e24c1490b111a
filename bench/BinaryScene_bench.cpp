// Saving and loading a binary scene of one torus cage of 100k and 1M quads through the file
// dispatcher (temporary file, flush to disk and rename included). Reports megabytes a
// second of file and the heap the loaded scene holds per quad. Loads are timed after one
// untimed load, with the pools warm. Where tinyobjloader is installed, the parse of the
// same mesh as an OBJ file (positions, texture coordinates and quads) runs beside them as
// the reference a load is held against.
#include "SceneFileBench.h"

#include "Files/BinaryScene.h"
#include "Shapes/Shape.h"
#include "support/TorusFixture.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <unistd.h>

#ifdef TARN_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif

namespace {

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
    runSceneSave(state, scene, benchPath("tnb"));
}

// A stream that only counts what it is given.
class CountingBuffer : public std::streambuf {
public:
    std::streamsize bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        bytes += n;
        return n;
    }
    int overflow(int c) override
    {
        bytes++;
        return c;
    }
};

// The writer alone, without the file: what building the chunks costs.
void BM_FormatBinaryScene(benchmark::State& state)
{
    DispatchScene scene;
    addTorus(scene, int(state.range(0)));
    std::streamsize bytes = 0;
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        if (!writeBinaryScene(out, GrowString("/tmp/"), scene.record, false))
            state.SkipWithError("write failed");
        bytes = buffer.bytes;
    }
    state.counters["MBperSecond"] =
        benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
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
    runSceneLoad(state, path);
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
BENCHMARK(BM_FormatBinaryScene)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryScene)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#ifdef TARN_HAVE_TINYOBJ
BENCHMARK(BM_TinyObjParseReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif
