// Feeds bytes to the DXF reader.
#include "ExchangeFuzz.h"
#include "Files/DxfFile.h"

// The reader takes a path, so the bytes go through a file first; the result and the additions are
// then checked together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = exchangefuzz::writeInput("x.dxf", data, size);
    SceneAdditions additions;
    const SceneReadResult result = loadDxfFile(GrowString(path.c_str()), exchangefuzz::managers(), additions);
    exchangefuzz::check(result, additions);
    return 0;
}
