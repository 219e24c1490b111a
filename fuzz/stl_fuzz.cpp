// Feeds bytes to the STL reader, ASCII or binary as the bytes decide.
#include "ExchangeFuzz.h"
#include "Files/StlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = exchangefuzz::writeInput("x.stl", data, size);
    SceneAdditions additions;
    const SceneReadResult result = loadStlFile(GrowString(path.c_str()), exchangefuzz::managers(), additions);
    exchangefuzz::check(result, additions);
    return 0;
}
