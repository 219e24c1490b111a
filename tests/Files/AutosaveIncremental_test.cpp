// Autosave on a clock the test sets (the interval, the rotation of ten files, a failing
// write that must cost no older autosave, nothing of the scene's own state touched) and
// the numbering of Save Incremental.
#include "Base/OptionsValue.h"
#include "Base/SafeFileWrite.h"
#include "Files/IncrementalSave.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/UndoManager.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/TextSceneFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace {

// Shared by the test clock and the fixture. autosaveClock takes a plain function pointer, which
// can capture nothing, so the time has to live at namespace scope.
std::time_t testNow = 0;
std::time_t testClock() { return testNow; }

class AutosaveTest : public ::testing::Test {
protected:
    DispatchScene scene;
    TemporaryFolder folder;
    std::time_t (*savedClock)() = nullptr;
    std::string autosaves;

    void SetUp() override
    {
        // Saved first so that TearDown can put back the clock that was there before. The pointer
        // is static and would otherwise carry the test clock into later tests.
        savedClock = SceneApplicationManager::autosaveClock;
        SceneApplicationManager::autosaveClock = testClock;
        testNow = 1000000;
        // The interval starts at the fake present. With a start time left over from elsewhere, the
        // first command could look overdue or far too early.
        scene.application.lastAutosaveTime = testNow;
        scene.application.buildPreferences();
        scene.application.userFolder = GrowString((folder.path + "/user/").c_str());
        autosaves = folder.path + "/user/Autosaves";
        scene.addCube();
    }
    void TearDown() override
    {
        // Repeats the reset that some tests do themselves, because a failed ASSERT returns from
        // the test early and would leave the failing call installed for the next one.
        SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
        SceneApplicationManager::autosaveClock = savedClock;
        freePreferenceTree(scene.application);
    }

    void setMinutes(int minutes) { scene.application.getOption(113, "Minutes To Autosave")->setInt(minutes); }
    // A command has run this many seconds after the last one.
    void commandAfter(int seconds)
    {
        testNow += seconds;
        // Autosave is checked when a command finishes, so the clock has to move before this call.
        // Moving testNow alone writes nothing.
        scene.application.commandExecuted(221, 0);
    }
    // Gives an empty set while the folder does not exist yet, so the tests can ask before the
    // first autosave. A set also makes the comparison independent of directory order.
    std::set<std::string> autosaveFiles()
    {
        std::set<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(autosaves)).entryList(QDir::Files))
            names.insert(name.toStdString());
        return names;
    }
    // Number 0 is the newest autosave, and higher numbers are older.
    std::string autosave(int n) { return readFileBytes(autosaves + "/save" + std::to_string(n) + ".tnb"); }
};

TEST_F(AutosaveTest, ZeroMinutesNeverWrites)
{
    setMinutes(0);
    // Each step is more than 27 hours, far beyond a normal interval, so only the zero setting can
    // hold the write back.
    for (int i = 0; i < 5; i++)
        commandAfter(100000);
    EXPECT_TRUE(autosaveFiles().empty());
}

TEST_F(AutosaveTest, OnlyMoreThanTheSetMinutesWrite)
{
    EXPECT_EQ(scene.application.getIntOption(113, "Minutes To Autosave"), 15);
    // 15 * 60 is 900 seconds, exactly the interval, and must not write yet. One more second makes
    // 901 and does.
    commandAfter(15 * 60);
    EXPECT_TRUE(autosaveFiles().empty());
    commandAfter(1);
    EXPECT_EQ(autosaveFiles(), std::set<std::string>{"save0.tnb"});
    EXPECT_EQ(lastStatusLine(scene.window), "Autosaved");
    DispatchScene reread;
    ASSERT_FALSE(loadSceneFile((autosaves + "/save0.tnb").c_str(), reread.record).failed());
    EXPECT_EQ(reread.objects.objects.count, 1);
    EXPECT_EQ(checkSceneMeshes(reread), "");
    // The interval starts again at that attempt.
    commandAfter(10 * 60);
    // Only 600 seconds have passed since the autosave at second 901. Measured from the original
    // start it would be 1501, over the limit, and a save1.tnb would appear.
    EXPECT_EQ(autosaveFiles().size(), 1u);
}

TEST_F(AutosaveTest, ElevenAutosavesKeepTheTenNewest)
{
    setMinutes(1);
    std::vector<std::string> written;
    for (int i = 0; i < 11; i++) {
        if (i > 0)
            scene.addCube(); // each autosave differs from the one before
        commandAfter(61);
        // Read straight after the write, while this autosave is still number 0. Entry i therefore
        // holds the bytes of autosave i, oldest first.
        written.push_back(autosave(0));
        ASSERT_FALSE(written.back().empty()) << i;
    }
    std::set<std::string> expected;
    for (int i = 0; i < 10; i++)
        expected.insert("save" + std::to_string(i) + ".tnb");
    EXPECT_EQ(autosaveFiles(), expected);
    // The two orders run opposite ways: save0 must equal written[10], and save9 must equal
    // written[1]. The oldest, written[0], has dropped out.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(autosave(i), written[10 - i]) << i;
}

