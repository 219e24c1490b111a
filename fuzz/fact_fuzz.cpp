// Feeds bytes to the Fact reader as an in-memory file. Whatever the bytes, the read must
// end with a result, a failed read must hold nothing, a damaged one must say so, every
// face must stand on its own shape's vertices with at least three corners, and every
// position and texture coordinate must be finite.
#include "ShapeChecks.h"

#include "Base/Face.h"
#include "Files/FactFormat.h"
#include "Files/SceneAdditions.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SceneManagers managers;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SceneAdditions additions;
    const SceneReadResult result = readFactScene(in, int64_t(size), managers, additions);
    if (result.failed() && !additions.isEmpty())
        std::abort();
    if (result.status != SceneReadStatus::Complete && result.message.length() == 0)
        std::abort();
    for (Shape* shape : additions.objects) {
        if (!positionsAreFinite(shape) || !cornerCoordinatesAreFinite(shape)) {
            std::fprintf(stderr, "a shape holds a non-finite position or texture coordinate\n");
            std::abort();
        }
        const std::unordered_set<const Vertex*> vertices(shape->vertices.begin(), shape->vertices.end());
        for (const Face* face : shape->faces) {
            if (face->corners.count < 3)
                std::abort();
            for (const FaceCorner& c : face->corners)
                if (!vertices.count(c.vertex))
                    std::abort();
        }
    }
    return 0;
}
