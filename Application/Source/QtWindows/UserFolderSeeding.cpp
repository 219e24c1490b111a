#include "QtWindows/UserFolderSeeding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Anything stands at the path, a dangling link included.
bool somethingAt(const QString& path)
{
    QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Gives `from` the name `to` unless something already has that name: the kernel checks
// and renames in one step, so a file that appears meanwhile is never replaced. errno is
// left as the failing call set it.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing name just as well.
    if (!QFileInfo(from).isDir()) {
        if (link(source.constData(), target.constData()) != 0)
            return false;
        unlink(source.constData());
        return true;
    }
    if (somethingAt(to)) {
        errno = EEXIST;
        return false;
    }
    return rename(source.constData(), target.constData()) == 0;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class CopyResult { Copied, AlreadyThere, Failed };

// Copies the file's contents into a temporary file beside target, then renames it to
// target. An existing target is kept as it is.
CopyResult copyFileBeside(const QString& source, const QString& target, QString* why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QString("cannot read %1: %2").arg(source, in.errorString());
        return CopyResult::Failed;
    }
    const QFileInfo targetInfo(target);
    QTemporaryFile out(targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".XXXXXX");
    if (!out.open()) {
        *why = QString("cannot write in %1: %2").arg(targetInfo.absolutePath(), out.errorString());
        return CopyResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            *why = QString("cannot read %1: %2").arg(source, in.errorString());
            return CopyResult::Failed;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            *why = QString("cannot write %1: %2").arg(target, out.errorString());
            return CopyResult::Failed;
        }
    }
    const bool flushed = out.flush() && fsync(out.handle()) == 0;
    out.close();
    if (!flushed || out.error() != QFileDevice::NoError) {
        *why = QString("cannot write %1: %2").arg(target, out.errorString());
        return CopyResult::Failed;
    }
    // The temporary file is private to its owner; the copy gets the seed's permissions.
    out.setPermissions(in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!renameNoReplace(out.fileName(), target)) {
        const int error = errno;
        if (error == EEXIST)
            return CopyResult::AlreadyThere;
        *why = QString("cannot create %1: %2").arg(target, systemError(error));
        return CopyResult::Failed;
    }
    out.setAutoRemove(false);
    return CopyResult::Copied;
}

struct SeedEntry {
    QString relative;
    bool isFolder = false;
};

// Every file and folder under the seed, sorted so that a folder comes before its contents.
// Dangling links are listed too: copying one fails, and that failure must show.
QList<SeedEntry> listSeed(const QString& seed)
{
    QList<SeedEntry> entries;
    const QDir root(seed);
    QDirIterator it(seed, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.append({root.relativeFilePath(info.filePath()), info.isDir()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const SeedEntry& a, const SeedEntry& b) { return a.relative < b.relative; });
    return entries;
}

// Copies every entry that is missing under target. Returns false at the first failure when
// stopAtFailure is set; otherwise goes on and keeps the first reason.
bool copyMissing(const QString& seed, const QList<SeedEntry>& entries, const QString& target,
                 bool stopAtFailure, UserFolderSeeding& result, bool* madeAnything)
{
    bool ok = true;
    for (const SeedEntry& entry : entries) {
        const QString to = target + "/" + entry.relative;
        if (somethingAt(to))
            continue;
        QString why;
        if (entry.isFolder) {
            if (QDir().mkpath(to)) {
                *madeAnything = true;
                continue;
            }
            why = QString("cannot create the folder %1").arg(to);
        } else {
            switch (copyFileBeside(seed + "/" + entry.relative, to, &why)) {
            case CopyResult::Copied:
                result.filesCopied++;
                *madeAnything = true;
                continue;
            case CopyResult::AlreadyThere:
                continue;
            case CopyResult::Failed:
                break;
            }
        }
        if (ok)
            result.failure = why;
        ok = false;
        if (stopAtFailure)
            return false;
    }
    return ok;
}

QString failureText(const QString& userFolder, const QString& why)
{
    return QString("Could not set up the user folder %1 (%2); Tarn starts with its default settings.")
        .arg(userFolder, why);
}

} // namespace

QString sharedDataFolder(const QString& programFolder)
{
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath("../share/tarn"));
}

QString seedFolder(const QString& programFolder)
{
    return sharedDataFolder(programFolder) + "/seed";
}

UserFolderSeeding seedUserFolder(const QString& seedPath, const QString& userFolderPath)
{
    UserFolderSeeding result;
    const QString seed = QDir::cleanPath(QDir(seedPath).absolutePath());
    const QString user = QDir::cleanPath(QDir(userFolderPath).absolutePath());

    if (!QFileInfo(seed).isDir()) {
        if (!QFileInfo(user).isDir())
            result.failure = failureText(user, QString("the seed folder %1 is missing").arg(seed));
        return result;
    }
    const QList<SeedEntry> entries = listSeed(seed);
    const QString line = QString("COPY: %1 -> %2").arg(seed, user);
    bool madeAnything = false;

    if (!somethingAt(user)) {
        const QFileInfo userInfo(user);
        const QString parent = userInfo.absolutePath();
        if (!QDir().mkpath(parent)) {
            result.failure = failureText(user, QString("cannot create the folder %1").arg(parent));
            return result;
        }
        result.consoleLine = line;
        // Removed with everything in it unless it is renamed into place.
        QTemporaryDir sibling(parent + "/." + userInfo.fileName() + ".seeding-XXXXXX");
        if (!sibling.isValid()) {
            result.failure = failureText(user, QString("cannot create a folder in %1: %2")
                                                   .arg(parent, sibling.errorString()));
            return result;
        }
        UserFolderSeeding copy;
        if (!copyMissing(seed, entries, sibling.path(), true, copy, &madeAnything)) {
            result.failure = failureText(user, copy.failure);
            return result;
        }
        if (renameNoReplace(sibling.path(), user)) {
            sibling.setAutoRemove(false);
            result.filesCopied = copy.filesCopied;
            result.madeFolder = true;
            return result;
        }
        if (errno != EEXIST) {
            result.failure = failureText(user, QString("cannot create %1: %2").arg(user, systemError(errno)));
            return result;
        }
        // Another Tarn made the folder meanwhile: complete it like any other.
        madeAnything = false;
    }

    if (!copyMissing(seed, entries, user, false, result, &madeAnything))
        result.failure = failureText(user, result.failure);
    if (madeAnything || result.failed())
        result.consoleLine = line;
    return result;
}
