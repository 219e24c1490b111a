// Outside files are opened only when they are regular files of bounded size: a FIFO, a
// device, a folder, a link loop or an oversized file is refused at once with its reason,
// through the shared opener and through the image loader that uses it. Each case runs in
// a child process that is stopped if it hangs.
#include "Base/Image.h"
#include "Base/OutsideFile.h"
#include "Base/QtImageLoader.h"

#include "support/ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// In a folder: "picture.png" (a real 4 x 4 PNG), "pipe.png" (a FIFO without a writer),
// "zero.png" (a link to /dev/zero), "folder.png" (a folder), "large.png" (a sparse file of
// 4 MB), "loop.png" (a link to itself), "locked.png" (a PNG nobody may read).
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()) + "/";
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        ASSERT_TRUE(picture.save(dir.filePath("picture.png")));
        ASSERT_TRUE(picture.save(dir.filePath("locked.png")));
        ASSERT_EQ(chmod(at("locked.png"), 0), 0);
        ASSERT_EQ(mkfifo(at("pipe.png"), 0600), 0);
        ASSERT_EQ(symlink("/dev/zero", at("zero.png")), 0);
        ASSERT_EQ(mkdir(at("folder.png"), 0755), 0);
        ASSERT_EQ(symlink("loop.png", at("loop.png")), 0);
        const int fd = ::open(at("large.png"), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 4 << 20), 0);
        ::close(fd);
    }
    const char* at(const char* name)
    {
        held = folder + name;
        return held.constData();
    }
    QByteArray path(const char* name) const { return folder + name; }

    QTemporaryDir dir;
    QByteArray folder;
    QByteArray held;
};

struct HostileCase {
    const char* name;
    const char* reason; // a part of the reason; null when the file opens
};

const HostileCase hostileCases[] = {
    {"picture.png", nullptr},
    {"pipe.png", "is not a regular file"},
    {"zero.png", "is not a regular file"},
    {"folder.png", "not a regular file"},
    {"large.png", "is larger than"},
    {"loop.png", "too many levels of links"},
    {"locked.png", "permission denied"},
    {"missing.png", "was not found"},
};

// Root reads any file whatever its permissions.
bool skipsCase(const HostileCase& c)
{
    return geteuid() == 0 && QByteArray(c.name) == "locked.png";
}

} // namespace

TEST_F(HostileFiles, OpenerAnswersAtOnceWithTheReason)
{
    for (const HostileCase& c : hostileCases) {
        if (skipsCase(c))
            continue;
        const QByteArray file = path(c.name);
        const int result = runInChild([&] {
            QFile opened;
            QString reason;
            const bool ok = openOutsideFile(QFile::decodeName(file), qint64(1) << 20, opened, &reason);
            if (ok)
                return opened.isOpen() && opened.read(4).size() == 4 ? 0 : 3;
            std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
            return c.reason && reason.contains(QString::fromUtf8(c.reason)) && reason.contains(dir.path()) ? 1 : 2;
        });
        EXPECT_EQ(result, c.reason ? 1 : 0) << c.name;
    }
}

TEST_F(HostileFiles, ImageLoaderRefusesAtOnceWithAMessage)
{
    for (const HostileCase& c : hostileCases) {
        if (skipsCase(c))
            continue;
        const QByteArray file = path(c.name);
        const int result = runInChild([&] {
            qtImageLoader loader;
            Image::setImageLoader(&loader);
            // Small enough that the 4 MB file is over the file limit that follows from it.
            qtImageLoader::imageBudget = 64 << 10;
            Image image;
            const bool loaded = image.load(GrowString(file.constData()));
            const QString message = Image::lastFileError().toQString();
            Image::setImageLoader(nullptr);
            if (loaded)
                return image.width == 4 && image.data[0] == 10 ? 0 : 3;
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return !image.hasData() && message.startsWith("Cannot read ") && c.reason &&
                           message.contains(QString::fromUtf8(c.reason))
                       ? 1
                       : 2;
        });
        EXPECT_EQ(result, c.reason ? 1 : 0) << c.name;
    }
}

TEST_F(HostileFiles, OpenedFileIsBlockingAndReadsWhole)
{
    QFile opened;
    QString reason;
    ASSERT_TRUE(openOutsideFile(path("picture.png"), 1 << 20, opened, &reason)) << reason.toStdString();
    EXPECT_EQ(fcntl(opened.handle(), F_GETFL) & O_NONBLOCK, 0);
    QFile plain(dir.filePath("picture.png"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), plain.readAll());
}

TEST(ByteCountText, NamesSizesForMessages)
{
    EXPECT_EQ(byteCountText(qint64(256) << 20), QString("256 MB"));
    EXPECT_EQ(byteCountText(600 << 10), QString("600 KB"));
    EXPECT_EQ(byteCountText(27), QString("27 bytes"));
    EXPECT_EQ(byteCountText(qint64(19712) * 12033 * 4), QString("904.8 MB"));
}
