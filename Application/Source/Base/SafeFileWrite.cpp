#include "Base/SafeFileWrite.h"

#include "Base/FormatString.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const SafeFileSystemCalls SafeFileWrite::posixCalls = {::fsync, ::close, ::rename};
SafeFileSystemCalls SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;

namespace {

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

GrowString SafeFileWrite::temporaryNameFor(const GrowString& targetPath, int n)
{
    return targetPath.directoryPart() + formatString("_temptarnfileA%05i_", n) + targetPath.fileNamePart();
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

bool SafeFileWrite::createExclusive(const GrowString& targetPath, GrowString& made, GrowString* reason)
{
    // A taken name draws a new number; after many, something else is wrong.
    for (int attempt = 0; attempt < 100; attempt++) {
        const GrowString candidate = temporaryNameFor(targetPath, std::rand() % 10000000);
        const int fd = ::open(candidate.cStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (systemCalls.closeFile(fd) != 0) {
                const int error = errno;
                ::unlink(candidate.cStr());
                setReason(reason, "Could not close", candidate, error);
                return false;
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
    return createExclusive(target, mainTemporary, reason);
}

GrowString SafeFileWrite::addCompanion(const GrowString& companionTarget, GrowString* reason)
{
    GrowString made;
    if (!createExclusive(companionTarget, made, reason))
        return GrowString();
    companionTargets.append(companionTarget);
    companionTemporaries.append(made);
    return made;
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
    if (ok && systemCalls.renameFile(mainTemporary.cStr(), target.cStr()) != 0) {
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
    const GrowString folder = containingFolder(target);
    const int fd = ::open(folder.cStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        systemCalls.fsyncFile(fd);
        ::close(fd);
    }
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
            *reason = writerReason.length() > 0 ? writerReason
                                                 : formatString("Could not write %s", target.cStr());
        write.abandon();
        return false;
    }
    return write.commit(reason);
}
