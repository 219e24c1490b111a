#include "Base/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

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
        char pattern[] = "/tmp/tarn-safe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        target = folder + "/scene.tna";
        writeAll(target, oldContent);
    }
    void TearDown() override
    {
        SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
        for (const std::string& name : entries(folder))
            std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
};

bool writeText(const GrowString& path, const std::string& text)
{
    std::ofstream out(path.cStr(), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

TEST_F(SafeFileWriteTest, temporaryNameLiesBesideTheTarget)
{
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

int failingCall(int) { errno = EIO; return -1; }
int failingRename(const char*, const char*) { errno = EXDEV; return -1; }
TEST_F(SafeFileWriteTest, everyFailureLeavesTheTargetAndNoTemporary)
{
    struct Case {
        const char* name;
        std::function<bool(const GrowString&, GrowString*)> writer;
        SafeFileSystemCalls calls;
        const char* reasonPart;
    };
    const auto good = [](const GrowString& t, GrowString*) { return writeText(t, "whole new file\n"); };
    const SafeFileSystemCalls posix = SafeFileWrite::posixCalls;
    const Case cases[] = {
        {"writer false", [](const GrowString&, GrowString*) { return false; }, posix, "Could not write"},
        {"failure after n bytes",
         [](const GrowString& t, GrowString* why) {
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
    const std::string missing = folder + "/no such folder/scene.tna";
    EXPECT_FALSE(writeFileSafely(
        GrowString(missing.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "x"); }, &reason));
    EXPECT_NE(std::string(reason.cStr()).find("Could not create"), std::string::npos) << reason.cStr();
    if (geteuid() == 0)
        return; // permission bits do not bind the super-user
    chmod(folder.c_str(), 0555);
    EXPECT_FALSE(writeFileSafely(
        GrowString(target.c_str()), [](const GrowString& t, GrowString*) { return writeText(t, "x"); }, &reason));
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(readAll(target), oldContent);
}

TEST_F(SafeFileWriteTest, aFullDiskInAChildLeavesTheTarget)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files may grow to 1000 bytes: the write of a larger one fails as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        GrowString reason;
        const bool saved = writeFileSafely(
            GrowString(target.c_str()),
            [](const GrowString& t, GrowString*) { return writeText(t, std::string(100000, 'z')); }, &reason);
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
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
    SafeFileWrite::systemCalls = {::fsync, ::close, failingRename};
    EXPECT_FALSE(failing.commit(&reason));
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_EQ(readAll(companion), "materials");
    EXPECT_EQ(entries(folder), (std::set<std::string>{"scene.tna", "scene.mtl"}));
}

TEST_F(SafeFileWriteTest, aReaderDuringManySavesSeesAWholeFile)
{
    const std::string a(20000, 'a'), b(3000, 'b');
    writeAll(target, a);
    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (int i = 0; i < 150; i++) {
            const std::string& text = i % 2 ? a : b;
            writeFileSafely(
                GrowString(target.c_str()), [&](const GrowString& t, GrowString*) { return writeText(t, text); },
                nullptr);
        }
        done = true;
    });
    int reads = 0;
    while (!done || reads == 0) {
        const std::string seen = readAll(target);
        EXPECT_TRUE(seen == a || seen == b) << "a read saw " << seen.size() << " bytes";
        reads++;
    }
    saver.join();
    EXPECT_GT(reads, 0);
}

} // namespace
