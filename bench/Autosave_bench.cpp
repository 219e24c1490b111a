// The whole autosave path on a scene of one torus cage of 1M quads: the interval test, the
// write of the binary scene aside through saveSceneAs (flush to disk and rename included),
// the shift of the older autosaves and the rename into save0.tnb. The clock is the test
// clock, moved on past the interval before every iteration.
#include "SceneFileBench.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Shapes/Shape.h"
#include "support/DispatchTestHelpers.h"
#include "support/TorusFixture.h"

#include <QDir>

#include <cmath>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

std::time_t benchNow = 0;
std::time_t benchClock() { return benchNow; }

void BM_AutosaveWholePath(benchmark::State& state)
{
    DispatchScene scene;
    const int quads = int(state.range(0));
    const int across = int(std::lround(std::sqrt(double(quads))));
    Shape* shape = new Shape;
    buildTorus(*shape, quads / across, across, 10.0f, 3.0f);
    shape->finishTopology();
    shape->setQuadUnitTextureCoordinates();
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);

    const std::string folder = "/tmp/tarn-bench-autosave-" + std::to_string(getpid()) + "/";
    SceneApplicationManager& application = scene.application;
    application.buildPreferences();
    application.userFolder = GrowString(folder.c_str());
    application.getOption(113, "Minutes To Autosave")->setInt(1);
    std::time_t (*savedClock)() = SceneApplicationManager::autosaveClock;
    SceneApplicationManager::autosaveClock = benchClock;
    benchNow = 1000000;
    application.lastAutosaveTime = benchNow;

    for (auto _ : state) {
        benchNow += 61;
        application.commandExecuted(221, 0);
        if (lastStatusLine(scene.window) != "Autosaved")
            state.SkipWithError("autosave failed");
        scene.window.log.clear();
    }
    setFileCounters(state, folder + "Autosaves/save0.tnb");
    SceneApplicationManager::autosaveClock = savedClock;
    freePreferenceTree(application);
    QDir(QString::fromStdString(folder)).removeRecursively();
}
BENCHMARK(BM_AutosaveWholePath)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
