/*
 * Runs the seeding of a user folder on real files under a temporary folder and compares both the
 * returned result and the disk with what a start should leave. The fixture lays out a small seed
 * of three files and one empty folder; a test then plants whatever its case needs in the seed or
 * the user folder, calls seedUserFolder and reads back contents, folder trees and messages. Most
 * failure cases also list the user folder's parent, because a copy in progress lives there as a
 * sibling of the final folder. Special files, which could block a reader, are tried in a child
 * process.
 */
#include "QtWindows/UserFolderSeeding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GoogleTest makes a new fixture object for each test, so each one has its own temporary folder
// and nothing carries over between tests.
class UserFolderSeedingTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString seed;
    QString parent; // the user folder's parent, made by the seeding when missing
    // Ends with a slash, so tests append relative names straight to it; seed and parent have none
    // and need one added.
    QString user;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Only the seed is written here. The user folder and its parent stay missing until the
        // seeding or a test makes them, and that decides between a first copy and a refill.
        useNames("share", "home");
    }
    // The seed under tmp/<seedPlace>/seed, the user folder under tmp/<homePlace>/.tarn/.
    void useNames(const QString& seedPlace, const QString& homePlace)
    {
        // May be called again within a test: it points the three paths at new places and writes
        // another seed there, leaving the earlier folders on disk. With "share" and "home" the
        // user folder is tmp/home/.tarn/2.3-x64/.
        seed = tmp.path() + "/" + seedPlace + "/seed";
        parent = tmp.path() + "/" + homePlace + "/.tarn";
        user = parent + "/2.3-x64/";
        write(seed + "/Preferences/Cursors/cut.png", "cut image");
        write(seed + "/Preferences/Cursors/addline.png", "line image");
        write(seed + "/Help/Internal/index.html", "<html>start</html>");
        // An empty folder has no file that would bring it along, so it shows whether folders are
        // copied for their own sake.
        ASSERT_TRUE(QDir().mkpath(seed + "/Primitives"));
    }
    // Makes missing parent folders and replaces an existing file. A failed ASSERT returns from
    // this helper only, so the calling test runs on with the failure recorded.
    static void write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // Gives a marker text for a file that cannot be opened, so a missing file is not mistaken
        // for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every entry under the folder, relative, sorted; folders end with "/".
    static QStringList tree(const QString& folder)
    {
        QStringList names;
        // Hidden brings in names starting with a dot, as the temporary siblings have, and System
        // brings in dangling links and FIFOs; without them leftovers could go unseen. A missing
        // folder gives an empty list, just as an empty one does.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            names << QDir(folder).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : "");
        }
        names.sort();
        return names;
    }
    // Looks only for the seed's entries and does not notice extra ones; comparing tree() with
    // seededTree does that.
    void expectSeeded()
    {
        EXPECT_EQ(read(user + "Preferences/Cursors/cut.png"), "cut image");
        EXPECT_EQ(read(user + "Preferences/Cursors/addline.png"), "line image");
        EXPECT_EQ(read(user + "Help/Internal/index.html"), "<html>start</html>");
        EXPECT_TRUE(QFileInfo(user + "Primitives").isDir());
    }
};

// Must match what useNames writes and stay in sorted order, since it is compared element by
// element with the sorted list from tree().
const QStringList seededTree = {"Help/", "Help/Internal/", "Help/Internal/index.html", "Preferences/",
                                "Preferences/Cursors/", "Preferences/Cursors/addline.png",
                                "Preferences/Cursors/cut.png", "Primitives/"};

TEST_F(UserFolderSeedingTest, FreshFolderIsCopiedWholeAndNamedOnce)
{
    UserFolderSeeding result = seedUserFolder(seed, user);
    EXPECT_FALSE(result.failed()) << result.failure.toStdString();
    EXPECT_TRUE(result.madeFolder);
    // Files alone are counted: two cursors and the start page; the empty Primitives folder adds
    // nothing.
    EXPECT_EQ(result.filesCopied, 3);
    expectSeeded();
    // Exactly the seed's entries, no temporary file; the parent holds the user folder alone.
    EXPECT_EQ(tree(user), seededTree);
    // Needs no sorting: "2.3-x64/" is a prefix of the names that follow, and putting the same
    // prefix before sorted names keeps their order.
    QStringList underParent = {"2.3-x64/"};
    for (const QString& name : seededTree)
        underParent << "2.3-x64/" + name;
    EXPECT_EQ(tree(parent), underParent);
    EXPECT_TRUE(result.consoleLine.startsWith("COPY: "));
    EXPECT_TRUE(result.consoleLine.contains(QDir::cleanPath(seed)));
    EXPECT_TRUE(result.consoleLine.contains(QDir::cleanPath(user)));
    EXPECT_FALSE(result.consoleLine.contains('\n'));
}

