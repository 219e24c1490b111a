#pragma once
// Writing a file aside and renaming it into place, so that a failed or interrupted save
// never leaves the target damaged: the new content goes to a temporary file beside the
// target (created exclusively), is flushed to disk, and only then replaces the target by
// rename, after which the folder itself is flushed. Companion files (an OBJ's material
// file) are written aside the same way and put in place only after the main file.
//
// Any failure removes every temporary file, leaves the target and companions as they were
// and says why.
//
// What the user set up on the file replaced is kept: a symbolic link stays a link and the
// file behind it gets the new content; the new file takes the old one's permission bits and
// owner; a file without write permission is not replaced (the save is refused and says so).
// Temporary files of Tarn's own pattern that a killed save left in the folder are removed
// once they are a day old and no running save holds them (each save holds a lock on its own
// until it ends).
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

    // Creates the empty temporary file beside the file replaced (the target, or the file a
    // symbolic link at the target leads to): its folder part, then "_temptarnfileA" with a
    // random number of at least five digits and "_", then the file name, cut from its start
    // where the whole would pass the folder's name limit. A name that is taken draws a new
    // number. False with a reason when no file can be made or the file replaced is
    // read-only.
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

    // The temporary name the layer would try first for target with number n; nameLimit is
    // the longest file name the folder takes, in bytes.
    static GrowString temporaryNameFor(const GrowString& target, int n, int nameLimit = 255);
    // Whether a file name has the pattern of the layer's temporary files.
    static bool isTemporaryName(const char* fileName);
    // Removes the temporary files of the pattern in folder last modified more than maxAge
    // seconds ago that no running save holds; answers how many went.
    static int removeStaleTemporaries(const GrowString& folder, long maxAge);
    // The file a save of path replaces: path itself, or what the chain of symbolic links at
    // path leads to (each relative link read against its own folder). False with a reason
    // for a chain that does not end.
    static bool replacedFile(const GrowString& path, GrowString& replaced, GrowString* reason);
    // The folder a path's file lies in, for flushing it: everything up to its last "/",
    // "." for a bare file name.
    static GrowString containingFolder(const GrowString& path);

private:
    GrowString target;
    // The file the rename replaces: target, or the file behind a symbolic link at target.
    GrowString mainReplaced;
    GrowString mainTemporary;
    GrowArray<GrowString> companionTargets;
    GrowArray<GrowString> companionTemporaries;
    // Open descriptors of the temporary files, each holding its file's lock until the end.
    GrowArray<int> lockDescriptors;
    bool committed = false;

    bool createExclusive(const GrowString& target, GrowString& replaced, GrowString& made, GrowString* reason);
    void releaseLocks();
};

// "Could not write <path>", with the system's reason when error is not 0.
GrowString writeFailureText(const GrowString& path, int error);

// The whole sequence for a writer that takes the temporary path: begin, the writer, commit.
// A writer that answers false (setting reason when it can) abandons the write.
bool writeFileSafely(const GrowString& target, const std::function<bool(const GrowString& temporary, GrowString* reason)>& writer,
                     GrowString* reason);
