// The preference file: the exact lines the writer makes, the reader's way of taking words
// by position, groups it may and may not fill, the values it keeps within their items'
// limits, and hostile files: too large, an endless element, binary bytes.
#include "Managers/SceneApplicationManager.h"

#include "Base/OptionsValue.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Base/SafeFileWrite.h"
#include "Base/UnitConverter.h"
#include "Managers/InputBindings.h"
#include "Managers/PreferenceFile.h"
#include "Managers/SceneController.h"
#include "Managers/UndoManager.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the bytes as they are, which the layout file with its zero byte needs. A file
// that cannot be opened gives an empty string, not an error.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An existing file is replaced, and the stream closes on return, so the text is complete on disk
// before a reader opens it.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each test gets its own controller, window and temporary folder, so preference changes made
// through app start afresh with the next test. Helpers pass text through real files in that
// folder, which is removed with the fixture.
class PreferenceFile : public ::testing::Test {
protected:
    RecordingApplicationWindow window;
    GrowString folder{""};
    // The controller is given pointers to the window and the folder string, so both are declared
    // before it and outlive it. The app reference below points into the controller.
    SceneController controller{&window, &folder};
    SceneApplicationManager& app = *controller.applicationManager;
    QTemporaryDir dir;

    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // Reads text as a preference file; every group allowed unless one is given.
    bool read(const std::string& text, PrefGroup* only = nullptr)
    {
        const std::string file = path("read.tnp");
        writeText(file, text);
        // An empty list means no restriction, not that nothing is allowed.
        GrowArray<PrefGroup*> allowed;
        if (only)
            allowed.append(only);
        return app.readPreferenceFile(GrowString(file.c_str()), allowed);
    }

    // A group of its own (one the tree never writes), with the given items.
    PrefGroup* scratch(int id)
    {
        // The id need not be in the tree beforehand: the returned group is used at once without a
        // null test. Items left in it are removed so that the tests can rely on item positions and
        // counts.
        PrefGroup* group = app.getPrefGroup(id);
        group->deleteItems();
        return group;
    }

    std::string written(PrefGroup* group)
    {
        GrowArray<PrefGroup*> list;
        list.append(group);
        const std::string file = path("written.tnp");
        // This has to be an EXPECT, since the ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_TRUE(app.writePreferenceFile(list, GrowString(file.c_str())));
        return fileText(file);
    }
};

} // namespace