TEST_F(UserFolderSeedingTest, CompleteFolderCopiesAndPrintsNothing)
{
    ASSERT_FALSE(seedUserFolder(seed, user).failed());
    write(user + "Help/Internal/index.html", "edited by the user");
    UserFolderSeeding again = seedUserFolder(seed, user);
    EXPECT_FALSE(again.failed());
    EXPECT_TRUE(again.consoleLine.isEmpty());
    EXPECT_EQ(again.filesCopied, 0);
    EXPECT_FALSE(again.madeFolder);
    EXPECT_EQ(read(user + "Help/Internal/index.html"), "edited by the user");
    EXPECT_EQ(tree(user), seededTree);
}

TEST_F(UserFolderSeedingTest, MissingFilesAreRefilledAndTheUsersKept)
{
    // An interrupted or older copy: one cursor and the empty folder missing, the start
    // page changed by the user, a file of the user's own beside it.
    write(user + "Preferences/Cursors/cut.png", "the user's cut");
    write(user + "Help/Internal/index.html", "the user's page");
    write(user + "Preferences/tarndata.tnp", "settings");

    UserFolderSeeding result = seedUserFolder(seed, user);
    EXPECT_FALSE(result.failed()) << result.failure.toStdString();
    EXPECT_FALSE(result.madeFolder);
    // Only addline.png was missing. Primitives is made again too, but as a folder it does not
    // count.
    EXPECT_EQ(result.filesCopied, 1);
    EXPECT_TRUE(result.consoleLine.startsWith("COPY: "));
    EXPECT_EQ(read(user + "Preferences/Cursors/addline.png"), "line image");
    EXPECT_EQ(read(user + "Preferences/Cursors/cut.png"), "the user's cut");
    EXPECT_EQ(read(user + "Help/Internal/index.html"), "the user's page");
    EXPECT_EQ(read(user + "Preferences/tarndata.tnp"), "settings");
    EXPECT_TRUE(QFileInfo(user + "Primitives").isDir());
    QStringList expected = seededTree;
    expected << "Preferences/tarndata.tnp";
    // The settings file was appended last but sorts before "Primitives/", so the list has to be
    // put in order again.
    expected.sort();
    EXPECT_EQ(tree(user), expected);
}

TEST_F(UserFolderSeedingTest, CopyFailingMidwayLeavesNoUserFolder)
{
    // Sorted after the good files, so the copy has made some of them when it fails.
    ASSERT_TRUE(QFile::link(tmp.path() + "/nowhere", seed + "/zz-dangling.png"));
    UserFolderSeeding result = seedUserFolder(seed, user);
    ASSERT_TRUE(result.failed());
    EXPECT_TRUE(result.failure.contains("zz-dangling.png")) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.contains("default settings"));
    // Zero even if files were copied before the failure, since none of them remains.
    EXPECT_EQ(result.filesCopied, 0);
    EXPECT_FALSE(QFileInfo::exists(user));
    EXPECT_EQ(tree(parent), QStringList()); // no half-made sibling either
}

TEST_F(UserFolderSeedingTest, RefillFailureIsReportedAndTheRestCopied)
{
    // Writing this page first makes the user folder exist, so the seeding refills it: a bad entry
    // is reported while the others are still copied, whereas a failed first copy is undone as a
    // whole.
    write(user + "Help/Internal/index.html", "the user's page");
    ASSERT_TRUE(QFile::link(tmp.path() + "/nowhere", seed + "/Help/broken.html"));
    UserFolderSeeding result = seedUserFolder(seed, user);
    ASSERT_TRUE(result.failed());
    EXPECT_TRUE(result.failure.contains("broken.html"));
    EXPECT_EQ(read(user + "Preferences/Cursors/addline.png"), "line image");
    EXPECT_EQ(read(user + "Help/Internal/index.html"), "the user's page");
    EXPECT_FALSE(QFileInfo::exists(user + "Help/broken.html"));
    // Folder names end with a slash, for which fileName() is empty, so this checks files only. No
    // seed file starts with a dot, so one that does would be a temporary leftover.
    for (const QString& name : tree(user))
        EXPECT_FALSE(QFileInfo(name).fileName().startsWith(".")) << name.toStdString();
}

