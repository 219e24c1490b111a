#pragma once
// The lines of a text file, read in large blocks: the line readers of the exchange
// formats. A line ends at LF, CR or CR LF, or at the end of the input, so a last line
// without a line end is read like any other. A line longer than the limit stops the
// reading (tooLong), so a file of one endless word costs no more than the limit.
#include <cstddef>
#include <istream>
#include <memory>

class TextLines {
public:
    static constexpr std::size_t defaultMaxLine = std::size_t(4) << 20;

    explicit TextLines(std::istream& in, std::size_t maxLine = defaultMaxLine);
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // The next line, without its line end; valid until the next call. False at the end of
    // the input, after a read error and after a line longer than the limit.
    bool next(const char*& text, std::size_t& length);
    // The number of the line last returned (or refused), counted from 1.
    long lineNumber() const { return line; }
    bool tooLong() const { return overlong; }
    // A read of the stream failed before its end.
    bool readFailed() const { return failedRead; }
    // Lets the buffer go: no line is read after this. For a reader that goes on to build
    // from what it read, which then does not hold a block of the file beside it.
    void close();

private:
    std::istream& in;
    std::size_t maxLine;
    std::unique_ptr<char[]> buffer;
    std::size_t room = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    long line = 0;
    bool atEnd = false;
    bool overlong = false;
    bool failedRead = false;
    // A CR ended the last line: an LF right after it belongs to that line end.
    bool pendingCR = false;

    bool refill();
};

// White space inside a line: blanks, tabs, vertical tabs and form feeds.
inline bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A view of the blank-separated words of one line.
struct LineWords {
    const char* at;
    const char* end;

    LineWords(const char* text, std::size_t length) : at(text), end(text + length) {}
    // The next word; false when none is left.
    bool next(const char*& word, std::size_t& length);
    // The rest of the line with the blanks around it trimmed.
    void rest(const char*& text, std::size_t& length);
    bool wordIs(const char* word, std::size_t length, const char* keyword) const;
};

inline bool wordEquals(const char* word, std::size_t length, const char* keyword)
{
    std::size_t i = 0;
    for (; i < length; i++)
        if (keyword[i] != word[i] || keyword[i] == 0)
            return false;
    return keyword[i] == 0;
}

// Numbers in the "C" locale whatever the user's: true only when the whole text is one
// number. A non-finite value ("nan", "inf", an overflow) reads as 0: such a value in a
// file is unreadable elsewhere and would poison the scene. It is counted in nonFinite when
// that is given, so that the reader can say so; an underflow is 0 rightly and not counted.
bool parseFileDouble(const char* text, std::size_t length, double& value, int* nonFinite = nullptr);
// An integer; a number with a fraction is truncated. False for no number and for a value
// outside the int range.
bool parseFileInt(const char* text, std::size_t length, long long& value);