// An unknown word gives -1, and case counts: \"Float\" is as unknown as \"colour\". The reader
// skips an item with such a type word, as the case with \"Int\" in ReaderCases shows.
TEST_F(PreferenceFile, TypeWordsAreExactAndCaseSensitive)
{
    const struct {
        const char* word;
        int code;
    } cases[] = {{"int", 0},    {"bool", 2},   {"float", 4}, {"choice", 6}, {"string", 8},
                 {"point", 16}, {"color", 10}, {"Float", -1}, {"colour", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(SceneApplicationManager::preferenceTypeCode(GrowString(c.word)), c.code) << c.word;
}

TEST_F(PreferenceFile, WritesOneLinePerItemAndLeavesEmptyGroupsOut)
{
    // The id has no command name, so the group is written with an empty name attribute. A reader
    // still finds it, because groups are matched by id.
    PrefGroup* group = scratch(900001);
    GrowArray<GrowString> choices;
    choices.append(GrowString("a"));
    choices.append(GrowString("b"));
    float rgb[3] = {0.25f, 0.5f, 1.0f};
    group->addItem(new OptionsValue(-7, GrowString("I")));
    group->addItem(new OptionsValue(true, GrowString("B")));
    group->addItem(new OptionsValue(0.5f, GrowString("F")));
    group->addItem(new OptionsValue(1, choices, GrowString("C")));
    // The explicit type tells a plain string from a file name in memory only. Both are written
    // with the type word string.
    group->addItem(new OptionsValue(GrowString("two words"), GrowString("S"), OptionsValue::TypeString));
    group->addItem(new OptionsValue(GrowString("/a/b.png"), GrowString("N"), OptionsValue::TypeFileName));
    group->addItem(new OptionsValue(rgb, GrowString("K"), false));
    group->addItem(new OptionsValue(Point3D(1, 2, 3), GrowString("P")));
    // This last item has no line in the expected text: the writer leaves its kind out, although
    // the group is written.
    group->addItem(new OptionsValue(190, GrowString("Render"), GrowString("Go"), false));
    PrefGroup* empty = scratch(900002);

    // The empty group comes first in the list, so the check also shows that leaving it out does
    // not stop the groups after it.
    GrowArray<PrefGroup*> list;
    list.append(empty);
    list.append(group);
    const std::string file = path("lines.tnp");
    ASSERT_TRUE(app.writePreferenceFile(list, GrowString(file.c_str())));
    EXPECT_EQ(fileText(file), "<preffile>\n"
                              "<prefgrp name=\"\" id=\"900001\">\n"
                              "\t<item type=\"int\" name=\"I\" val=\"-7\"></item>\n"
                              "\t<item type=\"bool\" name=\"B\" val=\"1\"></item>\n"
                              "\t<item type=\"float\" name=\"F\" val=\"0.500000\"></item>\n"
                              "\t<item type=\"choice\" name=\"C\" val=\"1\"></item>\n"
                              "\t<item type=\"string\" name=\"S\" val=\"two words\"></item>\n"
                              "\t<item type=\"string\" name=\"N\" val=\"/a/b.png\"></item>\n"
                              "\t<item type=\"color\" name=\"K\" val=\"0.250000 0.500000 1.000000\"></item>\n"
                              "\t<item type=\"point\" name=\"P\" val=\"1.000000 2.000000 3.000000\"></item>\n"
                              "</prefgrp>\n"
                              "</preffile>\n");

    // With nothing to write, the file is still made and holds just the outer element. It replaces
    // the longer file from above, so no old lines may remain.
    GrowArray<PrefGroup*> onlyEmpty;
    onlyEmpty.append(empty);
    ASSERT_TRUE(app.writePreferenceFile(onlyEmpty, GrowString(file.c_str())));
    EXPECT_EQ(fileText(file), "<preffile>\n</preffile>\n");
}

TEST_F(PreferenceFile, GroupsAreWrittenUnderTheirCommandNames)
{
    const std::string text = written(app.getPrefGroup(273));
    EXPECT_NE(text.find("<prefgrp name=\"Save Incremental Options\" id=\"273\">\n"), std::string::npos);
}

// Values that once did not survive a write and a read: tiny floats, quotes, brackets,
// ampersands. Blanks always did.
TEST_F(PreferenceFile, TinyFloatsAndMarkupCharactersRoundTrip)
{
    // The fourth text already looks like an escaped quote. It survives only if its own ampersand
    // is escaped on writing, as otherwise it would come back as a quote character.
    const char* const texts[] = {"say \"hi\"", "a > b < c", "fish & chips", "&quot; stays", "two  blanks  inside", ""};
    PrefGroup* group = scratch(900003);
    OptionsValue* tiny = new OptionsValue(1e-7f, GrowString("Tiny"));
    OptionsValue* normal = new OptionsValue(0.25f, GrowString("Normal"));
    group->addItem(tiny);
    group->addItem(normal);
    // Each text is also the item's name, so the name attribute goes through the same escaping as
    // the value, and the item is found again only if its name survives.
    for (const char* text : texts)
        group->addItem(new OptionsValue(GrowString(text), GrowString(text), OptionsValue::TypeString));
    const std::string text = written(group);
    // Six decimals would turn 1e-7 into 0.000000. The writer therefore uses nine significant
    // digits here, enough to restore any float exactly, while 0.25 keeps the short form.
    EXPECT_NE(text.find("val=\"1.00000001e-07\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"Normal\" val=\"0.250000\""), std::string::npos);

    // Every value is changed before the read, so a match afterwards can come only from the file.
    tiny->setFloat(5);
    normal->setFloat(5);
    for (int i = 2; i < group->itemCount(); i++)
        group->item(i)->setString(GrowString("changed"));
    ASSERT_TRUE(read(text));
    EXPECT_FLOAT_EQ(tiny->floatValue(), 1e-7f);
    EXPECT_FLOAT_EQ(normal->floatValue(), 0.25f);
    // The two floats take positions 0 and 1, so text i is item i + 2. The last text is empty: a
    // value word with nothing between its quotes is read as an empty string, unlike an item with
    // no value word.
    for (int i = 0; i < int(std::size(texts)); i++)
        EXPECT_STREQ(group->item(i + 2)->stringValue().cStr(), texts[i]);
}

// One file, read into the tree, per case; each case checks what it changed.
TEST_F(PreferenceFile, ReaderCases)
{
    PrefGroup* own = scratch(900010);
    OptionsValue* number = new OptionsValue(5, GrowString("Number"));
    own->addItem(number);
    // With this off, an item whose name the group does not hold is skipped instead of added, so
    // the count in the \"Other\" case stays 1.
    own->setAcceptsUnknownItems(false);
    OptionsValue* undo = app.getOption(113, "Undo Level");
    ASSERT_NE(undo, nullptr);
    OptionsValue* units = app.getOption(113, "Units");
    ASSERT_NE(units, nullptr);
    OptionsValue* grid = app.getOption(114, "Grid");
    ASSERT_NE(grid, nullptr);

    // Several texts have no outer preffile element, and some leave elements unclosed. The reader
    // goes by the prefgrp and item elements it meets, so these still count as readable files.
    struct Case {
        const char* name;
        std::string text;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"an item before any group goes nowhere",
         "<preffile><item type=\"int\" name=\"Number\" val=\"9\"></item>"
         "<prefgrp name=\"x\" id=\"900010\"></prefgrp></preffile>",
         [&] { EXPECT_EQ(number->intValue(), 5); }},
        {"words are taken by position: name before type is misread",
         "<prefgrp name=\"x\" id=\"900010\"><item name=\"Number\" type=\"int\" val=\"9\"></item></prefgrp>",
         [&] { EXPECT_EQ(number->intValue(), 5); }},
        {"the group's name attribute is ignored",
         "<prefgrp name=\"Anything\" id=\"900010\"><item type=\"int\" name=\"Number\" val=\"9\"></item></prefgrp>",
         [&] { EXPECT_EQ(number->intValue(), 9); }},
        {"blanks, tabs and line ends between words",
         "<prefgrp\n\tname=\"x\"   id=\"900010\">\n<item\ttype=\"int\"\n name=\"Number\"  val=\"11\"></item>",
         [&] { EXPECT_EQ(number->intValue(), 11); }},
        {"a capital type word skips the item",
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"Int\" name=\"Number\" val=\"9\"></item></prefgrp>",
         [&] { EXPECT_EQ(number->intValue(), 5); }},
        {"a group that takes no new items skips unknown names",
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"int\" name=\"Other\" val=\"9\"></item></prefgrp>",
         [&] { EXPECT_EQ(own->itemCount(), 1); }},
        {"an element without a value word is left out",
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"int\" name=\"Number\"></item></prefgrp>",
         [&] { EXPECT_EQ(number->intValue(), 5); }},
        {"text that is no number reads as 0",
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"int\" name=\"Number\" val=\"many\"></item></prefgrp>",
         [&] { EXPECT_EQ(number->intValue(), 0); }},
        {"a number below the item's minimum stops there",
         "<prefgrp name=\"x\" id=\"113\"><item type=\"int\" name=\"Undo Level\" val=\"-5\"></item></prefgrp>",
         [&] { EXPECT_EQ(undo->intValue(), 1); }},
        {"a choice index outside the choices is ignored",
         "<prefgrp name=\"x\" id=\"113\"><item type=\"choice\" name=\"Units\" val=\"9\"></item></prefgrp>",
         [&] { EXPECT_EQ(units->choiceIndex(), 0); }},
        {"a colour with two numbers has blue 0",
         "<prefgrp name=\"x\" id=\"114\"><item type=\"color\" name=\"Grid\" val=\"0.5 0.25\"></item></prefgrp>",
         [&] {
             EXPECT_FLOAT_EQ(grid->colorPtr()[0], 0.5f);
             EXPECT_FLOAT_EQ(grid->colorPtr()[1], 0.25f);
             // The missing third number sets blue to 0; the colour's earlier blue is not kept.
             EXPECT_FLOAT_EQ(grid->colorPtr()[2], 0.0f);
         }},
        {"an id of 2^31 and NaN values change nothing they should not",
         "<prefgrp name=\"x\" id=\"2147483648\"><item type=\"float\" name=\"F\" val=\"nan\"></item></prefgrp>"
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"int\" name=\"Number\" val=\"1e300\"></item></prefgrp>",
         [&] {
             // Numbers too large for an int stop at 2147483647. This applies to the value 1e300
             // and also to the group id 2^31, which is why the new group is looked up under
             // 2147483647 below.
             EXPECT_EQ(number->intValue(), 2147483647);
             OptionsValue* f = app.getOption(2147483647, "F");
             ASSERT_NE(f, nullptr);
             // The word nan is stored as 0, so no NaN gets into the tree.
             EXPECT_EQ(f->floatValue(), 0.0f);
         }},
        {"a legacy unescaped ampersand reads as written",
         "<prefgrp name=\"x\" id=\"900011\"><item type=\"string\" name=\"S\" val=\"a&b\"></item></prefgrp>",
         [&] { EXPECT_STREQ(app.getStringOption(900011, "S").cStr(), "a&b"); }},
        {"a file ending inside an element drops that element",
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"int\" name=\"Number\" val=\"9\"",
         [&] { EXPECT_EQ(number->intValue(), 5); }},
        {"unbalanced quotes keep the rest in one word",
         "<prefgrp name=\"x\" id=\"900010\"><item type=\"int name=\"Number\" val=\"9\"></item>",
         [&] { EXPECT_EQ(number->intValue(), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so the values are reset before each. Number starts at 5, which
        // is what the cases expect when their item must be ignored, and Undo Level starts at 10,
        // so the 1 in its case can come only from the minimum.
        number->setInt(5);
        undo->setInt(10);
        units->setChoiceIndex(0);
        // The read succeeds for every case, broken markup included. Bad content costs single items
        // and does not make the whole read fail.
        ASSERT_TRUE(read(c.text));
        c.check();
    }
    undo->setInt(10);
    grid->setColor(0.2f, 0.2f, 0.2f);
}

TEST_F(PreferenceFile, AGroupTheTreeLacksTakesTheFilesItemsWithTheirTypes)
{
    ASSERT_TRUE(read("<prefgrp name=\"Nothing\" id=\"900020\">"
                     "<item type=\"choice\" name=\"C\" val=\"2\"></item>"
                     "<item type=\"point\" name=\"P\" val=\"1 2 3\"></item>"
                     "<item type=\"color\" name=\"K\" val=\"0.5 0.5 0.5\"></item></prefgrp>"));
    PrefGroup* group = app.getPrefGroup(900020);
    ASSERT_EQ(group->itemCount(), 3);
    EXPECT_TRUE(group->acceptsUnknownItems());
    // The file gives only the index of a choice and not the list it points into, so a choice
    // without an existing item is kept as a plain int.
    EXPECT_EQ(group->item(0)->type(), OptionsValue::TypeInt);
    EXPECT_EQ(group->item(0)->intValue(), 2);
    EXPECT_EQ(group->item(1)->type(), OptionsValue::TypePoint);
    EXPECT_FLOAT_EQ(group->item(1)->pointValue().z, 3.0f);
    EXPECT_EQ(group->item(2)->type(), OptionsValue::TypeColor);
    // The choice is written back as an int.
    EXPECT_NE(written(group).find("<item type=\"int\" name=\"C\" val=\"2\">"), std::string::npos);
}

TEST_F(PreferenceFile, AKeyboardGroupWithoutItemsLeavesNoShortcuts)
{
    KeyShortcut s;
    s.key = 'K';
    s.modifierCode = 1;
    s.commandId = 97;
    app.inputBindings()->shortcuts.append(s);
    // Storing puts the shortcut into the preference group as well, so the read has both the live
    // list and the stored items to empty.
    app.storeShortcuts();
    // Other groups keep their items when the file names them without any, as the first of the
    // ReaderCases shows. For the keyboard group an empty element means that there are no
    // shortcuts.
    ASSERT_TRUE(read("<preffile><prefgrp name=\"Keyboard Settings\" id=\"116\"></prefgrp></preffile>"));
    EXPECT_EQ(app.inputBindings()->shortcuts.count, 0);
    EXPECT_EQ(app.getPrefGroup(116)->itemCount(), 0);
    // Loading again from the group would bring the shortcut back if the read had cleared only the
    // live list.
    app.loadShortcuts();
    EXPECT_EQ(app.inputBindings()->shortcuts.count, 0);
}

TEST_F(PreferenceFile, AnAllowedListKeepsEveryOtherGroupOut)
{
    // -1 marks a free slot, so the 9010 checked below must come from the file.
    app.inputBindings()->mouseBindings[0] = -1;
    OptionsValue* undo = app.getOption(113, "Undo Level");
    undo->setInt(10);
    ASSERT_TRUE(read("<prefgrp name=\"General Settings\" id=\"113\"><item type=\"int\" name=\"Undo Level\" val=\"3\"></item></prefgrp>"
                     "<prefgrp name=\"Mouse Settings\" id=\"217\"><item type=\"int\" name=\"LMB\" val=\"9010\"></item></prefgrp>",
                     app.getPrefGroup(217)));
    // The item for group 113 is well formed and comes first in the file; it is left out only
    // because the list holds group 217 alone.
    EXPECT_EQ(undo->intValue(), 10);
    // The read carries the value into the live bindings by itself, with no separate load call.
    EXPECT_EQ(app.inputBindings()->mouseBindings[0], 9010);
    EXPECT_EQ(app.findMouseBinding(0, 0), 9010);
}

// A file naming thousands of groups the program does not know: a preset read (an allowed
// list) makes none of them, the settings file read keeps only so many and says so.
TEST_F(PreferenceFile, GroupsOfUnknownIdsAreMadeOnlyByAWholeReadAndOnlySoMany)
{
    std::string text = "<preffile>";
    // This makes 3000 groups, far more than the 256 allowed below. The known group 217 comes after
    // them all, so it is read only if the reader carries on past the groups it refuses.
    for (int id = 2000000; id < 2003000; id++)
        text += "<prefgrp name=\"G\" id=\"" + std::to_string(id) + "\"><item type=\"int\" name=\"a\" val=\"1\"></item></prefgrp>";
    text += "<prefgrp name=\"Mouse Settings\" id=\"217\"><item type=\"int\" name=\"LMB\" val=\"9010\"></item></prefgrp>";
    text += "</preffile>";
    // The count is taken before both reads. The first must leave it as it is, so the same number
    // serves as the base for the second.
    const int before = app.preferenceGroups.count;
    ASSERT_TRUE(read(text, app.getPrefGroup(217)));
    EXPECT_EQ(app.preferenceGroups.count, before);
    EXPECT_EQ(app.inputBindings()->mouseBindings[0], 9010);

    window.log.clear();
    // The first read left 9010 here. Another value makes sure that the second read has to set it
    // again.
    app.inputBindings()->mouseBindings[0] = 5;
    ASSERT_TRUE(read(text));
    const int made = app.preferenceGroups.count - before;
    EXPECT_GT(made, 0);
    EXPECT_LE(made, 256);
    bool told = false;
    for (const std::string& line : window.log)
        told = told || line.find("unknown groups") != std::string::npos;
    EXPECT_TRUE(told);
    // A group made by the file keeps its items; the known groups after them are still read.
    EXPECT_EQ(app.getPrefGroup(2000000)->itemCount(), 1);
    EXPECT_EQ(app.inputBindings()->mouseBindings[0], 9010);
}

TEST_F(PreferenceFile, AnUnreadableFileChangesNothingAndRefreshesNothing)
{
    const int redraws = window.redraws;
    EXPECT_FALSE(app.readPreferenceFile(GrowString(path("missing.tnp").c_str()), GrowArray<PrefGroup*>()));
    // A folder exists but cannot be read as a file. It fails like the missing file, except that it
    // also puts a message in the log.
    EXPECT_FALSE(app.readPreferenceFile(GrowString(dir.path().toUtf8().constData()), GrowArray<PrefGroup*>()));
    EXPECT_EQ(window.redraws, redraws);
    // The folder is told, the missing file is not.
    int told = 0;
    for (const std::string& entry : window.log)
        told += entry.rfind("status:", 0) == 0;
    EXPECT_EQ(told, 1);
}

TEST_F(PreferenceFile, OversizedFilesAndElementsAreRefusedWithAMessage)
{
    // A file over the limit is not read at all.
    {
        const std::string big = path("big.tnp");
        std::ofstream out(big, std::ios::binary);
        const std::string line = "<prefgrp name=\"x\" id=\"113\"><item type=\"int\" name=\"Undo Level\" val=\"3\"></item>\n";
        // The loop still writes a line when the total equals the limit, so the file ends up larger
        // than maxFileBytes. Each line is valid by itself and would set Undo Level to 3 if any
        // part were read.
        for (int64_t written = 0; written <= PreferenceSource::maxFileBytes; written += int64_t(line.size()))
            out << line;
    }
    OptionsValue* undo = app.getOption(113, "Undo Level");
    undo->setInt(10);
    EXPECT_FALSE(app.readPreferenceFile(GrowString(path("big.tnp").c_str()), GrowArray<PrefGroup*>()));
    EXPECT_EQ(undo->intValue(), 10);
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log.back().rfind("status:", 0), 0u);

    // An element that never ends within a megabyte ends the reading there.
    std::string text = "<prefgrp name=\"x\" id=\"113\"><item type=\"int\" name=\"Undo Level\" val=\"4\"></item><item ";
    // The item before the long element carries 4 and the one after it 5. Ending with 4 shows that
    // reading stops at the long element but keeps what came before.
    text += std::string(size_t(PreferenceSource::maxElementBytes) + 10, 'x');
    text += "><item type=\"int\" name=\"Undo Level\" val=\"5\"></item>";
    // Unlike the oversized file, this read returns true, because the part before the limit was
    // applied.
    ASSERT_TRUE(read(text));
    EXPECT_EQ(undo->intValue(), 4);
    bool told = false;
    // The whole log is searched, since it still holds the message about the large file and the new
    // one need not be last.
    for (const std::string& entry : window.log)
        told = told || entry.find("element over 1 MB") != std::string::npos;
    EXPECT_TRUE(told);
    undo->setInt(10);
}

TEST_F(PreferenceFile, StartUpFreesEveryMouseSlotAndReadsTheSettingsFile)
{
    QDir().mkpath(dir.path() + "/Preferences");
    app.userFolder = GrowString((dir.path() + "/").toUtf8().constData());
    // Every slot gets a value that is neither free nor in the file, so a -1 afterwards shows that
    // start-up cleared the slot.
    for (int& slot : app.inputBindings()->mouseBindings)
        slot = 3;
    writeText(path("Preferences/tarndata.tnp"),
              "<prefgrp name=\"Mouse Settings\" id=\"217\"><item type=\"int\" name=\"SU\" val=\"228\"></item></prefgrp>");
    EXPECT_TRUE(app.readPreferenceFiles());
    // The file names one slot, SU, which is index 28. It must hold 228 and every other slot must
    // be free.
    for (int i = 0; i < InputBindings::mouseSlotCount; i++)
        EXPECT_EQ(app.inputBindings()->mouseBindings[i], i == 28 ? 228 : -1) << i;
}

TEST_F(PreferenceFile, TheCloseWriteGoesAsideAndKeepsTheOldFileWhenItCannotBeWritten)
{
    QDir().mkpath(dir.path() + "/Preferences");
    app.userFolder = GrowString((dir.path() + "/").toUtf8().constData());
    // The layout has a zero byte in the middle. The explicit length of 4 keeps it, where a plain
    // literal would stop after two bytes.
    window.layout = std::string("\x01\x02\0\x03", 4);
    GrowString reason;
    ASSERT_TRUE(app.writePreferenceFiles(&reason)) << reason.cStr();
    const std::string settings = fileText(path("Preferences/tarndata.tnp"));
    EXPECT_EQ(settings.rfind("<preffile>\n", 0), 0u);
    EXPECT_EQ(fileText(path("Preferences/windowdata.dat")), window.layout);

    // The layout goes back to the window as it was written.
    EXPECT_TRUE(app.readWindowLayout(GrowString(path("Preferences/windowdata.dat").c_str())));
    EXPECT_EQ(window.restoredLayout, window.layout);

    // A rename that fails (a full disk, a read-only folder): both files stay as they were,
    // and the reason is told.
    app.getOption(113, "Undo Level")->setInt(7);
    // The call table is shared by the whole program. The replacement fails as a real rename would,
    // with errno set and -1 returned, which happens after the new content has been written aside.
    SafeFileWrite::systemCalls.renameFile = [](const char*, const char*) {
        errno = EROFS;
        return -1;
    };
    EXPECT_FALSE(app.writePreferenceFiles(&reason));
    // The real calls are put back before anything is checked, so a failed check cannot leave the
    // replacement in place for later tests.
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(fileText(path("Preferences/tarndata.tnp")), settings);
    // The two files are the settings and the window layout; a third would be a temporary file left
    // by the failed write.
    EXPECT_EQ(QDir(dir.path() + "/Preferences").entryList(QDir::Files).size(), 2) << "temporary files left";
    app.getOption(113, "Undo Level")->setInt(10);
    // A missing folder fails the same way.
    app.userFolder = GrowString((dir.path() + "/none/").toUtf8().constData());
    EXPECT_FALSE(app.writePreferenceFiles(&reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(PreferenceFile, ClosingTellsASettingsFileThatCouldNotBeWrittenAndStillCloses)
{
    app.userFolder = GrowString((dir.path() + "/none/").toUtf8().constData());
    // The close request returns true although saving failed: the user is told, but is not kept
    // from closing.
    EXPECT_TRUE(controller.requestClose());
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log.back().rfind("message:Your settings could not be saved: ", 0), 0u) << window.log.back();
}

TEST_F(PreferenceFile, EveryElementYieldsKeyAndValueTokens)
{
    // Text outside the angle brackets is skipped, and blanks inside quotes do not split a word.
    // The quote before i is never closed, yet the > still ends the element.
    const char text[] = "junk <a b=\"c d\" e= =f \"g\"h=\"i> <> tail <x";
    // One is taken off the size to leave out the literal's closing zero byte, which is not part of
    // the file's text.
    PreferenceSource source(text, int64_t(sizeof text - 1));
    GrowArray<GrowString> tokens;
    ASSERT_TRUE(SceneApplicationManager::readPreferenceElement(source, tokens));
    // Each word gives two tokens, so five words make ten. The key is what stands before the equals
    // sign, the value what stands between the first pair of quotes in the word. So =f has an empty
    // key and, without quotes, an empty value, while the last word takes g from its key part.
    const char* const expected[] = {"a", "", "b", "c d", "e", "", "", "", "\"g\"h", "g"};
    ASSERT_EQ(tokens.count, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_STREQ(tokens[i].cStr(), expected[i]) << i;
    // The empty element counts as read but gives no tokens. The count of 0 also shows that the
    // reader clears the ten tokens of the previous call.
    ASSERT_TRUE(SceneApplicationManager::readPreferenceElement(source, tokens));
    EXPECT_EQ(tokens.count, 0);
    // The text ends before <x is closed, so there is no further element. This false is what ends a
    // reading loop.
    EXPECT_FALSE(SceneApplicationManager::readPreferenceElement(source, tokens));
}
