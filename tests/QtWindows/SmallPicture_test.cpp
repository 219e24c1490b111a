// Tool cursor pictures come only from small regular files holding small pictures; anything
// else answers at once with no picture (the tool then shows the arrow). Each case runs in
// a child that is stopped if it hangs.
#include "QtWindows/SmallPicture.h"

#include "support/ChildProcess.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray pngOf(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QByteArray& path, const QByteArray& bytes)
{
    FILE* f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && written;
}

} // namespace

TEST(SmallPicture, OnlySmallPicturesInRegularFilesBecomeCursors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/";
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(qRgba(255, 0, 0, 128));
    // A 1-bit picture of 16000 x 16000 packs into a few kilobytes.
    QImage huge(16000, 16000, QImage::Format_Mono);
    huge.fill(0);
    QImage wide(257, 1, QImage::Format_ARGB32);
    wide.fill(0);
    struct Case {
        const char* name;
        std::function<bool(const QByteArray&)> make;
        const char* reason; // null: a picture comes back
    };
    const Case cases[] = {
        {"cursor.png", [&](const QByteArray& p) { return writeFile(p, pngOf(cursor)); }, nullptr},
        {"fifo.png", [](const QByteArray& p) { return mkfifo(p.constData(), 0600) == 0; }, "is not a regular file"},
        {"zero.png", [](const QByteArray& p) { return symlink("/dev/zero", p.constData()) == 0; },
         "is not a regular file"},
        {"folder.png", [](const QByteArray& p) { return ::mkdir(p.constData(), 0755) == 0; }, "not a regular file"},
        {"huge.png", [&](const QByteArray& p) { return writeFile(p, pngOf(huge)); }, "16000 x 16000 pixels"},
        {"wide.png", [&](const QByteArray& p) { return writeFile(p, pngOf(wide)); }, "257 x 1 pixels, larger than 256 x 256"},
        {"large.png", [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0644);
             const bool made = fd >= 0 && ftruncate(fd, maxCursorFileBytes + 1) == 0;
             ::close(fd);
             return made;
         }, "is larger than 1 MB"},
        {"garbage.png", [](const QByteArray& p) { return writeFile(p, "not a picture"); }, "holds no picture"},
        {"locked.png", [&](const QByteArray& p) { return writeFile(p, pngOf(cursor)) && chmod(p.constData(), 0) == 0; },
         "permission denied"},
        {"missing.png", [](const QByteArray&) { return true; }, "was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && QByteArray(c.name) == "locked.png")
            continue; // root reads any file whatever its permissions
        const QByteArray path = folder + c.name;
        ASSERT_TRUE(c.make(path));
        const int result = runInChild([&] {
            QString reason;
            const QImage image = readSmallPicture(path, maxCursorFileBytes, maxCursorSide, &reason);
            if (!image.isNull())
                return image.size() == QSize(32, 32) && image.pixel(3, 3) == qRgba(255, 0, 0, 128) ? 0 : 3;
            std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
            return c.reason && reason.contains(c.reason) ? 1 : 2;
        });
        EXPECT_EQ(result, c.reason ? 1 : 0);
    }
}
