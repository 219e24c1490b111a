/*
 * Exercises saving through a temporary file beside the target: a writer fills the temporary, which
 * then replaces the target, so a failed save leaves the old content. Most tests call
 * writeFileSafely with a lambda as the writer; others drive SafeFileWrite by hand, in the order
 * begin, addCompanion, writing, commit. The fixture gives each test a folder of its own. The
 * system calls used for saving sit in the static SafeFileWrite::systemCalls, which some tests
 * replace and which must be set back to posixCalls, as it is shared by the whole process.
 */
#include "Base/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

namespace {

// A file that cannot be opened reads as an empty string, so this alone does not tell a missing
// file from an empty one.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Returns the names as a set, so the order of the listing does not matter. Tests compare the whole
// set, which exposes a leftover temporary whatever its name. A folder that cannot be opened gives
// an empty set.
std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

class SafeFileWriteTest : public ::testing::Test {
protected:
    std::string folder;
    std::string target;
    const std::string oldContent = "old content\n";

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array, and the folder's name is read from it afterwards.
        char pattern[] = "/tmp/tarn-safe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        target = folder + "/scene.tna";
        writeAll(target, oldContent);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, perhaps with failing calls still in place.
        // Resetting them here keeps them from reaching the next test.
        SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
        // The names are collected before the first removal. Subfolders are removed only when
        // empty, so a test that fills one has to empty it itself, or the rmdir below fails.
        for (const std::string& name : entries(folder))
            std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
};

bool writeText(const GrowString& path, const std::string& text)
{
    std::ofstream out(path.cStr(), std::ios::binary | std::ios::trunc);
    out << text;
    // Closed by hand before the check, because buffered bytes are written only now and a full disk
    // may not show up earlier.
    out.close();
    return !out.fail();
}

TEST_F(SafeFileWriteTest, temporaryNameLiesBesideTheTarget)
{
    // The number is padded to at least five digits, so 4711 becomes 04711; longer numbers stay
    // whole.
    EXPECT_STREQ(SafeFileWrite::temporaryNameFor(GrowString("/home/u/scene.tna"), 4711).cStr(),
                 "/home/u/_temptarnfileA04711_scene.tna");
    EXPECT_STREQ(SafeFileWrite::temporaryNameFor(GrowString("scene.tna"), 4711).cStr(),
                 "scene.tna_temptarnfileA04711_scene.tna");
    EXPECT_STREQ(SafeFileWrite::containingFolder(GrowString("/home/u/scene.tna")).cStr(), "/home/u");
    EXPECT_STREQ(SafeFileWrite::containingFolder(GrowString("scene.tna")).cStr(), ".");
}

TEST_F(SafeFileWriteTest, successReplacesTheTargetAndLeavesNoTemporary)
{
    GrowString reason;
    ASSERT_TRUE(writeFileSafely(
        GrowString(target.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "new\n"); }, &reason))
        << reason.cStr();
    EXPECT_EQ(readAll(target), "new\n");
    EXPECT_EQ(entries(folder), std::set<std::string>{"scene.tna"});
}

TEST_F(SafeFileWriteTest, aTakenTemporaryNameDrawsAnother)
{
    // Every name the first draws would give is taken; the layer must not write into it.
    std::srand(1234);
    // Seeding alike twice makes the save draw this same number first. The modulus has to match the
    // one the save uses, or the name taken here is never tried and the test no longer reaches the
    // collision.
    const int first = std::rand() % 10000000;
    const std::string taken = SafeFileWrite::temporaryNameFor(GrowString(target.c_str()), first).cStr();
    writeAll(taken, "someone else's");
    std::srand(1234);
    SafeFileWrite write{GrowString(target.c_str())};
    GrowString reason;
    ASSERT_TRUE(write.begin(&reason));
    EXPECT_STRNE(write.temporaryPath().cStr(), taken.c_str());
    write.abandon();
    EXPECT_EQ(readAll(taken), "someone else's");
    std::remove(taken.c_str());
}

