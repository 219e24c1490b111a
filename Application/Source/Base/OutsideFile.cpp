/*
 * Opens files named from outside for reading and turns each failure into a sentence for the user.
 * The QString and GrowString overloads convert the path to native bytes and end in the QByteArray
 * one. That one opens a descriptor first, checks type and size on it, and then hands it to the
 * QFile, so the checks and the later reads concern the same file even if the path is changed
 * meanwhile.
 */
#include "Base/OutsideFile.h"

#include "Base/GrowString.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reasonForError(const QString& shown, int error)
{
    switch (error) {
    case ENOENT:
        return QString("%1 was not found").arg(shown);
    case EACCES:
    case EPERM:
        return QString("%1: permission denied").arg(shown);
    case ELOOP:
        return QString("%1: too many levels of links").arg(shown);
    case ENOTDIR:
        return QString("%1: a part of the path is not a folder").arg(shown);
    default:
        // The two-argument arg fills both places at once, so a %2 inside the file name stays as it
        // is.
        return QString("%1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(error)));
    }
}

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

} // namespace

QString byteCountText(qint64 bytes)
{
    const qint64 mega = qint64(1) << 20;
    // Picks the largest unit that fits: 1536 gives "1.5 KB", 2097152 gives "2 MB" without a
    // decimal.
    const qint64 unit = bytes >= mega ? mega : bytes >= 1024 ? 1024 : 1;
    if (unit == 1)
        return QString("%1 bytes").arg(bytes);
    const QString name = unit == mega ? " MB" : " KB";
    if (bytes % unit == 0)
        return QString::number(bytes / unit) + name;
    return QString::number(double(bytes) / double(unit), 'f', 1) + name;
}

bool openOutsideFile(const QByteArray& nativePath, qint64 maxBytes, QFile& file, QString* reason)
{
    const QString shown = QFile::decodeName(nativePath);
    // A zero byte would end the C string early, and open would act on a shorter path than the one
    // given.
    if (nativePath.isEmpty() || nativePath.contains('\0')) {
        setReason(reason, QString("\"%1\" is no file name").arg(shown));
        return false;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        setReason(reason, reasonForError(shown, errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        setReason(reason, reasonForError(shown, error));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        setReason(reason, S_ISDIR(info.st_mode) ? QString("%1 is a folder, not a regular file").arg(shown)
                                                : QString("%1 is not a regular file").arg(shown));
        return false;
    }
    // A negative maxBytes means no limit; a file of exactly maxBytes passes.
    if (maxBytes >= 0 && qint64(info.st_size) > maxBytes) {
        ::close(fd);
        setReason(reason, QString("%1 is larger than %2").arg(shown, byteCountText(maxBytes)));
        return false;
    }
    // The flag was needed for the open alone, so it is cleared before the descriptor is used for
    // reading.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        setReason(reason, reasonForError(shown, error));
        return false;
    }
    // QFile refuses to open while it is already open. Failures before this point leave the
    // caller's file as it was.
    if (file.isOpen())
        file.close();
    // On success AutoCloseHandle makes the QFile responsible for closing the descriptor.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setReason(reason, QString("%1: %2").arg(shown, file.errorString()));
        return false;
    }
    return true;
}

bool openOutsideFile(const QString& path, qint64 maxBytes, QFile& file, QString* reason)
{
    return openOutsideFile(QFile::encodeName(path), maxBytes, file, reason);
}

bool openOutsideFile(const GrowString& path, qint64 maxBytes, QFile& file, QString* reason)
{
    return openOutsideFile(QByteArray(path.cStr()), maxBytes, file, reason);
}

bool isRegularOutsideFile(const QByteArray& nativePath)
{
    struct stat info;
    // stat follows links, so a link to a regular file counts.
    return !nativePath.isEmpty() && stat(nativePath.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool outsidePathExists(const QByteArray& nativePath)
{
    struct stat info;
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    return !nativePath.isEmpty() && lstat(nativePath.constData(), &info) == 0;
}

bool outsidePathExists(const GrowString& path)
{
    return outsidePathExists(QByteArray(path.cStr()));
}