TEST_F(UserFolderSeedingTest, MissingSeedFailsWithoutMakingTheFolder)
{
    UserFolderSeeding result = seedUserFolder(tmp.path() + "/no-such-seed", user);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.consoleLine.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(user));
}

TEST_F(UserFolderSeedingTest, PathsThatAShellWouldReadAreTakenLiterally)
{
    const QString tricky[] = {"it's \"quoted\"", "with  two spaces", "$(touch pwned)", "`touch pwned`",
                              "semi;colon & amp", "dollar $HOME"};
    for (const QString& name : tricky) {
        SCOPED_TRACE(name.toStdString());
        // A new name gives a new pair of folders, so each pass is a first seeding with the odd
        // name in both paths.
        useNames("share " + name, "home " + name);
        UserFolderSeeding result = seedUserFolder(seed, user);
        EXPECT_FALSE(result.failed()) << result.failure.toStdString();
        expectSeeded();
        EXPECT_TRUE(result.consoleLine.contains(name));
    }
    // A shell running the embedded touch would leave its file in the working directory, which this
    // relative path looks at.
    EXPECT_FALSE(QFileInfo::exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/pwned"));
}

// Special files in the seed are refused at once, each with its reason, and nothing of the
// half-made folder is left; each case runs in a child that is stopped if it hangs.
TEST_F(UserFolderSeedingTest, SpecialFilesInTheSeedAnswerAtOnce)
{
    struct Case {
        const char* name;
        std::function<bool(const QByteArray&)> make;
        const char* reason;
    };
    // Opening a FIFO for reading waits for a writer, and /dev/zero never ends, so reading either
    // could hang the start.
    const Case cases[] = {
        {"fifo", [](const QByteArray& p) { return mkfifo(p.constData(), 0600) == 0; }, "is not a regular file"},
        {"zero link", [](const QByteArray& p) { return symlink("/dev/zero", p.constData()) == 0; },
         "is not a regular file"},
        {"oversized", [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0644);
             // ftruncate sets the length without writing data, so a file one byte over the limit
             // costs almost no disk space.
             const bool made = fd >= 0 && ftruncate(fd, maxSeedFileBytes + 1) == 0;
             ::close(fd);
             return made;
         }, "is larger than"},
        {"unreadable", [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0644);
             // The permissions are removed last, through the descriptor that is already open,
             // after the content is written.
             const bool made = fd >= 0 && ::write(fd, "png", 3) == 3 && fchmod(fd, 0) == 0;
             ::close(fd);
             return made;
         }, "permission denied"},
    };
    const QByteArray planted = QFile::encodeName(seed) + "/Preferences/Cursors/topology.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && QByteArray(c.name) == "unreadable")
            continue; // root reads any file whatever its permissions
        ::unlink(planted.constData());
        ASSERT_TRUE(c.make(planted));
        // The result object exists only in the child, so its verdict comes back as a number: 1 if
        // the failure names both reason and file, otherwise 2. Changes on disk are visible to the
        // parent, which checks them below.
        const int result = runInChild([&] {
            UserFolderSeeding seeding = seedUserFolder(seed, user);
            std::fprintf(stderr, "%s\n", seeding.failure.toLocal8Bit().constData());
            return seeding.failure.contains(c.reason) && seeding.failure.contains("topology.png") ? 1 : 2;
        });
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(QFileInfo::exists(user));
        EXPECT_EQ(tree(parent), QStringList());
    }
    ::unlink(planted.constData());
}

