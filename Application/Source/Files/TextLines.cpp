/*
 * Cuts a stream into lines, lines into words, and turns words into numbers, without copying the
 * text out. TextLines::next searches the buffer for a line end and calls refill when there is
 * none; LineWords then walks the returned line by pointer. Lines and words therefore point into
 * the buffer and hold only until the next call of TextLines::next, which may move or replace it.
 * The two number parsers stand apart and work on any pointer and length.
 */
#include "Files/TextLines.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// The buffer starts small (most files are) and grows to blocks of this size.
constexpr std::size_t firstBlock = std::size_t(1) << 14;
constexpr std::size_t blockSize = std::size_t(1) << 20;
}

TextLines::TextLines(std::istream& in, std::size_t maxLine) : in(in), maxLine(maxLine) {}

bool TextLines::refill()
{
    if (atEnd)
        return false;
    // Keep the unread part at the front, then top the buffer up by one block.
    if (start > 0) {
        // Moving the unread bytes makes pointers into the buffer stale, so next works out its own
        // again after each refill.
        std::memmove(buffer.get(), buffer.get() + start, end - start);
        end -= start;
        start = 0;
    }
    const std::size_t wanted = room < blockSize ? (room == 0 ? firstBlock : room) : blockSize;
    if (room - end < wanted) {
        // The first block is 16384 bytes. If 100 unread bytes are left in it, the next buffer has
        // 100 + 16384 + 16384 = 32868, so a long line is not copied again for every block.
        const std::size_t grown = end + wanted + (room < blockSize ? room : room / 2);
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (end > 0)
            std::memcpy(bigger.get(), buffer.get(), end);
        buffer = std::move(bigger);
        room = grown;
    }
    // Reading from the stream buffer leaves the state bits of the stream as they are; atEnd and
    // failedRead record the outcome instead. A read shorter than asked is not yet the end, only
    // one that gives nothing.
    std::streambuf* source = in.rdbuf();
    std::streamsize got = 0;
    try {
        got = source ? source->sgetn(buffer.get() + end, std::streamsize(room - end)) : 0;
    } catch (...) {
        got = -1;
    }
    if (got <= 0) {
        atEnd = true;
        failedRead = got < 0;
        return false;
    }
    end += std::size_t(got);
    return true;
}

void TextLines::close()
{
    // With no unread bytes and atEnd set, next finds nothing, refill refuses, and the caller gets
    // false.
    buffer.reset();
    room = start = end = 0;
    atEnd = true;
    pendingCR = false;
}

bool TextLines::next(const char*& text, std::size_t& length)
{
    if (overlong || failedRead)
        return false;
    for (;;) {
        // The LF of a CR LF may only arrive with the next block, so the flag waits until there is
        // a byte to look at.
        if (pendingCR && start < end) {
            if (buffer[start] == '\n')
                start++;
            pendingCR = false;
        }
        const char* from = buffer.get() + start;
        const std::size_t available = end - start;
        const char* lf = available ? static_cast<const char*>(std::memchr(from, '\n', available)) : nullptr;
        const std::size_t span = lf ? std::size_t(lf - from) : available;
        // Only the part before the LF is searched for a CR, so the earlier of the two ends the
        // line. For "ab\r\ncd" the CR ends "ab", and the next call steps over the LF.
        const char* cr = span ? static_cast<const char*>(std::memchr(from, '\r', span)) : nullptr;
        const char* stop = cr ? cr : lf;
        if (stop || (atEnd && available > 0)) {
            const std::size_t n = stop ? std::size_t(stop - from) : available;
            line++;
            if (n > maxLine) {
                overlong = true;
                return false;
            }
            text = from;
            length = n;
            start += n;
            if (stop) {
                start++;
                if (*stop == '\r')
                    pendingCR = true;
            }
            return true;
        }
        // Without this test the buffer would keep growing for a line that has no end.
        if (available > maxLine) {
            line++;
            overlong = true;
            return false;
        }
        // When the input has run out but bytes remain, the loop goes round once more and returns
        // them as the last line.
        if (!refill() && start == end)
            return false;
    }
}

