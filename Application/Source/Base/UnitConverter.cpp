#include "Base/UnitConverter.h"

#include <algorithm>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

const double metresPerFoot = 0.3048;
// No length text is this long; longer parts are refused rather than copied.
const int maxPartLength = 255;

locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// snprintf in the "C" locale: a German desktop must still show 1.5m, which parse reads.
void formatC(char* buffer, size_t size, const char* format, ...)
{
    locale_t old = uselocale(cLocale() ? cLocale() : LC_GLOBAL_LOCALE);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    uselocale(old);
}

// The n characters at text as one finite number (GrowString::parseDouble rules).
bool parseNumber(const char* text, int n, double* out)
{
    if (n <= 0 || n > maxPartLength)
        return false;
    return GrowString(text, n).parseDouble(out);
}

bool isBlank(const char* text, int n)
{
    for (int i = 0; i < n; i++)
        if (text[i] != ' ' && text[i] != '\t')
            return false;
    return true;
}

// Whether the n characters at text begin, after blanks, with a minus sign: the sign of the
// whole length. A minus further in (the exponent of 2e-1) says nothing about it.
bool startsWithMinus(const char* text, int n)
{
    int i = 0;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
        i++;
    return i < n && text[i] == '-';
}

bool setIfFinite(double value, double* out)
{
    if (!std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// The shown number, kept within what parse can read back: the text rounds the number (to
// 4 or 6 digits) and parse multiplies it by `factor`, and neither may go past the largest
// double. A length of 1.797e308 would otherwise show as 1.798e+308m, which reads as
// infinity and is refused.
double withinReadableRange(double shown, double factor)
{
    if (std::isnan(shown))
        return shown;
    const double limit = 1.79e308 / std::max(1.0, std::fabs(factor));
    return std::min(std::max(shown, -limit), limit);
}

} // namespace

UnitConverter::UnitConverter()
    : displayMode(Metric), unitScale(1.0)
{
    buffer[0] = 0;
}

UnitConverter::~UnitConverter() = default;

GrowString UnitConverter::format(double x)
{
    if (unitScale == 0.0)
        unitScale = double(float(0.0001));
    buffer[0] = 0;
    switch (displayMode) {
    case Metric:
        formatC(buffer, sizeof buffer, "%.4gm", withinReadableRange(x / unitScale, unitScale));
        break;
    case Generic:
        formatC(buffer, sizeof buffer, "%g", withinReadableRange(x / unitScale, unitScale));
        break;
    case English: {
        double feet = withinReadableRange(x / (metresPerFoot * unitScale), metresPerFoot * unitScale);
        // Beyond the range of a whole number of feet (or not a number at all) there are
        // no inches worth showing; converting such a value to int would be undefined.
        if (!(std::fabs(feet) < 2147483647.0)) {
            formatC(buffer, sizeof buffer, "%g'", feet);
            break;
        }
        int whole = int(feet);
        float inches = std::fabs(float(feet - whole)) * 12.0f;
        if (double(inches) > 11.999) {
            whole += feet >= 0 ? 1 : -1;
            formatC(buffer, sizeof buffer, "%i'", whole);
        } else if (inches < 0.001f || inches == 0.0f) {
            formatC(buffer, sizeof buffer, "%i'", whole);
        } else if (whole == 0 && feet < 0) {
            formatC(buffer, sizeof buffer, "-%i' %.3f\"", whole, double(inches));
        } else {
            formatC(buffer, sizeof buffer, "%i' %.3f\"", whole, double(inches));
        }
        break;
    }
    default:
        formatC(buffer, sizeof buffer, "%.4g", x);
        break;
    }
    return GrowString(buffer);
}

bool UnitConverter::parse(const char* text, double* out) const
{
    if (!text || !out)
        return false;
    int n = int(std::strlen(text));
    double number = 0.0;
    switch (displayMode) {
    case Generic:
        if (!parseNumber(text, n, &number))
            return false;
        return setIfFinite(number * unitScale, out);
    case Metric: {
        const char* m = std::strchr(text, 'm');
        if (!parseNumber(text, m ? int(m - text) : n, &number))
            return false;
        return setIfFinite(number * unitScale, out);
    }
    case English: {
        // Walk the text: an apostrophe switches from the feet text to the inches text and
        // is dropped, a double quote ends the length.
        char feetText[maxPartLength + 1], inchText[maxPartLength + 1];
        int feetLength = 0, inchLength = 0;
        bool inInches = false, stoppedAtQuote = false;
        for (int i = 0; i < n; i++) {
            char c = text[i];
            if (c == '"') {
                stoppedAtQuote = true;
                break;
            }
            if (c == '\'') {
                inInches = true;
                continue;
            }
            int& length = inInches ? inchLength : feetLength;
            if (length >= maxPartLength)
                return false;
            (inInches ? inchText : feetText)[length++] = c;
        }
        if (stoppedAtQuote && !inInches) {
            // 6" alone: all of it is inches. A lone double quote is no length.
            if (isBlank(feetText, feetLength))
                return false;
            std::memcpy(inchText, feetText, size_t(feetLength));
            inchLength = feetLength;
            feetText[0] = '0';
            feetLength = 1;
        }
        double feet = 0.0, inches = 0.0;
        bool feetIsNumber = parseNumber(feetText, feetLength, &feet);
        bool inchesIsNumber = parseNumber(inchText, inchLength, &inches);
        // Either part may be left out, but a part that is there must be a number: text
        // such as 1' abc is refused rather than read as 1'.
        if (!feetIsNumber && !isBlank(feetText, feetLength))
            return false;
        if (!inchesIsNumber && !isBlank(inchText, inchLength))
            return false;
        if (!feetIsNumber)
            feet = 0.0;
        if (inchesIsNumber) {
            // -1' 6" is minus one and a half feet, and -0' 6" minus half a foot.
            if (startsWithMinus(feetText, feetLength))
                inches = -std::fabs(inches);
            return setIfFinite((feet + inches / 12.0) * metresPerFoot * unitScale, out);
        }
        if (feetIsNumber)
            return setIfFinite(feet * metresPerFoot * unitScale, out);
        return false;
    }
    default:
        return false;
    }
}
