// The quick "%f" of the exchange writers must give printf's text for every value it takes
// on, ties and values a hair beside them included, and hand the rest back.
#include "Files/ExchangeFileOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::string printed(double v)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// The quick text, or printf's when the quick way declines.
std::string quick(double v, bool& declined)
{
    char text[32];
    const std::size_t n = fixed6Quick(v, text);
    declined = n == 0;
    return declined ? printed(v) : std::string(text, n);
}

TEST(ExchangeNumbers, quickSixDecimalsMatchPrintf)
{
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.1,
                            -2.5e-7, // rounds to a negative zero
                            4.9999995,
                            0.0078125, // a tie, 7812.5 millionths: printf rounds to even
                            0.0234375, // another tie, rounding up to even
                            std::nextafter(0.0078125, 1.0),
                            std::nextafter(0.0078125, 0.0),
                            123456.7890125,
                            999999999.999999,
                            1e9, // too large for the quick way
                            -3.4028234663852886e38,
                            1e-300};
    for (double v : cases) {
        bool declined = false;
        EXPECT_EQ(quick(v, declined), printed(v)) << v;
    }
    bool declined = false;
    quick(0.0078125, declined);
    EXPECT_TRUE(declined);
    quick(1e9, declined);
    EXPECT_TRUE(declined);
    quick(0.1, declined);
    EXPECT_FALSE(declined);
}

TEST(ExchangeNumbers, quickSixDecimalsMatchPrintfOnManyValues)
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 200000; i++) {
        // Floats as meshes hold them, at every scale, and exact multiples of a power of
        // two, which is where the ties are.
        const float f = float(std::ldexp(unit(random), exponent(random)));
        const double tie = std::ldexp(std::round(unit(random) * 4096.0), -(i % 12) - 7);
        for (double v : {double(f), double(f) * 2.54, tie}) {
            bool declined = false;
            ASSERT_EQ(quick(v, declined), printed(v)) << v;
        }
    }
}

} // namespace