TEST_F(AutosaveTest, AFailingWriteRotatesNothingAndSaysSo)
{
    setMinutes(1);
    commandAfter(61);
    scene.addCube();
    commandAfter(61);
    // Taken before the failure, so that the contents can be compared as well as the names. A
    // rotation that went ahead would move newest into save1.
    const std::string newest = autosave(0), older = autosave(1);
    SafeFileWrite::systemCalls.fsyncFile = [](int) {
        errno = ENOSPC;
        return -1;
    };
    // Changes the scene so that a save0 replaced by the failed attempt would differ from newest.
    scene.addCube();
    commandAfter(61);
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_EQ(autosaveFiles(), (std::set<std::string>{"save0.tnb", "save1.tnb"}));
    EXPECT_EQ(autosave(0), newest);
    EXPECT_EQ(autosave(1), older);
    // rfind with position 0 matches only at the start of the string, so this tests for a prefix.
    // The reason that follows is left open.
    EXPECT_EQ(lastStatusLine(scene.window).rfind("Autosave failed: ", 0), 0u) << lastStatusLine(scene.window);
}

TEST_F(AutosaveTest, TheScenesOwnFileTitleMarkAndRecentFilesStay)
{
    const std::string own = folder.file("own.tna");
    ASSERT_TRUE(scene.application.saveSceneAs(GrowString(own.c_str()), true, true, false, false, GrowString("Scene")));
    // Leaves the scene modified, as the next line confirms. Without that, an autosave that cleared
    // the mark would go unnoticed.
    scene.commands.commandDispatch(108, "", 0, 0, 0);
    ASSERT_TRUE(scene.commands.isModified());
    const std::string title = scene.window.lastTitle;
    const std::string ownBytes = readFileBytes(own);
    setMinutes(1);
    commandAfter(61);
    EXPECT_EQ(autosaveFiles(), std::set<std::string>{"save0.tnb"});
    EXPECT_STREQ(scene.application.currentFileName.cStr(), own.c_str());
    EXPECT_EQ(scene.window.lastTitle, title);
    EXPECT_TRUE(scene.commands.isModified());
    ASSERT_EQ(scene.application.recentFiles.count, 1);
    EXPECT_STREQ(scene.application.recentFiles[0].cStr(), own.c_str());
    EXPECT_EQ(readFileBytes(own), ownBytes);
}

// ---- Save Incremental

TEST(IncrementalNumbering, NextBaseNames)
{
    struct Case {
        const char* base;
        int maxIndex, padding;
        const char* next;
    };
    // With a maximum of 100, car100 wraps to 001; a maximum of 0 lets car99 go on to 100. Padding
    // is a minimum width, so part7 becomes 008 while a9 with padding -4 simply becomes a10. A
    // padding of 40 is cut to a shorter width.
    const Case cases[] = {
        {"car", 100, 3, "car001"},      {"car001", 100, 3, "car002"},   {"part7", 100, 3, "part008"},
        {"truck2024", 0, 3, "truck2025"}, {"car100", 100, 3, "car001"}, {"car99", 0, 3, "car100"},
        {"a", 100, 0, "a1"},            {"a9", 100, -4, "a10"},
        {"a", 100, 40, "a00000000000000000000000000000001"},
        {"big2147483646", 0, 3, "big2147483647"},
    };
    for (const Case& c : cases) {
        GrowString base(c.base);
        EXPECT_TRUE(nextIncrementalBase(base, c.maxIndex, c.padding)) << c.base;
        EXPECT_STREQ(base.cStr(), c.next) << c.base;
    }
    // This is the largest 32-bit signed value, so adding one would overflow. The call must refuse,
    // even with no maximum set.
    GrowString tooBig("n2147483647");
    EXPECT_FALSE(nextIncrementalBase(tooBig, 0, 3));
}

class SaveIncremental : public AutosaveTest {
protected:
    std::string current() { return scene.application.currentFileName.cStr(); }
    // An ASSERT in a helper returns from the helper only, so after a failed save the calling test
    // still runs on.
    void makeCurrent(const char* name)
    {
        const std::string path = folder.file(name);
        ASSERT_TRUE(scene.application.saveSceneAs(GrowString(path.c_str()), true, true, false, false, GrowString("Scene")));
    }
    // The contents are no scene at all; a name counts as taken because the file exists.
    void touch(const char* name) { writeFileBytes(folder.file(name), "taken"); }
};

