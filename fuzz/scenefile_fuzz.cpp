// Opens a file by its path as File > Open does (readSceneFile: the dispatcher's row for the
// extension, the outside-file layer, each reader's own opening, the 3DS header check): the
// first byte picks the extension, the rest is the file. The program's image reader is
// installed, so the textures a file names go through it, and subdivision a file asks for
// stays small. Whatever the bytes, the read ends with a result, a failed read holds nothing
// and says why, and every shape made is sound.
#include "ExchangeFuzz.h"

#include "Files/SceneFileDispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exchangefuzz::installImageReader();
    Shape::levelFaceLimit = fuzzLevelFaceLimit;
    if (size == 0)
        return 0;
    static const char* const names[] = {"x.tna", "x.tnb", "x.obj", "x.3ds", "x.stl", "x.dxf", "x.fac", "x.fact"};
    const char* name = names[data[0] % (sizeof names / sizeof *names)];
    const std::string path = exchangefuzz::writeInput(name, data + 1, size - 1);
    SceneAdditions additions;
    const SceneReadResult result = readSceneFile(path.c_str(), exchangefuzz::managers(), additions);
    if (result.failed())
        additions.discard();
    exchangefuzz::check(result, additions);
    return 0;
}
