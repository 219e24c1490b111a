// Feeds arbitrary bytes to Tarn's TGA decoder: it must refuse bad input with a message,
// never crash, hang or allocate beyond what the input can fill.
#include "Base/GrowString.h"
#include "Base/TgaCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, format = 0;
    unsigned bytes = 0;
    GrowString message;
    if (decodeTGA(data, size, pixels, width, height, format, bytes, message)) {
        // Touch the corners so that a wrong size shows up under the sanitizers.
        volatile unsigned char first = pixels[0];
        volatile unsigned char last = pixels[bytes - 1];
        (void)first;
        (void)last;
        delete[] pixels;
    }
    tgaBytesNeeded(data, size);
    return 0;
}
