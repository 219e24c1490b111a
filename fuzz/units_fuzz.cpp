// Lengths typed by the user or read from preference files: any text must either be
// refused or give a finite length, and whatever is formatted must parse back.
#include "Base/UnitConverter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // First byte: mode (low two bits) and scale (next three bits); the rest is the text.
    static const double scales[] = {1.0, 0.5, 3.0, 0.0254, 1000.0, 1e-6, 0.0, -2.0};
    UnitConverter converter;
    switch (data[0] & 3) {
    case 0: converter.setGeneric(); break;
    case 1: converter.setMetric(); break;
    default: converter.setEnglish(); break;
    }
    converter.setScale(scales[(data[0] >> 2) & 7]);

    char* text = new char[size];
    std::memcpy(text, data + 1, size - 1);
    text[size - 1] = 0;

    double value = 12345.0;
    if (converter.parse(text, &value)) {
        if (!std::isfinite(value))
            std::abort();
        GrowString shown = converter.format(value);
        double back = 0.0;
        if (std::fabs(value) < 1e300 && !converter.parse(shown.cStr(), &back))
            std::abort();
    } else if (value != 12345.0) {
        std::abort(); // a refused text must leave the output alone
    }
    delete[] text;
    return 0;
}
