#include "QtWindows/UserFolderSeeding.h"

#include "Base/OutsideFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const qint64 maxSeedFileBytes = qint64(64) << 20;

namespace {

QString shown(const QByteArray& path)
{
    return QFile::decodeName(path);
}

QString systemError(int error)
{
    if (error == EACCES || error == EPERM)
        return QStringLiteral("permission denied");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Anything stands at the path, a dangling link included.
bool somethingAt(const QByteArray& path)
{
    struct stat info;
    return lstat(path.constData(), &info) == 0;
}

bool isFolder(const QByteArray& path)
{
    struct stat info;
    return stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QByteArray cleanAbsolute(const QByteArray& path)
{
    // Cleaning works on the text of the path; the bytes that are no text survive it because
    // they are handed over as Latin-1, one character a byte.
    QString latin = QString::fromLatin1(path);
    if (!latin.startsWith('/')) {
        char here[4096];
        if (getcwd(here, sizeof here))
            latin = QString::fromLatin1(here) + "/" + latin;
    }
    return QDir::cleanPath(latin).toLatin1();
}

QByteArray parentOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// mkdir -p on bytes; errno tells why it failed.
bool makePath(const QByteArray& path)
{
    if (isFolder(path))
        return true;
    const QByteArray parent = parentOf(path);
    if (parent != path && !makePath(parent))
        return false;
    if (mkdir(path.constData(), 0755) == 0)
        return true;
    if (errno == EEXIST && isFolder(path))
        return true;
    if (errno == EEXIST)
        errno = ENOTDIR;
    return false;
}

int removeOne(const char* path, const struct stat*, int type, struct FTW*)
{
    return type == FTW_DP ? rmdir(path) : unlink(path);
}

void removeTree(const QByteArray& path)
{
    nftw(path.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

// Gives `from` the name `to` unless something already has that name: the kernel checks
// and renames in one step, so a file that appears meanwhile is never replaced. errno is
// left as the failing call set it.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing name just as well.
    if (!isFolder(from)) {
        if (link(from.constData(), to.constData()) != 0)
            return false;
        unlink(from.constData());
        return true;
    }
    if (somethingAt(to)) {
        errno = EEXIST;
        return false;
    }
    return rename(from.constData(), to.constData()) == 0;
}

enum class CopyResult { Copied, AlreadyThere, Failed };

bool writeAll(int fd, const char* bytes, qint64 n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(n));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        n -= written;
    }
    return true;
}

// Copies the file's contents into a temporary file beside target, then renames it to
// target. An existing target is kept as it is. Only a regular file is read.
CopyResult copyFileBeside(const QByteArray& source, const QByteArray& target, QString* why)
{
    QFile in;
    QString reason;
    if (!openOutsideFile(source, maxSeedFileBytes, in, &reason)) {
        *why = QString("cannot copy %1").arg(reason);
        return CopyResult::Failed;
    }
    QByteArray temporary = parentOf(target) + "/." + nameOf(target) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = QString("cannot write in %1: %2").arg(shown(parentOf(target)), systemError(errno));
        return CopyResult::Failed;
    }
    char buffer[65536];
    bool ok = true;
    int error = 0;
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            *why = QString("cannot read %1: %2").arg(shown(source), in.errorString());
            ::close(fd);
            unlink(temporary.constData());
            return CopyResult::Failed;
        }
        if (n == 0)
            break;
        if (!writeAll(fd, buffer, n)) {
            ok = false;
            error = errno;
            break;
        }
    }
    if (ok && fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    // The temporary file is private to its owner; the copy gets the seed's permissions.
    struct stat info;
    if (ok && fstat(in.handle(), &info) == 0)
        fchmod(fd, (info.st_mode & 0777) | S_IRUSR | S_IWUSR);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        *why = QString("cannot write %1: %2").arg(shown(target), systemError(error));
        unlink(temporary.constData());
        return CopyResult::Failed;
    }
    if (!renameNoReplace(temporary, target)) {
        error = errno;
        unlink(temporary.constData());
        if (error == EEXIST)
            return CopyResult::AlreadyThere;
        *why = QString("cannot create %1: %2").arg(shown(target), systemError(error));
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

struct SeedEntry {
    QByteArray relative;
    bool isFolder = false;
};

// Every file and folder under folder (relative to it, after prefix), a folder listed before
// its contents. Links are listed, not followed into: a link to a folder makes a folder,
// any other link a file whose copy reads (or refuses) what it points to.
void listFolder(const QByteArray& folder, const QByteArray& prefix, std::vector<SeedEntry>& entries, int depth)
{
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + "/" + name;
        const QByteArray relative = prefix.isEmpty() ? name : prefix + "/" + name;
        struct stat own;
        if (lstat(path.constData(), &own) != 0)
            continue;
        if (S_ISDIR(own.st_mode)) {
            entries.push_back({relative, true});
            if (depth < 64)
                listFolder(path, relative, entries, depth + 1);
        } else {
            entries.push_back({relative, S_ISLNK(own.st_mode) && isFolder(path)});
        }
    }
    closedir(dir);
}

std::vector<SeedEntry> listSeed(const QByteArray& seed)
{
    std::vector<SeedEntry> entries;
    listFolder(seed, QByteArray(), entries, 0);
    std::sort(entries.begin(), entries.end(),
              [](const SeedEntry& a, const SeedEntry& b) { return a.relative < b.relative; });
    return entries;
}

