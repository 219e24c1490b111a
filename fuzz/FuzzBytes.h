#pragma once
// Reads a fuzz input front to back; past its end every byte reads as 0, so an entry point
// can take what it needs without checking the length at every step.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool done() const { return at >= size; }
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
    // The next byte without taking it; 0 past the end.
    uint8_t peek() const { return at < size ? data[at] : 0; }
    int16_t next16() { return int16_t(uint16_t(next() << 8 | next())); }
    uint32_t next32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v = (v << 8) | next();
        return v;
    }
    float nextFloat()
    {
        uint32_t bits = next32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // n characters; 'x' for each past the end.
    std::string nextText(int n)
    {
        std::string s;
        for (int i = 0; i < n; i++)
            s += char(done() ? 'x' : next());
        return s;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// A float that is mostly small and plain, sometimes an extreme (NaN, infinities, signed
// zeros, huge, subnormal), and after a 0xff byte any bit pattern.
inline float takeFuzzFloat(FuzzBytes& in)
{
    static const float extremes[8] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 0.0f, -0.0f,
                                      1e30f, 3.4e38f, 1e-40f};
    const uint8_t b = in.next();
    if (b == 0xff)
        return in.nextFloat();
    return (b & 0x80) ? ((b & 0x40) ? -extremes[b & 7] : extremes[b & 7]) : float(int(b) - 32) / 16.0f;
}

// A broken requirement: what and why on stderr, then abort, so the fuzzer keeps the input.
[[noreturn]] inline void fuzzFail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}
