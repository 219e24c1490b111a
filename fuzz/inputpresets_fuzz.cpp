// Bytes as a keyboard or mouse preset file, read the ways a user reads one: through the
// load of each kind and through the windows' preset lists, listed under a name made from
// the bytes (non-ASCII, with or without the ".tnp" extension). Then both windows fill
// their rows and cells and every menu line's key text is made, as a menu's showing does.
// Any ids, key codes and modifier codes must pass without a fault, and the shortcut rules
// must hold afterwards.
#include "Base/CommandNames.h"
#include "Base/GrowString.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "QtWindows/MenuEntryStates.h"
#include "QtWindows/PresetRow.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnShortcutWindow.h"
#include "QtWindows/qtMouseWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Answers every question Yes, so a listed preset is read.
class YesWindow : public TarnApplicationWindow {
public:
    int messageBox(const GrowString&, bool) override { return 1; }
};

struct Fixture {
    Fixture()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        controller = new SceneController(&platform, &start);
        application = controller->applicationManager;
        keys = new qnShortcutWindow(nullptr, GrowString(commandName(116)), controller->getManagers());
        mouse = new qtMouseWindow(nullptr, GrowString(commandName(217)), controller->getManagers());
        keys->showWindow();
        mouse->showWindow();
    }

    QTemporaryDir home;
    YesWindow platform;
    GrowString start{""};
    SceneController* controller;
    SceneApplicationManager* application;
    qnShortcutWindow* keys;
    qtMouseWindow* mouse;
};

Fixture& fixture()
{
    static int argc = 1;
    static char name[] = "inputpresets_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* running = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)running;
    static Fixture* made = new Fixture;
    return *made;
}

// A file name from the first bytes: anything but "/" and NUL, the extension by a bit.
QString nameFrom(const uint8_t* data, size_t size)
{
    QByteArray raw;
    for (size_t i = 0; i < size && i < 12; i++)
        if (data[i] != '/' && data[i] != 0)
            raw.append(char(data[i]));
    if (raw.isEmpty() || raw == "." || raw == "..")
        raw = "preset";
    const QString name = QString::fromUtf8(raw);
    return size > 0 && (data[0] & 1) ? name : name + ".tnp";
}

void write(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

// No two entries share a command or a combination.
void checkShortcutRules(const InputBindings& bindings)
{
    const GrowArray<KeyShortcut>& list = bindings.shortcuts;
    for (int i = 0; i < list.count; i++)
        for (int j = i + 1; j < list.count; j++)
            if (list[i].commandId == list[j].commandId ||
                (list[i].key == list[j].key && list[i].modifierCode == list[j].modifierCode))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    Fixture& f = fixture();
    const QString direct = f.home.path() + "/direct.tnp";
    write(direct, data, size);
    const GrowString path(QFile::encodeName(direct).constData());
    f.application->loadKeyboardSettingsFile(path);
    f.application->loadMouseSettingsFile(path);

    // The same bytes as a preset of each window, chosen from its list.
    for (const GrowString& folder : {f.keys->presetFolder(), f.mouse->presetFolder()}) {
        QDir(folder.toQString()).removeRecursively();
        QDir().mkpath(folder.toQString());
        write(folder.toQString() + nameFrom(data, size), data, size);
    }
    f.keys->onLoadButton();
    f.keys->onPresetChoice(f.keys->presetCombo()->count() - 1);
    f.mouse->onSaveButton();
    f.mouse->onPresetChoice(f.mouse->presetCombo()->count() - 1);

    checkShortcutRules(*f.application->inputBindings());
    f.keys->showWindow();
    f.mouse->showWindow();
    for (int id = 0; id <= 305; id++) {
        int key = 0, code = 0;
        if (f.application->shortcutOfCommand(id, &key, &code))
            (void)menuShortcutText(key, code);
    }
    return 0;
}
