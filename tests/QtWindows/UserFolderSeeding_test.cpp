#include "QtWindows/UserFolderSeeding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UserFolderSeedingTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString seed;
    QString parent; // the user folder's parent, made by the seeding when missing
    QString user;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        useNames("share", "home");
    }
    // The seed under tmp/<seedPlace>/seed, the user folder under tmp/<homePlace>/.tarn/.
    void useNames(const QString& seedPlace, const QString& homePlace)
    {
        seed = tmp.path() + "/" + seedPlace + "/seed";
        parent = tmp.path() + "/" + homePlace + "/.tarn";
        user = parent + "/2.3-x64/";
        write(seed + "/Preferences/Cursors/cut.png", "cut image");
        write(seed + "/Preferences/Cursors/addline.png", "line image");
        write(seed + "/Help/Internal/index.html", "<html>start</html>");
        ASSERT_TRUE(QDir().mkpath(seed + "/Primitives"));
    }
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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every entry under the folder, relative, sorted; folders end with "/".
    static QStringList tree(const QString& folder)
    {
        QStringList names;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            names << QDir(folder).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : "");
        }
        names.sort();
        return names;
    }
    void expectSeeded()
    {
        EXPECT_EQ(read(user + "Preferences/Cursors/cut.png"), "cut image");
        EXPECT_EQ(read(user + "Preferences/Cursors/addline.png"), "line image");
        EXPECT_EQ(read(user + "Help/Internal/index.html"), "<html>start</html>");
        EXPECT_TRUE(QFileInfo(user + "Primitives").isDir());
    }
};

const QStringList seededTree = {"Help/", "Help/Internal/", "Help/Internal/index.html", "Preferences/",
                                "Preferences/Cursors/", "Preferences/Cursors/addline.png",
                                "Preferences/Cursors/cut.png", "Primitives/"};

TEST_F(UserFolderSeedingTest, FreshFolderIsCopiedWholeAndNamedOnce)
{
    UserFolderSeeding result = seedUserFolder(seed, user);
    EXPECT_FALSE(result.failed()) << result.failure.toStdString();
    EXPECT_TRUE(result.madeFolder);
    EXPECT_EQ(result.filesCopied, 3);
    expectSeeded();
    // Exactly the seed's entries, no temporary file; the parent holds the user folder alone.
    EXPECT_EQ(tree(user), seededTree);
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
    EXPECT_EQ(result.filesCopied, 1);
    EXPECT_TRUE(result.consoleLine.startsWith("COPY: "));
    EXPECT_EQ(read(user + "Preferences/Cursors/addline.png"), "line image");
    EXPECT_EQ(read(user + "Preferences/Cursors/cut.png"), "the user's cut");
    EXPECT_EQ(read(user + "Help/Internal/index.html"), "the user's page");
    EXPECT_EQ(read(user + "Preferences/tarndata.tnp"), "settings");
    EXPECT_TRUE(QFileInfo(user + "Primitives").isDir());
    QStringList expected = seededTree;
    expected << "Preferences/tarndata.tnp";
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
    EXPECT_EQ(result.filesCopied, 0);
    EXPECT_FALSE(QFileInfo::exists(user));
    EXPECT_EQ(tree(parent), QStringList()); // no half-made sibling either
}

TEST_F(UserFolderSeedingTest, RefillFailureIsReportedAndTheRestCopied)
{
    write(user + "Help/Internal/index.html", "the user's page");
    ASSERT_TRUE(QFile::link(tmp.path() + "/nowhere", seed + "/Help/broken.html"));
    UserFolderSeeding result = seedUserFolder(seed, user);
    ASSERT_TRUE(result.failed());
    EXPECT_TRUE(result.failure.contains("broken.html"));
    EXPECT_EQ(read(user + "Preferences/Cursors/addline.png"), "line image");
    EXPECT_EQ(read(user + "Help/Internal/index.html"), "the user's page");
    EXPECT_FALSE(QFileInfo::exists(user + "Help/broken.html"));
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
        useNames("share " + name, "home " + name);
        UserFolderSeeding result = seedUserFolder(seed, user);
        EXPECT_FALSE(result.failed()) << result.failure.toStdString();
        expectSeeded();
        EXPECT_TRUE(result.consoleLine.contains(name));
    }
    EXPECT_FALSE(QFileInfo::exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/pwned"));
}

TEST(SharedDataFolder, LiesBesideTheProgramFolder)
{
    EXPECT_EQ(sharedDataFolder("/opt/tarn/bin"), "/opt/tarn/share/tarn");
    EXPECT_EQ(sharedDataFolder("/opt/tarn/bin/"), "/opt/tarn/share/tarn");
    EXPECT_EQ(seedFolder("/opt/tarn/bin"), "/opt/tarn/share/tarn/seed");
}

} // namespace
