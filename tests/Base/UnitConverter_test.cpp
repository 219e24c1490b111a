// Length units: formatting and parsing in the three display modes, and text that must be
// refused.
#include "Base/UnitConverter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Mode numbers follow the converter's own for generic, which is 0; 1 picks metric, and anything
// else falls through to English, so the loops over 0 to 2 cover each display mode once.
UnitConverter converterFor(int mode, double scale)
{
    UnitConverter c;
    if (mode == 0)
        c.setGeneric();
    else if (mode == 1)
        c.setMetric();
    else
        c.setEnglish();
    c.setScale(scale);
    return c;
}

// The length is what goes into format, and the text shows it divided by the scale: in metric,
// length 3 at scale 2 is expected as "1.5m".
struct FormatCase {
    int mode;
    double scale;
    double length;
    const char* text;
};

// Parsing runs the other way and multiplies by the scale, so "2m" at scale 3 gives 6. The value
// counts only when ok is true; refused rows carry a 0 that is not compared.
struct ParseCase {
    int mode;
    double scale;
    const char* text;
    bool ok;
    double value;
};

} // namespace

TEST(UnitConverter, StartsMetricWithScaleOne)
{
    UnitConverter c;
    EXPECT_TRUE(c.isMetric());
    EXPECT_FALSE(c.isGeneric());
    EXPECT_FALSE(c.isEnglish());
    EXPECT_EQ(c.scale(), 1.0);
    c.setEnglish();
    EXPECT_TRUE(c.isEnglish());
    c.setGeneric();
    EXPECT_TRUE(c.isGeneric());
    EXPECT_EQ(c.mode(), 0);
}

TEST(UnitConverter, FormatsEachMode)
{
    // English rows divide by 0.3048 to get feet: 0.4572 is 1.5 feet, hence 1' 6.000". For -0.1524
    // the whole feet are zero, so the minus has to be written explicitly or the sign would be
    // lost.
    const FormatCase cases[] = {
        {1, 1.0, 1.5, "1.5m"},
        {1, 1.0, 123456, "1.235e+05m"},
        {1, 1.0, 0, "0m"},
        {1, 2.0, 3, "1.5m"},
        {1, 1.0, -0.25, "-0.25m"},
        {0, 2.0, 3, "1.5"},
        {0, 1.0, 0.1234567, "0.123457"},
        {2, 1.0, 0.3048, "1'"},
        {2, 1.0, 0.4572, "1' 6.000\""},
        {2, 1.0, -0.1524, "-0' 6.000\""},
        {2, 1.0, -0.4572, "-1' 6.000\""},
        {2, 1.0, 0.3048 * 1.99995, "2'"},  // inches above 11.999 round up to a whole foot
        {2, 1.0, -0.3048 * 1.99995, "-2'"},
        {2, 1.0, -0.3048 * 0.99995, "-1'"},
        {2, 1.0, 0.0, "0'"},
        {2, 2.0, 0.6096, "1'"},
        {2, 1.0, 0.3048 * 1.0000001, "1'"}, // inches below 0.001 are dropped
        {2, 1.0, 1e12, "3.28084e+12'"},     // beyond a whole number of feet
    };
    for (const FormatCase& fc : cases) {
        UnitConverter c = converterFor(fc.mode, fc.scale);
        EXPECT_STREQ(c.format(fc.length).cStr(), fc.text) << "mode " << fc.mode << " length " << fc.length;
    }
}

