// Feeds bytes to the 3DS reader: the chunk walk, then lib3ds on what passed it. Whatever
// the bytes, the read must end with a result, a failed read must hold nothing and say
// why, every face of every shape must stand on the shape's own vertices and edges, and
// every position made must be finite.
#include "ExchangeFuzz.h"

#include "Base/Face.h"
#include "Files/SceneAdditions.h"
#include "Files/ThreeDsFormat.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without an application manager the reader takes the default options.
    static SceneManagers managers;
    SceneAdditions additions;
    const SceneReadResult result = read3dsBytes(data, size, GrowString("/nonexistent-folder/"), managers, additions);
    if (result.failed() && (!additions.isEmpty() || result.message.length() == 0))
        std::abort();
    for (Shape* shape : additions.objects) {
        // A layout's vertices are its UV points: finite too, its rings its source's own.
        const bool sound = shape->shapeKind() == 1 ? exchangefuzz::shapeIsSound(shape) : [&] {
            for (const Vertex* v : shape->vertices)
                if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
                    return false;
            return true;
        }();
        if (!sound) {
            std::fprintf(stderr, "a shape holds an element outside itself or a non-finite position\n");
            std::abort();
        }
    }
    return 0;
}
