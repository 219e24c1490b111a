#include "Base/SafeFileWrite.h"

#include "Base/FormatString.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const SafeFileSystemCalls SafeFileWrite::posixCalls = {::fsync, ::close, ::rename};
SafeFileSystemCalls SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;

namespace {

const char* const temporaryPrefix = "_temptarnfileA";
// Longer chains than this are taken for a loop, as the system does.
constexpr int maxLinkHops = 40;
// A killed save's leftover is removed once it is this old (seconds).
constexpr long staleTemporaryAge = 24L * 60 * 60;

void setReason(GrowString* reason, const char* what, const GrowString& path, int error)
{
    if (reason)
        *reason = formatString("%s %s: %s", what, path.cStr(), std::strerror(error));
}

// Opens, flushes to disk and closes one written file.
bool flushToDisk(const GrowString& path, GrowString* reason)
{
    const int fd = ::open(path.cStr(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setReason(reason, "Could not reopen", path, errno);
        return false;
    }
    if (SafeFileWrite::systemCalls.fsyncFile(fd) != 0) {
        const int error = errno;
        ::close(fd);
        setReason(reason, "Could not write to disk", path, error);
        return false;
    }
    if (SafeFileWrite::systemCalls.closeFile(fd) != 0) {
        setReason(reason, "Could not close", path, errno);
        return false;
    }
    return true;
}

} // namespace

SafeFileWrite::SafeFileWrite(const GrowString& targetPath) : target(targetPath) {}

SafeFileWrite::~SafeFileWrite()
{
    if (!committed)
        abandon();
}

GrowString SafeFileWrite::temporaryNameFor(const GrowString& targetPath, int n, int nameLimit)
{
    const GrowString prefix = formatString("%s%05i_", temporaryPrefix, n);
    const GrowString name = targetPath.fileNamePart();
    // A long name is cut from its start, so the extension stays; never inside a character.
    int start = 0;
    const int room = nameLimit - prefix.length();
    if (name.length() > room) {
        start = name.length() - (room > 0 ? room : 0);
        while (start < name.length() && (static_cast<unsigned char>(name.cStr()[start]) & 0xC0) == 0x80)
            start++;
    }
    return targetPath.directoryPart() + prefix + name.right(name.length() - start);
}

bool SafeFileWrite::isTemporaryName(const char* fileName)
{
    const size_t prefixLength = std::strlen(temporaryPrefix);
    if (std::strncmp(fileName, temporaryPrefix, prefixLength) != 0)
        return false;
    const char* p = fileName + prefixLength;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        p++;
        digits++;
    }
    return digits >= 5 && digits <= 7 && *p == '_';
}

