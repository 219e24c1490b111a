// The files menu lists the model files of its folder and answers each line's id with the
// path it listed.
#include "QtWindows/qnCustomFilesMenu.h"

#include "Base/PathHelpers.h"
#include "QtWindows/qnMenuAction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

void touch(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

// cube.tnb, Arch.obj, notes.txt, model.OBJ, a folder parts.obj, and a model whose name is
// not UTF-8 and would sort last.
class FilesMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()) + "/";
        for (const char* name : {"cube.tnb", "Arch.obj", "notes.txt", "model.OBJ"})
            touch(folder + name);
        ASSERT_TRUE(QDir(dir.path()).mkdir("parts.obj"));
        touch(folder + oddName);
    }
    // Qt cannot name the undecodable file to remove it with the folder.
    void TearDown() override { ::unlink((folder + oddName).constData()); }
    GrowString path(const char* name) const { return GrowString((folder + name).constData()); }
    QString label(const qnCustomFilesMenu& menu, int line) const
    {
        return menu.entries[line].action->text();
    }

    static constexpr const char* oddName = "\xff\xfe" "odd.obj";
    QTemporaryDir dir;
    QByteArray folder;
};

} // namespace

TEST_F(FilesMenuTest, ListsModelFilesOnly)
{
    qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
    ASSERT_EQ(menu.entries.count, 3);
    const char* labels[] = {"Arch", "cube", "model"};
    const char* names[] = {"Arch.obj", "cube.tnb", "model.OBJ"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(label(menu, i), QString(labels[i]));
        qnMenuAction* action = qobject_cast<qnMenuAction*>(menu.entries[i].action);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->commandId, 200000 + i);
        EXPECT_EQ(menu.fileNameForId(200000 + i), path(names[i]));
    }
    EXPECT_TRUE(menu.fileNameForId(200003).isEmpty());
    EXPECT_TRUE(menu.fileNameForId(199999).isEmpty());
    EXPECT_EQ(menu.size(), QSize(100, 3 * 23));
}

TEST_F(FilesMenuTest, NoIdNamesAMissingPath)
{
    qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
    for (int id = 200000; id < 200010; id++) {
        GrowString listed = menu.fileNameForId(id);
        if (!listed.isEmpty()) {
            EXPECT_TRUE(fileExists(listed) && !directoryExists(listed)) << listed.cStr();
        }
    }
}

TEST_F(FilesMenuTest, IdsKeepTheirFilesUntilTheNextListing)
{
    qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
    ASSERT_TRUE(QFile::remove(dir.filePath("cube.tnb")));
    // Listing again here would have moved 200001 onto model.OBJ.
    EXPECT_EQ(menu.fileNameForId(200001), path("cube.tnb"));
    menu.rebuild();
    EXPECT_EQ(menu.fileNameForId(200001), path("model.OBJ"));
    EXPECT_TRUE(menu.fileNameForId(200002).isEmpty());

    touch(folder + "Box.fac");
    menu.rebuild();
    EXPECT_EQ(menu.fileNameForId(200001), path("Box.fac"));
    EXPECT_EQ(label(menu, 1), QStringLiteral("Box"));
}

TEST_F(FilesMenuTest, RebuildsKeepTheActionsBounded)
{
    qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
    for (int i = 0; i < 100; i++)
        menu.rebuild();
    EXPECT_EQ(menu.actionList().count, 3);
    EXPECT_EQ(menu.findChildren<qnMenuAction*>().size(), 3);
}

TEST_F(FilesMenuTest, FolderWithoutSlashOrMissing)
{
    qnCustomFilesMenu bare(100145, GrowString(dir.path().toUtf8().constData()), 200000, nullptr);
    EXPECT_EQ(bare.fileNameForId(200000), path("Arch.obj"));

    qnCustomFilesMenu missing(100145, GrowString((folder + "nowhere/").constData()), 200000, nullptr);
    EXPECT_EQ(missing.entries.count, 0);
    EXPECT_EQ(missing.size(), QSize(100, 0));
    EXPECT_TRUE(missing.fileNameForId(200000).isEmpty());
}

TEST_F(FilesMenuTest, Utf8NamesAreListed)
{
    touch(folder + "Gr\xc3\xbcn.tna");
    qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
    ASSERT_EQ(menu.entries.count, 4);
    EXPECT_EQ(label(menu, 2), QString::fromUtf8("Grün"));
    EXPECT_EQ(menu.fileNameForId(200002), path("Gr\xc3\xbcn.tna"));
}
