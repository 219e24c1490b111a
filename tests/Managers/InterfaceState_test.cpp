// Interface state carried in the preference tree: tool windows, on-screen button pages,
// the default material, the interface colours and the units.
#include "Managers/SceneApplicationManager.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/QtImageLoader.h"
#include "Base/Material.h"
#include "Base/OptionsValue.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Base/TarnWindow.h"
#include "Base/TgaCodec.h"
#include "Base/UnitConverter.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A tool window with a title, a place and section bytes of its own.
class StateWindow : public TarnWindow {
public:
    GrowString name;
    bool shown = false;
    bool docked = true;
    // Counts calls, so a test can tell no refresh from one and one from several.
    int refreshes = 0;
    // What storeState hands out. Left empty, the window adds no bytes, and the application then
    // writes no VisiblePortion item for it.
    std::vector<unsigned char> sections;
    // One entry per call of restoreState, which keeps a window that was never asked apart from one
    // that was given no bytes.
    std::vector<std::vector<unsigned char>> restored;

    explicit StateWindow(const char* title) : name(title) {}
    void open() override { shown = true; }
    bool isOpen() const override { return shown; }
    bool isDocked() const override { return docked; }
    void setDocked(bool on) override { docked = on; }
    GrowString title() const override { return name; }
    void refresh() override { refreshes++; }
    void storeState(GrowArray<unsigned char>& bytes) override
    {
        for (unsigned char b : sections)
            bytes.append(b);
    }
    void restoreState(const GrowArray<unsigned char>& bytes) override
    {
        restored.emplace_back(bytes.begin(), bytes.end());
    }
};

class InterfaceState : public ::testing::Test {
protected:
    RecordingApplicationWindow window;
    GrowString folder{""};
    // The controller takes the addresses of window and folder, and app and display refer into the
    // controller, so this order of declaration has to stay.
    SceneController controller{&window, &folder};
    SceneApplicationManager& app = *controller.applicationManager;
    SceneDisplayManager& display = *controller.displayManager;
    qtImageLoader loader;
    // The loader that was in place before the test. The setting is static and outlives the
    // fixture, while the loader above is destroyed with it, so TearDown must put this one back.
    ImageLoader* previous = nullptr;

    void SetUp() override
    {
        previous = Image::staticImageLoader;
        Image::setImageLoader(&loader);
    }
    void TearDown() override { Image::setImageLoader(previous); }

    // Gives the names in the order they are stored, because order and numbering are part of what
    // is being checked.
    std::vector<std::string> itemNames(int groupId)
    {
        std::vector<std::string> names;
        for (OptionsValue* item : app.getPrefGroup(groupId)->items)
            names.push_back(item->name().cStr());
        return names;
    }
};

