// Bytes read as a preference file (the settings file or a preset from anywhere), then
// every state the tree carries applied from it: shortcuts, tool windows, button pages,
// remembered folders, units. Afterwards the shortcut rules hold, every button runs a
// command, and the units show finite lengths. The button editor then shows whatever pages
// were read: its tree follows them and its rows show the first button's settings.
#include "PreferenceGroups.h"
#include "Base/GrowArray.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/TarnWindow.h"
#include "Base/UnitConverter.h"
#include "Base/CommandNames.h"
#include "Managers/InputBindings.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qtButtonEditor.h"

#include <QApplication>
#include <QTreeWidget>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// A window the stored states can open, dock and hand section bytes to.
class FuzzWindow : public TarnWindow {
public:
    explicit FuzzWindow(const char* title) : name(title) {}
    void open() override { shown = true; }
    bool isOpen() const override { return shown; }
    void setDocked(bool on) override { docked = on; }
    GrowString title() const override { return name; }
    void restoreState(const GrowArray<unsigned char>& bytes) override { restored += bytes.count; }

    GrowString name;
    bool shown = false, docked = false;
    long restored = 0;
};

QApplication& application()
{
    static int argc = 1;
    static char name[] = "preferences_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* running = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *running;
}

struct Fixture {
    TarnApplicationWindow window;
    GrowString folder{""};
    SceneController* controller = new SceneController(&window, &folder);
    FuzzWindow brush{"Brush Editor"}, info{"Scene Info"};
    int builtGroups = 0;
    qtButtonEditor* editor = nullptr;

    Fixture()
    {
        SceneApplicationManager& app = *controller->applicationManager;
        app.allWindows.append(&brush);
        app.allWindows.append(nullptr);
        app.allWindows.append(&info);
        // The groups made on demand that the readers use, so that every later one can go.
        for (int id : {115, 116, 100109, 100111})
            app.getPrefGroup(id);
        builtGroups = app.preferenceGroups.count;
        application();
        editor = new qtButtonEditor(nullptr, GrowString("Button Settings"), controller->getManagers());
        editor->buildInterface();
    }

    void trim() { dropPreferenceGroupsFrom(controller->applicationManager->preferenceGroups, builtGroups); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    SceneApplicationManager& app = *fixture.controller->applicationManager;
    app.readPreferenceText(reinterpret_cast<const char*>(data), int64_t(size), GrowArray<PrefGroup*>(), GrowString("fuzz"));
    app.loadShortcuts();
    app.readWindowStates();
    app.readButtonPages(GrowString(""));
    // The editor's items still carry the deleted pages: it must find them gone.
    fixture.editor->updateTree();
    fixture.editor->refresh();
    if (fixture.editor->tree->topLevelItemCount() != fixture.controller->displayManager->buttonPages.count)
        std::abort();
    if (QTreeWidgetItem* page = fixture.editor->tree->topLevelItem(0)) {
        if (QTreeWidgetItem* button = page->child(0)) {
            fixture.editor->tree->clearSelection();
            button->setSelected(true);
            fixture.editor->refresh();
        }
    }
    app.loadDialogFolders();
    app.applyUnitSettings();

    const GrowArray<KeyShortcut>& shortcuts = app.inputBindings()->shortcuts;
    for (int i = 0; i < shortcuts.count; i++)
        for (int j = i + 1; j < shortcuts.count; j++)
            if (shortcuts[i].commandId == shortcuts[j].commandId ||
                (shortcuts[i].key == shortcuts[j].key && shortcuts[i].modifierCode == shortcuts[j].modifierCode))
                std::abort();
    for (ButtonPage* page : fixture.controller->displayManager->buttonPages)
        for (PageButton* button : page->buttons)
            if (!isCommandId(button->commandId))
                std::abort();
    const double scale = SceneApplicationManager::unitConverter->scale();
    if (!(scale > 0.0) || !std::isfinite(scale))
        std::abort();

    // What was read stores and reads back without growing.
    app.storeShortcuts();
    app.storeButtonPages();
    app.storeDialogFolders();
    const int keyItems = app.getPrefGroup(116)->itemCount();
    app.loadShortcuts();
    app.storeShortcuts();
    if (app.getPrefGroup(116)->itemCount() != keyItems)
        std::abort();
    fixture.trim();
    return 0;
}