TEST(UnitConverter, ParsesEachMode)
{
    // Trailing text is judged by mode: metric ignores what follows the m but refuses a space
    // before it, while generic refuses even a trailing space. In "-0' 6" the feet compare equal to
    // zero, so the sign must come from the text. "2e-1' 6"" is 0.2 plus 0.5 feet.
    const ParseCase cases[] = {
        {1, 1.0, "2m", true, 2},
        {1, 1.0, "2", true, 2},
        {1, 1.0, "2 m", false, 0},
        {1, 1.0, " 2.5m", true, 2.5},
        {1, 3.0, "2m and more", true, 6},
        {1, 1.0, "1e3", true, 1000},
        {1, 1.0, "m", false, 0},
        {1, 1.0, "", false, 0},
        {1, 1.0, "abc", false, 0},
        {0, 2.0, "1.5", true, 3},
        {0, 1.0, "1.5m", false, 0},
        {0, 1.0, "1.5 ", false, 0},
        {2, 1.0, "1' 6", true, 0.4572},
        {2, 1.0, "1' 6\"", true, 0.4572},
        {2, 1.0, "6\"", true, 0.1524},
        {2, 1.0, "-1' 6", true, -0.4572},
        {2, 1.0, "-0' 6", true, -0.1524},
        {2, 1.0, " -1' 6", true, -0.4572},
        // Only a leading minus makes the length negative: an exponent's minus does not.
        {2, 1.0, "2e-1' 6\"", true, 0.7 * 0.3048},
        {2, 1.0, "-2e-1' 6\"", true, -0.7 * 0.3048},
        {2, 1.0, "1", true, 0.3048},
        {2, 1.0, "1'", true, 0.3048},
        {2, 1.0, "' 6", true, 0.1524},
        {2, 2.0, "1'", true, 0.6096},
        {2, 1.0, "1' 6''", true, 0.4572}, // inches written with two apostrophes
        {2, 1.0, "'", false, 0},
        {2, 1.0, " ' ", false, 0},
        {2, 1.0, "", false, 0},
        {2, 1.0, "\"", false, 0},
        {2, 1.0, "1' abc", false, 0},  // a garbled part is refused, not dropped
        {2, 1.0, "abc' 6", false, 0},
    };
    for (const ParseCase& pc : cases) {
        UnitConverter c = converterFor(pc.mode, pc.scale);
        // No row expects -777, so finding it afterwards shows that a refused parse wrote nothing
        // to the output.
        double out = -777.0;
        EXPECT_EQ(c.parse(pc.text, &out), pc.ok) << "mode " << pc.mode << " text [" << pc.text << "]";
        if (pc.ok)
            EXPECT_NEAR(out, pc.value, 1e-9) << pc.text;
        else
            EXPECT_EQ(out, -777.0) << "output touched for [" << pc.text << "]";
    }
}

TEST(UnitConverter, RefusesNonFiniteAndGarbledNumbers)
{
    // These must fail in all three modes. 1e999 and 1e400 exceed the largest double, about
    // 1.8e308, and the last two entries put the overflow in the inches and in the feet separately.
    const char* bad[] = {"inf", "-inf", "nan", "NAN(123)", "infinity", "1e999", "1e400m", "1,5", "1.5.5",
                         "0x", "--1", "\n1", "1' 1e999", "1e999' 6"};
    for (int mode = 0; mode <= 2; mode++) {
        UnitConverter c = converterFor(mode, 1.0);
        for (const char* text : bad) {
            double out = -777.0;
            EXPECT_FALSE(c.parse(text, &out)) << "mode " << mode << " [" << text << "]";
            EXPECT_EQ(out, -777.0);
        }
    }
    // A finite number times a huge scale is no length either.
    UnitConverter huge = converterFor(0, 1e308);
    // Here the number parses, but 1e10 times 1e308 overflows to infinity, so the check has to
    // cover the scaled result too.
    double out = -777.0;
    EXPECT_FALSE(huge.parse("1e10", &out));
    EXPECT_EQ(out, -777.0);

    UnitConverter c;
    EXPECT_FALSE(c.parse(nullptr, &out));
    EXPECT_FALSE(c.parse("1", nullptr));
}

