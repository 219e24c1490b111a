// Presets: the whole tree or one group saved to a file the dialog names and read back,
// with the live state following.
#include "Managers/SceneApplicationManager.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnWindow.h"
#include "Base/UnitConverter.h"
#include "Managers/InputBindings.h"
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
#include <vector>

#include <string>

namespace {

class Presets : public ::testing::Test {
protected:
    RecordingApplicationWindow window;
    GrowString folder{""};
    SceneController controller{&window, &folder};
    SceneApplicationManager& app = *controller.applicationManager;
    QTemporaryDir dir;

    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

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
    bool isOpen() const override { return true; }
    GrowString title() const override { return GrowString("Scene Info"); }
};

} // namespace

TEST_F(Presets, SaveAllThenLoadAllGivesEverySettingBack)
{
    OpenWindow info;
    app.allWindows.append(&info);
    const int undoBefore = UndoManager::maxUndoLevel;
    const int subdivisionsBefore = Shape::max_subdivisions;
    UndoManager::maxUndoLevel = 33;
    Shape::max_subdivisions = 4;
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
    ASSERT_GT(app.getPrefGroup(100109)->itemCount(), 0);

    // Everything changes, a shared preset's render program included.
    UndoManager::maxUndoLevel = 5;
    Shape::max_subdivisions = 9;
    SceneApplicationManager::unitConverter->setMetric();
    SceneApplicationManager::unitConverter->setScale(1.0);
    app.inputBindings()->mouseBindings[28] = -1;
    app.inputBindings()->shortcuts.clear();
    app.getOption(191, "Render Command")->setString(GrowString("/usr/bin/other"));
    QFile written(QString::fromStdString(path("all.tnp")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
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
    app.allWindows.clear();

    UndoManager::maxUndoLevel = undoBefore;
    Shape::max_subdivisions = subdivisionsBefore;
    app.getOption(113, "Units")->setChoiceIndex(0);
    app.getOption(113, "Unit Scale")->setFloat(1.0f);
    SceneApplicationManager::unitConverter->setMetric();
    SceneApplicationManager::unitConverter->setScale(1.0);
}

TEST_F(Presets, ACancelledDialogWritesAndReadsNothing)
{
    controller.doCommand(237, "", 0, 0, 0);
    controller.doCommand(238, "", 0, 0, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    app.saveKeyboardSettings();
    app.saveGroupSettings(161);
    EXPECT_EQ(window.log.back(), "save:Save Soft Selection Options:");
    EXPECT_FALSE(app.loadGroupSettings(161));
    EXPECT_EQ(window.log.back(), "open:Load Soft Selection Options:");
}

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
    junk.write("<prefgrp name=\"Keys\"\n<item <<< \x01\x02");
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
    app.loadMouseSettingsFile(GrowString(path("mouse.tnp").c_str()));
    EXPECT_EQ(app.inputBindings()->mouseBindings[0], 9010);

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
