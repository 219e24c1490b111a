#pragma once
// The two doors every scene file passes through: the writer or reader of a format is
// picked by the file's extension (the text after the last ".", case ignored), saving goes
// through a temporary file that replaces the target only when the writer succeeded, and
// the scene is cleaned of faces with fewer than three corners before every save and after
// every load, also for an extension that has no writer or reader.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

#include <QtGlobal>
#include <istream>

class SafeFileWrite;
struct SceneManagers;

// A format's writer: (temporary path, managers, selected only); false with a reason.
using SceneFileWriter = bool (*)(const GrowString& temporaryPath, SceneManagers& managers, bool selectedOnly,
                                 GrowString* reason);
// A format's reader: (path, managers, additions to fill).
using SceneFileReader = SceneReadResult (*)(const GrowString& path, SceneManagers& managers,
                                            SceneAdditions& additions);

// A writer with companion files (an OBJ's material file): it is handed the safe-write
// layer, writes its main file to the layer's temporary path and adds its companions.
using SceneFileCompanionWriter = bool (*)(SafeFileWrite& write, SceneManagers& managers, bool selectedOnly,
                                          GrowString* reason);

struct SceneWriterRow {
    const char* extension;
    SceneFileWriter writer;
    // Used instead of writer when set.
    SceneFileCompanionWriter companionWriter = nullptr;
};
struct SceneReaderRow {
    const char* extension;
    SceneFileReader reader;
};

// The tables in the order they are tried; each format adds its rows.
const GrowArray<SceneWriterRow>& sceneWriterTable();
const GrowArray<SceneReaderRow>& sceneReaderTable();
// The row for a path's extension; null when none matches.
const SceneWriterRow* findSceneWriter(const GrowString& path);
const SceneReaderRow* findSceneReader(const GrowString& path);

// Writes the scene (only the selected objects with selectedOnly) through a temporary file
// beside path; true only when the target now holds the whole new file. On false the
// target is untouched and reason (when given) says why.
bool saveSceneFile(const char* path, SceneManagers& managers, bool selectedOnly, GrowString* reason = nullptr);

// The status text of a failed save: "Could not save <path>: <reason>".
GrowString sceneSaveFailureText(const GrowString& path, const GrowString& reason);

// Reads path into additions without touching the scene. An extension without a reader
// gives Failed; a failed read leaves the additions empty.
SceneReadResult readSceneFile(const char* path, SceneManagers& managers, SceneAdditions& additions);
// Commits the additions, then the clean-up pass.
void commitSceneAdditions(SceneAdditions& additions, SceneManagers& managers);
// readSceneFile, then the additions committed unless the read failed.
SceneReadResult loadSceneFile(const char* path, SceneManagers& managers);

// The largest scene file the readers take.
constexpr qint64 maxSceneFileBytes = qint64(2) << 30;
