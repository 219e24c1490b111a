/*
 * Formats printf-style text with the calling thread switched to the "C" locale, then passes the
 * bytes to a callback that builds the caller's string type. The previous locale is back in place
 * before the callback runs.
 */
#include "Base/FormatString.h"

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <memory>

namespace {

locale_t cLocale()
{
    // Made once, on first use, and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Formats into a stack buffer, or into one of the exact size when the text is longer.
// Calls f(text, length) with the result; an encoding error gives the empty text.
template <class Use>
void formatInto(const char* format, va_list args, Use use)
{
    if (!format) {
        use("", 0);
        return;
    }
    locale_t old = uselocale(cLocale() ? cLocale() : LC_GLOBAL_LOCALE);
    char small[1024];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(again);
        uselocale(old);
        use("", 0);
        return;
    }
    // n leaves out the terminating NUL: 1023 bytes still fit here, 1024 take the second pass.
    if (size_t(n) < sizeof small) {
        va_end(again);
        uselocale(old);
        use(small, n);
        return;
    }
    std::unique_ptr<char[]> large(new char[size_t(n) + 1]);
    int written = std::vsnprintf(large.get(), size_t(n) + 1, format, again);
    va_end(again);
    uselocale(old);
    if (written < 0 || written > n)
        written = 0;
    use(large.get(), written);
}

} // namespace

GrowString formatString(const char* format, ...)
{
    GrowString result;
    va_list args;
    va_start(args, format);
    formatInto(format, args, [&](const char* text, int n) { result = GrowString(text, n); });
    va_end(args);
    return result;
}

QString formatQString(const char* format, ...)
{
    QString result;
    va_list args;
    va_start(args, format);
    formatInto(format, args, [&](const char* text, int n) { result = QString::fromUtf8(text, n); });
    va_end(args);
    return result;
}

// Callers still evaluate their arguments, though nothing is formatted.
void debugPrint(const char* format, ...)
{
    (void)format;
}
