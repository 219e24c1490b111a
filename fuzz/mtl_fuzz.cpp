// Feeds bytes to the MTL reader as a material file on its own, with the program's image
// reader installed so that its map_Kd names go through it; the same bytes are also the
// picture "t.png" a map_Kd line may name. The file is read twice with one load state, as
// an OBJ naming it twice would: the second read adds nothing, and no read makes more
// materials than the cap.
#include "ExchangeFuzz.h"

#include "Base/Material.h"
#include "Files/ObjFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exchangefuzz::installImageReader();
    exchangefuzz::writeInput("t.png", data, size);
    const std::string path = exchangefuzz::writeInput("m.mtl", data, size);
    GrowArray<Material*> list;
    MtlLoadState state;
    GrowString note;
    if (!loadMtlFile(GrowString(path.c_str()), list, &note, &state))
        std::abort(); // the file is there
    const int first = list.count;
    loadMtlFile(GrowString(path.c_str()), list, &note, &state);
    if (list.count != first || list.count > maxObjMaterials)
        std::abort();
    for (Material* m : list)
        delete m;
    return 0;
}
