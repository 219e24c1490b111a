#include "Files/SceneFileStreams.h"

#include "Base/FormatString.h"
#include "Base/SafeFileWrite.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"

#include <cerrno>
#include <fstream>

bool writeSceneStream(const GrowString& path, GrowString* reason,
                      const std::function<bool(std::ostream& out, const GrowString& folder)>& write)
{
    std::ofstream file(path.cStr(), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) {
        if (reason)
            *reason = formatString("Could not open %s for writing", path.cStr());
        return false;
    }
    // Paths are written relative to the folder of the file being saved; the temporary file
    // lies in the same folder as the target.
    // The stream keeps no reason of its own: the system's is caught as it is left (a full
    // disk gives ENOSPC).
    errno = 0;
    const bool written = write(file, path.directoryPart());
    const int writeError = errno;
    file.close();
    const int closeError = errno;
    if (!written || file.fail()) {
        if (reason)
            *reason = writeFailureText(path, writeError != 0 ? writeError : closeError);
        return false;
    }
    return true;
}

SceneReadResult readSceneStream(
    const GrowString& path,
    const std::function<SceneReadResult(std::istream& in, int64_t size, const GrowString& folder)>& read)
{
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason))
        return SceneReadResult::failure(reason);
    return read(file.stream(), file.size(), path.directoryPart());
}
