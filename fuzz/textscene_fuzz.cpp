// Feeds bytes to the text scene reader as an in-memory file. Whatever the bytes, the read
// must end with a result, a failed read must hold nothing, and every shape it made must
// hold only corners on its own vertices and edges, and only finite positions and texture
// coordinates.
#include "ShapeChecks.h"

#include "Base/Face.h"
#include "Files/SceneAdditions.h"
#include "Files/TextScene.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Subdivision asked for by a file stays small here, as in the binary scene's entry.
    Shape::levelFaceLimit = fuzzLevelFaceLimit;
    // Reading touches no manager: the record may stay empty.
    static SceneManagers managers;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SceneAdditions additions;
    const SceneReadResult result = readTextScene(in, GrowString("/nonexistent-folder/"), managers, additions);
    if (result.failed() && !additions.isEmpty())
        std::abort();
    if (result.status != SceneReadStatus::Complete && result.message.length() == 0)
        std::abort(); // a failed or partial read always says why
    for (Shape* shape : additions.objects) {
        if (shape->shapeKind() == 1 && !cornersStayInTheirShape(shape)) {
            std::fprintf(stderr, "a shape holds a corner outside itself\n");
            std::abort();
        }
        if (!positionsAreFinite(shape) || !cornerCoordinatesAreFinite(shape)) {
            std::fprintf(stderr, "a shape holds a non-finite position or texture coordinate\n");
            std::abort();
        }
    }
    return 0;
}
