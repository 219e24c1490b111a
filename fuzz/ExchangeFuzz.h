#pragma once
// The exchange readers read files: each fuzz input is written to a file in a folder of the
// process's own, read from there, and the result checked. Whatever the bytes, a read ends
// with a result, a failed read holds nothing and says why, and every shape made keeps its
// corners and edges on its own elements with no non-finite position.
#include "Base/Face.h"
#include "Files/SceneAdditions.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <unordered_set>

namespace exchangefuzz {

// The inputs' folder, removed with its files when the process ends (a plain array: it
// must outlive the static destructors that run before the removal).
inline const char* folder()
{
    static char made[] = "/tmp/tarn-exchange-fuzz-XXXXXX";
    static const bool once = [] {
        if (!mkdtemp(made))
            std::abort();
        std::atexit([] {
            for (const char* name : {"x.obj", "m.mtl", "x.stl", "x.dxf"})
                std::remove((std::string(made) + "/" + name).c_str());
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
    const std::unordered_set<const Vertex*> vertices(shape->vertices.begin(), shape->vertices.end());
    const std::unordered_set<const Edge*> edges(shape->edges.begin(), shape->edges.end());
    for (const Vertex* v : shape->vertices)
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            return false;
    for (const Face* face : shape->faces) {
        if (face->corners.count < 3)
            return false;
        for (const FaceCorner& c : face->corners)
            if (!vertices.count(c.vertex) || !edges.count(c.edge))
                return false;
    }
    for (const Edge* edge : shape->edges)
        if (!vertices.count(edge->end1) || !vertices.count(edge->end2))
            return false;
    return true;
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

// Reading touches no manager but the options, which read as their defaults without one.
inline SceneManagers& managers()
{
    static SceneManagers record;
    return record;
}

} // namespace exchangefuzz