// A small picture a button can load.
bool writePicture(const QString& path)
{
    // Four by four pixels of four bytes, 64 bytes in all. The side of 4 is what the button tests
    // later find as a button's width.
    unsigned char pixels[4 * 4 * 4];
    for (unsigned char& p : pixels)
        p = 200;
    QByteArray bytes;
    GrowString message;
    if (!encodeTGA(pixels, 4, 4, 1, sizeof pixels, bytes, message))
        return false;
    QFile file(path);
    // A short write counts as failure too, so a test does not go on with half a picture.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST_F(InterfaceState, OpenWindowsAreStoredInOrderWithOneCounterAndReadBack)
{
    // The windows are locals and the application gets their addresses, so allWindows has to be
    // cleared before the test returns.
    StateWindow brush("Brush Editor"), closed("Scene Info"), floating("Material Editor"), docked("Scene Editor");
    brush.shown = floating.shown = docked.shown = true;
    brush.sections = {1};
    floating.docked = false;
    // A null slot (a window that does not exist) is skipped.
    app.allWindows.append(nullptr);
    app.allWindows.append(&brush);
    app.allWindows.append(&closed);
    app.allWindows.append(&floating);
    app.allWindows.append(&docked);

    app.storeWindowStates();
    // The counter runs on from item to item and does not start again with a window. Brush Editor
    // takes 0 to 2 because it has section bytes, Material Editor 3 and 4, Scene Editor 5 and 6.
    // Scene Info is closed and uses up no number.
    EXPECT_EQ(itemNames(100109), (std::vector<std::string>{"WindowIsOpen 0", "WindowDocked 1", "VisiblePortion 2",
                                                            "WindowIsOpen 3", "WindowDocked 4", "WindowIsOpen 5",
                                                            "WindowDocked 6"}));

    brush.shown = floating.shown = docked.shown = false;
    // Set to the opposite of what was stored, so that only the reading can bring the floating
    // state back.
    floating.docked = true;
    closed.shown = true; // not named: left open
    app.readWindowStates();
    EXPECT_TRUE(brush.shown && floating.shown && docked.shown && closed.shown);
    EXPECT_FALSE(floating.docked);
    EXPECT_TRUE(docked.docked);
    ASSERT_EQ(brush.restored.size(), 1u);
    EXPECT_EQ(brush.restored[0], (std::vector<unsigned char>{1}));
    // No bytes were stored for this window, so its restoreState must not be called at all.
    EXPECT_TRUE(floating.restored.empty());
    app.allWindows.clear();
}

TEST_F(InterfaceState, ButtonPagesRoundTripWithOneButtonCounterAcrossPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writePicture(dir.path() + "/up.tga"));
    const GrowString up((dir.path() + "/up.tga").toUtf8().constData());
    // Starts from no pages, so the counts and numbers below depend on this test alone.
    display.clearButtonPages();
    ButtonPage* first = new ButtonPage(GrowString("First"));
    ButtonPage* second = new ButtonPage(GrowString("Second"));
    ButtonPage* empty = new ButtonPage(GrowString("Empty"));
    second->persistent = true;
    display.addButtonPage(first);
    display.addButtonPage(second);
    display.addButtonPage(empty);
    // Three buttons with commands 32 to 34, at 0, 10 and 20 across. They use up the button numbers
    // 0 to 2, so the button on the second page becomes number 3.
    for (int i = 0; i < 3; i++)
        display.addPageButton(new PageButton(32 + i, up, 10 * i, -5, 0, 0), first);
    PageButton* last = new PageButton(180, up, 7, 8, 0, 0);
    last->loadDownImage(up);
    last->anchorType = 13; // "Custom": the percentages stand
    last->anchorXPercent = 33;
    last->anchorYPercent = 66;
    display.addPageButton(last, second);

    app.storeButtonPages();
    const std::vector<std::string> names = itemNames(115);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Button 3"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DownFile 3"), 1);
    // A button without a pressed picture writes no DownFile item; an entry with an empty name is
    // not written in its place.
    EXPECT_EQ(std::count(names.begin(), names.end(), "DownFile 0"), 0);
    // Pages have a counter of their own, and the third page is number 2. Its flag is written
    // although it is off and the page has no buttons.
    EXPECT_EQ(names.back(), "Persistent 2");

    app.readButtonPages(GrowString(""));
    // Still three pages and not six: reading replaces the pages that were there.
    ASSERT_EQ(display.buttonPages.count, 3);
    EXPECT_STREQ(display.buttonPages[1]->name.cStr(), "Second");
    EXPECT_TRUE(display.buttonPages[1]->persistent);
    EXPECT_EQ(display.buttonPages[2]->buttons.count, 0);
    ASSERT_EQ(display.buttonPages[0]->buttons.count, 3);
    // The third button was made with command 32 + 2 and offset 10 * 2.
    EXPECT_EQ(display.buttonPages[0]->buttons[2]->commandId, 34);
    EXPECT_EQ(display.buttonPages[0]->buttons[2]->offsetX, 20);
    EXPECT_EQ(display.buttonPages[0]->buttons[2]->offsetY, -5);
    ASSERT_EQ(display.buttonPages[1]->buttons.count, 1);
    PageButton* back = display.buttonPages[1]->buttons[0];
    EXPECT_EQ(back->commandId, 180);
    EXPECT_EQ(back->anchorXPercent, 33);
    EXPECT_EQ(back->anchorYPercent, 66);
    EXPECT_STREQ(back->upImageFile.cStr(), up.cStr());
    EXPECT_STREQ(back->downImageFile.cStr(), up.cStr());
    // The width was not among the values set above; it comes from the picture, so 4 shows that the
    // file was loaded again and not just named.
    EXPECT_EQ(back->width, 4);
}

