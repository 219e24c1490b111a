// Feeds bytes to the OBJ reader, and the same bytes as the material file "m.mtl" beside
// it, so that an input holding "mtllib m.mtl" drives the MTL reader as well.
#include "ExchangeFuzz.h"
#include "Files/ObjFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exchangefuzz::writeInput("m.mtl", data, size);
    const std::string path = exchangefuzz::writeInput("x.obj", data, size);
    SceneAdditions additions;
    const SceneReadResult result = loadObjFile(GrowString(path.c_str()), exchangefuzz::managers(), additions);
    if (result.failed())
        additions.discard();
    exchangefuzz::check(result, additions);
    return 0;
}
