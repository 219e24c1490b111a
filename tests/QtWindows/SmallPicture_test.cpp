// Tool cursor pictures come only from small regular files holding small pictures; anything
// else answers at once with no picture (the tool then shows the arrow). Each case runs in
// a child that is stopped if it hangs.
#include "QtWindows/SmallPicture.h"

#include "Base/GrowString.h"
#include "QtWindows/qtSceneEditorWidget.h"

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

// A 1 x 1 frame on a GIF screen of 16000 x 16000, which the decoder would fill whole.
QByteArray gifOnAHugeScreen()
{
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x3E, 0x80, 0x3E, 0x00, 0x00, 0x00,
                                   ',', 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x01, 0x44, 0x00, ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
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
        {"screen.gif", [](const QByteArray& p) { return writeFile(p, gifOnAHugeScreen()); }, "16000 x 16000 pixels"},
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

// The scene editor's row icons come through the same door: a FIFO among them answers at
// once, and a small file holding a huge picture is refused before it is decoded.
TEST(SmallPicture, SceneEditorIconsAreReadAsSmallPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/";
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 0, 255));
    QImage huge(4096, 4096, QImage::Format_Mono); // beyond 2048 x 2048
    huge.fill(0);
    ASSERT_TRUE(writeFile(folder + "icon.png", pngOf(icon)));
    ASSERT_TRUE(writeFile(folder + "huge.png", pngOf(huge)));
    ASSERT_TRUE(writeFile(folder + "screen.gif", gifOnAHugeScreen()));
    ASSERT_EQ(mkfifo((folder + "fifo.png").constData(), 0600), 0);
    const std::pair<const char*, bool> cases[] = {
        {"icon.png", true}, {"huge.png", false}, {"screen.gif", false}, {"fifo.png", false}, {"missing.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const QByteArray path = folder + c.first;
        const int result = runInChild([&] {
            const QImage image = qtSceneEditorWidget::iconPicture(GrowString(path.constData()));
            return image.isNull() ? 1 : image.size() == QSize(16, 16) ? 0 : 2;
        });
        EXPECT_EQ(result, c.second ? 0 : 1);
    }
}
