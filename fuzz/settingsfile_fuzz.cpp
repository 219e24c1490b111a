// The files of the user folder read by their path at start: the settings file (with the
// recent files it lists, each then opened as File > Open Recent does) and the window
// layout file. The first byte picks which, the rest is the file. Whatever the bytes,
// reading ends, at most five recent files are listed, opening one leaves the scene sound,
// and no layout larger than its file limit reaches the window.
#include "PreferenceGroups.h"
#include "ExchangeFuzz.h"

#include "Base/PrefGroup.h"
#include "support/DispatchScene.h"

namespace {

struct Fixture {
    DispatchScene* scene = new DispatchScene; // lives for the run, as the program's managers
    int builtGroups = 0;

    Fixture()
    {
        Shape::levelFaceLimit = fuzzLevelFaceLimit;
        builtGroups = scene->application.preferenceGroups.count;
    }

    void trim() { dropPreferenceGroupsFrom(scene->application.preferenceGroups, builtGroups); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    if (size == 0)
        return 0;
    DispatchScene& scene = *fixture.scene;
    SceneApplicationManager& app = scene.application;
    const int pick = data[0] % 3;
    const std::string path =
        exchangefuzz::writeInput(pick == 0 ? "windowdata.dat" : "settings", data + 1, size - 1);
    if (pick == 0) {
        scene.window.restoredLayout.clear();
        app.readWindowLayout(GrowString(path.c_str()));
        if (scene.window.restoredLayout.size() > (size_t(1) << 20))
            std::abort();
        return 0;
    }
    app.readPreferenceFile(GrowString(path.c_str()), GrowArray<PrefGroup*>());
    app.loadRecentFiles();
    if (app.recentFiles.count > 5)
        std::abort();
    if (pick == 2)
        for (int i = 0; i < app.recentFiles.count && i < 5; i++) {
            scene.commands.openRecentFile(i);
            for (Shape* shape : scene.objects.objects)
                if (!exchangefuzz::shapeIsSound(shape))
                    std::abort();
        }
    scene.reset();
    fixture.trim();
    return 0;
}
