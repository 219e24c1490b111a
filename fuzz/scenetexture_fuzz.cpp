// The pictures a scene names: the input (after its first byte, which picks the picture's
// extension) is the picture file beside a text scene that names it as a material's
// texture and as a reference image, and beside an OBJ whose material file names it as
// map_Kd. Both scenes are read by path with the program's image reader installed, and the
// reference images are loaded as committing the scene would. Nothing may crash or
// allocate beyond the image budget; a picture that loads has the pixels it says.
#include "ExchangeFuzz.h"

#include "Base/Image.h"
#include "Base/Material.h"
#include "Files/SceneFileDispatch.h"

namespace {

void checkImage(const Image& image)
{
    if (!image.hasData())
        return;
    if (image.width <= 0 || image.height <= 0 || size_t(image.size) != size_t(image.width) * size_t(image.height) * 4)
        std::abort();
    volatile unsigned char last = image.pixels()[image.size - 1];
    (void)last;
}

void readScene(const std::string& path)
{
    SceneAdditions additions;
    const SceneReadResult result = readSceneFile(path.c_str(), exchangefuzz::managers(), additions);
    if (result.failed())
        additions.discard();
    exchangefuzz::check(result, additions);
    for (const ReferenceImageAddition& reference : additions.referenceImages)
        checkImage(Image(reference.path));
    for (Material* m : additions.materials)
        checkImage(m->textureImage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exchangefuzz::installImageReader();
    static const bool installed = [] {
        // Textures resampled to the smallest square: the resampling is not what is tested,
        // and at 512 x 512 it left the campaign at one input a second.
        Material::textureResolution = 0;
        // A picture budget of 256 KB (about 180 x 180 pixels with Qt's own copy): a few
        // bytes claiming a large picture are still refused with the budget's message, and
        // small pictures still decode, but at the exchange entries' 4 MB most of each run
        // went to clearing, copying and resampling pictures of half a million pixels that
        // a few bytes had claimed, three or four times a run.
        qtImageLoader::imageBudget = int64_t(256) << 10;
        return true;
    }();
    (void)installed;
    if (size == 0)
        return 0;
    const std::string picture = std::string("t.") + exchangefuzz::pictureExtension(data[0]);
    exchangefuzz::writeInput(picture.c_str(), data + 1, size - 1);
    const std::string scene = "-Mat -name \"Wood\" -tex \"" + picture +
                              "\" -endMat\n-camimg fro \"" + picture +
                              "\" -1 -1 0 1 -1 0 1 1 0 -1 1 0 0 0 1 0 1 1 0 1\n";
    const std::string mtl = "newmtl Wood\nmap_Kd " + picture + "\nnewmtl Again\nmap_Kd " + picture + "\n";
    const std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Wood\nf 1 2 3\n";
    readScene(exchangefuzz::writeInput("s.tna", reinterpret_cast<const uint8_t*>(scene.data()), scene.size()));
    exchangefuzz::writeInput("m.mtl", reinterpret_cast<const uint8_t*>(mtl.data()), mtl.size());
    readScene(exchangefuzz::writeInput("s.obj", reinterpret_cast<const uint8_t*>(obj.data()), obj.size()));
    return 0;
}
