#pragma once
// The one place the scene readers open a file: only a regular file (after links are
// followed) of at most a given size is opened, and a FIFO or device is refused without
// blocking on it.
#include "Base/GrowString.h"

#include <QtGlobal>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <memory>

class SceneInputFile {
public:
    SceneInputFile() = default;
    SceneInputFile(const SceneInputFile&) = delete;
    SceneInputFile& operator=(const SceneInputFile&) = delete;
    ~SceneInputFile();
    // The open file as a stream; only valid after a successful open.
    std::istream& stream() { return *input; }
    qint64 size() const { return bytes; }

private:
    friend bool openSceneFileForReading(const GrowString& path, qint64 maxBytes, SceneInputFile& file,
                                        GrowString* reason);
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer;
    std::unique_ptr<std::istream> input;
    qint64 bytes = 0;
};

// False, with a reason naming the file, for anything but a readable regular file of at
// most maxBytes.
bool openSceneFileForReading(const GrowString& path, qint64 maxBytes, SceneInputFile& file, GrowString* reason);
