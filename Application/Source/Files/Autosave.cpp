// Autosave: after a command, once the set minutes have passed since the last attempt, the
// scene goes to the user folder's "Autosaves/", where the ten newest stay as save0.tnb
// (newest) to save9.tnb. The new file is written whole before anything shifts, so a
// failing write (a full disk) never costs an older autosave.
#include "Base/FormatString.h"
#include "Managers/SceneApplicationManager.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int generalSettingsGroup = 113;
constexpr int keptAutosaves = 10;
// Beside the autosaves while it is written; it becomes save0.tnb.
const char* const stagedAutosaveName = "saving.tnb";

std::time_t systemClock() { return std::time(nullptr); }

GrowString autosavePath(const GrowString& folder, int number) { return folder + formatString("save%i.tnb", number); }

} // namespace

std::time_t (*SceneApplicationManager::autosaveClock)() = systemClock;

void SceneApplicationManager::commandExecuted(int, int) { autosaveIfDue(); }

void SceneApplicationManager::autosaveIfDue()
{
    const int minutes = getIntOption(generalSettingsGroup, "Minutes To Autosave");
    if (minutes <= 0)
        return;
    const std::time_t now = autosaveClock();
    const float elapsedMinutes = float(double(now - lastAutosaveTime) / 60.0);
    if (!(elapsedMinutes > float(minutes)))
        return;
    // Set before the attempt: a failing save is tried again only after another interval.
    lastAutosaveTime = now;

    const GrowString folder = userFolder + "Autosaves/";
    QDir().mkpath(folder.toQString());
    showMessage(GrowString("Autosaving..."), 0);
    const GrowString staged = folder + stagedAutosaveName;
    if (!saveSceneAs(staged, false, false, false, false, GrowString("Scene"))) {
        showMessage(GrowString("Autosave failed: ") + lastSaveFailure, 0);
        return;
    }
    // The older ones shift up only now; the oldest goes.
    std::remove(autosavePath(folder, keptAutosaves - 1).cStr());
    for (int i = keptAutosaves - 2; i >= 0; i--)
        std::rename(autosavePath(folder, i).cStr(), autosavePath(folder, i + 1).cStr());
    if (std::rename(staged.cStr(), autosavePath(folder, 0).cStr()) != 0) {
        showMessage(formatString("Autosave failed: could not rename %s: %s", staged.cStr(), std::strerror(errno)), 0);
        return;
    }
    showMessage(GrowString("Autosaved"), 0);
}
