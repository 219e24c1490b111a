// Presets: one group (or the whole tree) saved to a ".tnp" file the user names, and read
// back into the tree and the live state.
#include "Base/CommandNames.h"
#include "Base/FormatString.h"
#include "Base/OutsideFile.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"

#include <QByteArray>

namespace {

constexpr int keyboardGroup = 116;
constexpr int buttonGroup = 115;
constexpr int mouseGroup = 217;
constexpr int windowStateGroup = 100109;
constexpr int renderExternalGroup = 191;

GrowArray<GrowString> presetTypes()
{
    GrowArray<GrowString> types;
    types.append(GrowString("tnp"));
    types.append(GrowString("Tarn Preferences"));
    return types;
}

GrowArray<PrefGroup*> onlyGroup(PrefGroup* group)
{
    GrowArray<PrefGroup*> list;
    list.append(group);
    return list;
}

// The program Render External runs is the user's own choice: a preset from elsewhere must
// not set it. Restores both texts when it goes.
class KeepRenderProgram {
public:
    explicit KeepRenderProgram(SceneApplicationManager& app)
        : command(app.getOption(renderExternalGroup, "Render Command")),
          options(app.getOption(renderExternalGroup, "Command Line Options"))
    {
        if (command)
            commandText = command->stringValue();
        if (options)
            optionsText = options->stringValue();
    }
    ~KeepRenderProgram()
    {
        if (command && command->stringPtr())
            command->setString(commandText);
        if (options && options->stringPtr())
            options->setString(optionsText);
    }
    KeepRenderProgram(const KeepRenderProgram&) = delete;
    KeepRenderProgram& operator=(const KeepRenderProgram&) = delete;

private:
    OptionsValue* command;
    OptionsValue* options;
    GrowString commandText, optionsText;
};

} // namespace

// ---- Saving

namespace {

GrowString askPresetSavePath(SceneApplicationManager& app, const GrowString& title)
{
    return app.askSaveFileName(title, presetTypes(), GrowString(""), GrowString(""));
}

GrowString askPresetOpenPath(SceneApplicationManager& app, const char* title)
{
    return app.askOpenFileName(GrowString(title), presetTypes(), GrowString(""));
}

void savePreset(SceneApplicationManager& app, const GrowString& path, const GrowArray<PrefGroup*>& groups)
{
    GrowString reason;
    if (!app.writePreferenceFile(groups, path, &reason))
        app.showMessage(formatString("The settings were not saved: %s", reason.cStr()), 0);
}

// Asks for the file; then the live state goes into the group (when it has a writer) and
// the group into the file.
void saveGroupPreset(SceneApplicationManager& app, const GrowString& title, int groupId,
                     void (SceneApplicationManager::*storeFirst)())
{
    const GrowString path = askPresetSavePath(app, title);
    if (path.isEmpty())
        return;
    if (storeFirst)
        (app.*storeFirst)();
    savePreset(app, path, onlyGroup(app.getPrefGroup(groupId)));
}

// The preset's text; a file that is gone by now is told as well.
bool presetBytes(SceneApplicationManager& app, const GrowString& path, QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    if (app.readPreferenceBytes(path, bytes))
        return true;
    if (!outsidePathExists(path))
        app.showMessage(GrowString("Could not open ") + path, 0);
    return false;
}

} // namespace

void SceneApplicationManager::saveKeyboardSettings()
{
    saveGroupPreset(*this, GrowString("Save Keyboard Settings"), keyboardGroup, &SceneApplicationManager::storeShortcuts);
}

void SceneApplicationManager::saveButtonSettings()
{
    saveGroupPreset(*this, GrowString("Save Button Settings"), buttonGroup, &SceneApplicationManager::storeButtonPages);
}

void SceneApplicationManager::saveMouseSettings()
{
    // The items are bound to the mouse table: nothing to copy first.
    saveGroupPreset(*this, GrowString("Save Mouse Settings"), mouseGroup, nullptr);
}

void SceneApplicationManager::saveGroupSettings(int groupId)
{
    saveGroupPreset(*this, GrowString("Save ") + commandName(groupId), groupId, nullptr);
}

void SceneApplicationManager::saveAllSettings()
{
    const GrowString path = askPresetSavePath(*this, GrowString("Save Preferences"));
    if (path.isEmpty())
        return;
    // The tool-window states belong to this screen and session, not to a preset.
    GrowArray<PrefGroup*> groups;
    for (PrefGroup* group : preferenceTree(true))
        if (group && group->groupId != windowStateGroup)
            groups.append(group);
    savePreset(*this, path, groups);
}

// ---- Loading

void SceneApplicationManager::loadKeyboardSettingsFile(const GrowString& path)
{
    // Read first, so that a file that cannot be had leaves the shortcuts alone.
    QByteArray bytes;
    if (!presetBytes(*this, path, bytes))
        return;
    // The reader empties the shortcuts and the group when it meets the keyboard group, so a
    // file without one (another group's preset, or not a preset at all) keeps them.
    if (readPreferenceText(bytes.constData(), bytes.size(), onlyGroup(getPrefGroup(keyboardGroup)), path) == 0) {
        showMessage(path + " holds no keyboard settings", 0);
        return;
    }
    loadShortcuts();
}

void SceneApplicationManager::loadButtonSettingsFile(const GrowString& path)
{
    QByteArray bytes;
    if (!presetBytes(*this, path, bytes))
        return;
    PrefGroup* group = getPrefGroup(buttonGroup);
    group->deleteItems();
    readPreferenceText(bytes.constData(), bytes.size(), onlyGroup(group), path);
    // The preset's own images lie beside it.
    readButtonPages(path.directoryPart());
    if (managers && managers->displayManager)
        managers->displayManager->layoutButtonPages();
    refreshScene();
}

void SceneApplicationManager::loadMouseSettingsFile(const GrowString& path)
{
    // The items write straight into the mouse table.
    QByteArray bytes;
    if (presetBytes(*this, path, bytes))
        readPreferenceText(bytes.constData(), bytes.size(), onlyGroup(getPrefGroup(mouseGroup)), path);
}

void SceneApplicationManager::loadKeyboardSettings()
{
    loadKeyboardSettingsFile(askPresetOpenPath(*this, "Load Keyboard Settings"));
}

void SceneApplicationManager::loadButtonSettings()
{
    loadButtonSettingsFile(askPresetOpenPath(*this, "Load Button Settings"));
}

void SceneApplicationManager::loadMouseSettings()
{
    loadMouseSettingsFile(askPresetOpenPath(*this, "Load Mouse Settings"));
}

bool SceneApplicationManager::loadGroupSettings(int groupId)
{
    const GrowString title = GrowString("Load ") + commandName(groupId);
    const GrowString path = askOpenFileName(title, presetTypes(), GrowString(""));
    QByteArray bytes;
    if (!presetBytes(*this, path, bytes))
        return false;
    KeepRenderProgram keep(*this);
    readPreferenceText(bytes.constData(), bytes.size(), onlyGroup(getPrefGroup(groupId)), path);
    return true;
}

void SceneApplicationManager::loadAllSettings()
{
    redrawRequested = true;
    const GrowString path = askPresetOpenPath(*this, "Load Preferences");
    QByteArray bytes;
    if (!presetBytes(*this, path, bytes))
        return;
    GrowArray<PrefGroup*> allowed;
    for (PrefGroup* group : preferenceTree(true))
        if (group && group->groupId != windowStateGroup)
            allowed.append(group);
    {
        KeepRenderProgram keep(*this);
        readPreferenceText(bytes.constData(), bytes.size(), allowed, path);
    }
    loadAllPreferences();
    refreshScene();
}
