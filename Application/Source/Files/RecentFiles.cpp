// The recent files: newest first, never twice the same path; the first five are kept in
// the preference tree and listed in the File menu.
#include "Base/FormatString.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"

namespace {

// The list in memory may grow past the stored limit; storeRecentFiles cuts it on writing and
// loadRecentFiles rebuilds it from what was stored. openRecentFile hands its path to openScene,
// which calls addRecentFile once the file has loaded whole, and so moves it to the front.
constexpr int recentFilesGroup = 100010;
constexpr int storedRecentFiles = 5;

} // namespace

void SceneApplicationManager::addRecentFile(const GrowString& path)
{
    // Runs backwards, because removing an entry shifts those behind it. The path must not refer
    // into recentFiles itself, as it is still needed after the removal.
    for (int i = recentFiles.count - 1; i >= 0; i--)
        if (recentFiles[i] == path)
            recentFiles.removeAt(i);
    recentFiles.insertAt(0, path);
}

void SceneApplicationManager::storeRecentFiles()
{
    PrefGroup* group = getPrefGroup(recentFilesGroup);
    group->deleteItems();
    for (int i = 0; i < recentFiles.count && i < storedRecentFiles; i++)
        group->addItem(new OptionsValue(recentFiles[i], formatString("RecentFile %i", i), OptionsValue::TypeString));
}

void SceneApplicationManager::loadRecentFiles()
{
    recentFiles.clear();
    PrefGroup* group = getPrefGroup(recentFilesGroup);
    // The limit counts stored items, not accepted ones: if one of five is passed over, four paths
    // are loaded, still in their stored order.
    for (int i = 0; i < group->itemCount() && i < storedRecentFiles; i++) {
        OptionsValue* item = group->item(i);
        if (!item || item->name().firstWord() != GrowString("RecentFile"))
            continue;
        if (item->valueType() != OptionsValue::TypeString && item->valueType() != OptionsValue::TypeFileName)
            continue;
        const GrowString path = item->stringValue();
        if (!path.isEmpty())
            recentFiles.append(path);
    }
}

void SceneCommandManager::openRecentFile(int index)
{
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!application || index < 0 || index >= application->recentFiles.count)
        return;
    // A copy: opening reorders the list it came from.
    const GrowString path = application->recentFiles[index];
    application->openScene(path, true);
}
