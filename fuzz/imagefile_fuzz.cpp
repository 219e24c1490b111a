// Loads a picture by its path through the program's image reader, as textures, reference
// images and brush stamps are loaded: the first byte picks the extension (which chooses
// Tarn's TGA decoder or Qt's plug-ins), the rest is the file. A load refuses bad input
// with a message, never crashes, and hands back a buffer exactly as large as it says.
#include "ExchangeFuzz.h"

#include "Base/Image.h"
#include "Base/QtImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qtImageLoader* loader = [] {
        qtImageLoader* made = new qtImageLoader;
        Image::setImageLoader(made);
        // The checks are the same at any budget: a small one keeps each input fast.
        qtImageLoader::imageBudget = int64_t(4) << 20;
        return made;
    }();
    if (size == 0)
        return 0;
    const std::string name = std::string("i.") + exchangefuzz::pictureExtension(data[0]);
    const std::string path = exchangefuzz::writeInput(name.c_str(), data + 1, size - 1);
    Image image;
    if (image.load(GrowString(path.c_str()))) {
        if (!image.hasData() || image.width <= 0 || image.height <= 0 || image.format != 1 ||
            size_t(image.size) != size_t(image.width) * size_t(image.height) * 4 ||
            int64_t(image.size) > qtImageLoader::imageBudget)
            std::abort();
        volatile unsigned char last = image.pixels()[image.size - 1];
        (void)last;
    } else if (loader->lastError().isEmpty()) {
        std::abort(); // a failure always says why
    }
    return 0;
}