int SafeFileWrite::removeStaleTemporaries(const GrowString& folder, long maxAge)
{
    DIR* dir = ::opendir(folder.cStr());
    if (!dir)
        return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const GrowString path = folder + "/" + entry->d_name;
        struct stat st;
        // Never through a link, never anything but a plain file.
        if (::lstat(path.cStr(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime <= maxAge)
            continue;
        const int fd = ::open(path.cStr(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save still running (a very slow one, or another Tarn's) holds its lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.cStr()) == 0)
            removed++;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool SafeFileWrite::replacedFile(const GrowString& path, GrowString& replaced, GrowString* reason)
{
    GrowString current = path;
    for (int hop = 0; hop <= maxLinkHops; hop++) {
        struct stat st;
        if (::lstat(current.cStr(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            replaced = current;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.cStr(), buffer, sizeof buffer - 1);
        if (n <= 0) {
            replaced = current;
            return true;
        }
        buffer[n] = 0;
        const GrowString folder = containingFolder(current);
        if (buffer[0] == '/')
            current = GrowString(buffer);
        else if (current.lastIndexOf('/') < 0)
            current = GrowString(buffer);
        else
            current = (folder == GrowString("/") ? folder : folder + "/") + buffer;
    }
    setReason(reason, "Could not follow the links of", path, ELOOP);
    return false;
}

GrowString SafeFileWrite::containingFolder(const GrowString& path)
{
    const GrowString slashes = path.replaceAll("\\", "/");
    const int last = slashes.lastIndexOf('/');
    if (last < 0)
        return GrowString(".");
    if (last == 0)
        return GrowString("/");
    return slashes.substring(0, last - 1);
}

bool SafeFileWrite::createExclusive(const GrowString& targetPath, GrowString& replaced, GrowString& made,
                                    GrowString* reason)
{
    if (!replacedFile(targetPath, replaced, reason))
        return false;
    struct stat old;
    const bool replacing = ::stat(replaced.cStr(), &old) == 0;
    // A rename would replace a read-only file as easily as any other: the user's protection
    // is honoured here instead.
    if (replacing && S_ISREG(old.st_mode) &&
        ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(replaced.cStr(), W_OK) != 0)) {
        if (reason)
            *reason = formatString("%s is read-only; it was left as it was (save under another name, or make the "
                                   "file writable first)",
                                   targetPath.cStr());
        return false;
    }
    const GrowString folder = containingFolder(replaced);
    removeStaleTemporaries(folder, staleTemporaryAge);
    const long limit = ::pathconf(folder.cStr(), _PC_NAME_MAX);
    const int nameLimit = limit > 0 && limit < 4096 ? int(limit) : 255;
    // A taken name draws a new number; after many, something else is wrong.
    for (int attempt = 0; attempt < 100; attempt++) {
        const GrowString candidate = temporaryNameFor(replaced, std::rand() % 10000000, nameLimit);
        // Private until it has the old file's permissions: the new content is not shown to
        // more people than the old.
        const int fd = ::open(candidate.cStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd >= 0) {
            if (replacing) {
                // The owner only where the system lets this process give it; the group
                // alone otherwise.
                if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                    (void)!::fchown(fd, uid_t(-1), old.st_gid);
                (void)!::fchmod(fd, old.st_mode & 07777);
            }
            if (systemCalls.closeFile(fd) != 0) {
                const int error = errno;
                ::unlink(candidate.cStr());
                setReason(reason, "Could not close", candidate, error);
                return false;
            }
            // Held until the save ends, so no other Tarn takes it for a stale leftover.
            const int lock = ::open(candidate.cStr(), O_RDONLY | O_CLOEXEC);
            if (lock >= 0) {
                ::flock(lock, LOCK_EX | LOCK_NB);
                lockDescriptors.append(lock);
            }
            made = candidate;
            return true;
        }
        if (errno != EEXIST) {
            setReason(reason, "Could not create", candidate, errno);
            return false;
        }
    }
    setReason(reason, "Could not find a free temporary name beside", targetPath, EEXIST);
    return false;
}

bool SafeFileWrite::begin(GrowString* reason)
{
    if (mainTemporary.length() > 0)
        return true;
    return createExclusive(target, mainReplaced, mainTemporary, reason);
}

GrowString SafeFileWrite::addCompanion(const GrowString& companionTarget, GrowString* reason)
{
    GrowString made, replaced;
    if (!createExclusive(companionTarget, replaced, made, reason))
        return GrowString();
    companionTargets.append(replaced);
    companionTemporaries.append(made);
    return made;
}

void SafeFileWrite::releaseLocks()
{
    for (int fd : lockDescriptors)
        ::close(fd);
    lockDescriptors.clear();
}

bool SafeFileWrite::commit(GrowString* reason)
{
    if (mainTemporary.length() == 0) {
        if (reason)
            *reason = formatString("Nothing was written for %s", target.cStr());
        return false;
    }
    bool ok = flushToDisk(mainTemporary, reason);
    for (int i = 0; ok && i < companionTemporaries.count; i++)
        ok = flushToDisk(companionTemporaries[i], reason);
    if (ok && systemCalls.renameFile(mainTemporary.cStr(), mainReplaced.cStr()) != 0) {
        setReason(reason, "Could not replace", target, errno);
        ok = false;
    }
    if (!ok) {
        abandon();
        return false;
    }
    // The main file is in place; from here a temporary that is gone must not be removed again.
    mainTemporary = "";
    for (int i = 0; i < companionTemporaries.count; i++) {
        if (systemCalls.renameFile(companionTemporaries[i].cStr(), companionTargets[i].cStr()) != 0) {
            setReason(reason, "Could not replace", companionTargets[i], errno);
            ok = false;
            break;
        }
        companionTemporaries[i] = "";
    }
    // The renames last only once the folder that holds them is on disk. The target is
    // replaced by now, so a failure here cannot be undone and is not reported.
    const GrowString folder = containingFolder(mainReplaced);
    const int fd = ::open(folder.cStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        systemCalls.fsyncFile(fd);
        ::close(fd);
    }
    releaseLocks();
    committed = true;
    if (!ok)
        abandon();
    return ok;
}

void SafeFileWrite::abandon()
{
    if (mainTemporary.length() > 0)
        ::unlink(mainTemporary.cStr());
    mainTemporary = "";
    for (int i = 0; i < companionTemporaries.count; i++) {
        if (companionTemporaries[i].length() > 0)
            ::unlink(companionTemporaries[i].cStr());
        companionTemporaries[i] = "";
    }
    releaseLocks();
}

bool writeFileSafely(const GrowString& target,
                     const std::function<bool(const GrowString& temporary, GrowString* reason)>& writer,
                     GrowString* reason)
{
    SafeFileWrite write(target);
    if (!write.begin(reason))
        return false;
    GrowString writerReason;
    if (!writer(write.temporaryPath(), &writerReason)) {
        if (reason)
            *reason = writerReason.length() > 0 ? writerReason : writeFailureText(target, 0);
        write.abandon();
        return false;
    }
    return write.commit(reason);
}

GrowString writeFailureText(const GrowString& path, int error)
{
    if (error == 0)
        return formatString("Could not write %s", path.cStr());
    return formatString("Could not write %s: %s", path.cStr(), std::strerror(error));
}
