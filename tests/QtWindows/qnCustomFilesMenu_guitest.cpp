// The files menu lists the model files of its folder and answers each line's id with the
// path it listed.
#include "QtWindows/qnCustomFilesMenu.h"

#include "Base/PathHelpers.h"
#include "QtWindows/qnMenuAction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/ChildProcess.h"

#include <QGuiApplication>
#include <QScreen>
#include <sys/stat.h>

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
// not UTF-8 and sorts last.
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
    ASSERT_EQ(menu.entries.count, 4);
    const char* labels[] = {"Arch", "cube", "model", "\xef\xbf\xbd\xef\xbf\xbdodd"};
    const char* names[] = {"Arch.obj", "cube.tnb", "model.OBJ", oddName};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(label(menu, i), QString::fromUtf8(labels[i]));
        qnMenuAction* action = qobject_cast<qnMenuAction*>(menu.entries[i].action);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->commandId, 200000 + i);
        EXPECT_EQ(menu.fileNameForId(200000 + i), path(names[i]));
    }
    EXPECT_TRUE(menu.fileNameForId(200004).isEmpty());
    EXPECT_TRUE(menu.fileNameForId(199999).isEmpty());
    // The odd name's replacement characters may widen it past the narrowest menu.
    EXPECT_EQ(menu.height(), 4 * 23);
    EXPECT_GE(menu.width(), 100);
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
    EXPECT_EQ(menu.fileNameForId(200002), path(oddName));
    EXPECT_TRUE(menu.fileNameForId(200003).isEmpty());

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
    EXPECT_EQ(menu.actionList().count, 4);
    EXPECT_EQ(menu.findChildren<qnMenuAction*>().size(), 4);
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
    ASSERT_EQ(menu.entries.count, 5);
    EXPECT_EQ(label(menu, 2), QString::fromUtf8("Grün"));
    EXPECT_EQ(menu.fileNameForId(200002), path("Gr\xc3\xbcn.tna"));
}

// A FIFO, a link to a device and a folder named like models are no lines; the listing
// answers at once (in a child that is stopped if it hangs).
TEST_F(FilesMenuTest, SpecialFilesAreNotListed)
{
    ASSERT_EQ(mkfifo((folder + "pipe.obj").constData(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder + "zero.tnb").constData()), 0);
    ASSERT_EQ(symlink("Arch.obj", (folder + "link.obj").constData()), 0);
    const int result = runInChild([&] {
        qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
        QStringList labels;
        for (int i = 0; i < menu.entries.count; i++)
            labels << label(menu, i);
        const QStringList expected = {"Arch", "cube", "link", "model", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbdodd")};
        return labels == expected ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// With 5,000 files and a 255-character name holding "&", the menu fits on the screen
// wherever it is opened: it lists what fits, says how many are left out, shortens the long
// name and shows its "&" as a character.
TEST_F(FilesMenuTest, AFullFolderStaysOnTheScreen)
{
    for (int i = 0; i < 5000; i++)
        touch(folder + QByteArray::number(10000 + i) + ".obj");
    const QByteArray longName = "0&B" + QByteArray(252 - 4, 'x') + ".obj";
    ASSERT_EQ(longName.size(), 255);
    touch(folder + longName);
    qnCustomFilesMenu menu(100145, GrowString(folder.constData()), 200000, nullptr);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    ASSERT_GT(menu.entries.count, 2);
    ASSERT_LE(menu.height(), area.height());
    EXPECT_LE(menu.width(), area.width());
    // The last line counts what was left out and runs nothing.
    const QAction* note = menu.entries[menu.entries.count - 1].action;
    EXPECT_FALSE(note->isEnabled());
    const int listed = menu.entries.count - 1;
    EXPECT_EQ(note->text(), QString("%1 more files not listed").arg(5000 + 5 - listed));
    // The long name sorts first: shortened in the middle, its "&" doubled to show as one.
    const QString first = label(menu, 0);
    EXPECT_TRUE(first.startsWith("0&&B")) << first.toStdString();
    EXPECT_TRUE(first.contains(QChar(0x2026))) << first.toStdString();
    EXPECT_EQ(menu.fileNameForId(200000), path(longName.constData()));

    for (const QPoint at : {area.topLeft(), area.bottomRight(), QPoint(area.left(), area.bottom() - 10)}) {
        menu.popupAt(at);
        EXPECT_TRUE(screen->geometry().contains(menu.geometry()))
            << menu.geometry().x() << "," << menu.geometry().y() << " " << menu.width() << "x" << menu.height();
        menu.setVisible(false);
    }
}
