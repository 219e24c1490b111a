#pragma once
// Writing a file aside and renaming it into place, so that a failed or interrupted save
// never leaves the target damaged: the new content goes to a temporary file beside the
// target (created exclusively), is flushed to disk, and only then replaces the target by
// rename, after which the folder itself is flushed. Companion files (an OBJ's material
// file) are written aside the same way and put in place only after the main file.
//
// Any failure removes every temporary file, leaves the target and companions as they were
// and says why.
#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <functional>

// The system calls the layer makes after the content is written; tests replace them to
// make one fail. Each answers as its POSIX namesake does.
struct SafeFileSystemCalls {
    int (*fsyncFile)(int fd);
    int (*closeFile)(int fd);
    int (*renameFile)(const char* from, const char* to);
};

class SafeFileWrite {
public:
    // The calls in use; the POSIX ones unless a test changed them.
    static SafeFileSystemCalls systemCalls;
    static const SafeFileSystemCalls posixCalls;

    explicit SafeFileWrite(const GrowString& target);
    // Removes the temporary files of a write that was not committed.
    ~SafeFileWrite();
    SafeFileWrite(const SafeFileWrite&) = delete;
    SafeFileWrite& operator=(const SafeFileWrite&) = delete;

    // Creates the empty temporary file beside the target: the target's folder part, then
    // "_temptarnfileA" with a random number of at least five digits and "_", then the
    // target's file name. A name that is taken draws a new number. False with a reason
    // when no file can be made.
    bool begin(GrowString* reason);
    const GrowString& temporaryPath() const { return mainTemporary; }
    const GrowString& targetPath() const { return target; }
    // A companion written aside as well; its temporary path, created like the main one,
    // or an empty string (with the reason) when it cannot be made.
    GrowString addCompanion(const GrowString& companionTarget, GrowString* reason);
    // After the writer closed its files: each temporary file is flushed to disk and
    // closed, the main file renamed over the target, then each companion over its own,
    // then the folder is flushed. False with a reason on the first failure; the temporary
    // files are then removed. (A companion that cannot be renamed is reported although the
    // main file is in place by then.)
    bool commit(GrowString* reason);
    // Removes the temporary files; nothing else changes.
    void abandon();

    // The temporary name the layer would try first for target with number n.
    static GrowString temporaryNameFor(const GrowString& target, int n);
    // The folder a path's file lies in, for flushing it: everything up to its last "/",
    // "." for a bare file name.
    static GrowString containingFolder(const GrowString& path);

private:
    GrowString target;
    GrowString mainTemporary;
    GrowArray<GrowString> companionTargets;
    GrowArray<GrowString> companionTemporaries;
    bool committed = false;

    static bool createExclusive(const GrowString& target, GrowString& made, GrowString* reason);
};

// The whole sequence for a writer that takes the temporary path: begin, the writer, commit.
// A writer that answers false (setting reason when it can) abandons the write.
bool writeFileSafely(const GrowString& target, const std::function<bool(const GrowString& temporary, GrowString* reason)>& writer,
                     GrowString* reason);