TEST_F(InterfaceState, StoredButtonsAreReadSafely)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/user/Preferences/Buttons");
    QDir().mkpath(dir.path() + "/preset");
    // Each picture lies in just one of the two folders, so finding it proves that this particular
    // folder was searched.
    ASSERT_TRUE(writePicture(dir.path() + "/preset/beside.tga"));
    ASSERT_TRUE(writePicture(dir.path() + "/user/Preferences/Buttons/kept.tga"));
    app.userFolder = GrowString((dir.path() + "/user/").toUtf8().constData());

    PrefGroup* group = app.getPrefGroup(115);
    // Clears out what the group held, leaving the handmade items below as the whole input.
    group->deleteItems();
    group->addItem(new OptionsValue(400, GrowString("Button 0"))); // before any page: skipped
    group->addItem(new OptionsValue(GrowString("P"), GrowString("ButtonPage 0"), OptionsValue::TypeString));
    group->addItem(new OptionsValue(400, GrowString("Button 0")));
    // The stored folder does not exist. Only the file name is of use, and it has to be looked up
    // in the preset's folder or the user's.
    group->addItem(new OptionsValue(GrowString("/gone/beside.tga"), GrowString("UpFile 0"), OptionsValue::TypeString));
    group->addItem(new OptionsValue(-3, GrowString("Button 1")));
    group->addItem(new OptionsValue(GrowString("/gone/kept.tga"), GrowString("UpFile 1"), OptionsValue::TypeString));
    // 1e30 is far beyond the range of an int, where a plain conversion from float is undefined.
    // The -2.9 is cut towards zero and gives -2, not -3.
    group->addItem(new OptionsValue(Point3D(1e30f, -2.9f, 0), GrowString("Position 1")));
    group->addItem(new OptionsValue(GrowString("/gone/nowhere.tga"), GrowString("DownFile 1"), OptionsValue::TypeString));

    app.readButtonPages(GrowString((dir.path() + "/preset/").toUtf8().constData()));
    ASSERT_EQ(display.buttonPages.count, 1);
    // Two buttons and not three, as the one placed before the page was dropped.
    ASSERT_EQ(display.buttonPages[0]->buttons.count, 2);
    PageButton* a = display.buttonPages[0]->buttons[0];
    PageButton* b = display.buttonPages[0]->buttons[1];
    // Command numbers that cannot be used fall back to 150, whether too large like 400 or negative
    // like -3, and the button itself is kept.
    EXPECT_EQ(a->commandId, 150);
    EXPECT_EQ(b->commandId, 150);
    EXPECT_EQ(a->width, 4) << "found beside the preset";
    EXPECT_EQ(b->width, 4) << "found in the user's button folder";
    EXPECT_EQ(b->offsetY, -2);
    // A picture found nowhere keeps its name for the next save.
    EXPECT_STREQ(b->downImageFile.cStr(), "/gone/nowhere.tga");
}