// A zero scale is stored as given and only format, which has to divide by it, replaces it. The
// replacement outlasts the call, so the order of calls in this test matters.
TEST(UnitConverter, ZeroScaleBecomesATenThousandthForGood)
{
    UnitConverter c;
    c.setScale(0.0);
    EXPECT_EQ(c.scale(), 0.0);
    double out = -1.0;
    EXPECT_TRUE(c.parse("5", &out));
    EXPECT_EQ(out, 0.0); // parsing with scale 0 yields 0
    // Called only for its effect on the scale; the text is not looked at.
    c.format(1.0);
    // The constant is a float widened to double, which differs slightly from the double 0.0001, so
    // the exact comparison needs the cast.
    EXPECT_EQ(c.scale(), double(0.0001f));
    EXPECT_STREQ(c.format(0.0001f).cStr(), "1m");
}

TEST(UnitConverter, FormattedLengthsParseBack)
{
    const double lengths[] = {0.0, 1.0, -1.0, 0.3048, 0.4572, -0.1524, 2.54, 17.125, -123.4567, 1e-4, 5000.5};
    for (int mode = 0; mode <= 2; mode++) {
        for (double scale : {1.0, 0.5, 3.0}) {
            UnitConverter c = converterFor(mode, scale);
            for (double x : lengths) {
                GrowString text = c.format(x);
                double back = 0.0;
                ASSERT_TRUE(c.parse(text.cStr(), &back)) << mode << " " << text.cStr();
                // Within the printed precision: 4 significant digits in metric, 6 in
                // generic, a thousandth of an inch in English.
                double tolerance = mode == 1 ? std::fabs(x) * 1e-3 + 1e-12
                                 : mode == 0 ? std::fabs(x) * 1e-5 + 1e-12
                                             : 0.0005 * 0.0254 * scale + 1e-12;
                // For example, -123.4567 at scale 1 prints as -123.5m in metric, off by 0.0433
                // against an allowance of about 0.123. The added 1e-12 keeps the allowance above
                // zero when the length is 0.
                EXPECT_NEAR(back, x, tolerance) << "mode " << mode << " scale " << scale << " " << text.cStr();
            }
        }
    }
}

TEST(UnitConverter, TheLargestLengthsShowAsTextThatParsesBack)
{
    // The largest finite double. Dividing it by 0.001 overflows, and rounding it to four digits
    // gives 1.798e308, which is already too big to read back, so plain formatting would produce
    // text that parse refuses.
    const double largest = 1.7976931348623157e308;
    for (int mode = 0; mode <= 2; mode++) {
        for (double scale : {1.0, 0.001, 1000.0}) {
            UnitConverter c = converterFor(mode, scale);
            for (double x : {largest, -largest, HUGE_VAL, -HUGE_VAL}) {
                GrowString text = c.format(x);
                double back = 0.0;
                ASSERT_TRUE(c.parse(text.cStr(), &back)) << "mode " << mode << " scale " << scale << " " << text.cStr();
                EXPECT_TRUE(std::isfinite(back));
                // An exact match is impossible for infinite input; what must survive is the sign
                // and a huge magnitude.
                EXPECT_EQ(back > 0, x > 0) << text.cStr();
                EXPECT_GT(std::fabs(back), 1e300) << text.cStr();
            }
        }
    }
}

TEST(UnitConverter, TextIsTheSameInAnyLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because later setlocale calls may overwrite the string the query returned.
    std::string saved = old ? old : "C";
    // scripts/install-deps.sh generates de_DE.UTF-8; the others serve machines set up otherwise.
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        // A successful setlocale is not enough: the locale must really use a decimal comma, or the
        // test would prove nothing.
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            comma = true;
            break;
        }
    }
    if (!comma) {
        // The loop may have left a locale without a comma in force, and the skip returns at once,
        // so the old one is restored first.
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma installed (run scripts/install-deps.sh)";
    }
    // The checks from here on are EXPECT, not ASSERT, so a failure still reaches the restore at
    // the end; the locale is process-wide and would leak into later tests.
    UnitConverter c;
    EXPECT_STREQ(c.format(1.5).cStr(), "1.5m");
    double out = 0.0;
    EXPECT_TRUE(c.parse("2.25m", &out));
    EXPECT_EQ(out, 2.25);
    EXPECT_FALSE(c.parse("2,25m", &out));
    std::setlocale(LC_NUMERIC, saved.c_str());
}
