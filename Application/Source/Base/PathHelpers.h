#pragma once
// File-system tests on GrowString paths, and the search for a referenced file (a texture,
// an image) whose stored path no longer exists.

#include "Base/GrowString.h"

// True when the path names a directory that can be opened.
bool directoryExists(const GrowString& path);

// True when the path names anything stat can see, a directory included.
bool fileExists(const GrowString& path);

// The first of these that names an existing file (not a directory), for p = path, then
// p without its first folder, and so on: p, p's file name, folder + p, folder + p's file
// name. The folder is joined as given (callers pass one ending in "/"). The empty string
// when nothing is found.
GrowString findExistingFile(const GrowString& path, const GrowString& folder);
