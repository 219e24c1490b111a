#pragma once
// The file ends of the native formats, whose writers and readers work on streams: a file
// opened for writing whose every write and close is checked, and a scene input opened
// through openSceneFileForReading.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

// Opens path for binary writing (replacing it) and hands the stream and the file's folder
// to write; false, with a reason naming the file, when it cannot be opened, write returns
// false, or a write or the close failed.
bool writeSceneStream(const GrowString& path, GrowString* reason,
                      const std::function<bool(std::ostream& out, const GrowString& folder)>& write);
// Opens path as a scene input and hands its stream, size and folder to read; Failed with
// the opener's reason when it cannot be opened.
SceneReadResult readSceneStream(
    const GrowString& path,
    const std::function<SceneReadResult(std::istream& in, int64_t size, const GrowString& folder)>& read);