bool LineWords::next(const char*& word, std::size_t& length)
{
    while (at < end && isLineBlank(*at))
        at++;
    if (at == end)
        return false;
    const char* from = at;
    while (at < end && !isLineBlank(*at))
        at++;
    word = from;
    length = std::size_t(at - from);
    return true;
}

void LineWords::rest(const char*& text, std::size_t& length)
{
    const char* from = at;
    while (from < end && isLineBlank(*from))
        from++;
    const char* to = end;
    while (to > from && isLineBlank(to[-1]))
        to--;
    text = from;
    length = std::size_t(to - from);
    // Nothing is left for next after this.
    at = end;
}

bool LineWords::wordIs(const char* word, std::size_t length, const char* keyword) const
{
    return wordEquals(word, length, keyword);
}

namespace {
// For a number too large or too small for a double: true when it is too large (its first
// significant digit stands at or above the units), false when it only underflows to 0.
bool overflows(const char* text, const char* end)
{
    if (text < end && (*text == '-' || *text == '+'))
        text++;
    // Counted digit by digit: "123" gives 2 and "0.001" gives -3. With the exponent added, "1e400"
    // is too large and "0.001e-400" only underflows.
    long long lead = 0; // the decimal exponent of the first significant digit
    bool found = false, point = false;
    for (; text < end && ((*text >= '0' && *text <= '9') || *text == '.'); text++) {
        if (*text == '.') {
            point = true;
        } else if (!found && *text != '0') {
            found = true;
            lead = point ? lead - 1 : 0;
        } else if (found && !point) {
            lead++;
        } else if (!found && point) {
            lead--;
        }
    }
    long long exponent = 0;
    if (text < end && (*text == 'e' || *text == 'E')) {
        text++;
        const bool negative = text < end && *text == '-';
        if (text < end && (*text == '-' || *text == '+'))
            text++;
        // Digits past this bound are read but no longer added, so an endless exponent cannot
        // overflow the sum.
        for (; text < end && *text >= '0' && *text <= '9'; text++)
            if (exponent < 100000000)
                exponent = exponent * 10 + (*text - '0');
        if (negative)
            exponent = -exponent;
    }
    return found && lead + exponent >= 0;
}
} // namespace

bool parseFileDouble(const char* text, std::size_t length, double& value, int* nonFinite)
{
    const char* end = text + length;
    // from_chars takes no "+" sign; files from the wild sometimes write one.
    if (text < end && *text == '+' && end - text > 1 && text[1] != '-' && text[1] != '+')
        text++;
    double parsed = 0.0;
    const std::from_chars_result r = std::from_chars(text, end, parsed);
    if (r.ec == std::errc::result_out_of_range) {
        // Something like "1e999x" is out of range and also has text left over, so it is no number.
        if (r.ptr != end)
            return false;
        // The text was a number, only too large or too small to hold: too small is 0
        // rightly, too large is counted with the other values that are not finite.
        value = 0.0;
        if (nonFinite && overflows(text, end))
            ++*nonFinite;
        return true;
    }
    if (r.ec != std::errc() || r.ptr != end || length == 0)
        return false;
    if (std::isfinite(parsed)) {
        value = parsed;
    } else {
        value = 0.0;
        if (nonFinite)
            ++*nonFinite;
    }
    return true;
}

bool parseFileInt(const char* text, std::size_t length, long long& value)
{
    const char* end = text + length;
    if (text < end && *text == '+' && end - text > 1 && text[1] != '-' && text[1] != '+')
        text++;
    long long parsed = 0;
    const std::from_chars_result r = std::from_chars(text, end, parsed);
    if (r.ec == std::errc() && r.ptr == end) {
        if (parsed < -2147483648LL || parsed > 2147483647LL)
            return false;
        value = parsed;
        return true;
    }
    // Texts such as "3.7" or "1e3" stop the integer parse early and are read again as a double,
    // giving 3 and 1000.
    double d = 0.0;
    if (!parseFileDouble(text, std::size_t(end - text), d))
        return false;
    const double truncated = std::trunc(d);
    // The range is tested before the cast, which is undefined for a value that does not fit. It is
    // the truncated value that counts, so 2147483647.9 is accepted.
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return false;
    value = (long long)truncated;
    return true;
}
