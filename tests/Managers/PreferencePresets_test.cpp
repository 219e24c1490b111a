// Presets: the whole tree or one group saved to a file the dialog names and read back,
// with the live state following.
#include "Managers/SceneApplicationManager.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnWindow.h"
#include "Base/UnitConverter.h"
#include "Managers/InputBindings.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneController.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

#include <string>

namespace {

// Test bed with a recording window in place of real dialogs, a controller built on it, the
// controller's application manager as app, and a temporary directory that goes away with the test.
// The order of the members matters: controller takes the addresses of window and folder, and app
// refers into controller. A test queues one path in window.fileAnswers for each dialog it means to
// answer; a dialog that finds no queued path counts as cancelled.
class Presets : public ::testing::Test {
protected:
    RecordingApplicationWindow window;
    GrowString folder{""};
    SceneController controller{&window, &folder};
    SceneApplicationManager& app = *controller.applicationManager;
    QTemporaryDir dir;

    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // Appends straight to the live list and does not look for an entry with the same key or
    // command, so a test that wants a fresh list clears it first.
    void addShortcut(int key, int modifier, int command)
    {
        KeyShortcut s;
        s.key = key;
        s.modifierCode = modifier;
        s.commandId = command;
        app.inputBindings()->shortcuts.append(s);
    }
};

// A window that is open, for the window-state group.
class OpenWindow : public TarnWindow {
public:
    // Reports open although nothing was shown, so the window-state group has an open window to
    // describe.
    bool isOpen() const override { return true; }
    GrowString title() const override { return GrowString("Scene Info"); }
};

} // namespace

