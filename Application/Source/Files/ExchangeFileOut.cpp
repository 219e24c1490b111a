/*
 * Collects output in a string and passes it to the file in large blocks. Every text, number or
 * byte run ends up in pending, and flush is the one place that writes it out. The calls go open,
 * then any number of writes, then close. The first failed write sets broken, after which further
 * output is dropped silently, so a caller learns of the failure from close or failed().
 */
#include "Files/ExchangeFileOut.h"

#include "Base/FormatString.h"
#include "Base/SafeFileWrite.h"
#include "Files/StreamPrimitives.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
constexpr std::size_t flushSize = std::size_t(1) << 18;
}

ExchangeFileOut::~ExchangeFileOut()
{
    if (file)
        std::fclose(file);
}

bool ExchangeFileOut::open(const GrowString& target, GrowString* reason)
{
    path = target;
    file = std::fopen(target.cStr(), "wb");
    if (!file) {
        if (reason)
            *reason = formatString("Could not open %s for writing", target.cStr());
        return false;
    }
    // The extra 4096 bytes let a short piece cross the flush limit without the string growing.
    pending.reserve(flushSize + 4096);
    return true;
}

void ExchangeFileOut::flush()
{
    // After a failure nothing more is written, but the buffer is still emptied, so a long export
    // does not pile up in memory.
    if (!pending.empty() && file && !broken) {
        // Cleared so that an older error is not taken for the reason of this one.
        errno = 0;
        broken = !writeBytes(file, pending.data(), pending.size());
        if (broken)
            writeError = errno;
    }
    pending.clear();
}

void ExchangeFileOut::flushIfFull()
{
    if (pending.size() >= flushSize)
        flush();
}

void ExchangeFileOut::text(const char* t) { text(t, std::strlen(t)); }

void ExchangeFileOut::text(const char* t, std::size_t length)
{
    pending.append(t, length);
    flushIfFull();
}

void ExchangeFileOut::character(char c)
{
    pending.push_back(c);
    flushIfFull();
}

void ExchangeFileOut::bytes(const void* data, std::size_t count)
{
    pending.append(static_cast<const char*>(data), count);
    flushIfFull();
}

void ExchangeFileOut::integer(long long value)
{
    // The longest value, the smallest long long, takes 20 characters.
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    text(digits, std::size_t(r.ptr - digits));
}

std::size_t fixed6Quick(double value, char* out)
{
    const double magnitude = std::fabs(value);
    // Written as a negation so that NaN is refused too. The limit keeps scaled below 1e15, where a
    // double still holds whole numbers exactly.
    if (!(magnitude < 1e9))
        return 0;
    // The product is off the exact one by at most half a unit in its last place; only a
    // fraction that close to one half could round the other way (or be a tie, which
    // printf rounds to even).
    const double scaled = magnitude * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-51 + 0x1p-60)
        return 0;
    const uint64_t rounded = uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
    char* at = out;
    if (std::signbit(value))
        *at++ = '-';
    at = std::to_chars(at, out + 24, rounded / 1000000).ptr;
    *at++ = '.';
    // Filled from the right so that leading zeros are kept: 1.000025 gives rounded = 1000025,
    // whose decimals 25 become "000025".
    uint64_t decimals = rounded % 1000000;
    for (int i = 5; i >= 0; i--) {
        at[i] = char('0' + decimals % 10);
        decimals /= 10;
    }
    return std::size_t(at + 6 - out);
}

void ExchangeFileOut::fixed6(double value)
{
    value = finiteOrZero(value);
    char digits[32];
    const std::size_t length = fixed6Quick(value, digits);
    // Zero can only mean refusal, as the shortest real result is "0.000000".
    if (length == 0)
        number(value, std::chars_format::fixed);
    else
        text(digits, length);
}

// As printf's "%f" and "%g" write them (to_chars with a precision follows printf in the
// "C" locale), but without the locale lookup on every number.
void ExchangeFileOut::number(double value, std::chars_format format)
{
    value = finiteOrZero(value);
    // The largest double in fixed form needs 309 digits, plus sign, point and six decimals.
    char digits[400];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, format, 6);
    text(digits, std::size_t(r.ptr - digits));
}

bool ExchangeFileOut::close(GrowString* reason)
{
    // Must come before ok is computed, since this last write can fail as well.
    flush();
    bool ok = !broken && file;
    if (file) {
        errno = 0;
        if (std::fflush(file) != 0 || std::fclose(file) != 0) {
            ok = false;
            // The first write error is kept, being closer to the cause than a later one from
            // closing.
            if (writeError == 0)
                writeError = errno;
        }
        file = nullptr;
    }
    if (!ok && reason)
        *reason = writeFailureText(path, writeError);
    return ok;
}
