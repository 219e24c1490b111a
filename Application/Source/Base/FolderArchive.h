#pragma once
// A small archive of the files of one folder: one record per file, no header. Integers
// are 32-bit little-endian:
//   "FILE", name length n, n bytes of name (no NUL), content length m, m bytes of content.
// Only the files directly inside the folder are packed; names hold no folder parts.
//
// `path` names the folder: either a path ending in "/" or a file inside it (its
// directoryPart() is the folder). Errors are described in *error when it is given.

#include "Base/GrowString.h"

class QIODevice;

// Writes every non-empty file of the folder into archiveFile, replacing it only when the
// whole archive was written. False, with a message, when the folder cannot be read or any
// write fails; the archive file is then left as it was.
bool packFolderArchive(const GrowString& path, const GrowString& archiveFile,
                       GrowString* error = nullptr);

// Makes the folder (with QDir::mkpath) and extracts archiveFile into it. When the folder
// already exists and force is false, nothing is done and the answer is true. An empty
// archiveFile only makes the folder. *folderExisted, when given, tells whether the folder
// was there before. False, with a message, when the folder cannot be made or the archive
// cannot be opened or is malformed.
bool unpackFolderArchive(const GrowString& path, const GrowString& archiveFile, bool force,
                         GrowString* error = nullptr, bool* folderExisted = nullptr);

// Extracts the records of an open, readable device into the folder. Files that already
// exist there are skipped, never overwritten. Names that are empty, hold a folder
// separator, ".." or a NUL byte, or are not UTF-8 text, and lengths that are negative or
// run past the end, are refused. A device may signal its end with a read of 0 or -1. A
// truncated archive answers false; files extracted before the fault stay, a file being
// written when it was found is removed.
bool extractArchiveFiles(QIODevice* device, const GrowString& path, GrowString* error = nullptr);