// Sets values through several routes, saves them with command 237, changes them all, loads with
// command 238 and compares. Two settings are meant to stay out of the load, and they are checked
// at the end.
TEST_F(Presets, SaveAllThenLoadAllGivesEverySettingBack)
{
    OpenWindow info;
    app.allWindows.append(&info);
    // These two are static and outlive the fixture, so their values are kept here and put back at
    // the end for the tests that follow.
    const int undoBefore = UndoManager::maxUndoLevel;
    const int subdivisionsBefore = Shape::max_subdivisions;
    UndoManager::maxUndoLevel = 33;
    Shape::max_subdivisions = 4;
    // Choice 2 is English. The two options only hold their values; applyUnitSettings carries them
    // to the static unit converter.
    app.getOption(113, "Units")->setChoiceIndex(2);
    app.getOption(113, "Unit Scale")->setFloat(2.5f);
    app.applyUnitSettings();
    app.inputBindings()->mouseBindings[28] = 228;
    addShortcut('S', 1, 97);
    app.getOption(191, "Render Command")->setString(GrowString("/usr/bin/mine"));

    // Command 237 asks where and writes every group but the window states.
    window.fileAnswers.push_back(path("all.tnp"));
    controller.doCommand(237, "", 0, 0, 0);
    ASSERT_EQ(window.log.size() > 0, true);
    EXPECT_NE(std::find(window.log.begin(), window.log.end(), "save:Save Preferences:"), window.log.end());
    ASSERT_EQ(window.dialogTypes.back(), (std::vector<std::string>{"tnp", "Tarn Preferences"}));
    // The window-state group holds items in memory here, so its absence from the file, checked
    // below, is not just the result of an empty group.
    ASSERT_GT(app.getPrefGroup(100109)->itemCount(), 0);

    // Everything changes, a shared preset's render program included.
    UndoManager::maxUndoLevel = 5;
    Shape::max_subdivisions = 9;
    // Only the converter is changed; the options still hold choice 2 and scale 2.5. The checks
    // after the load therefore show that loading applies the units to the converter and does not
    // merely fill in the options.
    SceneApplicationManager::unitConverter->setMetric();
    SceneApplicationManager::unitConverter->setScale(1.0);
    app.inputBindings()->mouseBindings[28] = -1;
    app.inputBindings()->shortcuts.clear();
    // Differs from the value at the time of the save, so a load that wrongly restored the program
    // would show as "/usr/bin/mine".
    app.getOption(191, "Render Command")->setString(GrowString("/usr/bin/other"));
    QFile written(QString::fromStdString(path("all.tnp")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Finding group 113 proves that the file was written with groups in it, which gives the
    // missing 100109 on the next line its meaning.
    EXPECT_TRUE(text.contains("id=\"113\""));
    EXPECT_FALSE(text.contains("id=\"100109\""));

    window.fileAnswers.push_back(path("all.tnp"));
    controller.doCommand(238, "", 0, 0, 0);
    EXPECT_EQ(UndoManager::maxUndoLevel, 33);
    EXPECT_EQ(Shape::max_subdivisions, 4);
    EXPECT_TRUE(SceneApplicationManager::unitConverter->isEnglish());
    EXPECT_DOUBLE_EQ(SceneApplicationManager::unitConverter->scale(), 2.5);
    EXPECT_EQ(app.inputBindings()->mouseBindings[28], 228);
    EXPECT_EQ(app.findShortcut('S', 1), 97);
    // Left as they were: the render program and the window states.
    EXPECT_STREQ(app.getStringOption(191, "Render Command").cStr(), "/usr/bin/other");
    EXPECT_EQ(app.getPrefGroup(100109)->itemCount(), 2);
    // The list holds a pointer to the local info, and app lives on until the fixture is torn down,
    // so the pointer must go before this function returns.
    app.allWindows.clear();

    UndoManager::maxUndoLevel = undoBefore;
    Shape::max_subdivisions = subdivisionsBefore;
    app.getOption(113, "Units")->setChoiceIndex(0);
    app.getOption(113, "Unit Scale")->setFloat(1.0f);
    SceneApplicationManager::unitConverter->setMetric();
    SceneApplicationManager::unitConverter->setScale(1.0);
}

// No path is queued, so each dialog here ends without an answer.
TEST_F(Presets, ACancelledDialogWritesAndReadsNothing)
{
    controller.doCommand(237, "", 0, 0, 0);
    controller.doCommand(238, "", 0, 0, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    app.saveKeyboardSettings();
    app.saveGroupSettings(161);
    // The title is built on the display name of group 161, "Soft Selection Options", not on its
    // shorter name. As this is the last entry in the log, the cancel was followed by no message.
    EXPECT_EQ(window.log.back(), "save:Save Soft Selection Options:");
    EXPECT_FALSE(app.loadGroupSettings(161));
    EXPECT_EQ(window.log.back(), "open:Load Soft Selection Options:");
}

// After the save the list is swapped for a different shortcut. Getting S back and -1 for Q shows
// that a load replaces the list and does not merge into it.
TEST_F(Presets, KeyboardPresetsReplaceTheShortcutsAndAMissingOneKeepsThem)
{
    addShortcut('S', 1, 97);
    window.fileAnswers.push_back(path("keys.tnp"));
    app.saveKeyboardSettings();
    app.inputBindings()->shortcuts.clear();
    addShortcut('Q', 0, 9);

    window.fileAnswers.push_back(path("keys.tnp"));
    app.loadKeyboardSettings();
    EXPECT_EQ(app.findShortcut('S', 1), 97);
    EXPECT_EQ(app.findShortcut('Q', 0), -1);

    // This path was never written. The live list may be replaced only after a file has been read
    // with success, so S must survive.
    app.loadKeyboardSettingsFile(GrowString(path("gone.tnp").c_str()));
    EXPECT_EQ(app.findShortcut('S', 1), 97);
}

TEST_F(Presets, AFileWithoutKeyboardSettingsKeepsTheShortcuts)
{
    // Another group's preset, and text that is no preset at all.
    window.fileAnswers.push_back(path("mouse.tnp"));
    app.saveMouseSettings();
    QFile junk(QString::fromStdString(path("junk.tnp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Starts like a group element, but the tag is never closed and control bytes follow, so the
    // reader fails after a believable beginning.
    junk.write("<prefgrp name=\"Keys\"\n<item <<< \x01\x02");
    // QFile buffers its writes; closing puts the bytes on disk before the loader opens the same
    // path.
    junk.close();

    addShortcut('S', 1, 97);
    for (const char* name : {"mouse.tnp", "junk.tnp"}) {
        SCOPED_TRACE(name);
        app.loadKeyboardSettingsFile(GrowString(path(name).c_str()));
        EXPECT_EQ(app.findShortcut('S', 1), 97);
        EXPECT_NE(window.log.back().find("holds no keyboard settings"), std::string::npos) << window.log.back();
    }
}

TEST_F(Presets, MouseAndGroupPresetsTouchOnlyTheirGroup)
{
    app.inputBindings()->mouseBindings[0] = 9010;
    window.fileAnswers.push_back(path("mouse.tnp"));
    app.saveMouseSettings();
    app.inputBindings()->mouseBindings[0] = 5;
    // The File variant takes its path directly and opens no dialog, so no second answer is queued.
    app.loadMouseSettingsFile(GrowString(path("mouse.tnp").c_str()));
    EXPECT_EQ(app.inputBindings()->mouseBindings[0], 9010);

    // The pointer is taken once and read again after the load, so the test also requires that
    // loading writes into the existing item and does not put a new one in its place.
    OptionsValue* radius = app.getOption(161, "Radius");
    radius->setFloat(7.0f);
    window.fileAnswers.push_back(path("soft.tnp"));
    app.saveGroupSettings(161);
    radius->setFloat(1.0f);
    window.fileAnswers.push_back(path("soft.tnp"));
    EXPECT_TRUE(app.loadGroupSettings(161));
    EXPECT_FLOAT_EQ(radius->floatValue(), 7.0f);
    radius->setFloat(2.0f);
}

namespace {

// One kind of preset: how to save it, load it, set the state it carries and read it back.
struct PresetKind {
    // Serves both as the stem of the preset's file name and as the label in failure traces.
    const char* name;
    // Opens a dialog, so a path must be queued before the call; loadFile takes its path as an
    // argument.
    std::function<void(SceneApplicationManager&)> save;
    std::function<void(SceneApplicationManager&, const GrowString&)> loadFile;
    std::function<void(SceneApplicationManager&, int)> setState; // state 1 or 2
    std::function<std::string(SceneApplicationManager&)> state;
};

// A file that cannot be opened gives an empty string, which the caller asserts against.
std::string readBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

// Returns void because ASSERT_TRUE needs that; a failed open ends this helper and marks the test
// as failed.
void writeBytes(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

} // namespace

// Each kind: its own preset brings its state back; another kind's preset, a preset cut
// short and one with a damaged item are refused with a message and change nothing.
TEST_F(Presets, APresetThatDoesNotHoldItsKindIsRefusedAndChangesNothing)
{
    SceneDisplayManager* display = controller.displayManager;
    ASSERT_NE(display, nullptr);
    const std::vector<PresetKind> kinds = {
        {"keyboard", [](SceneApplicationManager& a) { a.saveKeyboardSettings(); },
         [](SceneApplicationManager& a, const GrowString& p) { a.loadKeyboardSettingsFile(p); },
         [](SceneApplicationManager& a, int n) {
             a.inputBindings()->shortcuts.clear();
             for (int i = 0; i < 3; i++) {
                 KeyShortcut s;
                 // The states share no key and no command: state 1 gives keys 75 to 77 with
                 // commands 93 to 95, state 2 gives keys 85 to 87 with commands 96 to 98.
                 s.key = 'A' + i + 10 * n;
                 s.modifierCode = n;
                 s.commandId = 90 + 3 * n + i; // one key per command: the group keeps one each
                 a.inputBindings()->shortcuts.append(s);
             }
         },
         [](SceneApplicationManager& a) {
             std::vector<std::string> each;
             for (const KeyShortcut& s : a.inputBindings()->shortcuts)
                 each.push_back(std::to_string(s.key) + "/" + std::to_string(s.modifierCode) + "/" +
                                std::to_string(s.commandId));
             // Sorted so that the order in which a load appends the shortcuts does not count.
             // State 1 reads "75/1/93 76/1/94 77/1/95 ".
             std::sort(each.begin(), each.end());
             std::string out;
             for (const std::string& e : each)
                 out += e + " ";
             return out;
         }},
        {"mouse", [](SceneApplicationManager& a) { a.saveMouseSettings(); },
         [](SceneApplicationManager& a, const GrowString& p) { a.loadMouseSettingsFile(p); },
         [](SceneApplicationManager& a, int n) {
             a.inputBindings()->mouseBindings[0] = n == 1 ? 9010 : 5;
             a.inputBindings()->mouseBindings[3] = n == 1 ? 97 : 98;
         },
         [](SceneApplicationManager& a) {
             return std::to_string(a.inputBindings()->mouseBindings[0]) + " " +
                    std::to_string(a.inputBindings()->mouseBindings[3]);
         }},
        {"button", [](SceneApplicationManager& a) { a.saveButtonSettings(); },
         [](SceneApplicationManager& a, const GrowString& p) { a.loadButtonSettingsFile(p); },
         [display](SceneApplicationManager&, int n) {
             // State 1 gives pages 10 and 11, state 2 gives pages 20, 21 and 22, so both the names
             // and the number of pages differ. Without the clear, pages of the earlier state would
             // remain.
             display->clearButtonPages();
             for (int i = 0; i < n + 1; i++)
                 display->addButtonPage(new ButtonPage(GrowString(("Page " + std::to_string(10 * n + i)).c_str())));
         },
         [display](SceneApplicationManager&) {
             std::string out;
             for (ButtonPage* page : display->buttonPages)
                 out += std::string(page->name.cStr()) + ";";
             return out;
         }},
    };
    // Every kind's good file first, so each has another kind's file to be refused.
    for (const PresetKind& k : kinds) {
        k.setState(app, 1);
        window.fileAnswers.push_back(path((std::string(k.name) + ".tnp").c_str()));
        k.save(app);
    }
    for (size_t i = 0; i < kinds.size(); i++) {
        const PresetKind& k = kinds[i];
        SCOPED_TRACE(k.name);
        const std::string good = path((std::string(k.name) + ".tnp").c_str());
        const std::string bytes = readBytes(good);
        ASSERT_FALSE(bytes.empty());
        // An item whose type the reader does not know: it would be left out.
        const std::string item = "<item type=\"";
        const size_t firstItem = bytes.find(item);
        ASSERT_NE(firstItem, std::string::npos);
        std::string damaged = bytes;
        // Puts an x in front of the first item's type value. The markup stays well formed, so the
        // refusal has to come from the unknown type and not from the parser.
        damaged.replace(firstItem, item.size(), item + "x");
        const struct {
            const char* what;
            std::string file;
        } refused[] = {
            {"another kind's preset", path((std::string(kinds[(i + 1) % kinds.size()].name) + ".tnp").c_str())},
            {"cut short", path("cut.tnp")},
            {"a damaged item", path("damaged.tnp")},
        };
        // Keeps the first two thirds, for instance 600 of 900 bytes, so the end of the document is
        // lost.
        writeBytes(path("cut.tnp"), bytes.substr(0, bytes.size() * 2 / 3));
        writeBytes(path("damaged.tnp"), damaged);

        // The files hold state 1, so with state 2 live even a partly applied load would alter the
        // text compared below.
        k.setState(app, 2);
        const std::string before = k.state(app);
        for (const auto& r : refused) {
            SCOPED_TRACE(r.what);
            // Emptied for each file, so that the message found afterwards must come from this
            // load.
            window.log.clear();
            k.loadFile(app, GrowString(r.file.c_str()));
            EXPECT_EQ(k.state(app), before);
            ASSERT_FALSE(window.log.empty());
            EXPECT_NE(window.log.back().find(r.file), std::string::npos) << window.log.back();
        }
        k.loadFile(app, GrowString(good.c_str()));
        const std::string loaded = k.state(app);
        EXPECT_NE(loaded, before);
        // Sets state 1 by hand and reads it the same way, which gives the expected text without
        // spelling it out for each kind.
        k.setState(app, 1);
        EXPECT_EQ(loaded, k.state(app)) << "the good file brings its state back";
    }
}
