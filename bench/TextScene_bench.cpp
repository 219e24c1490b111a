// Saving and loading a text scene of one grid cage of 100k and 1M quads through the file
// dispatcher (temporary file, flush to disk and rename included). Reports megabytes a
// second of file text and the heap the loaded scene holds per quad; the closing note of
// each load case gives the peak resident size of the process so far. Loads are timed
// after one untimed load, with the pools warm. The cost of 1M quads should stay within 12
// times that of 100k.
#include "BenchHeld.h"
#include "SceneFileBench.h"

#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <cmath>
#include <string>
#include <unistd.h>

namespace {

std::string benchPath()
{
    return "/tmp/tarn-bench-textscene-" + std::to_string(getpid()) + ".tna";
}

void addGrid(DispatchScene& scene, int quads)
{
    const int n = int(std::lround(std::sqrt(double(quads))));
    Shape* shape = new Shape;
    buildGrid(*shape, n, n);
    for (Vertex* v : shape->vertices)
        v->set(v->x * 0.01f, v->y * 0.01f, 0.001f * float(int(v->x) % 7));
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);
}

void BM_SaveTextScene(benchmark::State& state)
{
    DispatchScene scene;
    addGrid(scene, int(state.range(0)));
    runSceneSave(state, scene, benchPath());
}

void BM_LoadTextScene(benchmark::State& state)
{
    const std::string path = benchPath();
    {
        DispatchScene source;
        addGrid(source, int(state.range(0)));
        if (!saveSceneFile(path.c_str(), source.record, false)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    runSceneLoad(state, path);
}

} // namespace

BENCHMARK(BM_SaveTextScene)->Arg(caseSize(100000, 10000))->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextScene)->Arg(caseSize(100000, 10000))->Arg(1000000)->Unit(benchmark::kMillisecond);
