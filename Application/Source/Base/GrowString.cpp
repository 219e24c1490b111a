/*
 * Implements a text string over its own growable char buffer, where the count normally includes
 * the terminating zero: "abc" has count 4 and length 3. Editing methods change the raw characters
 * first and then call terminate, which cuts the text at its first zero and makes sure one is
 * stored. A string may also have no buffer at all, as after being moved from, and the reading
 * methods treat that as empty text. Cutting and path methods leave the string alone and build new
 * ones, mostly through slice, while the methods that take a word or number off the text shorten it
 * in place.
 */
#include "Base/GrowString.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>

// Lends its text to cStr for strings that have no buffer.
GrowString GrowString::staticEmptyString;

namespace {

// File text is read and written in the "C" locale whatever the user's locale is: a
// German desktop must not turn "1.5" into 1 or write "1,500000".
locale_t cLocale()
{
    // Made once on first use and kept from then on. newlocale returns null on failure, so callers
    // need a fallback.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

double strtodC(const char* text, char** end)
{
    locale_t locale = cLocale();
    if (locale)
        return strtod_l(text, end, locale);
    return std::strtod(text, end);
}

bool isWordSpace(char c)
{
    // Carriage returns count as white space too, so text written on another system
    // does not leave a stray character at the end of each line's last word.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Index of the first c among the n characters; -1 when none.
int findChar(const char* chars, int n, char c)
{
    // The count bounds the search, not a zero, so a stored terminator can itself be found.
    for (int i = 0; i < n; i++)
        if (chars[i] == c)
            return i;
    return -1;
}

int findLastChar(const char* chars, int n, char c)
{
    for (int i = n - 1; i >= 0; i--)
        if (chars[i] == c)
            return i;
    return -1;
}

} // namespace

// ---------------------------------------------------------------- buffers

void GrowString::allocate(int32_t newCapacity)
{
    // Discards the old text and leaves count alone; the caller must set count to match the new
    // buffer.
    delete[] data;
    data = new char[newCapacity]();
    capacity = newCapacity;
}

// Doubles the buffer (2 when there is none) until it holds minCapacity characters.
void GrowString::growTo(int32_t minCapacity)
{
    if (capacity >= minCapacity)
        return;
    // Capacity 5 with 9 needed goes to 10; with 11 needed it goes on to 20.
    int32_t newCapacity = capacity > 0 ? capacity : 2;
    while (newCapacity < minCapacity)
        newCapacity *= 2;
    char* newData = new char[newCapacity]();
    if (data && capacity > 0)
        std::memcpy(newData, data, size_t(capacity));
    delete[] data;
    data = newData;
    capacity = newCapacity;
}

// Writes n characters at the stored length, doubling as needed. Not normalised.
void GrowString::appendRaw(const char* chars, int n)
{
    if (n <= 0)
        return;
    // Growing may free the old buffer, so chars must not point into it. The += operators copy such
    // text aside before they get here.
    growTo(count + n);
    std::memcpy(data + count, chars, size_t(n));
    count += n;
}

int GrowString::terminate()
{
    // Returns the length of the text. With nothing stored, a lone zero is written, so count
    // becomes 1 and the length 0.
    if (count <= 0) {
        if (!data)
            allocate(2);
        data[0] = 0;
        count = 1;
        return 0;
    }
    const void* nul = std::memchr(data, 0, size_t(count));
    if (nul) {
        int at = int(static_cast<const char*>(nul) - data);
        if (at == count - 1)
            return at;
        // A zero before the last position ends the text there: five stored characters a, b, 0, c,
        // d become "ab" with count 3.
        count = at;
    }
    // The buffer may be exactly full, as after a copy, so room for the zero has to be ensured
    // first.
    growTo(count + 1);
    data[count] = 0;
    count++;
    return count - 1;
}

// ---------------------------------------------------------------- construction

GrowString::GrowString()
{
    allocate(2);
    data[0] = 0;
    count = 1;
}

GrowString::GrowString(const char* text)
{
    // Null text allocates nothing; cStr, length and == cope with a missing buffer.
    if (!text)
        return;
    int n = int(std::strlen(text));
    // Leaves room for the terminator, so terminate need not grow the buffer again.
    allocate(n + 2);
    std::memcpy(data, text, size_t(n));
    count = n;
    terminate();
}

GrowString::GrowString(const char* text, int n)
{
    // Null text or a negative length gives a proper empty string with a buffer, unlike the
    // constructor without a length.
    if (!text || n < 0)
        n = 0;
    allocate(n + 2);
    if (n > 0)
        std::memcpy(data, text, size_t(n));
    count = n;
    terminate();
}

GrowString::GrowString(const GrowArray<char>& chars)
    : GrowString(chars.data, chars.count)
{
}

GrowString::GrowString(const GrowString& other)
{
    // Copies the stored characters as they are, terminator included, into a buffer with no spare
    // room. A source without characters passes on no buffer.
    if (other.count > 0 && other.data) {
        data = new char[other.count];
        std::memcpy(data, other.data, size_t(other.count));
        count = capacity = other.count;
    }
}

GrowString::GrowString(GrowString&& other) noexcept
    : data(other.data), count(other.count), capacity(other.capacity)
{
    // The source must let go of the buffer, or both destructors would free it.
    other.data = nullptr;
    other.count = other.capacity = 0;
}

GrowString::~GrowString()
{
    freeBuffer();
}

void GrowString::freeBuffer()
{
    delete[] data;
    data = nullptr;
    count = capacity = 0;
}

GrowString& GrowString::operator=(const GrowString& other)
{
    if (this == &other)
        return *this;
    int32_t newCapacity = (other.data && other.count > 0) ? other.count : 2;
    // The new buffer is allocated before the old one is deleted, so a failed allocation leaves the
    // text as it was.
    char* newData = new char[newCapacity]();
    int32_t newCount = 0;
    if (other.data && other.count > 0) {
        std::memcpy(newData, other.data, size_t(other.count));
        newCount = other.count;
    }
    delete[] data;
    data = newData;
    count = newCount;
    capacity = newCapacity;
    terminate();
    return *this;
}

GrowString& GrowString::operator=(GrowString&& other) noexcept
{
    if (this != &other) {
        delete[] data;
        data = other.data;
        count = other.count;
        capacity = other.capacity;
        other.data = nullptr;
        other.count = other.capacity = 0;
    }
    return *this;
}

GrowString& GrowString::operator=(const char* text)
{
    // Null keeps the present text; it does not empty the string.
    if (!text)
        return *this;
    // Built aside first: text may point into this string's own buffer.
    GrowString made(text);
    // The old buffer moves into the temporary and is freed on return, after text has been read.
    swapContents(made);
    return *this;
}

GrowString& GrowString::operator=(float value)
{
    // The longest float under "%f" has a sign, 39 digits, a point and 6 decimals: 47 characters
    // and the zero.
    char buffer[64];
    // Switches the locale of the calling thread only, and must be undone straight after the
    // formatting. 1.5 becomes "1.500000".
    locale_t old = uselocale(cLocale() ? cLocale() : LC_GLOBAL_LOCALE);
    std::snprintf(buffer, sizeof buffer, "%f", double(value));
    uselocale(old);
    return *this = static_cast<const char*>(buffer);
}

void GrowString::swapContents(GrowString& other) noexcept
{
    std::swap(data, other.data);
    std::swap(count, other.count);
    std::swap(capacity, other.capacity);
}

// ---------------------------------------------------------------- reading

const char* GrowString::cStr() const
{
    // The pointer refers to the string's own buffer, so it dangles once an edit reallocates or the
    // string is destroyed.
    if (count > 0 && data)
        return data;
    // Guarded so that a static string used before or after the empty string's own
    // lifetime still gets valid text.
    return staticEmptyString.data ? staticEmptyString.data : "";
}

int GrowString::length() const
{
    if (count <= 0 || !data)
        return 0;
    // Looks for the first zero instead of taking count - 1, so the answer also holds while no
    // terminator is stored.
    const void* nul = std::memchr(data, 0, size_t(count));
    return nul ? int(static_cast<const char*>(nul) - data) : count;
}

char GrowString::charAt(int i) const
{
    if (i < 0 || i >= count || !data)
        return 0;
    return data[i];
}

int GrowString::indexOf(char c) const
{
    // Searches the terminator as well: indexOf(0) gives its position, which += for a character
    // relies on.
    return data ? findChar(data, count, c) : -1;
}

int GrowString::lastIndexOf(char c) const
{
    return data ? findLastChar(data, count, c) : -1;
}

double GrowString::toDouble() const
{
    char* end = nullptr;
    double value = strtodC(cStr(), &end);
    // Lenient, unlike parseDouble: "12mm" gives 12, and text without a number gives 0, as do
    // infinities and NaN.
    return std::isfinite(value) ? value : 0.0;
}

bool GrowString::parseDouble(double* out) const
{
    if (!out || count <= 0 || !data)
        return false;
    // strtod skips leading white space, so a newline at the start has to be turned away here.
    if (data[0] == 0 || data[0] == '\n')
        return false;
    char* end = nullptr;
    errno = 0;
    double value = strtodC(data, &end);
    // The whole text must be a number: "1.5" passes, while "1.5x" and "1.5 " fail and leave out
    // untouched.
    if (end == data || *end != 0)
        return false;
    // Readers take numbers apart with this: "nan", "inf" and overflowing text would
    // carry non-finite values into the scene, so they are no numbers here.
    if (!std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// ---------------------------------------------------------------- comparison

bool GrowString::operator==(const GrowString& other) const
{
    // A string without a buffer reads as the empty string, so it equals "".
    static const char emptyStored[1] = {0};
    const char* a = (count > 0 && data) ? data : emptyStored;
    const char* b = (other.count > 0 && other.data) ? other.data : emptyStored;
    int32_t na = (count > 0 && data) ? count : 1;
    int32_t nb = (other.count > 0 && other.data) ? other.count : 1;
    // The counts include the terminator, so "ab" (3) and "abc" (4) differ before a byte is
    // compared.
    return na == nb && std::memcmp(a, b, size_t(na)) == 0;
}

bool GrowString::equalsIgnoreCase(const char* text) const
{
    return text && strcasecmp(cStr(), text) == 0;
}

bool GrowString::operator>(const GrowString& other) const
{
    // Orders by byte value, so capitals come before small letters: "a" > "B" holds.
    return std::strcmp(cStr(), other.cStr()) > 0;
}

bool GrowString::startsWith(const char* prefix) const
{
    // A null prefix matches like an empty one; relativeTo depends on this for a null folder.
    if (!prefix)
        return true;
    return std::strncmp(cStr(), prefix, std::strlen(prefix)) == 0;
}

// ---------------------------------------------------------------- appending

GrowString operator+(const GrowString& left, const GrowString& right)
{
    GrowString result(left);
    result += right;
    return result;
}

GrowString operator+(const GrowString& left, const char* right)
{
    GrowString result(left);
    result += right;
    return result;
}

GrowString operator+(const GrowString& left, char c)
{
    GrowString result(left);
    result += c;
    return result;
}

GrowString operator+(const GrowString& left, int value)
{
    GrowString result(left);
    result += value;
    return result;
}

GrowString& GrowString::operator+=(const GrowString& other)
{
    // Appending a string to itself needs a copy, since growing could free the characters being
    // read.
    if (this == &other) {
        GrowString copy(other);
        return *this += copy;
    }
    // Drops the terminator so the new text starts in its place: "ab" goes from count 3 to 2, "cd"
    // makes it 4, and terminate brings it to 5.
    count = length();
    appendRaw(other.cStr(), other.length());
    terminate();
    return *this;
}

GrowString& GrowString::operator+=(const char* text)
{
    if (!text)
        return *this;
    // The text may be a tail of this very string; the test covers the whole capacity because
    // growing replaces all of it.
    if (data && text >= data && text < data + capacity) {
        GrowString copy(text);
        return *this += copy;
    }
    count = length();
    appendRaw(text, int(std::strlen(text)));
    terminate();
    return *this;
}

GrowString& GrowString::operator+=(int value)
{
    // The longest int, "-2147483648", takes 11 characters and the zero.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return *this += static_cast<const char*>(buffer);
}

GrowString& GrowString::operator+=(char c)
{
    if (c == 0)
        return *this;
    // Inserting at the terminator pushes the zero up one place, so the text stays terminated: in
    // "ab" the new character lands at 2 and the zero at 3.
    int nul = indexOf(0);
    if (nul >= 0) {
        insertChar(nul, c);
    } else {
        growTo(count + 1);
        data[count++] = c;
    }
    terminate();
    return *this;
}

// ---------------------------------------------------------------- editing

void GrowString::setChar(int i, char c)
{
    if (i < 0)
        return;
    growTo(i + 1);
    data[i] = c;
    if (i >= count)
        count = i + 1;
    // Writing a zero shortens the text: index 1 of "abc" leaves "a". Writing over the terminator
    // at index 3 lengthens it, and a new zero is added here.
    terminate();
}

void GrowString::swapChars(int i, int j)
{
    if (i < 0 || j < 0 || i >= count || j >= count)
        return;
    std::swap(data[i], data[j]);
    terminate();
}

void GrowString::insertChar(int i, char c)
{
    if (i < 0 || i > count)
        return;
    // One place is for the new character, the other for a terminator that the caller may still
    // have to add.
    growTo(std::max(i + 1, count + 2));
    std::memmove(data + i + 1, data + i, size_t(count - i));
    data[i] = c;
    count++;
}

void GrowString::insertCharAt(int i, char c)
{
    // The terminator's index is still below count, so inserting at 3 in "abc" appends.
    if (i >= 0 && i < count)
        insertChar(i, c);
    terminate();
}

void GrowString::remove(int start, int n)
{
    if (data && n > 0) {
        // Summed in 64 bits, so a large n meaning "to the end" cannot overflow.
        int64_t end = int64_t(start) + n;
        int kept = 0;
        for (int i = 0; i < count; i++) {
            if (i < start || i >= end)
                data[kept++] = data[i];
        }
        count = kept;
    }
    // The removed range may have covered the terminator: remove(1, 100) on "abc" keeps just the a,
    // and the zero is put back here.
    terminate();
}

int GrowString::takeTrailingNumber()
{
    int len = length();
    // Walks back over the digits: "Cube12" returns 12 and leaves "Cube".
    int first = len;
    while (first > 0 && data[first - 1] >= '0' && data[first - 1] <= '9')
        first--;
    // 0 with the text unchanged means no digits; "Cube0" also returns 0 but loses its digit.
    if (first == len)
        return 0;
    errno = 0;
    long value = std::strtol(data + first, nullptr, 10);
    // long may be wider than int, so both its own overflow and values beyond int end at INT_MAX.
    if (errno == ERANGE || value > INT_MAX)
        value = INT_MAX;
    count = first;
    terminate();
    return int(value);
}

// ---------------------------------------------------------------- cutting

GrowString GrowString::slice(int start, int n) const
{
    // Only the sign of start is checked here; the span must begin within the text, which callers
    // work out from length.
    if (n <= 0 || start < 0)
        return GrowString();
    return GrowString(cStr() + start, n);
}

GrowString GrowString::substring(int a, int b) const
{
    if (a < 0 || b < 0 || a >= count || b >= count)
        return GrowString();
    // Both ends are included and may come in either order: 3 and 1 on "abcdef" give "bcd".
    int lo = std::min(a, b), hi = std::max(a, b);
    return slice(lo, hi - lo + 1);
}

GrowString GrowString::right(int n) const
{
    int len = length();
    n = std::min(n, len);
    return slice(len - n, n);
}

GrowString GrowString::before(char c) const
{
    int len = length();
    int at = findChar(cStr(), len, c);
    // Without the character, before gives the whole text and after gives nothing. On "a/b/c" they
    // split at the first slash into "a" and "b/c".
    if (at < 0)
        return GrowString(cStr());
    return slice(0, at);
}

GrowString GrowString::after(char c) const
{
    int len = length();
    int at = findChar(cStr(), len, c);
    if (at < 0)
        return GrowString();
    return slice(at + 1, len - at - 1);
}

GrowString GrowString::extensionPart() const
{
    int len = length();
    // The last dot counts: "a.tar.gz" gives "gz", and withoutExtension gives "a.tar".
    int at = findLastChar(cStr(), len, '.');
    if (at < 0)
        return GrowString();
    return slice(at + 1, len - at - 1);
}

GrowString GrowString::withoutExtension() const
{
    int len = length();
    int at = findLastChar(cStr(), len, '.');
    if (at < 0)
        return GrowString(cStr());
    return slice(0, at);
}

// Start and length of the first word of text; length 0 when there is none.
int GrowString::firstWordSpan(const char* text, int* start)
{
    int i = 0;
    while (text[i] && isWordSpace(text[i]))
        i++;
    *start = i;
    // White space inside quotes does not end the word, and the quotes stay part of it: "my file"
    // in quotes has length 9. An unclosed quote runs to the end of the text.
    bool inQuotes = false;
    while (text[i] && (inQuotes || !isWordSpace(text[i]))) {
        if (text[i] == '"')
            inQuotes = !inQuotes;
        i++;
    }
    return i - *start;
}

GrowString GrowString::firstWord() const
{
    int start = 0;
    int n = firstWordSpan(cStr(), &start);
    return slice(start, n);
}

GrowString GrowString::takeFirstWord()
{
    int start = 0;
    int n = firstWordSpan(cStr(), &start);
    // Nothing but white space is left, so the string is emptied; a caller taking words in a loop
    // then sees length 0.
    if (n == 0) {
        count = 0;
        terminate();
        return GrowString();
    }
    GrowString word = slice(start, n);
    // Removes the leading white space with the word but not what follows: "  a b" leaves " b".
    remove(0, start + n);
    return word;
}

// ---------------------------------------------------------------- paths

GrowString GrowString::replaceAll(const char* find, const char* replacement) const
{
    GrowString result(*this);
    // An empty search text would match at every position and the loop would never end.
    if (!find || !*find) {
        result.terminate();
        return result;
    }
    // Own copies: find or replacement may point into this string.
    GrowString findText(find);
    GrowString replacementText(replacement ? replacement : "");
    int findLength = findText.length();
    int replacementLength = replacementText.length();
    int i = 0;
    while (i < result.count) {
        if (i + findLength <= result.count &&
            std::memcmp(result.data + i, findText.data, size_t(findLength)) == 0) {
            // Closes the gap over the match, then opens one as long as the replacement. The moves
            // run to count, so the terminator travels along.
            std::memmove(result.data + i, result.data + i + findLength,
                         size_t(result.count - i - findLength));
            result.count -= findLength;
            if (replacementLength > 0) {
                result.growTo(result.count + replacementLength);
                std::memmove(result.data + i + replacementLength, result.data + i,
                             size_t(result.count - i));
                std::memcpy(result.data + i, replacementText.data, size_t(replacementLength));
                result.count += replacementLength;
            }
            // Steps past the inserted text so that it is not searched again; replacing "a" with
            // "aa" would otherwise never finish.
            i += replacementLength;
        } else {
            i++;
        }
    }
    result.terminate();
    return result;
}

GrowString GrowString::directoryPart() const
{
    GrowString path = replaceAll("\\", "/");
    int len = path.length();
    int slash = findLastChar(path.data, len, '/');
    int dot = findLastChar(path.data, len, '.');
    // The part after the last slash is cut off only if it has a dot: "a/b.txt" gives "a/", while
    // "a/b" is taken for a folder and returned whole.
    if (slash >= 0 && slash < dot)
        return path.slice(0, slash + 1);
    return path;
}

GrowString GrowString::fileNamePart() const
{
    GrowString path = replaceAll("\\", "/");
    int len = path.length();
    int slash = findLastChar(path.data, len, '/');
    if (slash < 0)
        return path;
    return path.slice(slash + 1, len - slash - 1);
}

GrowString GrowString::withoutFirstComponent() const
{
    GrowString path = replaceAll("\\", "/");
    // "a/b/c" gives "b/c"; a path without any slash gives an empty string.
    return path.after('/');
}

GrowString GrowString::relativeTo(const char* folder) const
{
    if (!startsWith(folder))
        return GrowString(cStr());
    int skip = folder ? int(std::strlen(folder)) : 0;
    const char* rest = cStr() + skip;
    // Drops the joining slash, so "/a/b" gives "b" whether the folder is "/a" or "/a/".
    if (*rest == '/')
        rest++;
    return GrowString(rest);
}

GrowString GrowString::relativeToOrEmpty(const char* folder) const
{
    // Text that does not start with folder gives an empty result here, where relativeTo returns it
    // whole.
    if (!startsWith(folder))
        return GrowString();
    return relativeTo(folder);
}

GrowString GrowString::elidedPath(int maxLength) const
{
    int len = length();
    if (len < maxLength)
        return GrowString(cStr());
    // A path with any forward slash is split at those; otherwise backslashes are assumed.
    char separator = findChar(cStr(), len, '/') >= 0 ? '/' : '\\';
    int separators = 0;
    for (int i = 0; i < len; i++)
        if (data[i] == separator)
            separators++;
    // Shortening needs a middle part between the first component and the last, hence two
    // separators.
    if (separators < 2)
        return GrowString(cStr());
    GrowString head = before(separator);
    GrowString tail = after(separator);
    // Drops leading components of the tail until head and tail fit, but keeps the last one
    // whatever its length. With a limit of 10, "home/a/b/c.txt" goes from 4 + 9 through 4 + 7 to 4
    // + 5 and becomes "home/.../c.txt".
    while (head.length() + tail.length() > maxLength && tail.indexOf(separator) >= 0)
        tail = tail.after(separator);
    GrowString result = head;
    result += separator;
    result += "...";
    result += separator;
    result += tail;
    return result;
}

// ---------------------------------------------------------------- Qt text

QString GrowString::toQString() const
{
    return QString::fromUtf8(cStr(), length());
}

GrowString GrowString::fromQString(const QString& text)
{
    // Held in a local because constData points into it while the constructor copies. A zero
    // character within the text ends the result there.
    QByteArray bytes = text.toUtf8();
    return GrowString(bytes.constData(), bytes.size());
}
