// Feeds arbitrary bytes to the Qt image path (every format but TGA: PNG, JPEG, BMP, GIF,
// TIFF and what else the plug-ins read): it must refuse bad input with a message, never
// crash, and hand back a buffer exactly as large as it says.
#include "Base/GrowString.h"
#include "Base/QtImageLoader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    // A few bytes may claim a picture up to the budget, and decoding the program's 256 MB
    // of made-up pixels per input left the fuzzer at a few inputs a second. The checks are
    // the same at any budget: a smaller one keeps it fast and still refuses the claims.
    qtImageLoader::imageBudget = int64_t(4) << 20;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, format = 0;
    unsigned bufferSize = 0;
    GrowString message;
    if (qtImageLoader::readWithQt(device, pixels, width, height, format, bufferSize, message)) {
        if (!pixels || width <= 0 || height <= 0 || format != 1 ||
            size_t(bufferSize) != size_t(width) * size_t(height) * 4)
            std::abort();
        // Touch the corners so that a wrong size shows up under the sanitizers.
        volatile unsigned char first = pixels[0];
        volatile unsigned char last = pixels[bufferSize - 1];
        (void)first;
        (void)last;
        delete[] pixels;
    } else if (message.isEmpty()) {
        std::abort(); // a failure always says why
    }
    return 0;
}