// A start killed while copying leaves its temporary sibling behind; the next start removes
// it and seeds. A sibling that is no temporary folder of this kind is left alone.
TEST_F(UserFolderSeedingTest, TheSiblingOfAKilledStartIsCleanedUp)
{
    ASSERT_TRUE(QDir().mkpath(parent + "/.2.3-x64.seeding-Ab12Cd/Help"));
    write(parent + "/.2.3-x64.seeding-Ab12Cd/Help/half.html", "half");
    // Shares the temporary folder's prefix up to the hyphen, but is a file and has five characters
    // after it instead of six.
    write(parent + "/.2.3-x64.seeding-notes", "mine");
    UserFolderSeeding result = seedUserFolder(seed, user);
    EXPECT_FALSE(result.failed()) << result.failure.toStdString();
    expectSeeded();
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".2.3-x64.seeding-notes", "2.3-x64"}));
}

// The user folder cannot be used: the failure line names the real cause.
TEST_F(UserFolderSeedingTest, AnUnusableUserFolderNamesTheCause)
{
    // Without the trailing slash the path names the entry itself, which can then be made as a
    // file, a link or a folder.
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(user));
    ASSERT_TRUE(QDir().mkpath(parent));
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* cause;
    };
    // The link's target is its own name in the same folder, so resolving it never ends. Mode 0500
    // allows listing and entering the folder but not making anything in it.
    const Case cases[] = {
        {"a file", [&] { write(QDir::cleanPath(user), "not a folder"); return true; }, "is not a folder"},
        {"a link loop", [&] { return symlink("2.3-x64", folder.constData()) == 0; }, "too many levels"},
        {"no permission", [&] { return ::mkdir(folder.constData(), 0500) == 0; }, "permission denied"},
    };
    // Each pass ends by removing whichever entry its case made: chmod gives back write permission,
    // rmdir takes an empty folder, unlink a file or link, and the call that does not fit just
    // fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && QByteArray(c.name) == "no permission")
            continue; // root writes anywhere
        ASSERT_TRUE(c.make());
        UserFolderSeeding result = seedUserFolder(seed, user);
        EXPECT_TRUE(result.failure.contains(c.cause, Qt::CaseInsensitive)) << result.failure.toStdString();
        ::chmod(folder.constData(), 0700);
        ::rmdir(folder.constData());
        ::unlink(folder.constData());
    }
}

// Seed files and a user folder named in bytes that are no valid text are copied under their
// own names.
TEST_F(UserFolderSeedingTest, NamesInAnyBytesAreCopiedAsTheyAre)
{
    // The byte e9 followed by a dot is not valid UTF-8, nor are ff and fe in the home name below,
    // so the test keeps these paths as bytes and uses C calls on them.
    const QByteArray odd = "/caf\xe9.png";
    const QByteArray seedBytes = QFile::encodeName(seed) + "/Preferences/Cursors";
    FILE* f = std::fopen((seedBytes + odd).constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("odd", f);
    std::fclose(f);
    const QByteArray home = QFile::encodeName(tmp.path()) + "/\xff\xfe";
    UserFolderSeeding result = seedUserFolder(QFile::encodeName(seed), home + "/.tarn/2.3-x64");
    EXPECT_FALSE(result.failed()) << result.failure.toStdString();
    struct stat info;
    EXPECT_EQ(::stat((home + "/.tarn/2.3-x64/Preferences/Cursors" + odd).constData(), &info), 0);
    EXPECT_EQ(::stat((home + "/.tarn/2.3-x64/Help/Internal/index.html").constData(), &info), 0);
    ::unlink((seedBytes + odd).constData());
    ::unlink((home + "/.tarn/2.3-x64/Preferences/Cursors" + odd).constData());
    // Qt cannot name these folders to remove them with the temporary folder.
    nftw(home.constData(), [](const char* path, const struct stat*, int type, struct FTW*) {
        // FTW_DEPTH visits a folder after its contents and reports it as FTW_DP, so rmdir finds it
        // empty; FTW_PHYS keeps the walk from following links.
        return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    }, 16, FTW_DEPTH | FTW_PHYS);
}

TEST(SharedDataFolder, LiesBesideTheProgramFolder)
{
    EXPECT_EQ(sharedDataFolder("/opt/tarn/bin"), "/opt/tarn/share/tarn");
    // A trailing slash must not count as a further level: the result still lies beside bin, not
    // inside it.
    EXPECT_EQ(sharedDataFolder("/opt/tarn/bin/"), "/opt/tarn/share/tarn");
    EXPECT_EQ(seedFolder("/opt/tarn/bin"), "/opt/tarn/share/tarn/seed");
}

} // namespace