// Stands in for both fsync and close, which have the same signature. errno is set as a real
// failure would set it.
int failingCall(int) { errno = EIO; return -1; }
// EXDEV is what rename reports when the two paths lie on different file systems.
int failingRename(const char*, const char*) { errno = EXDEV; return -1; }
TEST_F(SafeFileWriteTest, everyFailureLeavesTheTargetAndNoTemporary)
{
    struct Case {
        const char* name;
        std::function<bool(const GrowString&, GrowString*)> writer;
        SafeFileSystemCalls calls;
        // Only a part of the message is compared, so the rest of its wording stays free.
        const char* reasonPart;
    };
    const auto good = [](const GrowString& t, GrowString*) { return writeText(t, "whole new file\n"); };
    const SafeFileSystemCalls posix = SafeFileWrite::posixCalls;
    const Case cases[] = {
        {"writer false", [](const GrowString&, GrowString*) { return false; }, posix, "Could not write"},
        {"failure after n bytes",
         [](const GrowString& t, GrowString* why) {
             // Leaves a partly written temporary, four bytes long, and gives its own reason. That
             // text has to reach the caller, and the partial file has to go.
             writeText(t, "half");
             *why = "disk full after 4 bytes";
             return false;
         },
         posix, "after 4 bytes"},
        {"fsync fails", good, {failingCall, ::close, ::rename}, "Could not write to disk"},
        {"close fails", good, {::fsync, failingCall, ::rename}, "Could not close"},
        {"rename fails", good, {::fsync, ::close, failingRename}, "Could not replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for this case alone and put back right after the save. Three cases fail inside these
        // calls, the first two in the writer, and all must leave the same state.
        SafeFileWrite::systemCalls = c.calls;
        GrowString reason;
        EXPECT_FALSE(writeFileSafely(GrowString(target.c_str()), c.writer, &reason));
        SafeFileWrite::systemCalls = posix;
        EXPECT_NE(std::string(reason.cStr()).find(c.reasonPart), std::string::npos) << reason.cStr();
        EXPECT_EQ(readAll(target), oldContent);
        EXPECT_EQ(entries(folder), std::set<std::string>{"scene.tna"});
    }
}

TEST_F(SafeFileWriteTest, aFolderThatCannotBeWrittenIsRefused)
{
    GrowString reason;
    // The temporary would lie in the missing folder, so creating it fails for any user. That is
    // why this half runs before the super-user is let off.
    const std::string missing = folder + "/no such folder/scene.tna";
    EXPECT_FALSE(writeFileSafely(
        GrowString(missing.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "x"); }, &reason));
    EXPECT_NE(std::string(reason.cStr()).find("Could not create"), std::string::npos) << reason.cStr();
    if (geteuid() == 0)
        return; // permission bits do not bind the super-user
    // Without write permission on the folder no temporary can be created, although the target
    // itself is writable. The permission must come back before TearDown, which could not delete
    // the files otherwise.
    chmod(folder.c_str(), 0555);
    EXPECT_FALSE(writeFileSafely(
        GrowString(target.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "x"); }, &reason));
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(readAll(target), oldContent);
}

TEST_F(SafeFileWriteTest, aFullDiskInAChildLeavesTheTarget)
{
    // The limit and the ignored signal hold for a whole process, so they are set in a child and
    // the tests that follow are not affected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files may grow to 1000 bytes: the write of a larger one fails as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // With the signal at its default, going over the limit would kill the child; ignored, it
        // makes the write fail with an error the save can report.
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        GrowString reason;
        const bool saved = writeFileSafely(
            GrowString(target.c_str()),
            [](const GrowString& t, GrowString*) { return writeText(t, std::string(100000, 'z')); }, &reason);
        // Ends the child without returning to the test framework, whose TearDown would delete the
        // folder the parent has yet to check. Code 0 means that the save was refused.
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so this must hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(target), oldContent);
    EXPECT_EQ(entries(folder), std::set<std::string>{"scene.tna"});
}

TEST_F(SafeFileWriteTest, companionsArePutInPlaceAfterTheMainFile)
{
    const std::string companion = folder + "/scene.mtl";
    SafeFileWrite write{GrowString(target.c_str())};
    GrowString reason;
    ASSERT_TRUE(write.begin(&reason));
    // Answers the path of the companion's own temporary, which the caller fills. The test takes an
    // empty path as failure.
    const GrowString companionTemporary = write.addCompanion(GrowString(companion.c_str()), &reason);
    ASSERT_GT(companionTemporary.length(), 0);
    writeText(write.temporaryPath(), "main");
    writeText(companionTemporary, "materials");
    // Until the commit neither final file exists in its new form.
    EXPECT_EQ(readAll(target), oldContent);
    EXPECT_EQ(entries(folder).count("scene.mtl"), 0u);
    ASSERT_TRUE(write.commit(&reason)) << reason.cStr();
    EXPECT_EQ(readAll(target), "main");
    EXPECT_EQ(readAll(companion), "materials");
    EXPECT_EQ(entries(folder), (std::set<std::string>{"scene.tna", "scene.mtl"}));

    // A failing main file leaves the companion's old content too.
    SafeFileWrite failing{GrowString(target.c_str())};
    ASSERT_TRUE(failing.begin(&reason));
    writeText(failing.addCompanion(GrowString(companion.c_str()), &reason), "other materials");
    // Every rename fails from here on, so neither final file may change. The folder listing at the
    // end shows that both temporaries are gone as well.
    SafeFileWrite::systemCalls = {::fsync, ::close, failingRename};
    EXPECT_FALSE(failing.commit(&reason));
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_EQ(readAll(companion), "materials");
    EXPECT_EQ(entries(folder), (std::set<std::string>{"scene.tna", "scene.mtl"}));
}

