// Presets: one group (or the whole tree) saved to a ".tnp" file the user names, and read
// back into the tree and the live state.
#include "Base/CommandNames.h"
#include "Base/FormatString.h"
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
void savePreset(SceneApplicationManager& app, const GrowString& path, const GrowArray<PrefGroup*>& groups)
{
    GrowString reason;
    if (!app.writePreferenceFile(groups, path, &reason))
        app.showMessage(formatString("The settings were not saved: %s", reason.cStr()), 0);
}
} // namespace

void SceneApplicationManager::saveKeyboardSettings()
{
    const GrowString path = askSaveFileName(GrowString("Save Keyboard Settings"), presetTypes(), GrowString(""), GrowString(""));
    if (path.isEmpty())
        return;
    storeShortcuts();
    savePreset(*this, path, onlyGroup(getPrefGroup(keyboardGroup)));
}

void SceneApplicationManager::saveButtonSettings()
{
    const GrowString path = askSaveFileName(GrowString("Save Button Settings"), presetTypes(), GrowString(""), GrowString(""));
    if (path.isEmpty())
        return;
    storeButtonPages();
    savePreset(*this, path, onlyGroup(getPrefGroup(buttonGroup)));
}

void SceneApplicationManager::saveMouseSettings()
{
    const GrowString path = askSaveFileName(GrowString("Save Mouse Settings"), presetTypes(), GrowString(""), GrowString(""));
    if (path.isEmpty())
        return;
    // The items are bound to the mouse table: nothing to copy first.
    savePreset(*this, path, onlyGroup(getPrefGroup(mouseGroup)));
}

void SceneApplicationManager::saveGroupSettings(int groupId)
{
    const GrowString title = GrowString("Save ") + commandName(groupId);
    const GrowString path = askSaveFileName(title, presetTypes(), GrowString(""), GrowString(""));
    if (path.isEmpty())
        return;
    savePreset(*this, path, onlyGroup(getPrefGroup(groupId)));
}

void SceneApplicationManager::saveAllSettings()
{
    const GrowString path = askSaveFileName(GrowString("Save Preferences"), presetTypes(), GrowString(""), GrowString(""));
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
    if (path.isEmpty())
        return;
    // Read first, so that a file that cannot be had leaves the shortcuts alone.
    QByteArray bytes;
    if (!readPreferenceBytes(path, bytes))
        return;
    PrefGroup* group = getPrefGroup(keyboardGroup);
    bindings->shortcuts.clear();
    group->deleteItems();
    readPreferenceText(bytes.constData(), bytes.size(), onlyGroup(group), path);
    loadShortcuts();
}

void SceneApplicationManager::loadButtonSettingsFile(const GrowString& path)
{
    QByteArray bytes;
    if (path.isEmpty() || !readPreferenceBytes(path, bytes))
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
    if (path.isEmpty())
        return;
    // The items write straight into the mouse table.
    readPreferenceFile(path, onlyGroup(getPrefGroup(mouseGroup)));
}

void SceneApplicationManager::loadKeyboardSettings()
{
    loadKeyboardSettingsFile(askOpenFileName(GrowString("Load Keyboard Settings"), presetTypes(), GrowString("")));
}

void SceneApplicationManager::loadButtonSettings()
{
    loadButtonSettingsFile(askOpenFileName(GrowString("Load Button Settings"), presetTypes(), GrowString("")));
}

void SceneApplicationManager::loadMouseSettings()
{
    loadMouseSettingsFile(askOpenFileName(GrowString("Load Mouse Settings"), presetTypes(), GrowString("")));
}

bool SceneApplicationManager::loadGroupSettings(int groupId)
{
    const GrowString title = GrowString("Load ") + commandName(groupId);
    const GrowString path = askOpenFileName(title, presetTypes(), GrowString(""));
    if (path.isEmpty())
        return false;
    KeepRenderProgram keep(*this);
    return readPreferenceFile(path, onlyGroup(getPrefGroup(groupId)));
}

void SceneApplicationManager::loadAllSettings()
{
    redrawRequested = true;
    const GrowString path = askOpenFileName(GrowString("Load Preferences"), presetTypes(), GrowString(""));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!readPreferenceBytes(path, bytes))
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