// Copies every entry that is missing under target. Returns false at the first failure when
// stopAtFailure is set; otherwise goes on and keeps the first reason.
bool copyMissing(const QByteArray& seed, const std::vector<SeedEntry>& entries, const QByteArray& target,
                 bool stopAtFailure, UserFolderSeeding& result, bool* madeAnything)
{
    bool ok = true;
    for (const SeedEntry& entry : entries) {
        const QByteArray to = target + "/" + entry.relative;
        if (somethingAt(to))
            continue;
        QString why;
        if (entry.isFolder) {
            if (makePath(to)) {
                *madeAnything = true;
                continue;
            }
            why = QString("cannot create the folder %1: %2").arg(shown(to), systemError(errno));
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

QString failureText(const QByteArray& userFolder, const QString& why)
{
    return QString("Could not set up the user folder %1 (%2); Tarn starts with its default settings.")
        .arg(shown(userFolder), why);
}

// Why an existing user folder cannot be used, or empty when it can.
QString unusableFolder(const QByteArray& user)
{
    struct stat info;
    if (stat(user.constData(), &info) != 0)
        return QString("%1: %2").arg(shown(user), systemError(errno));
    if (!S_ISDIR(info.st_mode))
        return QString("%1 is not a folder").arg(shown(user));
    if (access(user.constData(), R_OK | W_OK | X_OK) != 0)
        return QString("%1: %2").arg(shown(user), systemError(errno));
    return QString();
}

// Temporary siblings ".name.seeding-XXXXXX" left by starts that were killed while copying.
// Only while this process holds the lock on the parent folder: a Tarn seeding at the same
// time holds it too, so a sibling found then has no living owner.
void removeStaleSiblings(const QByteArray& parent, const QByteArray& name)
{
    const QByteArray prefix = "." + name + ".seeding-";
    DIR* dir = opendir(parent.constData());
    if (!dir)
        return;
    std::vector<QByteArray> stale;
    while (dirent* entry = readdir(dir)) {
        const QByteArray found(entry->d_name);
        if (found.startsWith(prefix) && found.size() == prefix.size() + 6)
            stale.push_back(parent + "/" + found);
    }
    closedir(dir);
    for (const QByteArray& path : stale) {
        struct stat info;
        if (lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid())
            removeTree(path);
    }
}

// Holds an exclusive lock on a folder while it lives; never waits for one.
class FolderLock {
public:
    explicit FolderLock(const QByteArray& folder)
    {
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace

QString sharedDataFolder(const QString& programFolder)
{
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath("../share/tarn"));
}

QByteArray nativeSeedFolder(const QByteArray& programFolder)
{
    // Latin-1 maps every byte to one character and back, so the path arithmetic of
    // cleanPath (only "/" and "." matter to it) leaves every other byte as it was.
    return sharedDataFolder(QString::fromLatin1(programFolder)).toLatin1() + "/seed";
}

QString seedFolder(const QString& programFolder)
{
    return sharedDataFolder(programFolder) + "/seed";
}

UserFolderSeeding seedUserFolder(const QString& seedPath, const QString& userFolderPath)
{
    return seedUserFolder(QFile::encodeName(seedPath), QFile::encodeName(userFolderPath));
}

UserFolderSeeding seedUserFolder(const QByteArray& seedPath, const QByteArray& userFolderPath)
{
    UserFolderSeeding result;
    const QByteArray seed = cleanAbsolute(seedPath);
    const QByteArray user = cleanAbsolute(userFolderPath);

    if (!isFolder(seed)) {
        if (!isFolder(user))
            result.failure = failureText(user, QString("the seed folder %1 is missing").arg(shown(seed)));
        return result;
    }
    const std::vector<SeedEntry> entries = listSeed(seed);
    const QString line = QString("COPY: %1 -> %2").arg(shown(seed), shown(user));
    bool madeAnything = false;

    if (!somethingAt(user)) {
        const QByteArray parent = parentOf(user);
        if (!makePath(parent)) {
            result.failure = failureText(user, QString("cannot create the folder %1: %2")
                                                   .arg(shown(parent), systemError(errno)));
            return result;
        }
        result.consoleLine = line;
        FolderLock lock(parent);
        if (lock.held())
            removeStaleSiblings(parent, nameOf(user));
        // Removed with everything in it unless it is renamed into place.
        QByteArray sibling = parent + "/." + nameOf(user) + ".seeding-XXXXXX";
        if (!mkdtemp(sibling.data())) {
            result.failure = failureText(user, QString("cannot create a folder in %1: %2")
                                                   .arg(shown(parent), systemError(errno)));
            return result;
        }
        UserFolderSeeding copy;
        if (!copyMissing(seed, entries, sibling, true, copy, &madeAnything)) {
            removeTree(sibling);
            result.failure = failureText(user, copy.failure);
            return result;
        }
        if (renameNoReplace(sibling, user)) {
            result.filesCopied = copy.filesCopied;
            result.madeFolder = true;
            return result;
        }
        const int error = errno;
        removeTree(sibling);
        if (error != EEXIST) {
            result.failure = failureText(user, QString("cannot create %1: %2").arg(shown(user), systemError(error)));
            return result;
        }
        // Another Tarn made the folder meanwhile: complete it like any other.
        madeAnything = false;
    }

    const QString unusable = unusableFolder(user);
    if (!unusable.isEmpty()) {
        result.failure = failureText(user, unusable);
        result.consoleLine = line;
        return result;
    }
    if (!copyMissing(seed, entries, user, false, result, &madeAnything))
        result.failure = failureText(user, result.failure);
    if (madeAnything || result.failed())
        result.consoleLine = line;
    return result;
}
