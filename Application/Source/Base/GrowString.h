#pragma once
// Tarn's own string: every name, label, path, preference key and message the core keeps.
// It stores its characters like a GrowArray of char: a buffer, a count and a capacity.
// `count` is the stored length and includes the terminating NUL ("abc" has count 4);
// the visible text is everything before the first NUL. A string with count 0 (made from
// a null pointer, or freed) reads as the empty string everywhere.
//
// Path operations accept "/" and "\" alike: they turn "\" into "/" first.

#include "Base/GrowArray.h"

#include <cstdint>

class QString;

class GrowString {
public:
    char* data = nullptr;
    int32_t count = 0;    // stored length, terminating NUL included
    int32_t capacity = 0; // size of the buffer

    // The characters handed out for every string whose count is 0.
    static GrowString staticEmptyString;

    GrowString();
    // A null pointer gives a string with no buffer (count 0, capacity 0).
    GrowString(const char* text);
    // The first n characters of text (n + 2 capacity), cut at a NUL among them.
    GrowString(const char* text, int n);
    explicit GrowString(const GrowArray<char>& chars);
    // Copies the stored bytes and count exactly; capacity = count; not normalised.
    GrowString(const GrowString& other);
    // Takes the other's buffer; the other is left without one.
    GrowString(GrowString&& other) noexcept;
    ~GrowString();

    // Copies the other's stored bytes into a buffer of its count (2 without a buffer), normalised.
    GrowString& operator=(const GrowString& other);
    GrowString& operator=(GrowString&& other) noexcept;
    // A null pointer leaves the string unchanged.
    GrowString& operator=(const char* text);
    // The "%f" text of the value, always with a "." for the decimal point.
    GrowString& operator=(float value);

    // Frees the buffer: no buffer, count 0, capacity 0.
    void freeBuffer();

    // Cuts the stored text at its first NUL and stores exactly one NUL after it; returns
    // the number of visible characters. Every editing operation ends with it.
    int terminate();

    // --- Reading
    const char* cStr() const;
    int length() const;
    bool isEmpty() const { return length() == 0; }
    char charAt(int i) const;
    int indexOf(char c) const;
    int lastIndexOf(char c) const;
    // The number the text holds, read in the "C" locale; 0 when it is no finite number.
    double toDouble() const;
    // True, with the value in *out, only when the whole text is one finite number (leading
    // white space allowed, trailing not), read in the "C" locale; otherwise *out untouched.
    bool parseDouble(double* out) const;

    // --- Comparison
    bool operator==(const GrowString& other) const;
    bool operator!=(const GrowString& other) const { return !(*this == other); }
    bool equalsIgnoreCase(const char* text) const;
    // strcmp order: the order string lists are sorted in.
    bool operator>(const GrowString& other) const;
    bool startsWith(const char* prefix) const;

    // --- Appending (the string becomes the concatenation)
    GrowString& operator+=(const GrowString& other);
    GrowString& operator+=(const char* text);
    GrowString& operator+=(int value);
    // Inserted before the first stored NUL; a NUL argument changes nothing.
    GrowString& operator+=(char c);

    // --- Editing in place
    // Stores c at i, growing as needed; a negative index changes nothing.
    void setChar(int i, char c);
    void swapChars(int i, int j);
    // Low level: callers pass 0 <= i < count; the result is not normalised.
    void insertChar(int i, char c);
    // insertChar when 0 <= i < count, then normalised.
    void insertCharAt(int i, char c);
    // Drops the characters from start to start + n - 1.
    void remove(int start, int n);
    // Removes a run of decimal digits that ends the text and returns its value
    // ("file007" gives 7 and keeps "file"); 0 and no change when there is none.
    int takeTrailingNumber();
    // Exchanges buffers with other.
    void swapContents(GrowString& other) noexcept;

    // --- Cutting (new strings)
    // Characters min(a, b) .. max(a, b) inclusive; empty when an index is outside 0 .. count - 1.
    GrowString substring(int a, int b) const;
    GrowString right(int n) const;
    GrowString before(char c) const;
    GrowString after(char c) const;
    GrowString extensionPart() const;
    GrowString withoutExtension() const;
    // The first white-space separated word; double quotes keep blanks inside a word and
    // stay in it.
    GrowString firstWord() const;
    // The first word, removed: the string keeps what follows it, starting with the white
    // space that ended it.
    GrowString takeFirstWord();

    // --- Paths
    GrowString replaceAll(const char* find, const char* replacement) const;
    // "/a/b/c.tna" gives "/a/b/"; a path whose last part has no "." comes back whole.
    GrowString directoryPart() const;
    GrowString fileNamePart() const;
    GrowString withoutFirstComponent() const;
    GrowString relativeTo(const char* folder) const;
    GrowString relativeToOrEmpty(const char* folder) const;
    // A long path shortened for a menu entry: head/.../tail.
    GrowString elidedPath(int maxLength) const;

    // --- Qt text (UTF-8)
    QString toQString() const;
    static GrowString fromQString(const QString& text);

private:
    void allocate(int32_t newCapacity);
    void growTo(int32_t minCapacity);
    void appendRaw(const char* chars, int n);
    GrowString slice(int start, int n) const;
    static int firstWordSpan(const char* text, int* start);
};

GrowString operator+(const GrowString& left, const GrowString& right);
GrowString operator+(const GrowString& left, const char* right);
GrowString operator+(const GrowString& left, char c);
GrowString operator+(const GrowString& left, int value);