TEST_F(SafeFileWriteTest, aReaderDuringManySavesSeesAWholeFile)
{
    // The texts differ in letter and length, so a cut, mixed or empty file equals neither of them.
    const std::string a(20000, 'a'), b(3000, 'b');
    writeAll(target, a);
    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (int i = 0; i < 150; i++) {
            const std::string& text = i % 2 ? a : b;
            // The reason may be null when the caller does not want it.
            writeFileSafely(
                GrowString(target.c_str()), [&](const GrowString& t, GrowString*) { return writeText(t, text); },
                nullptr);
        }
        done = true;
    });
    int reads = 0;
    // The second condition forces one read even if all 150 saves finish before the loop starts.
    while (!done || reads == 0) {
        const std::string seen = readAll(target);
        // A moment without a target would fail here too, since a file that cannot be opened reads
        // as empty.
        EXPECT_TRUE(seen == a || seen == b) << "a read saw " << seen.size() << " bytes";
        reads++;
    }
    saver.join();
    EXPECT_GT(reads, 0);
}


// A save through a symbolic link writes the file behind it; the link stays a link.
TEST_F(SafeFileWriteTest, aLinkedTargetIsWrittenThroughAndStaysALink)
{
    ASSERT_EQ(mkdir((folder + "/real").c_str(), 0755), 0);
    struct Case {
        const char* name;
        // The save goes to the first link; any others are further steps of the chain.
        std::vector<std::pair<std::string, std::string>> links; // (link, what it holds)
        std::string behind;                                      // the file that gets the content
    };
    const Case cases[] = {
        {"absolute", {{"a.tna", folder + "/real/a.tna"}}, folder + "/real/a.tna"},
        {"relative", {{"b.tna", "real/b.tna"}}, folder + "/real/b.tna"},
        {"a chain of two", {{"c.tna", "c2.tna"}, {"c2.tna", "real/c.tna"}}, folder + "/real/c.tna"},
        {"dangling", {{"d.tna", "real/d.tna"}}, folder + "/real/d.tna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dangling link has no file behind it yet, so the save must create one where the link
        // points.
        if (std::string(c.name) != "dangling")
            writeAll(c.behind, "old");
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(symlink(to.c_str(), (folder + "/" + link).c_str()), 0);
        const std::string first = folder + "/" + c.links[0].first;
        GrowString reason;
        ASSERT_TRUE(writeFileSafely(
            GrowString(first.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "new"); }, &reason))
            << reason.cStr();
        struct stat st;
        // lstat looks at the link itself, where stat would follow it and report the file behind.
        ASSERT_EQ(lstat(first.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(readAll(c.behind), "new");
        for (const std::string& name : entries(folder + "/real"))
            EXPECT_FALSE(SafeFileWrite::isTemporaryName(name.c_str())) << name;
    }
    // TearDown can only remove this folder once it is empty.
    for (const std::string& name : entries(folder + "/real"))
        std::remove((folder + "/real/" + name).c_str());
    rmdir((folder + "/real").c_str());

    // A loop of links is refused, not followed for ever.
    ASSERT_EQ(symlink("loop2.tna", (folder + "/loop1.tna").c_str()), 0);
    ASSERT_EQ(symlink("loop1.tna", (folder + "/loop2.tna").c_str()), 0);
    GrowString reason;
    EXPECT_FALSE(writeFileSafely(
        GrowString((folder + "/loop1.tna").c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "x"); },
        &reason));
    EXPECT_NE(std::string(reason.cStr()).find("links"), std::string::npos) << reason.cStr();
}

// The new file has the permissions and the owner of the one it replaced.
TEST_F(SafeFileWriteTest, theReplacedFileKeepsItsPermissionsAndOwner)
{
    // chmod sets the exact mode whatever the umask. A file merely created anew would often lose
    // bits, such as the group's write bit of 0664 under a umask of 022, so the save has to set the
    // mode itself.
    for (mode_t mode : {0600, 0640, 0755, 0664}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        // Giving a file to another user takes root's rights, so the owner is checked only then.
        // User and group ids differ so that a swap would show.
        const bool otherOwner = geteuid() == 0;
        if (otherOwner) {
            ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
        }
        GrowString reason;
        ASSERT_TRUE(writeFileSafely(
            GrowString(target.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "new"); }, &reason))
            << reason.cStr();
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission bits together with the set-id and
        // sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (otherOwner) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
        EXPECT_EQ(readAll(target), "new");
    }
}

