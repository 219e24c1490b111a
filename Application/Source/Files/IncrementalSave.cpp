// Save Incremental: the scene is saved beside the current file under the same name with
// the next free number ("car.tnb", "car001.tnb", "car002.tnb" ...), and that file becomes
// the current one.
#include "Files/IncrementalSave.h"

#include "Base/FormatString.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/UndoManager.h"

#include <QFileInfo>

#include <climits>

namespace {

constexpr int saveIncrementalGroup = 273;
// Above this no free number is looked for, even without a maximum index.
constexpr long long unlimitedTries = 1000000;

} // namespace

bool nextIncrementalBase(GrowString& base, int maxIndex, int padding)
{
    padding = padding < 1 ? 1 : (padding > 32 ? 32 : padding);
    long long next = (long long)base.takeTrailingNumber() + 1;
    if (maxIndex > 0 && next > maxIndex)
        next = 1;
    if (next > INT_MAX)
        return false;
    // Zero-padded to the padding; a longer number keeps all its digits.
    base += formatString("%0*lld", padding, next);
    return true;
}

bool SceneApplicationManager::saveIncremental()
{
    if (!managers)
        return false;
    if (currentFileName.isEmpty())
        return saveSceneAs(GrowString(""), true, true, false, false, GrowString("Scene"));

    const int slash = currentFileName.lastIndexOf('/');
    const GrowString folder = currentFileName.substring(0, slash);
    const GrowString fileName = currentFileName.right(currentFileName.length() - slash - 1);
    const int dot = fileName.lastIndexOf('.');
    GrowString base = dot >= 0 ? fileName.substring(0, dot - 1) : fileName;
    const GrowString extension = dot >= 0 ? fileName.right(fileName.length() - dot) : GrowString("");
    const int maxIndex = getIntOption(saveIncrementalGroup, "Max Index (0 to disable)");
    const int padding = getIntOption(saveIncrementalGroup, "Number Padding");

    // With a maximum, one full cycle of numbers; then every number is taken.
    const long long tries = maxIndex > 0 ? maxIndex : unlimitedTries;
    GrowString candidate;
    bool found = false;
    for (long long i = 0; i < tries; i++) {
        if (!nextIncrementalBase(base, maxIndex, padding))
            break;
        candidate = folder + base + extension;
        if (!QFileInfo::exists(candidate.toQString())) {
            found = true;
            break;
        }
    }
    if (!found) {
        showMessage(formatString("Save Incremental: no free number is left for %s; raise the maximum index or save under "
                                 "another name",
                                 currentFileName.cStr()),
                    0);
        return false;
    }

    GrowString reason;
    if (!saveSceneFile(candidate.cStr(), *managers, false, &reason)) {
        showMessage(sceneSaveFailureText(candidate, reason), 0);
        return saveSceneAs(GrowString(""), true, true, false, false, base + extension);
    }
    if (managers->commandManager && managers->commandManager->editUndoManager())
        managers->commandManager->editUndoManager()->clearModified();
    for (int i = recentFiles.count - 1; i >= 0; i--)
        if (recentFiles[i] == currentFileName)
            recentFiles.removeAt(i);
    addRecentFile(candidate);
    setCurrentFileName(candidate);
    updateWindowTitle();
    // The name was chosen here, not by the user: say which file it is.
    showMessage(GrowString("File saved to ") + candidate, 0);
    return true;
}