TEST_F(InterfaceState, TheDefaultMaterialGoesThroughTheHiddenColourItems)
{
    // This material is static and shared by whatever runs in the same process, so its values are
    // copied first and put back at the end.
    Material* material = Face::defaultMaterial;
    ASSERT_NE(material, nullptr);
    struct Saved {
        float diffuse[4], ambient[4], specular[4], emission[4], shininess;
    } saved;
    std::copy(material->diffuse, material->diffuse + 4, saved.diffuse);
    std::copy(material->ambient, material->ambient + 4, saved.ambient);
    std::copy(material->specular, material->specular + 4, saved.specular);
    std::copy(material->emission, material->emission + 4, saved.emission);
    saved.shininess = material->shininess;
    // Both alphas are moved away from 1 on purpose. The colour items are set with three
    // components, and reading must make the fourth 1 in all four colours.
    material->specular[3] = 0.0f;
    material->emission[3] = 0.25f;
    app.getOption(114, "Default Diffuse")->setColor(0.1f, 0.2f, 0.3f);
    app.getOption(114, "Default Shininess")->setFloat(42.0f);
    app.readDefaultMaterial();
    EXPECT_FLOAT_EQ(material->diffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(material->shininess, 42.0f);
    for (float* color : {material->diffuse, material->ambient, material->specular, material->emission})
        EXPECT_FLOAT_EQ(color[3], 1.0f);
    EXPECT_STREQ(material->name.cStr(), "Default");

    // Now the other way round: a change on the material has to reach the option when it is stored.
    material->ambient[0] = 0.75f;
    app.storeDefaultMaterial();
    EXPECT_FLOAT_EQ(app.getOption(114, "Default Ambient")->colorPtr()[0], 0.75f);
    std::copy(saved.diffuse, saved.diffuse + 4, material->diffuse);
    std::copy(saved.ambient, saved.ambient + 4, material->ambient);
    std::copy(saved.specular, saved.specular + 4, material->specular);
    std::copy(saved.emission, saved.emission + 4, material->emission);
    material->shininess = saved.shininess;
    // Storing once more brings the options back in line with the restored material.
    app.storeDefaultMaterial();
}

TEST_F(InterfaceState, ColourSettingsForTheMaterialAloneTouchNoWindow)
{
    StateWindow open("Material Editor");
    open.shown = true;
    app.allWindows.append(&open);
    // With true neither the main window nor the open tool window may be touched; both counters
    // stay at 0, so the single call with false below accounts for each count of 1.
    app.applyColorSettings(true);
    EXPECT_EQ(window.colorSettings, 0);
    EXPECT_EQ(open.refreshes, 0);
    app.applyColorSettings(false);
    EXPECT_EQ(window.colorSettings, 1);
    EXPECT_EQ(open.refreshes, 1);
    // The application still holds the address of the local window, which is about to go.
    app.allWindows.clear();
}

TEST_F(InterfaceState, UnitSettings)
{
    // The converter is static, so mode and scale carry over from one test to the next unless they
    // are reset.
    UnitConverter& units = *SceneApplicationManager::unitConverter;
    OptionsValue* mode = app.getOption(113, "Units");
    OptionsValue* scale = app.getOption(113, "Unit Scale");
    // One row sets the two options and names what the converter must show afterwards. Choices 2
    // and 3 both lead to English. A scale of 0, -4 or NaN is replaced by 1. NaN needs a row of its
    // own because comparisons such as "less than or equal to 0" are false for it.
    struct Case {
        int index;
        float scale;
        int mode;
        double appliedScale;
    } cases[] = {{0, 2.0f, UnitConverter::Generic, 2.0},   {2, 0.5f, UnitConverter::English, 0.5},
                 {3, 3.0f, UnitConverter::English, 3.0},   {1, 0.0f, UnitConverter::Metric, 1.0},
                 {1, -4.0f, UnitConverter::Metric, 1.0},   {1, NAN, UnitConverter::Metric, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        mode->setChoiceIndex(c.index);
        scale->setFloat(c.scale);
        app.applyUnitSettings();
        EXPECT_EQ(units.mode(), c.mode);
        EXPECT_DOUBLE_EQ(units.scale(), c.appliedScale);
    }
    units.setEnglish();
    units.setScale(2.5);
    app.storeUnitSettings();
    // English is stored as choice 2 although choice 3 selects it as well, so a stored 3 does not
    // survive a trip through the converter.
    EXPECT_EQ(mode->choiceIndex(), 2);
    EXPECT_FLOAT_EQ(scale->floatValue(), 2.5f);
    // Puts converter and options back to plain values, so that English and 2.5 do not leak into
    // later tests.
    units.setMetric();
    units.setScale(1.0);
    mode->setChoiceIndex(0);
    scale->setFloat(1.0f);
}