// A file nobody may write is not replaced behind the user's back: refused, with the reason.
TEST_F(SafeFileWriteTest, aReadOnlyFileIsRefusedAndKept)
{
    // A rename needs write permission on the folder, not on the file it replaces, so it would
    // succeed here. The super-user gets no exception, and could open the file for writing, so the
    // refusal has to come from the permission bits.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    GrowString reason;
    EXPECT_FALSE(writeFileSafely(
        GrowString(target.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "new"); }, &reason));
    EXPECT_NE(std::string(reason.cStr()).find("read-only"), std::string::npos) << reason.cStr();
    EXPECT_EQ(readAll(target), oldContent);
    EXPECT_EQ(entries(folder), std::set<std::string>{"scene.tna"});
    chmod(target.c_str(), 0644);
}

// Names up to the folder's limit can be saved: the temporary name is cut to fit.
TEST_F(SafeFileWriteTest, namesUpToTheLimitCanBeSaved)
{
    // The prefix, up to seven digits and an underscore add as many as 22 bytes. A name of 200
    // always fits in 255 uncut, 234 is one over with seven digits (256), and 250 and 255 always
    // need cutting.
    for (size_t length : {size_t(200), size_t(234), size_t(250), size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".tna";
        const std::string path = folder + "/" + name;
        GrowString reason;
        ASSERT_TRUE(writeFileSafely(
            GrowString(path.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "long"); }, &reason))
            << reason.cStr();
        EXPECT_EQ(readAll(path), "long");
        std::remove(path.c_str());
    }
    // Cut from the start, never inside a character; the extension stays.
    const std::string wide = std::string(120, 'w') + "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(120, 'v') + ".tna";
    // The name has 120 + 6 + 120 + 4 = 250 bytes and the prefix adds 22, so at least 17 of the 272
    // must go.
    const std::string made = SafeFileWrite::temporaryNameFor(GrowString(("/f/" + wide).c_str()), 1234567, 255).cStr();
    const std::string madeName = made.substr(3);
    EXPECT_LE(madeName.size(), 255u);
    EXPECT_TRUE(SafeFileWrite::isTemporaryName(madeName.c_str()));
    EXPECT_EQ(madeName.substr(madeName.size() - 4), ".tna");
    // The search starts after the fixed prefix, so it finds the underscore behind the digits. One
    // further is the first byte kept of the original name.
    const size_t cut = madeName.find('_', std::string("_temptarnfileA").size()) + 1;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so the kept part must not begin
    // with one.
    EXPECT_NE(static_cast<unsigned char>(madeName[cut]) & 0xC0, 0x80);
}

// Leftovers of killed saves go once they are a day old, unless a save still holds them;
// nothing else in the folder is touched.
TEST_F(SafeFileWriteTest, staleTemporariesAreRemovedAndOnlyThose)
{
    const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 60 * 60;
    // The time is set back after the writing, since writing would make the file young again.
    const auto age = [&](const std::string& name) {
        const std::string path = folder + "/" + name;
        writeAll(path, "leftover");
        utimbuf times{twoDaysAgo, twoDaysAgo};
        utime(path.c_str(), &times);
    };
    age("_temptarnfileA01234_old.tna");      // a killed save's: goes
    age("_temptarnfileA7654321_other.tnb");  // goes too
    age("_temptarnfileA04444_held.tna");     // held by a running save: stays
    age("notes.txt");                        // not ours: stays
    age("_temptarnfileA_not_numbered.tna");  // not the pattern: stays
    writeAll(folder + "/_temptarnfileA05555_fresh.tna", "a save now"); // young: stays
    const int held = open((folder + "/_temptarnfileA04444_held.tna").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The lock belongs to this one opening of the file, so a save that opens it again meets the
    // lock even in the same process. The descriptor must stay open until the save is over.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    GrowString reason;
    // There is no separate call for the cleaning: an ordinary save into the folder does it.
    ASSERT_TRUE(writeFileSafely(
        GrowString(target.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "new"); }, &reason))
        << reason.cStr();
    close(held);
    EXPECT_EQ(entries(folder), (std::set<std::string>{"scene.tna", "_temptarnfileA04444_held.tna", "notes.txt",
                                                      "_temptarnfileA_not_numbered.tna",
                                                      "_temptarnfileA05555_fresh.tna"}));
}

} // namespace
