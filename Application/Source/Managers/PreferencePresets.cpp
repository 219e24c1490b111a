// Presets: one group (or the whole tree) saved to a ".tnp" file the user names, and read
// back into the tree and the live state.
#include "Base/CommandNames.h"
#include "Base/FormatString.h"
#include "Base/OutsideFile.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/SaturatingInt.h"
#include "Managers/InputBindings.h"
#include "Managers/PreferenceFile.h"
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

enum class PresetContent { Missing, Damaged, Whole };

// What a preset's text holds of the group its kind needs: whole is the group's element,
// every item in it well formed, and its closing element. Loading a button, keyboard or mouse
// preset first empties what it replaces, so a file that would give less (another kind's
// preset, a file cut short, not a preset at all) is refused before anything changes.
PresetContent presetContent(const QByteArray& bytes, int groupId)
{
    PreferenceSource source(bytes.constData(), bytes.size());
    PreferenceWords words;
    bool inside = false;
    while (readPreferenceWords(source, words)) {
        if (words.count == 0)
            continue;
        if (words.keyIs(0, "prefgrp")) {
            // Another group opened before this one was closed.
            if (inside)
                return PresetContent::Damaged;
            inside = words.count >= 3 && saturatingInt(words.valueNumber(2)) == groupId;
        } else if (inside && words.keyIs(0, "item")) {
            if (words.count < 4 || words.typeCode(1) < 0)
                return PresetContent::Damaged;
        } else if (inside && words.keyIs(0, "/prefgrp")) {
            return PresetContent::Whole;
        }
    }
    return inside ? PresetContent::Damaged : PresetContent::Missing;
}

// Refuses, with the message, a preset that does not hold what its kind needs.
bool presetFits(SceneApplicationManager& app, const QByteArray& bytes, int groupId, const GrowString& path,
                const char* kind)
{
    switch (presetContent(bytes, groupId)) {
    case PresetContent::Whole:
        return true;
    case PresetContent::Missing:
        app.showMessage(formatString("%s holds no %s settings; yours were left as they were", path.cStr(), kind), 0);
        return false;
    case PresetContent::Damaged:
        break;
    }
    app.showMessage(formatString("%s holds %s settings that are cut short or damaged; yours were left as they were",
                                 path.cStr(), kind),
                    0);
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
    // The reader empties the shortcuts and the group when it meets the keyboard group.
    if (!presetFits(*this, bytes, keyboardGroup, path, "keyboard"))
        return;
    readPreferenceText(bytes.constData(), bytes.size(), onlyGroup(getPrefGroup(keyboardGroup)), path);
    loadShortcuts();
}

void SceneApplicationManager::loadButtonSettingsFile(const GrowString& path)
{
    QByteArray bytes;
    if (!presetBytes(*this, path, bytes) || !presetFits(*this, bytes, buttonGroup, path, "button"))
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
    if (presetBytes(*this, path, bytes) && presetFits(*this, bytes, mouseGroup, path, "mouse"))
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
