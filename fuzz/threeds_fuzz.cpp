// Feeds bytes to the 3DS reader: the chunk walk, then lib3ds on what passed it. Whatever
// the bytes, the read must end with a result, a failed read must hold nothing and say
// why, and every face of every shape must stand on the shape's own vertices.
#include "Base/Face.h"
#include "Files/SceneAdditions.h"
#include "Files/ThreeDsFormat.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without an application manager the reader takes the default options.
    static SceneManagers managers;
    SceneAdditions additions;
    const SceneReadResult result = read3dsBytes(data, size, GrowString("/nonexistent-folder/"), managers, additions);
    if (result.failed() && (!additions.isEmpty() || result.message.length() == 0))
        std::abort();
    for (Shape* shape : additions.objects) {
        if (shape->shapeKind() != 1)
            continue;
        const std::unordered_set<const Vertex*> vertices(shape->vertices.begin(), shape->vertices.end());
        for (const Face* face : shape->faces)
            for (const FaceCorner& c : face->corners)
                if (!vertices.count(c.vertex))
                    std::abort();
    }
    return 0;
}