TEST_F(SaveIncremental, NumbersTheCurrentFileAndTakesItsPlaceInTheRecentFiles)
{
    makeCurrent("car.tnb");
    scene.commands.commandDispatch(108, "", 0, 0, 0);
    ASSERT_TRUE(scene.application.saveIncremental());
    EXPECT_EQ(current(), folder.file("car001.tnb"));
    EXPECT_FALSE(scene.commands.isModified());
    EXPECT_EQ(scene.window.lastTitle, "car001.tnb");
    // The file was named here, not by the user: the status line says which it is.
    EXPECT_EQ(lastStatusLine(scene.window), "File saved to " + folder.file("car001.tnb"));
    // Each numbered file takes the place of the one before in the recent files.
    scene.application.addRecentFile(GrowString(folder.file("other.tna").c_str()));
    // Added last, so car001 is at the front with other.tna behind it. The next save must replace
    // that front entry, not add a third.
    scene.application.addRecentFile(GrowString(folder.file("car001.tnb").c_str()));
    scene.commands.commandDispatch(272, "", 0, 0, 0);
    EXPECT_EQ(current(), folder.file("car002.tnb"));
    ASSERT_EQ(scene.application.recentFiles.count, 2);
    EXPECT_STREQ(scene.application.recentFiles[0].cStr(), folder.file("car002.tnb").c_str());
    EXPECT_STREQ(scene.application.recentFiles[1].cStr(), folder.file("other.tna").c_str());
    DispatchScene reread;
    ASSERT_FALSE(loadSceneFile(folder.file("car002.tnb").c_str(), reread.record).failed());
    // The cube from SetUp and the object command 108 added.
    EXPECT_EQ(reread.objects.objects.count, 2);
}

TEST_F(SaveIncremental, NamesFromTheCurrentFile)
{
    struct Case {
        const char* current;
        std::vector<const char*> taken;
        int maxIndex, padding;
        const char* next;
    };
    // The cases share one folder, so files from earlier ones remain and the names must not collide
    // by accident. truck2024 appears twice: without a maximum it counts on to 2025, while a
    // maximum of 100 sends it back to 001. van100 wraps too, finds 001 taken and moves on to 002.
    const Case cases[] = {
        {"part7.tna", {}, 100, 3, "part008.tna"},
        {"truck2024.tnb", {}, 0, 3, "truck2025.tnb"},
        {"truck2024.tnb", {}, 100, 3, "truck001.tnb"},
        {"box.tna", {}, 100, 3, "box001.tna"},
        {"car100.tnb", {}, 100, 3, "car001.tnb"},
        {"van100.tnb", {"van001.tnb"}, 100, 3, "van002.tnb"},
        {"pad.tna", {}, 100, 0, "pad1.tna"},
        {"wide.tna", {}, 100, 40, "wide00000000000000000000000000000001.tna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        makeCurrent(c.current);
        for (const char* name : c.taken)
            touch(name);
        // Both options are set in each round because they keep their values from the case before.
        scene.application.getOption(273, "Max Index (0 to disable)")->setInt(c.maxIndex);
        scene.application.getOption(273, "Number Padding")->setInt(c.padding);
        ASSERT_TRUE(scene.application.saveIncremental());
        EXPECT_EQ(current(), folder.file(c.next));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folder.file(c.next))));
    }
}

TEST_F(SaveIncremental, EveryNumberTakenEndsWithAMessage)
{
    makeCurrent("full.tna");
    // A maximum of 3 with all three names on disk leaves the search nothing to find, so it has to
    // stop by itself.
    scene.application.getOption(273, "Max Index (0 to disable)")->setInt(3);
    for (const char* name : {"full001.tna", "full002.tna", "full003.tna"})
        touch(name);
    scene.window.log.clear();
    EXPECT_FALSE(scene.application.saveIncremental());
    EXPECT_EQ(current(), folder.file("full.tna"));
    EXPECT_NE(lastStatusLine(scene.window).find("no free number"), std::string::npos) << lastStatusLine(scene.window);
    // The window logs a save dialog as an entry starting with "save:". None may appear, since
    // running out of numbers ends with the status line alone.
    for (const std::string& entry : scene.window.log)
        EXPECT_EQ(entry.rfind("save:", 0), std::string::npos);
}

TEST_F(SaveIncremental, AFailedWriteOffersTheDialogWithTheNumberedName)
{
    makeCurrent("dish.tna");
    // Makes the rename step fail, so the new file cannot reach its final name.
    SafeFileWrite::systemCalls.renameFile = [](const char*, const char*) {
        errno = EROFS;
        return -1;
    };
    scene.window.log.clear();
    EXPECT_FALSE(scene.application.saveIncremental());
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_EQ(current(), folder.file("dish.tna"));
    bool offered = false;
    // The logged entry holds the dialog title and then the proposed path, which must be the
    // numbered name and not dish.tna.
    for (const std::string& entry : scene.window.log)
        offered = offered || entry == "save:Save Scene:" + folder.file("dish001.tna");
    EXPECT_TRUE(offered);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.file("dish001.tna"))));
}

TEST_F(SaveIncremental, WithoutACurrentFileItIsSaveSceneAs)
{
    // Queued before the call, because the file dialog takes its answer from this list while
    // saveIncremental runs.
    scene.window.fileAnswers.push_back(folder.file("named.tnb"));
    EXPECT_TRUE(scene.application.saveIncremental());
    EXPECT_EQ(current(), folder.file("named.tnb"));
}

} // namespace
