#pragma once
// The exchange readers read files: each fuzz input is written to a file in a folder of the
// process's own, read from there, and the result checked. Whatever the bytes, a read ends
// with a result, a failed read holds nothing and says why, and every shape made keeps its
// corners and edges on its own elements with no non-finite position or texture coordinate.
#include "ShapeChecks.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/QtImageLoader.h"
#include "Files/SceneAdditions.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace exchangefuzz {

// The program's image reader, installed once, so that the pictures a file names go through
// it; its budget is small, so that a named picture stays cheap.
inline void installImageReader()
{
    static const bool installed = [] {
        Image::setImageLoader(new qtImageLoader);
        qtImageLoader::imageBudget = int64_t(4) << 20;
        return true;
    }();
    (void)installed;
}

// The inputs' folder, removed with its files when the process ends (a plain array: it
// must outlive the static destructors that run before the removal). It lies in memory
// (/dev/shm) where there is one: on a disk file system every input's truncation and
// rewrite waited for the disk, which held campaigns to a hundred runs a second.
inline const char* folder()
{
    static char made[] = "/dev/shm/tarn-exchange-fuzz-XXXXXX";
    static const bool once = [] {
        if (!mkdtemp(made)) {
            std::memcpy(made, "/tmp/tarn-exchange-fuzz-XXXXXX", sizeof "/tmp/tarn-exchange-fuzz-XXXXXX");
            if (!mkdtemp(made))
                std::abort();
        }
        std::atexit([] {
            // Whatever the entries wrote there.
            if (DIR* dir = opendir(made)) {
                while (const dirent* entry = readdir(dir))
                    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                        std::remove((std::string(made) + "/" + entry->d_name).c_str());
                closedir(dir);
            }
            rmdir(made);
        });
        return true;
    }();
    (void)once;
    return made;
}

inline std::string writeInput(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = std::string(folder()) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

inline bool shapeIsSound(Shape* shape)
{
    return positionsAreFinite(shape) && cornerCoordinatesAreFinite(shape) && cornersStayInTheirShape(shape);
}

inline void check(const SceneReadResult& result, SceneAdditions& additions)
{
    if (result.failed() && !additions.isEmpty())
        std::abort();
    if (result.status != SceneReadStatus::Complete && result.message.length() == 0)
        std::abort();
    for (Shape* shape : additions.objects)
        if (!shapeIsSound(shape)) {
            std::fprintf(stderr, "a shape holds an element outside itself or a non-finite position\n");
            std::abort();
        }
}

// The picture extensions the file layer hands to Tarn's own decoder or Qt's plug-ins; an
// entry picks one with a byte of its input.
inline const char* pictureExtension(uint8_t pick)
{
    static const char* const extensions[] = {"png", "gif", "bmp", "jpg", "tga", "tif", "xpm", "ppm", "pgm", "ico"};
    return extensions[pick % (sizeof extensions / sizeof *extensions)];
}

// Reading touches no manager but the options, which read as their defaults without one.
inline SceneManagers& managers()
{
    static SceneManagers record;
    return record;
}

} // namespace exchangefuzz
